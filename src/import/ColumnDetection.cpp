#include "import/ColumnDetection.h"

#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"

#include <vector>

namespace {

// Keyword lists of the header stage. A column matches a role when its name
// matches any keyword of the role's list (exactly, at its start, or anywhere,
// depending on the pass).

const QString &Date1() {
  static const QString k = QString::fromUtf8(
      R"kw("DATE","DATUM","POST","TRANS","DIA","Data Mov","Data do","DATE OF TRANSACTION","POST DATE","EFF DATE","DATE OF","OKFDATUM","COMPLETIONTIME","MMDD","MMJJ","TRANSACTION DATE","POSTING DATE","ENTRY DATE","VALUEDATE","Dt balancete","Dt. movimento","DATA","DATE DE L'OPÉRATION","DATE D'INSCRIPTION","POSTED","DATEDE","EFFECTIVE","TRANS DATE","Дата","日付","TXN DATE","BOKFDATUM","FECHA","DATE PAID","TRANSMMDD","RECEIVED BY US","DUE DATE","Dt. Contábil","DATE POSTED","Buchungsdatum","Valutadatum","VALUATIONDATE","FECHAPROC","FECHAVALOR","FECHATRANS","FECHAENTRADA","CHKDATE","TRANSA_DATE")kw");
  return k;
}

const QString &Date2() {
  static const QString k = QString::fromUtf8(
      R"kw("DATE","DATUM","DIA","Data Mov","Data do","data","DATE DE","BOKFDATUM","OKFDATUM","EFF","TRANS","FECHA","MMDD","EFFECT","Txn","DtContábil","COMPLETIONTIME","MMJJ")kw");
  return k;
}

const QString &Date3() {
  static const QString k = QString::fromUtf8(
      R"kw("DATE","DATUM","DIA","Data Mov","Data do","DATE DE","BOKFDATUM","OKFDATUM","TRANSACTION DATE","Data Valuta","FECHA","MMDD","TANGGAL","Buchungsdatum","Valutadatum","COMPLETIONTIME")kw");
  return k;
}

const QString &Credit() {
  static const QString k = QString::fromUtf8(
      R"kw("PAYMENTS","CREDIT","DEPOSIT","MONEY IN","ADDED","ADDITION","TO YOUR","RECEIPT","Dépôt","PAID IN","CRÉDITO","DepositsCredits","DEPOSIT CREDIT","entrada","créditos","Crédit","ABONOS","CREDIT AMOUNT","ENTRATE","CREDITS","MONTO DEL DEPOSITO","DEPOSIT/CREDIT","entradas","Kredit","CRŽDITO","CR_DITO","CRDITO","Amount credit","Приход","amount added","AMOUNTADDED")kw");
  return k;
}

const QString &Debit() {
  static const QString k = QString::fromUtf8(
      R"kw("CHARGES","DEBIT","WITHDRAWAL","WTHDRAWAL","WITHDRAWN","MONEY OUT","SUBTRACT","FROM YOUR","PAYMENT","Retrait","PAID OUT","Subtractions","DÉBIT","ChequesDebits","CHEQUE DEBIT","saídas","débitos","CARGOS","DEBIT AMOUNT","USCITE","DEBITS","MONTO DEL RETIRO","RETIRO","CHEQUE/DEBIT","DŽBITO","D_BITO","DBITO","AMOUNT DEBIT","Zahlung","zurücktreten","Расход","soll","Ausgabe","支払総額","DÉBITO","EXPENSE","DISBURSEMENT","AMOUNTSUBTRACTED")kw");
  return k;
}

const QString &Amount() {
  static const QString k = QString::fromUtf8(
      R"kw("AMOUNT","transaksiebedrag","Valor","Bedrag","MONTANT","TRANSACTION AMOUNT","BELOPP","Připsáno","Cantidad","TRANS AMOUNT","IMPORTE","menge","wert","net","MUTASI","量","Betrag","USD","Movimento","MERCHANT CURRENCY","EUR","GBP","CAD","AUD","NZD","BRL","AED")kw");
  return k;
}

const QString &Check() {
  static const QString k = QString::fromUtf8(
      R"kw("CHECK","CHEQUE","SERIAL NO","SERIAL","Nr. Doc.","NUMBER","CHECK NO.","CHECK NUMBER","chkref","docnum","Schecknummer","Numéro de mouvement","Nœmero de Referencia","Nmero de Referencia","N_mero de Referencia","Dcto","Instrument No","DRAFTNUMBER","CK NUM","CHECKNBR")kw");
  return k;
}

const QString &CheckNegative() {
  static const QString k = QString::fromUtf8(
      R"kw("VENDOR","account","account number","acc","accnumber","acctnumber","accountnumber","acount")kw");
  return k;
}

const QString &Payee() {
  static const QString k = QString::fromUtf8(
      R"kw("payee","name","VENDOR NAME","vendor","Naam","Empfaenger","Beguenstigter","Zahlungspflichtiger","merchant","Transaktion","Beneficiario")kw");
  return k;
}

const QString &Memo() {
  static const QString k = QString::fromUtf8(
      R"kw("DETAILS","DESCRIPTION","MEMO","NARRATIVE","Merchant Name","SOURCE","LOCATION","TRANSACTION","beskrywing","eskrivning","HISTÓRICO","PARTICULARS","ACTIVITY DESCRIPTION","Payment type and details","Nome do","Favorecido","Libell","Merchant Name or Transaction Description","TEXT","DESCRIZIONE","Descripción","DESCRIPCION","ACTIVITY","DESCRIÇÃO","Transaktion","Lançamento","Payments Credits","Purchases Cash Advances","DESCRIPCI","Omschrijving","Destination","Popis transakce","PAYMENT PURPOSE","TRANSACTION DESCRIPTION","DETAIL","ADDITIONAL","KETERANGAN","DESC","Buchungstext","Opération")kw");
  return k;
}

const QString &Balance() {
  static const QString k = QString::fromUtf8(
      R"kw("BALANCE","SOLDE","saldo","RESULTING BALANCE","STATEMENT BALANCE","ANCIEN SOLDE","BOOKED BALANCE","NEWBALANCE","ACCOUNTBALANCE")kw");
  return k;
}

const QString &Indicator() {
  static const QString k = QString::fromUtf8(
      R"kw("TRANSACTIONTYPE","CRDR","DRCR","CrŽditoDŽbito","CrditoDbito","Cr_ditoD_bito","DEBITCREDIT","DEBITCREDITFLAG","TYPE","BAICODE")kw");
  return k;
}

const QString &Reference() {
  static const QString k = QString::fromUtf8(
      R"kw("FITID","Reference ID","Transaction ID","Reference","Ref","Референс","Referenz","REFERENCIA")kw");
  return k;
}

// Words that mark a column as a date column's opposite: amount, debit, credit
// and balance words. The currency codes of the amount list are left out (but
// "USD" stays), so a date column may mention its currency.
const QString &DateNegative() {
  static const QString k = [] {
    QString amountWords = Amount();
    for (const char *code : {"EUR", "GBP", "CAD", "AUD", "NZD", "BRL", "AED"})
      amountWords.remove(QStringLiteral(",\"") + QLatin1String(code) + QStringLiteral("\""));
    return Debit() + QLatin1Char(',') + Credit() + QLatin1Char(',') + amountWords +
           QLatin1Char(',') + Balance();
  }();
  return k;
}

// Indicator words of the content stage; a value is tested by looking for the
// value followed by a comma (a tail of a word passes too).
const QString kIndicatorWords = QStringLiteral(
    "CRDITO,DBITO,CRŽDITO,DŽBITO,DÉBIT,CRÉDIT,DEBIT,CREDIT,CHARGE,CR,DR,KREDIT,D,BIJ,AF,CRÉDITO,"
    "DÉBITO,CHK,DEP,");
const QString kIndicatorWordsWithPOS = kIndicatorWords + QStringLiteral("POS,");
const QString kCurrencyCodes = QStringLiteral("EUR,USD,CAD,AUD,GBP,");

// One role of the header stage: its column once found (-1 before).
struct TRole {
  int Index = -1;
  bool Found() const { return Index >= 0; }
};

// Looks a column up for a role, claiming it.
int Claim(const QStringList &names, const QString &keywords, bool exact, bool startsWith,
          QStringList &exclude, const QString &negative = QString(),
          const QString &required = QString(), bool dry = false) {
  return TMatchHelper::MatchList(names, keywords, exact, startsWith, QString(), &exclude, negative,
                                 false, required, dry);
}

// Searches a role in the current pass unless it was found before.
void Search(TRole &role, const QStringList &names, const QString &keywords, bool exact,
            bool startsWith, QStringList &exclude, const QString &negative = QString()) {
  if (!role.Found())
    role.Index = Claim(names, keywords, exact, startsWith, exclude, negative);
}

inline QString NameOf(const QStringList &names, const TRole &role) {
  return role.Found() && role.Index < names.size() ? names[role.Index] : QString();
}

// v followed by a comma occurs in list (a plain substring test).
inline bool InCommaList(const QString &v, const QString &list) {
  return list.contains(v + QLatin1Char(','));
}

} // namespace

void CollectUsedFields(const TCSVConfig &c, QStringList &list) {
  const QString *fields[] = {&c.DateField,
                             &c.MemoField,
                             &c.CheckField,
                             &c.AmountField,
                             &c.AmountInField,
                             &c.AmountOutField,
                             &c.ReferenceField,
                             &c.Reference2Field,
                             &c.AccountField,
                             &c.AccountIDField,
                             &c.AccountTypeField,
                             &c.AddressField,
                             &c.CategoryField,
                             &c.TagField,
                             &c.ClassField,
                             &c.IIFTypeField,
                             &c.Memo2Field,
                             &c.ClearedField,
                             &c.ReimbursedField,
                             &c.InvestmentActionField,
                             &c.SecurityNameField,
                             &c.PriceField,
                             &c.QuantityField,
                             &c.CommissionField,
                             &c.AmountTransferredField,
                             &c.CurrencyField,
                             &c.BankIDField,
                             &c.ColumnTypeField,
                             &c.BalanceField,
                             &c.NameField,
                             &c.NameTypeField,
                             &c.EntryField,
                             &c.AdjustmentField,
                             &c.NotesField,
                             &c.DescriptionField,
                             &c.BillableField,
                             &c.ParentAccountNameField,
                             &c.ParentAccountTypeField,
                             &c.ParentAccountIDField,
                             &c.ParentClassField,
                             &c.InvItemFIeld,
                             &c.TickerField};
  for (const QString *f : fields)
    if (!f->isEmpty())
      list.append(*f);
  for (qsizetype i = 0; i < c.SplitFields.size() || i < c.SplitCategoryFields.size(); ++i) {
    if (i < c.SplitFields.size() && !c.SplitFields[i].isEmpty())
      list.append(c.SplitFields[i]);
    if (i < c.SplitCategoryFields.size() && !c.SplitCategoryFields[i].isEmpty())
      list.append(c.SplitCategoryFields[i]);
  }
}

void AutoDetectCSVConfig(const QStringList &lines, const QString &dateFormat, TCSVConfig &config) {
  ResetCSVConfig(config);
  config.CDateFormat = dateFormat;
  config.CFieldSeparator = DetectFieldSeparator(lines, Regional().ListSeparator);
  config.StartLine = NoBodyDetection() ? 0 : FindHeaderLine(lines, config.CFieldSeparator) + 1;
  config.CHasHeader =
      config.StartLine > 0 && IsHeaderLine(lines, config.CFieldSeparator, config.StartLine);
  if (config.CHasHeader) {
    DetectColumnsByHeader(lines, config);
    DetectColumnsByContent(lines, config);
    config.ReadyWithoutReview = true;
  } else {
    config.ReadyWithoutReview = DetectColumnsByContent(lines, config);
  }
}

void DetectColumnsByHeader(const QStringList &lines, TCSVConfig &config) {
  const TCSVConfig layout = config;
  ResetCSVConfigKeepLayout(layout, config);
  if (lines.isEmpty())
    return;
  QStringList names;
  GetColumnNames(lines, names, config);
  // An overlong cell stands in the search as a text no keyword list holds,
  // so it is never claimed and never becomes a field name.
  for (QString &name : names)
    if (name.size() > kMaxColumnNameLength)
      name = QString(QChar(0xFFFF));
  QStringList exclude;

  // Numbered split columns come first: "Split Amount 1", "Split Category 1",
  // "Split Amount 2", ...
  static const QString kSplit = QStringLiteral("\"SPLIT\"");
  static const QString kCat = QStringLiteral("\"CAT\"");
  std::vector<int> splitAmounts, splitCategories;
  for (int n = 1;; ++n) {
    const QString number = QString::number(n);
    const int amount = Claim(names, kSplit, false, true, exclude, kCat, number);
    if (amount < 0)
      break;
    splitAmounts.push_back(amount);
    splitCategories.push_back(Claim(names, kSplit, false, true, exclude, QString(), number));
  }

  static const QString kIgnored =
      QStringLiteral("\"Debit Card No.\",\"vreemde valuta\",\"in euros\"");
  static const QString kMethod = QStringLiteral("\"METHOD\"");
  static const QString kTax = QStringLiteral("\"TAX\"");
  static const QString kCurrency =
      QString::fromUtf8(R"kw("CCY","Currency","MONEDA","DEVISE","Валюта")kw");
  static const QString kAccountType = QString::fromUtf8(R"kw("ACCOUNT TYPE","Тип счета")kw");
  static const QString kAddress = QStringLiteral("\"ADDRESS\"");
  static const QString kBankID = QStringLiteral("\"BANKID\"");
  static const QString kGross = QStringLiteral("\"GROSS\"");
  static const QString kFee = QStringLiteral("\"FEE\"");
  static const QString kCleared = QStringLiteral("\"CLEARED\",\"RECONCILED\"");
  static const QString kReimbursed = QStringLiteral("\"reimbursed\"");
  static const QString kAction = QStringLiteral("\"investmentaction\",\"action\"");
  static const QString kPrice = QStringLiteral("\"price\",\"COURS\",\"unit value\"");
  static const QString kSecurity =
      QStringLiteral("\"security name\",\"symbol\",\"fund\",\"investment option\",\"security\"");
  static const QString kQuantity =
      QStringLiteral("\"quantity\",\"qty\",\"shares\",\"QUANTITE\",\"UNITS\"");
  static const QString kCommission = QStringLiteral("\"commission\",\"fees\"");
  static const QString kTransferred = QStringLiteral("\"transferred\"");
  static const QString kItem = QStringLiteral("\"ITEM\"");
  static const QString kTicker = QStringLiteral("\"TICKER\",\"SYMBOL\"");

  TRole date, credit, debit, amount, check, payee, memo, balance, currency, accountType, address,
      bankID, gross, fee, indicator, cleared, reference, reimbursed, action, price, security,
      quantity, commission, transferred, item, ticker;

  for (int pass = 1; pass <= 3; ++pass) {
    const bool exact = pass == 1;
    const bool starts = pass == 2;
    Claim(names, kIgnored, exact, starts, exclude);
    Search(date, names,
           pass == 1   ? Date1()
           : pass == 2 ? Date2()
                       : Date3(),
           exact, starts, exclude, DateNegative());
    Search(credit, names, Credit(), exact, starts, exclude);
    Search(debit, names, Debit(), exact, starts, exclude, kMethod);
    if (!amount.Found()) {
      // A signed amount column wins over a debit/credit pair that is not
      // complete; the half-found pair keeps its columns claimed.
      const int trial = Claim(names, Amount(), exact, starts, exclude, QString(), QString(), true);
      if (trial >= 0 && (!credit.Found() || !debit.Found())) {
        credit.Index = -1;
        debit.Index = -1;
        amount.Index = Claim(names, Amount(), exact, starts, exclude);
      }
    }
    Search(check, names, Check(), exact, starts, exclude, CheckNegative());
    Search(payee, names, Payee(), exact, starts, exclude);
    Search(memo, names, Memo(), exact, starts, exclude);
    Search(balance, names, Balance(), exact, starts, exclude);
    Search(currency, names, kCurrency, exact, starts, exclude);
    Search(accountType, names, kAccountType, exact, starts, exclude);
    Search(address, names, kAddress, exact, starts, exclude);
    Search(bankID, names, kBankID, exact, starts, exclude);
    Search(gross, names, kGross, exact, starts, exclude);
    Search(fee, names, kFee, exact, starts, exclude);
    Search(indicator, names, Indicator(), exact, starts, exclude, kTax);
    Search(cleared, names, kCleared, exact, starts, exclude);
    Search(reference, names, Reference(), exact, starts, exclude);
    Search(reimbursed, names, kReimbursed, exact, starts, exclude);
    Search(action, names, kAction, exact, starts, exclude);
    Search(price, names, kPrice, exact, starts, exclude);
    Search(security, names, kSecurity, exact, starts, exclude);
    Search(quantity, names, kQuantity, exact, starts, exclude);
    Search(commission, names, kCommission, exact, starts, exclude);
    Search(transferred, names, kTransferred, exact, starts, exclude);
    Search(item, names, kItem, exact, starts, exclude);
    Search(ticker, names, kTicker, exact, starts, exclude);
  }

  // One money column alone is a signed amount column.
  if (debit.Found() != credit.Found() && !amount.Found()) {
    amount = debit.Found() ? debit : credit;
    debit.Index = -1;
    credit.Index = -1;
  }

  config.DateField = NameOf(names, date);
  config.MemoField = NameOf(names, memo);
  config.CheckField = NameOf(names, check);
  config.AmountField = NameOf(names, amount);
  config.AmountInField = NameOf(names, credit);
  config.AmountOutField = NameOf(names, debit);
  config.ReferenceField = NameOf(names, reference);
  config.AccountTypeField = NameOf(names, accountType);
  config.AddressField = NameOf(names, address);
  config.ClearedField = NameOf(names, cleared);
  config.ReimbursedField = NameOf(names, reimbursed);
  config.InvestmentActionField = NameOf(names, action);
  config.SecurityNameField = NameOf(names, security);
  config.PriceField = NameOf(names, price);
  config.QuantityField = NameOf(names, quantity);
  config.CommissionField = NameOf(names, commission);
  config.AmountTransferredField = NameOf(names, transferred);
  config.CurrencyField = NameOf(names, currency);
  config.BankIDField = NameOf(names, bankID);
  config.ColumnTypeField = NameOf(names, indicator);
  config.BalanceField = NameOf(names, balance);
  config.NameField = NameOf(names, payee);
  config.InvItemFIeld = NameOf(names, item);
  config.TickerField = NameOf(names, ticker);

  // Gross and fee columns (payment service exports) become two splits.
  if (gross.Found() && fee.Found()) {
    splitAmounts = {gross.Index, fee.Index};
    splitCategories = {-1, -1};
  }
  config.SplitCount = static_cast<qint32>(splitAmounts.size());
  config.SplitFields.clear();
  config.SplitCategoryFields.clear();
  for (size_t i = 0; i < splitAmounts.size(); ++i) {
    config.SplitFields.append(NameOf(names, TRole{splitAmounts[i]}));
    config.SplitCategoryFields.append(NameOf(names, TRole{splitCategories[i]}));
  }
}

bool DetectColumnsByContent(const QStringList &lines, TCSVConfig &config) {
  if (lines.isEmpty())
    return false;
  QStringList names;
  GetColumnNames(lines, names, config);
  qsizetype first = config.CHasHeader ? 1 : 0;
  if (config.StartLine > 1)
    first += config.StartLine - 1;
  if (first >= lines.size())
    return false;

  QStringList used;
  CollectUsedFields(config, used);
  const qsizetype columns = names.size();
  // Whether each column is in the used list, kept in step with it.
  std::vector<bool> isUsed(static_cast<size_t>(columns));
  std::vector<QString> upperNames(static_cast<size_t>(columns));
  for (qsizetype j = 0; j < columns; ++j) {
    isUsed[static_cast<size_t>(j)] = used.contains(names[j], Qt::CaseInsensitive);
    upperNames[static_cast<size_t>(j)] = names[j].toUpper();
  }
  auto use = [&](qsizetype j) {
    used.append(names[j]);
    isUsed[static_cast<size_t>(j)] = true;
  };

  static const QString kOpening = QStringLiteral("\"OPENING BALANCE\"");
  const QString dateFormat = TDateHelper::GetCurrentDateFormat();
  const QChar decimal = Regional().DecimalSeparator;
  QString candidate1, candidate2, textCandidate;
  qsizetype bestLength = 0;
  bool indicatorDropped = false;
  QStringList cells;

  for (qsizetype i = first; i < lines.size(); ++i) {
    const QString &line = lines[i];
    if (TMatchHelper::Match(line, kOpening, false, false))
      continue;
    SplitCSVLine(line, cells, config.CFieldSeparator);
    while (cells.size() < columns)
      cells.append(QString());
    bool moneySeen = false;

    for (qsizetype j = 0; j < columns; ++j) {
      const QString v = Trim(cells[j]).toUpper();
      if (v.isEmpty())
        continue;
      const QString &name = names[j];
      const QString &upperName = upperNames[static_cast<size_t>(j)];

      // An indicator column that holds anything but indicator words (or
      // bank transaction codes) is no indicator column after all.
      if (isUsed[static_cast<size_t>(j)] && !config.ColumnTypeField.isEmpty() &&
          name.compare(config.ColumnTypeField, Qt::CaseInsensitive) == 0 &&
          !InCommaList(v, kIndicatorWords) && !upperName.contains(QLatin1String("BAI")) &&
          !upperName.contains(QLatin1String("CODE"))) {
        config.ColumnTypeField.clear();
        used.removeIf([&](const QString &u) { return u.compare(name, Qt::CaseInsensitive) == 0; });
        isUsed[static_cast<size_t>(j)] = false;
        indicatorDropped = true;
      }
      if (isUsed[static_cast<size_t>(j)])
        continue;

      const QString c = TAmountHelper::AmountCleanup(v);
      double scratch = 0;
      const bool moneyLike = TAmountHelper::TryConvertAmount(c, scratch, true);

      TDateTime date = 0;
      if (TDateHelper::ConvertDate(v, date, dateFormat, 0)) {
        if (config.DateField.isEmpty()) {
          config.DateField = name;
          use(j);
        }
        continue;
      }

      if (config.AmountField.isEmpty() && config.AmountInField.isEmpty() &&
          config.AmountOutField.isEmpty() && moneyLike &&
          (candidate1.isEmpty() || candidate2.isEmpty()) && !moneySeen) {
        const qsizetype twoBeforeEnd = c.size() - 2;
        bool qualifies = Pos(QStringLiteral("."), c) == twoBeforeEnd ||
                         Pos(QStringLiteral(","), c) == twoBeforeEnd;
        if (!qualifies)
          qualifies = !candidate1.isEmpty() && j > 1 && names[j - 1] == candidate1;
        if (!qualifies)
          qualifies = decimal != QLatin1Char('.') && Pos(QString(decimal), c) == v.size() - 2;
        if (qualifies) {
          if (name == candidate1 || name == candidate2) {
            moneySeen = true;
          } else if (candidate1.isEmpty()) {
            candidate1 = name;
            moneySeen = true;
          } else if (candidate2.isEmpty() && name != candidate1) {
            candidate2 = name;
            moneySeen = true;
          }
        }
        continue;
      }

      if (v == QLatin1String("*") && config.ClearedField.isEmpty()) {
        config.ClearedField = name;
        use(j);
        continue;
      }
      if (v.size() == 3 && InCommaList(v, kCurrencyCodes) && config.CurrencyField.isEmpty())
        continue;
      const bool moneyKnown = !config.AmountInField.isEmpty() || !config.AmountOutField.isEmpty() ||
                              !config.AmountField.isEmpty() || !candidate1.isEmpty() ||
                              !candidate2.isEmpty();
      if (InCommaList(v, kIndicatorWordsWithPOS) && moneyKnown &&
          config.ColumnTypeField.isEmpty() && !indicatorDropped &&
          !upperName.startsWith(QLatin1String("METHOD")) &&
          !upperName.startsWith(QLatin1String("TAX"))) {
        config.ColumnTypeField = name;
        use(j);
        continue;
      }
      // The date test above already answered for IsDate (same text, same
      // format).
      if (moneyLike || TAmountHelper::isThisEAmount(v))
        continue;
      if (upperName.contains(QLatin1String("TYPE")) && !indicatorDropped)
        continue;
      if (upperName.contains(QLatin1String("FLAG")) ||
          upperName.contains(QLatin1String("AMOUNT")) ||
          upperName.contains(QLatin1String("DATE")) || upperName.contains(QLatin1String("METHOD")))
        continue;
      if (!config.MemoField.isEmpty() || !config.NameField.isEmpty())
        continue;
      if (v.size() > bestLength) {
        bestLength = v.size();
        textCandidate = name;
      }
    }
    if (used.size() >= columns)
      return true;
  }

  if (!candidate1.isEmpty() && !candidate2.isEmpty()) {
    config.AmountOutField = candidate1;
    config.AmountInField = candidate2;
  } else if (!candidate1.isEmpty()) {
    config.AmountField = candidate1;
  }
  if (!textCandidate.isEmpty() && config.MemoField.isEmpty())
    config.MemoField = textCandidate;
  return false;
}
