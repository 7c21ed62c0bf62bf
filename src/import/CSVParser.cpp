#include "import/CSVParser.h"
#include "infra/Progress.h"

#include "import/CSVConfig.h"
#include "import/ColumnRoles.h"
#include "import/RowConversion.h"
#include "import/TableReadingState.h"
#include "infra/ConversionParts.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "model/ParsedTransaction.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Words that a header cell of a statement table contains (date, amount,
// debit, credit, description, payee, category, check number and balance
// words in several languages).
const QString &HeaderWords() {
  static const QString k =
      AddedHeaderWords() + QLatin1Char(',') +
      QString::fromUtf8(
          R"kw("DATE","DATUM","POST","TRANS","DIA","Data Mov","Data do","DATE OF TRANSACTION","POST DATE","EFF DATE","DATE OF","OKFDATUM","COMPLETIONTIME","MMDD","MMJJ","TRANSACTION DATE","POSTING DATE","ENTRY DATE","VALUEDATE","Dt balancete","Dt. movimento","DATA","DATE DE L'OPÉRATION","DATE D'INSCRIPTION","POSTED","DATEDE","EFFECTIVE","TRANS DATE","Дата","日付","TXN DATE","BOKFDATUM","FECHA","DATE PAID","TRANSMMDD","RECEIVED BY US","DUE DATE","Dt. Contábil","DATE POSTED","Buchungsdatum","Valutadatum","VALUATIONDATE","FECHAPROC","FECHAVALOR","FECHATRANS","FECHAENTRADA","CHKDATE","TRANSA_DATE","EFF","TRAN","OF TRANSACTION","POSTING","transactie","boeking","DATE DE","TXN","OPER","LIQ","BOOKED AND","OPERAZIONE","COMPLETION","AMOUNT","transaksiebedrag","Valor","Bedrag","MONTANT","TRANSACTION AMOUNT","BELOPP","Připsáno","Cantidad","TRANS AMOUNT","IMPORTE","menge","wert","net","MUTASI","量","Betrag","USD","Movimento","MERCHANT CURRENCY","CHARGES","DEBIT","WITHDRAWAL","WTHDRAWAL","WITHDRAWN","MONEY OUT","SUBTRACT","FROM YOUR","PAYMENT","Retrait","PAID OUT","Subtractions","DÉBIT","ChequesDebits","CHEQUE DEBIT","saídas","débitos","CARGOS","DEBIT AMOUNT","USCITE","DEBITS","MONTO DEL RETIRO","RETIRO","CHEQUE/DEBIT","DŽBITO","D_BITO","DBITO","AMOUNT DEBIT","Zahlung","zurücktreten","Расход","soll","Ausgabe","支払総額","DÉBITO","EXPENSE","DISBURSEMENT","AMOUNTSUBTRACTED","PAYMENTS","CREDIT","DEPOSIT","MONEY IN","ADDED","ADDITION","TO YOUR","RECEIPT","Dépôt","PAID IN","CRÉDITO","DepositsCredits","DEPOSIT CREDIT","entrada","créditos","Crédit","ABONOS","CREDIT AMOUNT","ENTRATE","CREDITS","MONTO DEL DEPOSITO","DEPOSIT/CREDIT","entradas","Kredit","CRŽDITO","CR_DITO","CRDITO","Amount credit","Приход","amount added","AMOUNTADDED","DETAILS","DESCRIPTION","MEMO","NARRATIVE","Merchant Name","SOURCE","LOCATION","TRANSACTION","beskrywing","eskrivning","HISTÓRICO","PARTICULARS","ACTIVITY DESCRIPTION","Payment type and details","Nome do","Favorecido","Libell","Merchant Name or Transaction Description","TEXT","DESCRIZIONE","Descripción","DESCRIPCION","ACTIVITY","DESCRIÇÃO","Transaktion","Lançamento","TRANSACTION TYPE","TYPE","GST TYPE","payee","name","VENDOR NAME","vendor","Naam","Empfaenger","Beguenstigter","Zahlungspflichtiger","merchant","Beneficiario","CATEGORY","Ledger","CODE","Kategori","CHECK","CHEQUE","SERIAL NO","SERIAL","Nr. Doc.","NUMBER","CHECK NO.","CHECK NUMBER","chkref","docnum","Schecknummer","Numéro de mouvement","Nœmero de Referencia","Nmero de Referencia","N_mero de Referencia","Dcto","Instrument No","DRAFTNUMBER","CK NUM","CHECKNBR","BALANCE","SOLDE","saldo","RESULTING BALANCE","STATEMENT BALANCE","ANCIEN SOLDE","BOOKED BALANCE","NEWBALANCE","ACCOUNTBALANCE")kw");
  return k;
}

// Memo beginnings of balance and total rows.
const QString &BalanceRowWords() {
  static const QString k = QString::fromUtf8(
      R"kw("START BALANCE","CLOSING TOTAL","TOTAL OF","SUBTOTAL","SALDO AWAL","SALDO AKHIR","SOLDE","CLOSING BALANCE","NEW BALANCE","OPENING BALANCE","TOTALS YEAR","ANCIEN SOLDE","TOTAUX","SOLDE EN EUROS","BALANCE BROUGHT FORWARD","Saldo oorgebring","Average credit balance","SALDO ANTERIOR","SALDO INICIAL","Openingsaldo","Afsluitingsaldo","BALANCE FORWARD","TOTALS","TOTAL WITHDRAWALS","TOTAL DEPOSITS","NET AMOUNT ACTIVITY","CLOSING TOTALS","TOTAL CHECKS","TOTAL CHECKS PAID","Votre ancien solde","Votre nouveau solde","TOTAL PAYMENT ACTIVITY","TOTAL PURCHASE ACTIVITY","Total des opérations","Nouveau solde","TOTAL TRANSACTIONS THIS","TOTAL OTHER","SALDO INIZIALE","SALDO FINALE","TOTAL ATM","Zůstatek","ALANCE","MINIMUM DUE","PLEASE PAY AT LEAST","OPEN BALANCE","CLOSE BALANCE","RESULTS TOTAL","TOTAL TRANSACTIONS FOR","TOTAL PURCHASES","NET AMOUNT OF MONTHLY","LESSTHAN","DISCLAIMER","TOTAL DEBITS","TOTAL CREDITS","TOTAL INTEREST","TOTAL DEPOSIT","TOTAL WITH","TOTAL CHAR","TOTAL PAY","TOTAL EL","TOTAL ADD","TOTAL SUB","TOTAL NEW","TOTAL CHE","TOTAL FEE","TOTAL DES")kw");
  return k;
}

// Descriptions of lines that summarise a statement instead of recording a
// movement: opening and closing balances, totals and turnover, in the
// languages of the banks whose exports carry such lines among their rows.
// Compared with a whole cell after trimming and case folding.
const QSet<QString> &SummaryRowPhrases() {
  static const QSet<QString> k = [] {
    const char *const phrases[] = {
        // English
        "opening balance", "closing balance", "balance brought forward", "brought forward",
        "balance carried forward", "carried forward", "balance forward", "previous balance",
        "new balance", "starting balance", "start balance", "ending balance", "end balance",
        "beginning balance", "balance", "account balance", "available balance", "ledger balance",
        "total", "totals", "total transactions", "transactions total", "transaction total",
        "total debits", "total credits", "turnover",
        // German
        "anfangssaldo", "endsaldo", "alter kontostand", "neuer kontostand", "kontostand",
        "saldo alt", "saldo neu", "anfangsbestand", "endbestand", "summe", "gesamt", "gesamtsumme",
        "umsatzsumme",
        // Dutch
        "beginsaldo", "eindsaldo", "openingssaldo", "openingsaldo", "afsluitingsaldo", "totaal",
        // French
        "solde initial", "solde final", "ancien solde", "nouveau solde",
        "solde pr\u00e9c\u00e9dent", "solde de d\u00e9but", "solde de fin",
        "total des op\u00e9rations", "totaux",
        // Italian
        "saldo iniziale", "saldo finale", "saldo contabile", "saldo disponibile", "totale",
        "totale movimenti", "totale entrate", "totale uscite",
        // Spanish and Portuguese
        "saldo inicial", "saldo final", "saldo anterior", "saldo actual", "total movimientos",
        "total movimentos",
        // Nordic
        "ing\u00e5ende saldo", "utg\u00e5ende saldo", "inng\u00e5ende saldo", "primosaldo",
        "ultimosaldo", "saldo primo", "saldo ultimo", "alkusaldo", "loppusaldo", "yhteens\u00e4",
        // Baltic
        "likutis prad\u017eiai", "likutis pabaigai", "apyvarta", "s\u0101kuma atlikums",
        "beigu atlikums", "apgroz\u012bjums", "algsaldo", "l\u00f5ppsaldo", "k\u00e4ive",
        // Central European
        "saldo pocz\u0105tkowe", "saldo ko\u0144cowe", "saldo otwarcia", "saldo zamkni\u0119cia",
        "razem", "obroty", "po\u010d\u00e1te\u010dn\u00ed z\u016fstatek",
        "kone\u010dn\u00fd z\u016fstatek", "celkem", "obrat", "nyit\u00f3 egyenleg",
        "z\u00e1r\u00f3 egyenleg", "\u00f6sszesen", "forgalom",
        // Russian and Ukrainian
        "\u0432\u0445\u043e\u0434\u044f\u0449\u0438\u0439 "
        "\u043e\u0441\u0442\u0430\u0442\u043e\u043a",
        "\u0438\u0441\u0445\u043e\u0434\u044f\u0449\u0438\u0439 "
        "\u043e\u0441\u0442\u0430\u0442\u043e\u043a",
        "\u043d\u0430\u0447\u0430\u043b\u044c\u043d\u044b\u0439 "
        "\u043e\u0441\u0442\u0430\u0442\u043e\u043a",
        "\u043a\u043e\u043d\u0435\u0447\u043d\u044b\u0439 "
        "\u043e\u0441\u0442\u0430\u0442\u043e\u043a",
        "\u0438\u0442\u043e\u0433\u043e", "\u043e\u0431\u043e\u0440\u043e\u0442\u044b",
        "\u0432\u0445\u0456\u0434\u043d\u0438\u0439 \u0437\u0430\u043b\u0438\u0448\u043e\u043a",
        "\u0432\u0438\u0445\u0456\u0434\u043d\u0438\u0439 "
        "\u0437\u0430\u043b\u0438\u0448\u043e\u043a",
        "\u0440\u0430\u0437\u043e\u043c",
        // Chinese and Japanese
        "\u671f\u521d\u4f59\u989d", "\u671f\u672b\u4f59\u989d", "\u5408\u8ba1", "\u603b\u8ba1",
        "\u5408\u8a08", "\u7e70\u8d8a", "\u524d\u6708\u7e70\u8d8a"};
    QSet<QString> set;
    for (const char *p : phrases)
      set.insert(QString::fromUtf8(p).toCaseFolded());
    return set;
  }();
  return k;
}

// The state of the quote scan shared by the line splitter and the open-quote
// test: whether a quoted field is open and the last character seen that is
// not blank (the separator counts even when it is itself a blank, so that
// quoted fields of tab-separated tables are recognised).
struct TQuoteScan {
  bool Open = false;
  QChar Previous;
  bool HasPrevious = false;
};

inline bool IsBlank(QChar c) {
  return c.unicode() <= 32;
}

// Notes c as the previous character when it counts as one: the splitter
// passes over every blank character, the open-quote test only over spaces and
// tabs.
inline void NotePrevious(TQuoteScan &scan, QChar c, QChar separator, bool anyBlank = true) {
  const bool passed = anyBlank ? IsBlank(c) : (c == QLatin1Char(' ') || c == QLatin1Char('\t'));
  if (!passed || c == separator) {
    scan.Previous = c;
    scan.HasPrevious = true;
  }
}

// Continues the open-quote scan over text. Only quotes change whether a
// field is open, so the scan goes from quote to quote; of the characters
// between two quotes only the last one that counts as previous matters.
void ScanQuotes(QStringView text, QChar separator, TQuoteScan &scan) {
  const QChar quote = QLatin1Char('"');
  const qsizetype n = text.size();
  qsizetype from = 0;
  while (from <= n) {
    const qsizetype at = text.indexOf(quote, from);
    const qsizetype end = at < 0 ? n : at;
    for (qsizetype k = end - 1; k >= from; --k) {
      const QChar c = text[k];
      if ((c != QLatin1Char(' ') && c != QLatin1Char('\t')) || c == separator) {
        NotePrevious(scan, c, separator, false);
        break;
      }
    }
    if (at < 0)
      return;
    if (!scan.HasPrevious || scan.Previous == separator || scan.Open)
      scan.Open = !scan.Open;
    NotePrevious(scan, quote, separator, false);
    from = at + 1;
  }
}

// Trims characters up to the space at both ends, but keeps a separator that
// is itself such a character (a tab), so that empty cells at either end of a
// tab-separated line survive.
QString TrimKeepingSeparator(const QString &s, QChar separator) {
  if (!IsBlank(separator))
    return Trim(s);
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlank(s[b]) && s[b] != separator)
    ++b;
  while (e > b && IsBlank(s[e - 1]) && s[e - 1] != separator)
    --e;
  return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

// A date cell written with "/" or "-" shows that the statement does not use
// dots between date fields; from then on dots no longer separate them.
void NoteDateCell(const QString &cell) {
  if (!cell.contains(QLatin1Char('/')) && !cell.contains(QLatin1Char('-')))
    return;
  if (!TDateHelper::IsDotConsideredAsSeparator())
    return;
  if (TDateHelper::IsDate(cell))
    TDateHelper::ConsiderDotAsSeparator(false);
}

QStringList &SeparatorCandidates() {
  return BoundTableReadingState().SeparatorCandidates;
}

inline QString FieldName(qsizetype position) {
  return QStringLiteral("Field") + QString::number(position);
}

// Numbers duplicate column names: for each name and each later one that
// equals it after trimming and upper-casing, the later one gets its own
// 0-based position appended. Renamed names take part in the comparisons that
// follow. Names are indexed by their comparison key, so this stays fast for
// very wide lines.
void NumberDuplicateNames(QStringList &names) {
  const qsizetype count = names.size();
  if (count < 2)
    return;
  std::vector<QString> keys(static_cast<size_t>(count));
  QHash<QString, std::set<qsizetype>> byKey;
  bool duplicates = false;
  for (qsizetype i = 0; i < count; ++i) {
    keys[static_cast<size_t>(i)] = Trim(names[i]).toUpper();
    auto &set = byKey[keys[static_cast<size_t>(i)]];
    duplicates = duplicates || !set.empty();
    set.insert(i);
  }
  if (!duplicates)
    return;
  for (qsizetype i = 0; i < count; ++i) {
    auto it = byKey.find(keys[static_cast<size_t>(i)]);
    if (it == byKey.end())
      continue;
    std::set<qsizetype> &same = it.value();
    std::vector<qsizetype> later(same.upper_bound(i), same.end());
    if (later.empty())
      continue;
    same.erase(same.upper_bound(i), same.end());
    for (qsizetype c : later) {
      names[c] += QString::number(c);
      keys[static_cast<size_t>(c)] = Trim(names[c]).toUpper();
      byKey[keys[static_cast<size_t>(c)]].insert(c);
    }
  }
}

// The 0-based index of the first body line under config.
qsizetype FirstBodyLine(const TCSVConfig &config) {
  qsizetype first = config.CHasHeader ? 1 : 0;
  if (config.StartLine > 1)
    first += config.StartLine - 1;
  return first;
}

inline bool IsAsciiDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QStringList GetSeparatorCandidates(QChar preferred) {
  QStringList &list = SeparatorCandidates();
  const QString p(preferred);
  const qsizetype at = list.indexOf(p);
  if (at != 0) {
    if (at > 0)
      list.removeAt(at);
    list.insert(0, p);
  }
  return list;
}

QChar DetectFieldSeparator(const QStringList &lines, QChar preferred) {
  if (lines.isEmpty())
    return preferred;
  static const QString kFiller = QStringLiteral("; ; ; ; ,");
  const QStringList candidates = GetSeparatorCandidates(preferred);
  const qsizetype sample = std::min<qsizetype>(lines.size(), 20);
  QChar best;
  qsizetype bestTotal = -1;
  QStringList cells;
  for (const QString &candidate : candidates) {
    if (candidate.isEmpty())
      continue;
    const QChar sep = candidate[0];
    qsizetype total = 0;
    for (qsizetype i = 0; i < sample; ++i) {
      QString line = lines[i];
      line.remove(kFiller);
      SplitCSVLine(line, cells, sep);
      total += cells.size();
    }
    if (total > bestTotal) {
      bestTotal = total;
      best = sep;
    }
  }
  return bestTotal < 0 ? preferred : best;
}

namespace {

inline bool IsCleanedCharacter(char16_t u) {
  // Most characters lie between the space and U+009C and are kept: one test
  // settles them.
  if (u - 32u < 0x009Du - 32u)
    return false;
  return u == 0x009D || u == 0xC2A0 || u == 0x00A0 || (u >= 1 && u <= 8) || (u >= 14 && u <= 31);
}

} // namespace

QString CleanLineCharacters(const QString &line) {
  // A line without such characters is returned shared, not copied.
  const qsizetype n = line.size();
  const char16_t *const text = QStringView(line).utf16();
  qsizetype first = 0;
  while (first < n && !IsCleanedCharacter(text[first]))
    ++first;
  if (first == n)
    return line;
  QString r = line;
  for (qsizetype i = first; i < n; ++i)
    if (IsCleanedCharacter(r[i].unicode()))
      r[i] = QLatin1Char(' ');
  return r;
}

QString UnwrapQuotedLine(const QString &line) {
  static const QString kThree = QStringLiteral("\"\"\"");
  if (line.size() < 4 || line[0] != QLatin1Char('"') || !line.endsWith(kThree))
    return line;
  const QStringView inner = QStringView(line).mid(1, line.size() - 2);
  QString r;
  r.reserve(inner.size());
  for (qsizetype i = 0; i < inner.size(); ++i) {
    r += inner[i];
    if (inner[i] == QLatin1Char('"') && i + 1 < inner.size() && inner[i + 1] == QLatin1Char('"'))
      ++i;
  }
  return r;
}

bool HasOpenQuote(const QString &line, QChar separator) {
  if (!line.contains(QLatin1Char('"')))
    return false;
  TQuoteScan scan;
  ScanQuotes(line, separator, scan);
  return scan.Open;
}

namespace {

// How many lines a record broken inside a quoted field may run on before its
// closing quote; a quote still open after that was never meant to open one.
constexpr qsizetype kMaxContinuationLines = 20;

// True when the characters after position `at` of text are blanks up to the
// separator or the end: a quote there closes its field.
bool EndsField(QStringView text, qsizetype at, QChar separator) {
  for (qsizetype k = at + 1; k < text.size(); ++k) {
    if (text[k] == separator)
      return true;
    if (!IsBlank(text[k]))
      return false;
  }
  return true;
}

// Whether the quoted field left open at the end of line from - 1 closes in
// the lines that follow, the way a record broken across lines does: the first
// quote met (a doubled quote is a quote inside the field) must end the field,
// standing before the separator or at the end of its line. A quote followed
// by other text means the open quote was stray (a new record begins, or the
// line is malformed), and so does a quote that never comes.
bool OpenFieldClosesBelow(const QStringList &lines, qsizetype from, QChar separator) {
  const QChar quote = QLatin1Char('"');
  const qsizetype last = std::min<qsizetype>(lines.size(), from + kMaxContinuationLines);
  for (qsizetype k = from; k < last; ++k) {
    const QStringView line(lines[k]);
    for (qsizetype j = 0; j < line.size(); ++j) {
      if (line[j] != quote)
        continue;
      if (j + 1 < line.size() && line[j + 1] == quote) {
        ++j;
        continue;
      }
      return EndsField(line, j, separator);
    }
  }
  return false;
}

} // namespace

void JoinContinuationLines(QStringList &lines, QChar separator, QList<int> *lineNumbers) {
  // Builds the joined table in one pass instead of deleting lines from the
  // middle of the list, and carries the quote scan across each join instead
  // of scanning the growing record again.
  static const QString kThree = QStringLiteral("\"\"\"");
  const qsizetype count = lines.size();
  QStringList out;
  out.reserve(count);
  // The source line of each record: that of its first line.
  QList<int> numbers;
  if (lineNumbers)
    numbers.reserve(count);
  qsizetype i = 0;
  while (i < count) {
    if (!TProgress::Tick(i, count))
      break;
    if (lineNumbers)
      numbers.append(i < lineNumbers->size() ? lineNumbers->at(i) : static_cast<int>(i + 1));
    QString record = CleanLineCharacters(UnwrapQuotedLine(lines[i]));
    ++i;
    // Only a quote opens a field: a record without one needs no scan.
    TQuoteScan scan;
    if (record.contains(QLatin1Char('"')))
      ScanQuotes(record, separator, scan);
    while (scan.Open && i < count && OpenFieldClosesBelow(lines, i, separator)) {
      const QString next = CleanLineCharacters(lines[i]);
      ++i;
      record += QLatin1Char(' ');
      record += next;
      if (record.size() >= 4 && record[0] == QLatin1Char('"') && record.endsWith(kThree)) {
        // The joined record now reads as one quoted as a whole: unwrap it
        // and scan it again from its start.
        record = UnwrapQuotedLine(record);
        scan = TQuoteScan();
        ScanQuotes(record, separator, scan);
      } else {
        ScanQuotes(next, separator, scan);
      }
    }
    out.append(std::move(record));
  }
  lines.swap(out);
  if (lineNumbers)
    lineNumbers->swap(numbers);
}

qsizetype DeleteLeadingBlankLines(QStringList &lines, QList<int> *lineNumbers) {
  qsizetype blank = 0;
  while (blank < lines.size() && Trim(lines[blank]).isEmpty())
    ++blank;
  if (blank > 0) {
    lines.remove(0, blank);
    if (lineNumbers && !lineNumbers->isEmpty())
      lineNumbers->remove(0, std::min(blank, lineNumbers->size()));
  }
  return blank;
}

namespace {

// A part of a line as the character walk finishes it: a null string when
// the part is empty, else the part trimmed.
QString TrimmedCell(QStringView v) {
  if (v.isEmpty())
    return QString();
  return Trim(v.toString());
}

} // namespace

void SplitCSVLine(const QString &line, QStringList &cells, QChar separator) {
  // A line without quotes splits at every separator into trimmed cells: the
  // character walk below gives exactly that for such a line.
  if (separator != QLatin1Char('"') && !line.contains(QLatin1Char('"'))) {
    cells.clear();
    const QString s = TrimKeepingSeparator(line, separator);
    if (s.isEmpty())
      return;
    const QStringView v(s);
    qsizetype from = 0;
    for (;;) {
      const qsizetype at =
          cells.size() >= kMaxCSVCells - 1 ? qsizetype(-1) : v.indexOf(separator, from);
      QString done = TrimmedCell(v.mid(from, (at < 0 ? v.size() : at) - from));
      NoteDateCell(done);
      cells.append(std::move(done));
      if (at < 0)
        break;
      from = at + 1;
    }
    return;
  }
  SplitCSVLineGeneral(line, cells, separator);
}

QString TCSVCellSplit::CellString(qsizetype i) const {
  const TSpan &c = FCells[i];
  if (c.Null)
    return QString();
  // An empty cell that is not null is an empty string, not a null one.
  if (c.Size == 0)
    return QString(QLatin1String(""));
  return QString(reinterpret_cast<const QChar *>(FText.constData() + c.From), c.Size);
}

void TCSVCellSplit::Split(const QString &line, QChar separator) {
  FText.clear();
  FCells.clear();
  const qsizetype n = line.size();
  QString s = TrimKeepingSeparator(line, separator);
  if (s.isEmpty())
    return;
  const QChar quote = QLatin1Char('"');

  // A record quoted as a whole: unwrap it when the inner text holds the
  // separator and any quote inside is an escaped one after the first field.
  if (s.size() >= 2 && s.at(0) == quote && s.at(s.size() - 1) == quote) {
    const QStringView inner = QStringView(s).mid(1, s.size() - 2);
    const qsizetype firstSeparator = inner.indexOf(separator);
    if (firstSeparator >= 0) {
      const qsizetype firstQuote = inner.indexOf(quote);
      if (firstQuote < 0 || (firstQuote > firstSeparator && firstQuote + 1 < inner.size() &&
                             inner[firstQuote + 1] == quote)) {
        s = inner.toString();
        s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
      }
    }
  }

  const qsizetype len = s.size();
  const QChar *const text = s.constData();
  TQuoteScan scan; // Open is the in-quotes state here
  // The cell being built runs from cellStart to the end of FText; like a
  // string it is null until something is added to it.
  qsizetype cellStart = 0;
  bool cellNull = true;
  auto add = [&](const QChar *from, qsizetype count) {
    FText.append(reinterpret_cast<const char16_t *>(from), count);
    cellNull = false;
  };
  // A finished cell is trimmed and loses surrounding quote pairs.
  auto finish = [&]() {
    const char16_t *d = FText.constData();
    qsizetype b = cellStart, e = FText.size();
    while (b < e && d[b] <= 32)
      ++b;
    while (e > b && d[e - 1] <= 32)
      --e;
    while (e - b >= 3 && d[b] == u'"' && d[e - 1] == u'"') {
      ++b;
      --e;
    }
    FCells.append(TSpan{b, e - b, cellNull});
    // Once dots no longer separate date fields, no cell can change that.
    if (FNoteDates && TDateHelper::IsDotConsideredAsSeparator())
      NoteDateCell(CellString(FCells.size() - 1));
    cellStart = FText.size();
    cellNull = true;
  };
  // The walk as it stood when the last quoted field opened. A field still
  // open at the end of the line was opened by a stray quote: the walk goes
  // back there and reads that quote as a plain character, so that the rest of
  // the record keeps its cells.
  struct TOpening {
    qsizetype Position = -1;
    qsizetype Cells = 0;
    qsizetype TextSize = 0;
    qsizetype CellStart = 0;
    bool CellNull = true;
    TQuoteScan Scan;
  } opening;
  qsizetype literalQuote = -1; // the quote read as a plain character
  int reopenings = 0;          // walks back so far (bounded for hostile lines)
  constexpr int kMaxReopenings = 64;
  // Positions run to the length of the line as given; positions past the end
  // of the (trimmed or unwrapped) line read as empty.
  for (qsizetype j = 0; j < n; ++j) {
    bool ends = false;
    if (j < len) {
      const QChar c = text[j];
      bool noted = false;
      if (c == quote && j == literalQuote) {
        // A stray quote: kept as text in the middle of a field, dropped where
        // it begins one.
        if (scan.HasPrevious && scan.Previous != separator)
          add(&quote, 1);
      } else if (c == quote) {
        if (scan.Open) {
          if (j < n - 1 && j + 1 < len && text[j + 1] == quote) {
            add(&quote, 1);
            NotePrevious(scan, c, separator);
            ++j;
          } else {
            scan.Open = false;
          }
        } else {
          const bool midField = scan.HasPrevious && scan.Previous != separator;
          // The opening keeps the cell as it was before this quote.
          const TOpening here{j,         FCells.size(),         FText.size(),
                              cellStart, cellNull && !midField, scan};
          if (midField)
            add(&quote, 1);
          // A quote ending a field it never opened ('abc",2') is text; any
          // other quote opens a quoted stretch.
          if ((!midField || !EndsField(s, j, separator)) && reopenings < kMaxReopenings) {
            opening = here;
            scan.Open = true;
          }
        }
      } else if (c == separator) {
        // Past the last cell a line may have, separators are kept as text so
        // that nothing of the line is lost.
        if (scan.Open || FCells.size() >= kMaxCSVCells - 1)
          add(&c, 1);
        else
          ends = true;
      } else {
        // A stretch of characters that are neither quote nor separator is
        // taken at once; of its characters only the last one that is not
        // blank counts as the previous one.
        qsizetype k = j + 1;
        while (k < len && text[k] != quote && text[k] != separator)
          ++k;
        add(text + j, k - j);
        for (qsizetype m = k - 1; m >= j; --m) {
          if (!IsBlank(text[m])) {
            scan.Previous = text[m];
            scan.HasPrevious = true;
            break;
          }
        }
        j = k - 1;
        noted = true;
      }
      if (!noted)
        NotePrevious(scan, c, separator);
    }
    if (j == n - 1 && scan.Open && opening.Position >= 0 && reopenings < kMaxReopenings) {
      ++reopenings;
      literalQuote = opening.Position;
      j = opening.Position - 1;
      FCells.resize(opening.Cells);
      FText.resize(opening.TextSize);
      cellStart = opening.CellStart;
      cellNull = opening.CellNull;
      scan = opening.Scan;
      opening = TOpening();
      continue;
    }
    if (ends || j == n - 1)
      finish();
  }
  if (n <= len && s.at(n - 1) == separator && FCells.size() < kMaxCSVCells)
    FCells.append(TSpan{FText.size(), 0, true});
}

void SplitCSVLineGeneral(const QString &line, QStringList &cells, QChar separator) {
  TCSVCellSplit split;
  split.Split(line, separator);
  cells.clear();
  for (qsizetype i = 0; i < split.Count(); ++i)
    cells.append(split.CellString(i));
}

QStringList CSVLineCells(const QString &line, QChar separator) {
  TCSVCellSplit split(false);
  split.Split(line, separator);
  QStringList cells;
  cells.reserve(split.Count());
  for (qsizetype i = 0; i < split.Count(); ++i)
    cells.append(split.CellString(i));
  return cells;
}

QString GetRowSignature(const QStringList &cells, QChar filler) {
  QString sig;
  sig.reserve(cells.size());
  const QString dateFormat = TDateHelper::GetCurrentDateFormat();
  const QChar decimal = Regional().DecimalSeparator;
  for (const QString &cell : cells) {
    const QString t = Trim(cell);
    if (t.isEmpty()) {
      sig += filler;
      continue;
    }
    TDateTime date = 0;
    if (TDateHelper::ConvertDate(t, date, dateFormat, 0)) {
      sig += QLatin1Char('D');
      continue;
    }
    double value = 0;
    if (TAmountHelper::TryConvertAmount(t, value, true)) {
      const bool fraction = value != std::floor(value) || t.contains(QLatin1Char('.')) ||
                            (decimal != QLatin1Char('.') && t.contains(decimal));
      sig += fraction ? QLatin1Char('F') : QLatin1Char('N');
      continue;
    }
    sig += QLatin1Char('S');
  }
  return sig;
}

bool GetColumnNames(const QStringList &lines, QStringList &names, const TCSVConfig &config) {
  names.clear();
  const qsizetype start = config.StartLine;
  if (start > 0 && lines.size() < start)
    return false;
  QStringList cells;
  if (start > 0) {
    SplitCSVLine(lines[start - 1], cells, config.CFieldSeparator);
    names.reserve(cells.size());
    for (qsizetype k = 0; k < cells.size(); ++k) {
      if (config.CHasHeader && !cells[k].isEmpty())
        names.append(cells[k]);
      else
        names.append(FieldName(k + 1));
    }
  }
  if (start >= 0 && lines.size() > start + 1) {
    SplitCSVLine(lines[start], cells, config.CFieldSeparator);
    while (names.size() < cells.size())
      names.append(FieldName(names.size() + 1));
  }
  NumberDuplicateNames(names);
  return true;
}

namespace {

// Whether an ASCII line can hold the letters of "openingbalance" one after
// the other with nothing but characters other than letters and digits
// between them. The keyword test upper-cases a line and drops spaces and
// some punctuation, never a letter or digit, so an ASCII line without such a
// stretch never matches "OPENING BALANCE"; a line with other characters is
// left to the test (full upper-casing can turn them into ASCII letters).
bool MayNameOpeningBalance(QStringView line) {
  // The word's first letter occurs in it only once, so after a mismatch the
  // search starts again at the beginning of the word, or just after it when
  // the mismatching letter is that first letter.
  static constexpr char kWord[] = "openingbalance";
  const char16_t *const text = line.utf16();
  const qsizetype n = line.size();
  qsizetype matched = 0;
  for (qsizetype i = 0; i < n; ++i) {
    // Before the word's first letter nothing but that letter and characters
    // beyond ASCII matter.
    if (matched == 0) {
      // Four characters at a time while none is that letter or beyond ASCII:
      // a lane of y is zero exactly where the character is 'o' or 'O'.
      while (i + 4 <= n) {
        std::uint64_t w = 0;
        std::memcpy(&w, text + i, sizeof w);
        const std::uint64_t y = (w | 0x0020002000200020ULL) ^ 0x006F006F006F006FULL;
        const bool letterO = ((y - 0x0001000100010001ULL) & ~y & 0x8000800080008000ULL) != 0;
        if (letterO || (w & 0xFF80FF80FF80FF80ULL) != 0)
          break;
        i += 4;
      }
      while (i < n && (text[i] | 0x20) != u'o' && text[i] < 0x80)
        ++i;
      if (i == n)
        return false;
    }
    const char16_t c = text[i];
    if (c >= 0x80)
      return true;
    const char16_t lower = c | 0x20;
    const bool letter = lower >= u'a' && lower <= u'z';
    if (!letter && !IsAsciiDigit(QChar(c)))
      continue;
    if (letter && lower == kWord[matched]) {
      if (kWord[++matched] == 0)
        return true;
    } else {
      matched = letter && lower == kWord[0] ? 1 : 0;
    }
  }
  return false;
}

} // namespace

bool IsOpeningBalanceLine(const QString &line, bool atStart) {
  static const QString kOpening = QStringLiteral("\"OPENING BALANCE\"");
  return MayNameOpeningBalance(line) && TMatchHelper::Match(line, kOpening, false, atStart);
}

int FindHeaderLine(const QStringList &lines, QChar separator) {
  if (BoundTableReadingState().NoBodyDetection)
    return 0;
  static const QString kTotal = QStringLiteral("\"TOTAL\"");
  const QString &keywords = HeaderWords();
  int bestIndex = 0;
  int bestScore = 0;
  bool signatureDone = false;
  QStringList cells, previous;
  // At most a thousand lines, each of them costly: every line asks the clock.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!TProgress::Step(i, lines.size()))
      break;
    const QString &line = lines[i];
    if (IsOpeningBalanceLine(line, true))
      continue;
    if (line.size() > 5 && (line[5] == QLatin1Char(' ') || line[5] == QLatin1Char(':')) &&
        TMatchHelper::Match(line, kTotal, false, true))
      continue;
    SplitCSVLine(line, cells, separator);

    // Rows that begin with a date right below a line of a number or text and
    // a date (an account line) start a headerless table.
    if (!signatureDone && i > 0) {
      const QString signature = GetRowSignature(cells, QLatin1Char('E'));
      if (!signature.isEmpty()) {
        signatureDone = true;
        SplitCSVLine(lines[i - 1], previous, separator);
        const QString before = GetRowSignature(previous, QLatin1Char('E'));
        if ((before.startsWith(QLatin1String("ND")) || before.startsWith(QLatin1String("SD")) ||
             before.startsWith(QLatin1String("SSSD"))) &&
            signature.startsWith(QLatin1Char('D'))) {
          bestIndex = static_cast<int>(i);
          continue;
        }
      }
    }

    bool allBlank = true;
    for (const QString &c : cells)
      if (!Trim(c).isEmpty()) {
        allBlank = false;
        break;
      }
    if (allBlank)
      continue;

    int score = 0;
    for (const QString &cell : cells) {
      if (cell.isEmpty())
        continue;
      if (TDateHelper::IsDate(cell) || TAmountHelper::isThisAmount(cell)) {
        score = -1000;
        break;
      }
      const qsizetype colon = cell.indexOf(QLatin1Char(':'));
      if (colon >= 0) {
        const QString after = Trim(cell.mid(colon + 1));
        if (TDateHelper::IsDate(after) || TAmountHelper::isThisAmount(after)) {
          score = -1000;
          break;
        }
      }
      if (cell.size() <= kMaxColumnNameLength && TMatchHelper::Match(cell, keywords, false, false))
        ++score;
    }
    if (score > bestScore && score > 2) {
      bestScore = score;
      bestIndex = static_cast<int>(i);
    }
    if (i > 1000)
      break;
  }
  return bestIndex;
}

int MostHeaderWords(const QStringList &lines, qsizetype maxLines) {
  const QString &keywords = HeaderWords();
  int best = 0;
  const qsizetype count = std::min(lines.size(), maxLines);
  for (qsizetype i = 0; i < count; ++i) {
    const QString &line = lines[i];
    for (QChar separator :
         {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
      if (!line.contains(separator))
        continue;
      int score = 0;
      for (QStringView cell : QStringView(line).split(separator)) {
        QString t = Trim(cell.toString());
        if (t.size() >= 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"'))
          t = t.mid(1, t.size() - 2);
        if (!t.isEmpty() && t.size() <= kMaxColumnNameLength &&
            TMatchHelper::Match(t, keywords, false, false))
          ++score;
      }
      best = std::max(best, score);
    }
  }
  return best;
}

bool IsHeaderLine(const QStringList &lines, QChar separator, int startLine) {
  if (startLine < 1 || lines.size() < startLine)
    return false;
  const QString &line = lines[startLine - 1];
  QString stripped = line;
  stripped.remove(separator);
  if (Trim(stripped).isEmpty())
    return false;
  QStringList cells;
  SplitCSVLine(line, cells, separator);
  for (const QString &cell : cells) {
    if (cell.isEmpty())
      continue;
    const QChar first = cell[0];
    const QChar last = cell[cell.size() - 1];
    const bool startsNumeric =
        first == QLatin1Char('(') || first == QLatin1Char('-') || IsAsciiDigit(first);
    const bool endsNumeric = last == QLatin1Char('(') || last == QLatin1Char(')') ||
                             last == QLatin1Char('-') || IsAsciiDigit(last);
    if (startsNumeric && endsNumeric)
      return false;
  }
  return true;
}

namespace {

// Vertical bars left at either end by a column-drawn export ("|SALDO
// FINALE", "26.851,95|") are no part of the text.
QStringView TrimBars(QStringView t) {
  while (!t.isEmpty() && t.front() == u'|')
    t = TrimView(t.mid(1));
  while (!t.isEmpty() && t.back() == u'|')
    t = TrimView(t.chopped(1));
  return t;
}

// The general test: trimmed, a trailing date and colons removed, compared
// case-folded with the phrases.
bool IsSummaryRowTextGeneral(const QString &text) {
  QString t = TrimBars(TrimView(text)).toString();
  if (t.isEmpty() || t.size() > 64)
    return false;
  // A date, and a colon before it, may follow the phrase: "Saldo 31.12.2013",
  // "Closing balance: 2020-01-31".
  static const QRegularExpression trailingDate(
      QStringLiteral("[\\s:]+\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}\\.?$"));
  // Such a date ends in a digit or a dot; only then is the pattern tried.
  if (t.back() == QLatin1Char('.') || t.back().isDigit())
    t.remove(trailingDate);
  while (t.endsWith(QLatin1Char(':')))
    t.chop(1);
  t = Trim(t);
  // Folding never makes a text shorter than half its length: a longer text
  // is no phrase, and is not folded.
  static const qsizetype longestPhrase = [] {
    qsizetype n = 0;
    for (const QString &phrase : SummaryRowPhrases())
      n = std::max(n, phrase.size());
    return n;
  }();
  if (t.size() > 2 * longestPhrase)
    return false;
  return SummaryRowPhrases().contains(t.toCaseFolded());
}

// The lengths of the ASCII phrases by their first character: bit n of entry
// c is set when a phrase of n characters begins with c. Case folding keeps an
// ASCII text ASCII and of its length, so an ASCII text can only equal one of
// these phrases.
const std::array<quint64, 128> &AsciiPhraseLengths() {
  static const std::array<quint64, 128> k = [] {
    std::array<quint64, 128> lengths{};
    for (const QString &phrase : SummaryRowPhrases()) {
      bool ascii = phrase.size() < 64;
      for (QChar c : phrase)
        ascii = ascii && c.unicode() < 128;
      if (ascii && !phrase.isEmpty())
        lengths[phrase[0].unicode()] |= quint64(1) << phrase.size();
    }
    return lengths;
  }();
  return k;
}

inline char16_t AsciiLowerChar(char16_t u) {
  return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

} // namespace

namespace {

// Whole cells by which a statement marks a row that is not booked yet, in
// the languages of the header words; compared trimmed and case-folded.
const QSet<QString> &PendingWords() {
  static const QSet<QString> k = [] {
    const char *const words[] = {"pending",
                                 "pending transaction",
                                 "pending transactions",
                                 "vorgemerkt",
                                 "vormerkung",
                                 "in bearbeitung",
                                 "en attente",
                                 "in sospeso",
                                 "in attesa",
                                 "pendiente",
                                 "pendente",
                                 "in behandeling",
                                 "f\u00fcgg\u0151",
                                 "f\u00fcgg\u0151 t\u00e9tel",
                                 "f\u00fcgg\u0151ben",
                                 "oczekuj\u0105ca",
                                 "oczekuj\u0105ce",
                                 "\u010dekaj\u00edc\u00ed",
                                 "reserverad",
                                 "reserveret",
                                 "reservert",
                                 "v\u00e4ntande",
                                 "\u0432 \u043e\u0431\u0440\u0430\u0431\u043e\u0442\u043a\u0435",
                                 "\u0432 \u043e\u0431\u0440\u043e\u0431\u0446\u0456"};
    QSet<QString> set;
    for (const char *w : words)
      set.insert(QString::fromUtf8(w).toCaseFolded());
    return set;
  }();
  return k;
}

} // namespace

bool IsPendingText(const QString &text) {
  // Date and amount cells begin with a digit or a sign; only a cell that
  // begins with a letter and is short enough for a phrase is looked up.
  const QStringView t = TrimView(text);
  if (t.isEmpty() || t.size() > 24 || !t.front().isLetter())
    return false;
  return PendingWords().contains(t.toString().toCaseFolded());
}

namespace {

// The latest plausible year in a text: a run of four digits, or the first
// four of a run of eight ('20200317').
int LatestYearIn(QStringView text, int upTo) {
  int latest = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    if (!text[i].isDigit() || text[i].unicode() > 127) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && text[end].unicode() >= u'0' && text[end].unicode() <= u'9')
      ++end;
    if (end - i == 4 || end - i == 8) {
      const int y = text.mid(i, 4).toInt();
      if (y >= 1990 && y <= upTo)
        latest = std::max(latest, y);
    }
    i = end;
  }
  return latest;
}

// The month after which a statement's months wrap round to the next year:
// the month before the longest run of months without a date, going round
// the calendar ({11, 12, 1} gives 1). 12 when no month is missing.
int LastMonthOfStatement(const std::array<bool, 13> &seen) {
  int bestStart = 0, bestLength = 0;
  for (int start = 1; start <= 12; ++start) {
    if (seen[start] || !seen[start == 1 ? 12 : start - 1])
      continue;
    int length = 0;
    while (length < 12 && !seen[(start - 1 + length) % 12 + 1])
      ++length;
    if (length > bestLength) {
      bestLength = length;
      bestStart = start;
    }
  }
  return bestLength == 0 ? 12 : (bestStart == 1 ? 12 : bestStart - 1);
}

} // namespace

int StatementYear(const QString &label, const QStringList &lines, qsizetype preambleLines) {
  const int upTo = TDateHelper::CalendarYear() + 1;
  int year = LatestYearIn(label, upTo);
  const qsizetype count = std::min<qsizetype>({preambleLines, lines.size(), 40});
  for (qsizetype i = 0; i < count; ++i)
    year = std::max(year, LatestYearIn(lines[i], upTo));
  return year;
}

bool IsSummaryRowText(const QString &text) {
  // A quick answer for ASCII texts that the trailing date pattern cannot
  // touch; every other text takes the general test.
  QStringView t = TrimBars(TrimView(text));
  if (t.isEmpty() || t.size() > 64)
    return false;
  const QChar last = t.back();
  if (last == u'.' || last.isDigit()) {
    // The date pattern needs two of its separators; without them it removes
    // nothing.
    qsizetype separators = 0;
    for (QChar c : t)
      separators += c == u'.' || c == u'/' || c == u'-';
    if (separators >= 2)
      return IsSummaryRowTextGeneral(text);
  }
  while (t.endsWith(u':'))
    t.chop(1);
  t = TrimView(t);
  for (QChar c : t)
    if (c.unicode() >= 128)
      return IsSummaryRowTextGeneral(text);
  if (t.isEmpty() || t.size() >= 64)
    return IsSummaryRowTextGeneral(text);
  // ASCII from here: folding is lower-casing the letters.
  if (!((AsciiPhraseLengths()[AsciiLowerChar(t[0].unicode())] >> t.size()) & 1))
    return false;
  std::array<QChar, 64> folded;
  for (qsizetype i = 0; i < t.size(); ++i)
    folded[i] = QChar(AsciiLowerChar(t[i].unicode()));
  return SummaryRowPhrases().contains(QString::fromRawData(folded.data(), t.size()));
}

void ResetTableReadingState() {
  BoundTableReadingState() = TTableReadingState();
}

void SetNoBodyDetection(bool flag) {
  BoundTableReadingState().NoBodyDetection = flag;
}

bool NoBodyDetection() {
  return BoundTableReadingState().NoBodyDetection;
}

int ParseCSVLines(QStringList &lines, const TCSVConfig &config, QStringList *names,
                  const QString &label, const TRowCallback &rowCallback,
                  const THeaderCallback &headerCallback, TParsedTransactionList *transactions,
                  TParseStats *stats) {
  TDateHelper::ConsiderDotAsSeparator(true);
  QStringList ownNames;
  QStringList &columnNames = names ? *names : ownNames;
  // Leading blank lines deleted here still count in the source's numbering.
  const qsizetype deleted = DeleteLeadingBlankLines(lines);
  const QList<int> *numbers =
      stats && stats->LineNumbers && !stats->LineNumbers->isEmpty() ? stats->LineNumbers : nullptr;
  const auto sourceLine = [numbers, deleted](qsizetype i) {
    const qsizetype at = i + deleted;
    return numbers ? numbers->value(at, static_cast<int>(at + 1)) : static_cast<int>(at + 1);
  };
  const auto leaveOut = [stats, &sourceLine](qsizetype i, TLeftOutReason reason) {
    if (stats)
      stats->LeftOut.append({sourceLine(i), reason});
  };
  const qsizetype count = lines.size();
  GetColumnNames(lines, columnNames, config);
  if (headerCallback)
    headerCallback(columnNames);

  const qsizetype first = FirstBodyLine(config);
  // Dates written without a year take the statement's own year when it
  // states one; the default year is given back at the end.
  const int defaultYear = TDateHelper::DefaultYear();
  if (stats && stats->UseStatementYear) {
    const int year = StatementYear(label, lines, config.CHasHeader ? first - 1 : first);
    if (year > 0)
      TDateHelper::SetDefaultYear(year);
  }
  if (stats && config.CHasHeader && first >= 1 && first - 1 < count)
    stats->HeaderLine = sourceLine(first - 1);
  const QChar separator = config.CFieldSeparator;
  const QString &balanceWords = BalanceRowWords();
  // The mapping resolved to column positions once for the whole table.
  const TCSVRowLayout layout(columnNames, config);
  // The fix-ups after the walk concern this table's rows only: the list may
  // already hold the rows of other sources.
  const qsizetype firstAdded = transactions ? transactions->size() : 0;
  int added = 0;
  QString debitWord, creditWord;
  // An in/out flag column whose cells may call a row neutral.
  const int flagColumn = layout.ColumnType.Index;
  // Amounts marked "DR" and "CR" in one column: once both markers have shown
  // up, the marker gives each marked amount its sign (DR money out, CR money
  // in), whatever a lone marker would mean. Marked rows wait until then.
  const bool oneAmountColumn = layout.AmountCase != TCSVRowLayout::TAmountCase::SeparateColumns;
  int markersSeen = 0;
  std::vector<std::pair<TParsedTransaction *, int>> markedRows;
  const auto signByMarker = [](TParsedTransaction *t, int marker) {
    const double a = std::fabs(t->Amount());
    t->SetAmount(marker == 1 ? -a : a);
  };
  // The notation of each money column, proven by its cells: an amount such
  // as "12.500" is first read with a decimal point; when the column shows a
  // decimal comma elsewhere and never a decimal point, the dot was a
  // thousands mark and those amounts are read again (12500).
  struct TNotationWatch {
    bool Comma = false;
    bool Point = false;
    std::vector<TParsedTransaction *> DotRows;
  };
  std::array<TNotationWatch, 2> notation;
  const auto watchNotation = [](TNotationWatch &w, QStringView cell, TParsedTransaction *t) {
    if (w.Point || cell.isEmpty())
      return;
    double digits = 0;
    switch (AmountCellNotation(cell, digits)) {
    case TAmountNotation::DecimalComma:
      w.Comma = true;
      break;
    case TAmountNotation::DecimalPoint:
      w.Point = true;
      w.DotRows = {};
      break;
    case TAmountNotation::DotBeforeThree:
      // Only an amount that was read with the dot as its decimal point.
      if (std::fabs(std::fabs(t->Amount()) * 1000 - digits) < 0.5)
        w.DotRows.push_back(t);
      break;
    case TAmountNotation::Unknown:
      break;
    }
  };
  QStringList cells;
  for (qsizetype i = first; i < count; ++i) {
    if (!TProgress::Tick(i - first, count - first))
      break;
    const QString &line = lines[i];
    if (!line.contains(separator))
      continue;
    SplitCSVLine(line, cells, separator);
    while (cells.size() < columnNames.size())
      cells.append(QString());
    bool allEmpty = true;
    for (const QString &c : cells)
      if (!c.isEmpty()) {
        allEmpty = false;
        break;
      }
    if (allEmpty)
      continue;
    if (i == count - 1 && first > 1 &&
        cells.join(QLatin1Char('\n')).toUpper().contains(QLatin1String("TOTAL:")))
      break;
    if (rowCallback)
      rowCallback(static_cast<int>(i), columnNames, label, config, cells);
    if (!transactions)
      continue;
    if (stats)
      ++stats->RowsRead;
    if (flagColumn >= 0 && flagColumn < cells.size() && IsNeutralMark(cells.at(flagColumn))) {
      leaveOut(i, TLeftOutReason::Neutral);
      continue;
    }

    auto *trans = new TParsedTransaction();
    if (!ParseCSVRow(layout, cells, *trans)) {
      delete trans;
      leaveOut(i, TLeftOutReason::Unusable);
      continue;
    }
    if (trans->Date() == 0 && trans->Amount() == 0 &&
        TMatchHelper::Match(trans->RawMemo(), balanceWords, false, true)) {
      delete trans;
      leaveOut(i, TLeftOutReason::Summary);
      continue;
    }
    // Balance, total and turnover lines are skipped by their description or
    // type, never by their amount: a payment may be named "Saldo ...".
    // A footer without a date may carry its phrase in any cell ("Totale
    // movimenti" under the last column but one).
    if (IsSummaryRowText(trans->RawMemo()) || IsSummaryRowText(trans->RawName()) ||
        IsSummaryRowText(trans->TransType()) ||
        (trans->Date() == 0 && std::any_of(cells.cbegin(), cells.cend(), IsSummaryRowText))) {
      delete trans;
      if (stats)
        ++stats->SummaryRowsSkipped;
      leaveOut(i, TLeftOutReason::Summary);
      continue;
    }
    // A row with an empty date cell that marks itself pending (a status or
    // type cell "Pending", "Függő tétel") is not booked yet: it
    // is no statement row.
    if (trans->Date() == 0 && Trim(trans->RawDate()).isEmpty() &&
        std::any_of(cells.cbegin(), cells.cend(), IsPendingText)) {
      delete trans;
      leaveOut(i, TLeftOutReason::Pending);
      continue;
    }
    // A dated row whose money cell holds text that is no amount is left
    // out, and said so, rather than kept as a zero nobody sees.
    if (trans->Amount() == 0 && trans->Quantity() == 0 && trans->Date() != 0 &&
        HasUnreadableAmount(layout, cells)) {
      delete trans;
      leaveOut(i, TLeftOutReason::BadAmount);
      continue;
    }
    transactions->append(trans);
    ++added;
    {
      const auto [moneyCell, outCell] = MoneyCells(layout, cells);
      watchNotation(notation[0], moneyCell, trans);
      watchNotation(notation[1], outCell, trans);
    }
    if (oneAmountColumn) {
      if (const int marker = AmountMarker(layout, cells); marker != 0) {
        if (markersSeen == 3) {
          signByMarker(trans, marker);
        } else {
          markersSeen |= marker;
          markedRows.emplace_back(trans, marker);
          if (markersSeen == 3) {
            for (const auto &[t, m] : markedRows)
              signByMarker(t, m);
            markedRows.clear();
          }
        }
      }
    }
    trans->SetRow(static_cast<int>(transactions->size()));
    trans->SetSourceLine(sourceLine(i));
    if (trans->Date() == 0) {
      // Only feeds the date-order statistics.
      TDateTime scratch = 0;
      TDateHelper::ConvertDate(trans->RawDate(), scratch, 0);
    }
    if (!trans->TransType().isEmpty()) {
      if (trans->TransactionType() == 1 && debitWord.isEmpty())
        debitWord = trans->TransType();
      else if (trans->TransactionType() == 2 && creditWord.isEmpty())
        creditWord = trans->TransType();
    }
  }

  if (stats)
    stats->AmountMarkers = markersSeen;
  for (const TNotationWatch &w : notation)
    if (w.Comma && !w.Point) {
      if (stats)
        stats->DecimalComma = true;
      for (TParsedTransaction *t : w.DotRows)
        t->SetAmount(std::round(t->Amount() * 1000));
    }
  if (transactions) {
    // A file that marks only its credits leaves its debits unmarked.
    const auto ownRows = transactions->mid(firstAdded);
    if (debitWord.isEmpty() && !creditWord.isEmpty())
      for (TParsedTransaction *t : ownRows)
        if (t->TransType().isEmpty())
          t->SetAmount(-t->Amount());
    if (TDateHelper::RescanNeeded()) {
      TDateHelper::SetConfirmedAsPreferredDateFormat();
      // The order read with follows the preferred one, which converting
      // leaves as it is.
      const QString format = TDateHelper::GetCurrentDateFormat();
      qsizetype done = 0;
      for (TParsedTransaction *t : ownRows) {
        if (!TProgress::Tick(done++, ownRows.size()))
          break;
        TDateTime date = 0;
        if (TDateHelper::ConvertDate(t->RawDate(), date, format, 0))
          t->SetDate(date);
      }
    }
    // Rows whose date cell says "Pending" are listed with the statement but
    // not booked yet: they take the statement's latest date, not today's.
    TDateTime latest = 0;
    bool anyPending = false;
    for (const TParsedTransaction *t : ownRows) {
      latest = std::max(latest, t->Date());
      anyPending = anyPending || (t->Date() == 0 && IsPendingText(t->RawDate()));
    }
    if (anyPending && latest != 0)
      for (TParsedTransaction *t : ownRows)
        if (t->Date() == 0 && IsPendingText(t->RawDate()))
          t->SetDate(latest);
    // A statement running from December into January, written without
    // years: the months after its last month belong to the year before.
    const int year = TDateHelper::DefaultYear();
    std::array<bool, 13> seen{};
    for (const TParsedTransaction *t : ownRows)
      if (t->Date() != 0) {
        const QDate d = DecodeDate(t->Date());
        if (d.year() == year)
          seen[d.month()] = true;
      }
    if (seen[12] && seen[1]) {
      const int lastMonth = LastMonthOfStatement(seen);
      const QString format = TDateHelper::GetCurrentDateFormat();
      for (TParsedTransaction *t : ownRows) {
        if (t->Date() == 0)
          continue;
        const QDate d = DecodeDate(t->Date());
        TDateTime written = 0;
        // A year below 1 rejects a text without one: only such dates move.
        if (d.year() == year && d.month() > lastMonth &&
            !TDateHelper::ConvertDateUncached(t->RawDate(), written, format, -1))
          t->SetDate(EncodeDate(d.addYears(-1), QTime(13, 0)));
      }
    }
  }
  TDateHelper::SetDefaultYear(defaultYear);
  return added;
}

TTableReadingState &BoundTableReadingState() {
  TTableReadingState *bound = BoundParts().Table;
  if (bound)
    return *bound;
  thread_local TTableReadingState unbound;
  return unbound;
}
