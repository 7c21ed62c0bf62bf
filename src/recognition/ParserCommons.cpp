// Description clean-up: bank boilerplate, payees from memos, rename rules and
// check numbers.
#include "recognition/ParserCommons.h"

#include "infra/StrUtils.h"
#include "recognition/CharNormalize.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"

#include <QStringView>

#include <array>
#include <limits>
#include <vector>

namespace {

// AsciiUpper(s), written in one pass into a string of its own.
QString AsciiUpperCopy(const QString &s) {
  QString upper(s.size(), Qt::Uninitialized);
  const char16_t *in = reinterpret_cast<const char16_t *>(s.utf16());
  char16_t *out = reinterpret_cast<char16_t *>(upper.data());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = in[i];
    out[i] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  }
  return upper;
}

// The bigram filter below: a key for each pair of adjacent characters.
constexpr unsigned kPairBits = 1024;

unsigned PairKey(QChar a, QChar b) {
  return (a.unicode() * 31u + b.unicode()) % kPairBits;
}

// An upper-case keyword with the keys of its character pairs, worked out
// once for all texts.
struct TKeyword {
  QString Text;
  std::vector<unsigned> Keys;
};
using TKeywords = std::vector<TKeyword>;

TKeyword Keyword(const QString &upper) {
  TKeyword k{upper, {}};
  for (qsizetype i = 1; i < upper.size(); ++i)
    k.Keys.push_back(PairKey(upper.at(i - 1), upper.at(i)));
  return k;
}

TKeywords Keywords(const QStringList &upperList) {
  TKeywords list;
  for (const QString &s : upperList)
    list.push_back(Keyword(s));
  return list;
}

// A text under clean-up together with its ASCII upper-case copy, on which
// the keyword lists are searched (ASCII upper-casing keeps positions, so both
// are edited in step). A bigram filter of the copy lets most of the ~150
// list searches per memo end without scanning the text: a keyword can only
// occur when each pair of adjacent characters in it occurs in the text.
class TUpperText {
public:
  explicit TUpperText(QString &text) : FText(text), FUpper(AsciiUpperCopy(text)) { Rehash(); }

  const QString &Text() const { return FText; }

  // Position of the first occurrence of the keyword, or -1. Most searches
  // end in the filter, so the call is worth saving.
  Q_ALWAYS_INLINE qsizetype Find(const TKeyword &needle) const {
    if (!MayContain(needle))
      return -1;
    return FUpper.indexOf(needle.Text);
  }

  // Removes every occurrence of the keyword in one pass from left to right,
  // like a plain replace-all: text that only forms the needle once a match
  // is cut out stays.
  Q_ALWAYS_INLINE void RemoveAll(const TKeyword &needle) {
    const qsizetype first = Find(needle);
    if (first >= 0)
      RemoveFrom(needle.Text, first);
  }

  // Trim() of the text, the copy cut in step: the two differ only in
  // letters, and only characters up to the space are trimmed. The pairs of
  // the cut ends stay noted, which only lets some searches run that would
  // find nothing.
  void Trim() {
    FText = ::Trim(FText);
    FUpper = ::Trim(FUpper);
  }

  // The copy made again after the text was replaced.
  void Reset() {
    FUpper = AsciiUpperCopy(FText);
    Rehash();
  }

  // Replaces `count` characters at `pos` by one space.
  void ReplaceBySpace(qsizetype pos, qsizetype count) {
    FText.replace(pos, count, QLatin1Char(' '));
    FUpper.replace(pos, count, QLatin1Char(' '));
    Rehash();
  }

private:
  // RemoveAll from the first occurrence on.
  Q_NEVER_INLINE void RemoveFrom(const QString &upperNeedle, qsizetype first) {
    QString outText;
    QString outUpper;
    outText.reserve(FText.size());
    outUpper.reserve(FText.size());
    qsizetype last = 0;
    qsizetype idx = first;
    while (idx >= 0) {
      outText.append(QStringView(FText).mid(last, idx - last));
      outUpper.append(QStringView(FUpper).mid(last, idx - last));
      last = idx + upperNeedle.size();
      idx = FUpper.indexOf(upperNeedle, last);
    }
    outText.append(QStringView(FText).mid(last));
    outUpper.append(QStringView(FUpper).mid(last));
    FText = std::move(outText);
    FUpper = std::move(outUpper);
    Rehash();
  }

  void Rehash() {
    FPairs.fill(0);
    for (qsizetype i = 1; i < FUpper.size(); ++i) {
      const unsigned k = PairKey(FUpper.at(i - 1), FUpper.at(i));
      FPairs[k / 64] |= quint64(1) << (k % 64);
    }
  }

  Q_ALWAYS_INLINE bool MayContain(const TKeyword &needle) const {
    for (const unsigned k : needle.Keys)
      if (!(FPairs[k / 64] & (quint64(1) << (k % 64))))
        return false;
    return true;
  }

  QString &FText;
  QString FUpper;
  std::array<quint64, kPairBits / 64> FPairs{};
};

// Upper-cases each entry once, for the comparisons above.
QStringList AsciiUpperList(QStringList list) {
  for (QString &s : list)
    s = AsciiUpper(s);
  return list;
}

// Bank boilerplate that precedes the real counterparty, removed wherever it
// occurs (ignoring case).
const TKeywords &BankPhrases() {
  static const TKeywords list = Keywords(AsciiUpperList(
      {QStringLiteral("On-line Banking bill payment to"), QStringLiteral("DIRECT DEBIT PAYMENT TO"),
       QStringLiteral("BILL PAYMENT TO"), QStringLiteral("TRANSFER REFERENCE"),
       QStringLiteral("CARD PAYMENT TO"), QStringLiteral("BILL PAYMENT VIA FASTER PAYMENT TO"),
       QStringLiteral("Direct Debit to"), QStringLiteral("Credit Payment to"),
       QStringLiteral("Debit Card Purchase at"), QStringLiteral("Debit Card Purchase,"),
       QStringLiteral("Online Bill Payment,")}));
  return list;
}

// Markers of PayeeFromMemo: each is removed together with the reference,
// date, time or number that follows it. The order matters: longer markers
// come before the shorter ones they contain.
const TKeywords &PayeeMarkers() {
  static const TKeywords list = Keywords({QStringLiteral("VISA DEBIT AUTHORIZATION EXPIRED"),
                                          QStringLiteral("VISA DEBIT AUTHORIZATION"),
                                          QStringLiteral("VISA DEBIT PURCHASE"),
                                          QStringLiteral("VISA DEBIT AUTH REVERSAL EXPIRED"),
                                          QStringLiteral("ONLINE BANKING PAYMENT"),
                                          QStringLiteral("ONLINE BANKING INTERAC PURCHASE"),
                                          QStringLiteral("ONLINE BANKING PURCHASE"),
                                          QStringLiteral("ONLINE BANKING 3RD PARTY DEPOSIT"),
                                          QStringLiteral("ONLINE BANKING THIRD PARTY DEPOSIT"),
                                          QStringLiteral("CONTACTLESS INTERAC PURCHASE"),
                                          QStringLiteral("INTERAC PURCHASE"),
                                          QStringLiteral("DEBIT CARD PURCHASE, AUT"),
                                          QStringLiteral("DEBIT CARD PAYMENT, AUT"),
                                          QStringLiteral("DEBIT CARD PURCHASE"),
                                          QStringLiteral("PENDING DEBIT PIN PURCHASE"),
                                          QStringLiteral("PENDING MOBILE WALLET AUTHORIZATION"),
                                          QStringLiteral("PENDING MOBILE WALLET PURCHASE"),
                                          QStringLiteral("MOBILE PURCHASE SIGN BASED"),
                                          QStringLiteral("PURCHASE AUTHORIZED ON"),
                                          QStringLiteral("PURCHASE INTL AUTHORIZED ON"),
                                          QStringLiteral("ATM WITHDRAWAL AUTHORIZED ON"),
                                          QStringLiteral("PAY BILL ONLINE TO"),
                                          QStringLiteral("TO BUSINESS CARD"),
                                          QStringLiteral("BUSINESS PAYMENT FROM"),
                                          QStringLiteral("MERCHANT PAYMENT ONLINE TO"),
                                          QStringLiteral("FUNDS RECEIVED FROM"),
                                          QStringLiteral("CUSTOMER TRANSFER TO"),
                                          QStringLiteral("DEPOSIT OF FUNDS AT"),
                                          QStringLiteral("PURCHASE-VISA"),
                                          QStringLiteral("VISA DDA PUR AUT"),
                                          QStringLiteral("VISA DDA REF AUT"),
                                          QStringLiteral("VISA DDA PUR"),
                                          QStringLiteral("VISA DDA REF"),
                                          QStringLiteral("ACH DEPOSIT"),
                                          QStringLiteral("ACH DEBITT"),
                                          QStringLiteral("TELLER DEPOSIT"),
                                          QStringLiteral("MOBILE DEPOSIT"),
                                          QStringLiteral("CASH WITHDRAWAL"),
                                          QStringLiteral("DDA WITHDRAW AUT"),
                                          QStringLiteral("DDA PURCHASE AUT"),
                                          QStringLiteral("MOBILE PURCHASE"),
                                          QStringLiteral("DEBIT POS, AUT"),
                                          QStringLiteral("DIRECT DEPOSIT"),
                                          QStringLiteral("RETURNED MERCHANDISE"),
                                          QStringLiteral("POS PURCHASE RECORD NO"),
                                          QStringLiteral("POS PURCHASE W/PIN RECORD NO"),
                                          QStringLiteral("POS PURCHASE"),
                                          QStringLiteral("CHECK CRD PURCHASE"),
                                          QStringLiteral("RECURRING CARD PURCHASE"),
                                          QStringLiteral("CARD PURCHASE RETURN"),
                                          QStringLiteral("CARD PURCHASE"),
                                          QStringLiteral("PAYPAL TRANSFER"),
                                          QStringLiteral("ONLINE TRANSFER FROM"),
                                          QStringLiteral("ONLINE TRANSFER TO"),
                                          QStringLiteral("ONLINE TRANSFER"),
                                          QStringLiteral("ONLINE PURCHASE"),
                                          QStringLiteral("RECURRING TRANSFER FROM"),
                                          QStringLiteral("RECURRING TRANSFER TO"),
                                          QStringLiteral("ONLINE WIRE TRANSFER VIA"),
                                          QStringLiteral("KARTU DEBIT"),
                                          QStringLiteral("TRSF E-BANKING DB"),
                                          QStringLiteral("REF. NO."),
                                          QStringLiteral("ABM DEPOSIT"),
                                          QStringLiteral("ABM WITHDRAWAL"),
                                          QStringLiteral("XXXXXX"),
                                          QStringLiteral("REF NO"),
                                          QStringLiteral("C/ACHAT"),
                                          QStringLiteral("G/DEPOT"),
                                          QStringLiteral("G/RETRAIT"),
                                          QStringLiteral("G/FRAIS"),
                                          QStringLiteral("DBT CRD"),
                                          QStringLiteral("CARD NO"),
                                          QStringLiteral("DEPOSIT"),
                                          QStringLiteral("MACH ID"),
                                          QStringLiteral("CHECKCARD"),
                                          QStringLiteral("NO."),
                                          QStringLiteral("AUT"),
                                          QStringLiteral("ARR"),
                                          QStringLiteral("AT "),
                                          QStringLiteral("JAN"),
                                          QStringLiteral("FEB"),
                                          QStringLiteral("MAR"),
                                          QStringLiteral("APR"),
                                          QStringLiteral("MAY"),
                                          QStringLiteral("JUN"),
                                          QStringLiteral("JUL"),
                                          QStringLiteral("AUG"),
                                          QStringLiteral("SEP"),
                                          QStringLiteral("OCT"),
                                          QStringLiteral("NOV"),
                                          QStringLiteral("DEC"),
                                          QStringLiteral("EUR"),
                                          QStringLiteral("MYR"),
                                          QStringLiteral("GBP"),
                                          QStringLiteral("KRW"),
                                          QStringLiteral("USD"),
                                          QStringLiteral("AUD"),
                                          QStringLiteral("?MCC="),
                                          QStringLiteral("REF")});
  return list;
}

// Transaction-type phrases removed wherever they occur, before "PURCHASE".
const TKeywords &PayeePhrases() {
  static const TKeywords list =
      Keywords(AsciiUpperList({QStringLiteral("*"),
                               QStringLiteral("VISA DDA PUR AUT"),
                               QStringLiteral("VISA DDA PUR"),
                               QStringLiteral("DDA PURCHASE AUT"),
                               QStringLiteral("DDA WITHDRAW AUT"),
                               QStringLiteral("DDA WITHDRAW"),
                               QStringLiteral("DDA PURCHASE"),
                               QStringLiteral("CCD DEBIT"),
                               QStringLiteral("WITHDRAWAL DEBIT CARD VISA CHECK"),
                               QStringLiteral("RECURRING WITHDRAWAL"),
                               QStringLiteral("CCD DEPOSIT"),
                               QStringLiteral("CCD DEBIT"),
                               QStringLiteral("ACH DEBIT"),
                               QStringLiteral("ACH CREDIT"),
                               QStringLiteral("POS DEBIT"),
                               QStringLiteral("ACH ELECTRONIC DEBIT"),
                               QStringLiteral("ACH ELECTRONIC CREDIT"),
                               QStringLiteral("Bill Payment"),
                               QStringLiteral("Incoming wire Transfer"),
                               QStringLiteral("Incoming Wire Transactions"),
                               QStringLiteral("Wire From"),
                               QStringLiteral("ELECTRONIC PMT-WEB"),
                               QStringLiteral("eTransfer Debit"),
                               QStringLiteral("Store Purchase"),
                               QStringLiteral("DEBIT CARD PURCHASE"),
                               QStringLiteral("CARD PURCHASE RETURN"),
                               QStringLiteral("CARD PURCHASE"),
                               QStringLiteral("DEBIT PIN PURCHASE"),
                               QStringLiteral("ACH PMT"),
                               QStringLiteral("Pending DEBIT PURCHASE"),
                               QStringLiteral("DIRECT DEBIT"),
                               QStringLiteral("PENDING AUTHORIZATION"),
                               QStringLiteral("PENDING DEBIT PIN PURCHASE"),
                               QStringLiteral("PENDING PIN PURCHASE"),
                               QStringLiteral("PENDING MOBILE WALLET AUTHORIZATION"),
                               QStringLiteral("ACB CREDIT"),
                               QStringLiteral("IBANK PAYMENT TO ABSA BANK"),
                               QStringLiteral("LOAN PAYMENT"),
                               QStringLiteral("CREDIT TRANSFER"),
                               QStringLiteral("PAYMENT RECEIVED"),
                               QStringLiteral("PAYMENT FROM"),
                               QStringLiteral("PAYMENT TO"),
                               QStringLiteral("CHECKCARD"),
                               QStringLiteral("CKCD"),
                               QStringLiteral("XXXX"),
                               QStringLiteral("DEBIT"),
                               QStringLiteral("CARD"),
                               QStringLiteral(" COMPLETED")}));
  return list;
}

// Phrases removed after "PURCHASE".
const TKeywords &PayeeTailPhrases() {
  static const TKeywords list =
      Keywords(AsciiUpperList({QStringLiteral("OUTWARD"), QStringLiteral("INWARD"),
                               QStringLiteral("RECEIVED"), QStringLiteral(")))")}));
  return list;
}

const QStringList &CheckWords() {
  static const QStringList list = {QStringLiteral("CHECK"), QStringLiteral("CHEQUE"),
                                   QStringLiteral("CHQ"), QStringLiteral("CHK")};
  return list;
}

// Texts replaced by a space before looking for a check number, in this order.
const QStringList &CheckNumberNoise() {
  static const QStringList list = {
      QStringLiteral("NUMBER"), QStringLiteral("NBR"), QStringLiteral("NUM"), QStringLiteral("NO"),
      QStringLiteral("."),      QStringLiteral(","),   QStringLiteral("#"),   QStringLiteral(":"),
      QStringLiteral("-"),      QStringLiteral("/")};
  return list;
}

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Characters that belong to the reference, date, time or number after a marker.
bool IsMarkerTail(QChar c) {
  switch (c.unicode()) {
  case ' ':
  case '#':
  case ',':
  case '-':
  case '.':
  case '/':
  case ':':
    return true;
  default:
    return IsDigit(c);
  }
}

bool IsRunChar(QChar c) {
  return IsDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('/');
}

bool IsRunSeparator(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char(',');
}

// Removes each marker's first occurrence together with what follows it (see
// PayeeFromMemo).
void RemoveMarkers(TUpperText &text) {
  for (const TKeyword &marker : PayeeMarkers()) {
    const qsizetype p = text.Find(marker);
    if (p < 0)
      continue;
    const QString &r = text.Text();
    const qsizetype n = r.size();
    const qsizetype q = p + marker.Text.size();
    qsizetype stop = q;
    while (stop < n) {
      const QChar c = r.at(stop);
      bool taken = IsMarkerTail(c);
      if (!taken && stop > q) {
        const QChar before = r.at(stop - 1);
        const bool hasAfter = stop + 1 < n;
        const QChar after = hasAfter ? r.at(stop + 1) : QChar();
        const char16_t u = c.unicode();
        // The am/pm letter of a time written like 10:30A.
        if ((u == 'A' || u == 'P' || u == 'a' || u == 'p') && before != QLatin1Char(' ') &&
            hasAfter && after == QLatin1Char(' '))
          taken = true;
        // The letter that opens a code such as T1234.
        else if (IsAsciiLetter(c) && before == QLatin1Char(' ') && hasAfter && IsDigit(after))
          taken = true;
      }
      if (!taken)
        break;
      ++stop;
    }
    if (stop == q)
      continue;
    if (QStringView(r).mid(stop, 3) == u"AT ")
      stop += 3;
    text.ReplaceBySpace(p, stop - p);
  }
}

// Deletes runs of digits, "-" and "/" (store numbers, references, dates) after
// the first word: a run of 3 characters or more that ends a word, and any run
// that ends the text.
void DeleteNumberRuns(QString &r) {
  bool started = false;
  qsizetype runStart = -1;
  qsizetype runEnd = -1;
  qsizetype i = 0;
  while (i < r.size()) {
    const QChar c = r.at(i);
    if (!started) {
      started = IsRunSeparator(c);
      ++i;
      continue;
    }
    if (IsRunChar(c)) {
      if (runStart < 0)
        runStart = i;
      runEnd = i;
      if (i == r.size() - 1) {
        r.remove(runStart, runEnd - runStart + 1);
        break;
      }
    } else if (IsRunSeparator(c)) {
      if (runStart >= 0 && runEnd - runStart + 1 >= 3) {
        r.remove(runStart, runEnd - runStart + 1);
        i = runStart;
        runStart = -1;
        continue;
      }
      runStart = -1;
    }
    ++i;
  }
}

// Every run of spaces becomes one space, which is what replacing "  " by " "
// until none is left gives.
void CollapseSpaces(QString &r) {
  const QStringView v(r);
  qsizetype i = 1;
  while (i < v.size() && !(v[i] == u' ' && v[i - 1] == u' '))
    ++i;
  if (i >= v.size())
    return;
  QChar *d = r.data();
  qsizetype out = i;
  for (; i < r.size(); ++i)
    if (!(d[i] == u' ' && d[out - 1] == u' '))
      d[out++] = d[i];
  r.truncate(out);
}

// An optional sign and decimal digits within the 32-bit signed range, not 0.
bool ReadsAsNonZeroInt32(QStringView s) {
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
    negative = s.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i >= s.size())
    return false;
  const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                : qint64(std::numeric_limits<qint32>::max());
  qint64 value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s.at(i)))
      return false;
    value = value * 10 + (s.at(i).unicode() - u'0');
    if (value > limit)
      return false;
  }
  return value != 0;
}

} // namespace

namespace {

// The boilerplate, "^" and "#" clean-up of RemoveBankPhrases, trimmed: what
// comes before its date tests.
QString RemoveBankPhraseWords(const QString &text) {
  QString r = text;
  {
    TUpperText upper(r);
    for (const TKeyword &phrase : BankPhrases())
      upper.RemoveAll(phrase);
  }
  if (r.contains(QLatin1Char('^')))
    r.remove(QLatin1Char('^'));
  if (r.contains(QLatin1Char('#')))
    r.replace(QLatin1Char('#'), QLatin1Char(' '));
  return Trim(r);
}

// IsDate behind a test that only turns away texts without a digit 1 to 9:
// such a text is no date and its test confirms no day-month order, so
// leaving the test out changes no answer and no evidence.
bool IsDateWord(const QString &s) {
  return TDateHelper::MayBeDate(s) && TDateHelper::IsDate(s);
}

// The date tests of RemoveBankPhrases on the cleaned text r of a text of
// textSize characters: a date that opens or closes it goes.
void RemoveEdgeDates(QString &r, qsizetype textSize) {
  // A date before the first space, when that word is long enough to be one.
  const qsizetype space = r.indexOf(QLatin1Char(' '));
  if (space >= 8 && IsDateWord(r.left(space)))
    r.remove(0, space + 1);

  // A ten-character date after a space at the end. The length test on r keeps
  // the position check inside the text when the phrases shortened it.
  if (textSize > 11 && r.size() >= 11 && r.at(r.size() - 11) == QLatin1Char(' ') &&
      IsDateWord(r.right(10)))
    r.chop(11);
}

// Whether s begins with the upper-case ASCII text prefix once its ASCII
// letters are upper-cased (AsciiUpper(s).startsWith(prefix) without the copy).
bool StartsWithAsciiUpper(QStringView s, QLatin1StringView prefix) {
  if (s.size() < prefix.size())
    return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    char16_t c = s[i].unicode();
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 32);
    if (c != prefix[i].unicode())
      return false;
  }
  return true;
}

} // namespace

QString RemoveBankPhrases(const QString &text) {
  QString r = RemoveBankPhraseWords(text);
  RemoveEdgeDates(r, text.size());
  return Trim(r);
}

namespace {

// PayeeFromMemo in three steps: the clean-up of the memo, the tests for
// dates that open or close it (which add to the day-month order evidence),
// and the choice of the payee.
struct TPayeeFromMemo {
  QString Memo;                 // as given
  QString Text;                 // under clean-up
  qsizetype NormalizedSize = 0; // of the memo with its characters normalized
};

void BeginPayeeFromMemo(const QString &memo, TPayeeFromMemo &work) {
  work.Memo = memo;
  const QString normalized = NormalizeCharacters(memo);
  work.NormalizedSize = normalized.size();
  work.Text = RemoveBankPhraseWords(normalized);
}

void TestPayeeFromMemoDates(TPayeeFromMemo &work) {
  RemoveEdgeDates(work.Text, work.NormalizedSize);
}

QString FinishPayeeFromMemo(TPayeeFromMemo &work) {
  const QString &memo = work.Memo;
  QString r = Trim(work.Text);
  if (r.isEmpty())
    return memo;

  QString fallback = r;
  if (StartsWithAsciiUpper(memo, QLatin1StringView("LOAN PAYMENT NO")))
    fallback = memo;

  {
    // One upper-case copy serves the markers and the phrases.
    TUpperText upper(r);
    RemoveMarkers(upper);
    upper.Trim();
    if (r.isEmpty()) {
      r = fallback;
      upper.Reset();
    }
    fallback = r;

    for (const TKeyword &phrase : PayeePhrases())
      upper.RemoveAll(phrase);
    // "PURCHASE" goes unless the text speaks of purchases. The keyword test
    // is only needed when the word is there at all.
    static const TKeyword purchase = Keyword(QStringLiteral("PURCHASE"));
    if (upper.Find(purchase) >= 0 &&
        !TMatchHelper::Match(r, QStringLiteral("\"PURCHASES\""), false, false, QString()))
      upper.RemoveAll(purchase);
    for (const TKeyword &phrase : PayeeTailPhrases())
      upper.RemoveAll(phrase);
  }
  r = Trim(r);
  if (r.isEmpty())
    r = fallback;
  fallback = r;

  if (r.startsWith(QLatin1String("AT ")))
    r.remove(0, 3);
  if (r.startsWith(QLatin1Char(',')))
    r.remove(0, 1);

  DeleteNumberRuns(r);

  r.replace(QLatin1Char(','), QLatin1Char(' '));
  r = Trim(r);
  qsizetype dashes = 0;
  while (dashes < r.size() && r.at(dashes) == QLatin1Char('-'))
    ++dashes;
  r.remove(0, dashes);
  CollapseSpaces(r);
  r = Trim(r);
  if (r.endsWith(QLatin1Char('-')))
    r.chop(1);
  r = Trim(r);

  return r.isEmpty() ? fallback : r;
}

} // namespace

QString PayeeFromMemo(const QString &memo) {
  TPayeeFromMemo work;
  BeginPayeeFromMemo(memo, work);
  TestPayeeFromMemoDates(work);
  return FinishPayeeFromMemo(work);
}

qsizetype MappingRuleSeparator(QStringView line) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == QLatin1Char('='))
      return i;
    if (c == QLatin1Char('\\') && i + 1 < line.size() &&
        (line[i + 1] == QLatin1Char('=') || line[i + 1] == QLatin1Char('\\')))
      ++i;
  }
  return -1;
}

QString MappingRuleName(QStringView line) {
  const qsizetype eq = MappingRuleSeparator(line);
  const QStringView name = eq < 0 ? line : line.left(eq);
  if (!name.contains(QLatin1Char('\\')))
    return name.toString();
  QString text;
  text.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name[i] == QLatin1Char('\\') && i + 1 < name.size() &&
        (name[i + 1] == QLatin1Char('=') || name[i + 1] == QLatin1Char('\\')))
      ++i;
    text += name[i];
  }
  return text;
}

QString EscapeMappingRuleName(const QString &name) {
  if (!name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\\')))
    return name;
  QString text;
  text.reserve(name.size() + 4);
  for (const QChar c : name) {
    if (c == QLatin1Char('=') || c == QLatin1Char('\\'))
      text += QLatin1Char('\\');
    text += c;
  }
  return text;
}

TCompiledMappingRules CompileMappingRules(const QStringList &rules) {
  TCompiledMappingRules compiled;
  compiled.reserve(static_cast<size_t>(rules.size()));
  for (const QString &rule : rules) {
    const qsizetype eq = MappingRuleSeparator(rule);
    if (eq < 0)
      continue; // a line without "=" has no name
    QString key = Trim(FullUpper(MappingRuleName(rule)));
    const QString value = rule.mid(eq + 1);
    if (key.isEmpty() || value.isEmpty())
      continue;
    const bool leading = key.startsWith(QLatin1Char('*'));
    const bool trailing = key.endsWith(QLatin1Char('*'));
    if (leading)
      key.remove(0, 1);
    if (trailing && key.endsWith(QLatin1Char('*')))
      key.chop(1);
    compiled.push_back({key, value, leading, trailing});
  }
  return compiled;
}

QString ApplyMappingRule(const QString &text, const QStringList &rules, const QString &defaultValue,
                         bool wholeValue) {
  return ApplyMappingRule(text, CompileMappingRules(rules), defaultValue, wholeValue);
}

QString ApplyMappingRule(const QString &text, const TCompiledMappingRules &rules,
                         const QString &defaultValue, bool wholeValue) {
  if (rules.empty())
    return defaultValue;
  const QString upperText = FullUpper(text);
  for (const TCompiledMappingRule &rule : rules) {
    const QString &key = rule.Key;
    const QString &value = rule.Value;
    const bool leading = rule.Leading;
    const bool trailing = rule.Trailing;
    if (key.isEmpty())
      return value; // "*" or "**" fits everything

    const qsizetype p = upperText.indexOf(key);
    if (p < 0)
      continue;
    if (leading && trailing)
      return value;
    // The position found in text is applied to the default as it is; for the
    // payee mapping both are the same text.
    if (leading)
      return value + defaultValue.mid(p + key.size());
    if (trailing)
      return defaultValue.left(p) + value;
    if (wholeValue)
      return value;
    QString result = text;
    const qsizetype at = result.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0)
      result.replace(at, key.size(), value);
    return result;
  }
  return defaultValue;
}

QString ExtractCheckNumber(const QString &text) {
  QString t = FullUpper(text);
  if (t.contains(QLatin1String(" FOR CHE")))
    return QString(); // "deposit for check ..." names someone else's check

  // Every check word begins with "CH": without it there is nothing to find.
  if (!t.contains(QLatin1String("CH")))
    return QString();

  for (const QString &noise : CheckNumberNoise())
    t.replace(noise, QLatin1String(" "));

  QString result;
  for (const QString &word : CheckWords()) {
    const qsizetype p = t.indexOf(word);
    if (p < 0)
      continue;
    t = Trim(t.mid(p + word.size()));
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const QString candidate = space < 0 ? t : t.left(space);
    if (ReadsAsNonZeroInt32(candidate)) {
      result = candidate;
      break;
    }
  }

  result = Trim(result);
  result.remove(QLatin1Char('*'));
  result.remove(QLatin1String(" T"), Qt::CaseInsensitive);
  for (const QChar c : {QChar(u'^'), QChar(u'<'), QChar(u'>'), QChar(u'|'), QChar(u'\u2022')})
    result.remove(c);
  return Trim(result);
}
