#include "import/ColumnDetection.h"
#include "infra/Progress.h"

#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnRoles.h"
#include "import/RowConversion.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// Indicator words of the content stage; a value is tested by looking for the
// value followed by a comma (a tail of a word passes too).
const QString kIndicatorWords = QStringLiteral(
    "CRDITO,DBITO,CRŽDITO,DŽBITO,DÉBIT,CRÉDIT,DEBIT,CREDIT,CHARGE,CR,DR,KREDIT,D,BIJ,AF,CRÉDITO,"
    "DÉBITO,CHK,DEP,");
const QString kIndicatorWordsWithPOS = kIndicatorWords + QStringLiteral("POS,");
const QString kCurrencyCodes = QStringLiteral("EUR,USD,CAD,AUD,GBP,");

// v followed by a comma occurs in list (a plain substring test).
inline bool InCommaList(const QString &v, const QString &list) {
  return list.contains(v + QLatin1Char(','));
}

// Whether a trimmed text, upper-cased, is "*" or passes InCommaList against
// kIndicatorWordsWithPOS, answered without an upper-cased copy where that is
// certain; nothing where only the full test can tell. Upper-casing keeps
// every ASCII character (a-z become A-Z) and never makes "*", so an ASCII
// character whose upper case the list does not hold rules the text out
// whatever else it holds; a text of ASCII characters only is compared
// directly.
std::optional<bool> QuickMarkOrIndicatorWord(QStringView t) {
  static const std::array<bool, 128> inList = [] {
    std::array<bool, 128> in{};
    for (const QChar c : kIndicatorWordsWithPOS)
      if (c.unicode() < 128)
        in[c.unicode()] = true;
    return in;
  }();
  if (t.size() == 1 && t[0] == QLatin1Char('*'))
    return true;
  bool ascii = true;
  for (const QChar ch : t) {
    char16_t c = ch.unicode();
    if (c >= 128) {
      ascii = false;
      continue;
    }
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 32);
    if (!inList[c])
      return false;
  }
  if (!ascii)
    return std::nullopt;
  QVarLengthArray<char16_t, 128> upper;
  for (const QChar ch : t) {
    const char16_t c = ch.unicode();
    upper.append(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  }
  upper.append(u',');
  return QStringView(kIndicatorWordsWithPOS).contains(QStringView(upper.constData(), upper.size()));
}

inline std::size_t At(TColumnRole role) {
  return static_cast<std::size_t>(role);
}

// --- Header stage ---

// Roles looked for by column name, in search order: a column claimed by an
// earlier role is not offered to a later one. Between the two groups the
// stage looks for a gross and a fee column, which have no role of their own.
constexpr std::array kRolesBeforeGrossAndFee{
    TColumnRole::Date,     TColumnRole::AmountIn,    TColumnRole::AmountOut, TColumnRole::Amount,
    TColumnRole::Check,    TColumnRole::Name,        TColumnRole::Memo,      TColumnRole::Balance,
    TColumnRole::Currency, TColumnRole::AccountType, TColumnRole::Address,   TColumnRole::BankID,
};
constexpr std::array kRolesAfterGrossAndFee{
    TColumnRole::ColumnType,        TColumnRole::Cleared,          TColumnRole::Reference,
    TColumnRole::Reimbursed,        TColumnRole::InvestmentAction, TColumnRole::Price,
    TColumnRole::SecurityName,      TColumnRole::Quantity,         TColumnRole::Commission,
    TColumnRole::AmountTransferred, TColumnRole::InvItem,          TColumnRole::Ticker,
};

// Split columns: "Split Amount 1", "Split Category 1", "Split Amount 2", ...
// or a gross and a fee column. A category of -1 is none.
struct TSplitColumns {
  std::vector<int> Amounts;
  std::vector<int> Categories;
};

// The column search of the header stage: the column names, the columns
// claimed so far, and the column found for each role (-1 while none).
class THeaderSearch {
public:
  explicit THeaderSearch(const QStringList &names) : FNames(names) { FFound.fill(-1); }

  void SetPass(THeaderPass pass) { FPass = pass; }

  // Looks a column up by keywords in the current pass and claims it; with
  // dry it is only looked up. -1 when none matches.
  int Claim(const QString &keywords, const QString &negative = QString(),
            const QString &required = QString(), bool dry = false) {
    return ClaimIn(FPass, keywords, negative, required, dry);
  }

  // Numbered split columns are claimed before any role is looked for: the
  // amount column's name starts with "SPLIT" and holds the number but not
  // "CAT", its category column's name starts with "SPLIT" and holds the
  // number.
  TSplitColumns ClaimNumberedSplitColumns() {
    static const QString kSplit = QStringLiteral("\"SPLIT\"");
    static const QString kCat = QStringLiteral("\"CAT\"");
    TSplitColumns splits;
    for (int n = 1;; ++n) {
      const QString number = QString::number(n);
      const int amount = ClaimIn(THeaderPass::StartsWith, kSplit, kCat, number);
      if (amount < 0)
        break;
      splits.Amounts.push_back(amount);
      splits.Categories.push_back(ClaimIn(THeaderPass::StartsWith, kSplit, QString(), number));
    }
    return splits;
  }

  // Columns that look like a role by name but are none: a card number, and
  // amounts in a second currency.
  void ClaimIgnoredColumns() {
    static const QString kIgnored =
        QStringLiteral("\"Debit Card No.\",\"vreemde valuta\",\"in euros\"");
    Claim(kIgnored);
  }

  // Looks for the role's column unless an earlier pass found it.
  void SearchRole(TColumnRole role) {
    int &column = FFound[At(role)];
    if (column >= 0)
      return;
    // A booking date beats a value date: value-date columns wait for the
    // last pass.
    // A booking date beats a transaction date beside it, too.
    if (role == TColumnRole::Date && FPass != THeaderPass::Contains) {
      const QString negative =
          HeaderNegativeKeywords(role) + QLatin1Char(',') + ValueDateKeywords();
      // A column that any pass names a date and that names a booking is
      // looked for first.
      if (FPass == THeaderPass::Exact)
        for (const QString &stem : BookingDateStems())
          for (const THeaderPass pass : kHeaderPasses)
            if ((column = ClaimIn(pass, HeaderKeywords(role, pass), negative, stem)) >= 0) {
              // A date column beside it that is named exactly so takes no
              // other role ("Transaction date" is no investment action).
              const QString &exact = HeaderKeywords(role, THeaderPass::Exact);
              while (ClaimIn(THeaderPass::Exact, exact, negative, QString()) >= 0) {
              }
              return;
            }
      column = Claim(HeaderKeywords(role, FPass), negative);
      return;
    }
    column = Claim(HeaderKeywords(role, FPass), HeaderNegativeKeywords(role));
  }

  // A signed amount column wins over a debit/credit pair that is not
  // complete; the half-found pair keeps its columns claimed.
  void SearchSignedAmount() {
    int &amount = FFound[At(TColumnRole::Amount)];
    if (amount >= 0)
      return;
    const QString &keywords = HeaderKeywords(TColumnRole::Amount, FPass);
    const int trial = Claim(keywords, QString(), QString(), true);
    int &credit = FFound[At(TColumnRole::AmountIn)];
    int &debit = FFound[At(TColumnRole::AmountOut)];
    if (trial >= 0 && (credit < 0 || debit < 0)) {
      credit = -1;
      debit = -1;
      amount = Claim(keywords);
    }
  }

  void SearchRoles(const auto &roles) {
    for (const TColumnRole role : roles) {
      if (role == TColumnRole::Amount)
        SearchSignedAmount();
      else
        SearchRole(role);
    }
  }

  // Gross and fee columns of payment-service exports.
  void SearchGrossAndFee() {
    static const QString kGross = QStringLiteral("\"GROSS\"");
    static const QString kFee = QStringLiteral("\"FEE\"");
    if (FGross < 0)
      FGross = Claim(kGross);
    if (FFee < 0)
      FFee = Claim(kFee);
  }

  // One money column alone is a signed amount column.
  void TakeLoneMoneyColumnAsAmount() {
    int &amount = FFound[At(TColumnRole::Amount)];
    int &credit = FFound[At(TColumnRole::AmountIn)];
    int &debit = FFound[At(TColumnRole::AmountOut)];
    if ((debit >= 0) != (credit >= 0) && amount < 0) {
      amount = debit >= 0 ? debit : credit;
      debit = -1;
      credit = -1;
    }
  }

  // A file with money in two currencies: the amount in the account's
  // currency is the transaction, and the currency column of the operation
  // names the other amount's currency, not this one's (the account's own
  // currency column does). A file with one amount in an operation currency
  // reads as before.
  void PreferAccountCurrencyAmount() {
    int &amount = FFound[At(TColumnRole::Amount)];
    int &currency = FFound[At(TColumnRole::Currency)];
    int accountAmount = -1, accountCurrency = -1, operationAmount = -1;
    for (int j = 0; j < FNames.size(); ++j) {
      switch (CurrencyNameKind(FNames[j])) {
      case TCurrencyNameKind::AccountAmount:
        if (accountAmount < 0 && (j == amount || !IsFound(j)))
          accountAmount = j;
        break;
      case TCurrencyNameKind::AccountCurrency:
        if (accountCurrency < 0 && (j == currency || !IsFound(j)))
          accountCurrency = j;
        break;
      case TCurrencyNameKind::OperationAmount:
        if (operationAmount < 0)
          operationAmount = j;
        break;
      default:
        break;
      }
    }
    if (amount >= 0 && accountAmount >= 0 && amount != accountAmount)
      amount = accountAmount;
    const bool twoAmounts = accountAmount >= 0 && amount == accountAmount && operationAmount >= 0;
    if (currency >= 0 && (twoAmounts || accountCurrency >= 0) &&
        CurrencyNameKind(FNames[currency]) == TCurrencyNameKind::OperationCurrency)
      currency = accountCurrency;
    else if (currency < 0 && twoAmounts)
      currency = accountCurrency;
  }

  // Gross and fee columns found together become two splits in place of the
  // numbered ones.
  void PreferGrossAndFeeSplits(TSplitColumns &splits) const {
    if (FGross >= 0 && FFee >= 0)
      splits = TSplitColumns{{FGross, FFee}, {-1, -1}};
  }

  // Whether a role has the column.
  bool IsFound(int column) const {
    return std::find(FFound.cbegin(), FFound.cend(), column) != FFound.cend();
  }

  // The column found for a role; -1 for none.
  int Found(TColumnRole role) const { return FFound[At(role)]; }

  // The name of a found column; empty for none.
  QString NameOf(int column) const {
    return column >= 0 && column < FNames.size() ? FNames[column] : QString();
  }

  void StoreRoles(TCSVConfig &config) const {
    for (const TColumnRole role : AllColumnRoles())
      ColumnOf(config, role) = NameOf(FFound[At(role)]);
  }

  void StoreSplits(const TSplitColumns &splits, TCSVConfig &config) const {
    config.SplitCount = static_cast<qint32>(splits.Amounts.size());
    config.SplitFields.clear();
    config.SplitCategoryFields.clear();
    for (size_t i = 0; i < splits.Amounts.size(); ++i) {
      config.SplitFields.append(NameOf(splits.Amounts[i]));
      config.SplitCategoryFields.append(NameOf(splits.Categories[i]));
    }
  }

private:
  int ClaimIn(THeaderPass pass, const QString &keywords, const QString &negative,
              const QString &required, bool dry = false) {
    return TMatchHelper::MatchList(FNames, keywords, pass == THeaderPass::Exact,
                                   pass == THeaderPass::StartsWith, QString(), &FExclude, negative,
                                   false, required, dry);
  }

  const QStringList &FNames;
  QStringList FExclude;
  THeaderPass FPass = THeaderPass::Exact;
  std::array<int, kColumnRoleCount> FFound;
  int FGross = -1;
  int FFee = -1;
};

// --- Content stage ---

// The content stage's scan of the body rows: which columns are mapped
// already, and the money and text columns it is considering.
class TContentScan {
public:
  TContentScan(const QStringList &names, TCSVConfig &config)
      : FNames(names), FConfig(config), FDateFormat(TDateHelper::GetCurrentDateFormat()),
        FDecimal(Regional().DecimalSeparator) {
    CollectUsedFields(config, FUsed);
    const qsizetype columns = names.size();
    FIsUsed.resize(static_cast<size_t>(columns));
    FUpperNames.resize(static_cast<size_t>(columns));
    FWhole.resize(static_cast<size_t>(columns));
    for (qsizetype j = 0; j < columns; ++j) {
      FIsUsed[static_cast<size_t>(j)] = FUsed.contains(names[j], Qt::CaseInsensitive);
      FUpperNames[static_cast<size_t>(j)] = names[j].toUpper();
    }
  }

  // Looks at every non-empty cell of one row that belongs to a column not
  // mapped yet (cells missing at the end count as empty).
  void ScanRow(const TCSVCellSplit &cells) {
    const qsizetype columns = FNames.size();
    FMoneySeenInRow = false;
    FCodeSeenInRow = false;
    // Only a scanned cell can settle the scan.
    bool settled = Settled();
    for (qsizetype j = 0; j < columns; ++j) {
      const QStringView cell = j < cells.Count() ? TrimView(cells.Cell(j)) : QStringView();
      if (settled && !CanStillTell(j, cell))
        continue;
      const QString v = cell.toString().toUpper();
      if (!v.isEmpty()) {
        ScanCell(j, v);
        settled = Settled();
      }
    }
  }

  bool EveryColumnUsed() const { return FUsed.size() >= FNames.size(); }

  // Two money candidates are a debit and a credit column, one is a signed
  // amount column; the longest text makes the memo column. With neither, a
  // column of signed whole numbers is the amount column.
  void StoreCandidates() {
    if (!FCandidate1.isEmpty() && !FCandidate2.isEmpty()) {
      FConfig.AmountOutField = FCandidate1;
      FConfig.AmountInField = FCandidate2;
    } else if (!FCandidate1.isEmpty()) {
      FConfig.AmountField = FCandidate1;
    } else if (FConfig.AmountField.isEmpty() && FConfig.AmountInField.isEmpty() &&
               FConfig.AmountOutField.isEmpty()) {
      for (qsizetype j = 0; j < FNames.size(); ++j) {
        const TWholeColumn &w = FWhole[static_cast<size_t>(j)];
        if (!IsUsed(j) && w.Whole > 0 && w.Negative && !w.Other) {
          FConfig.AmountField = FNames[j];
          break;
        }
      }
    }
    if (!FTextCandidate.isEmpty() && FConfig.MemoField.isEmpty())
      FConfig.MemoField = FTextCandidate;
  }

private:
  // Date, money and memo columns are all decided: from here on a cell can
  // only make its column the cleared column ("*") or the indicator column,
  // or drop the indicator column.
  bool Settled() const {
    return !FConfig.DateField.isEmpty() && !MoneyColumnsOpen() &&
           (!FConfig.MemoField.isEmpty() || !FConfig.NameField.isEmpty());
  }

  // Whether a cell can still change anything once the scan is settled (the
  // costly date and amount tests are then left out for the rest): a cell of
  // the indicator column, or of a free column when it is "*" or a part of the
  // indicator word list.
  // The cell comes trimmed.
  bool CanStillTell(qsizetype j, QStringView t) const {
    if (IsUsed(j))
      return !FConfig.ColumnTypeField.isEmpty() &&
             FNames[j].compare(FConfig.ColumnTypeField, Qt::CaseInsensitive) == 0;
    if (t.isEmpty() || t.size() > kIndicatorWordsWithPOS.size())
      return false;
    if (const std::optional<bool> quick = QuickMarkOrIndicatorWord(t))
      return *quick;
    const QString v = t.toString().toUpper();
    return v == QLatin1String("*") || InCommaList(v, kIndicatorWordsWithPOS);
  }

  // The first test a cell passes decides what it says about its column.
  void ScanCell(qsizetype j, const QString &v) {
    DropIndicatorColumnHolding(j, v);
    if (IsUsed(j))
      return;
    if (MoneyColumnsOpen())
      TallyWholeNumber(j, v);
    const QString c = TAmountHelper::AmountCleanup(v);
    double scratch = 0;
    const bool moneyLike = TAmountHelper::TryConvertAmount(c, scratch, true);
    if (IsDate(v)) {
      if (FConfig.DateField.isEmpty())
        Use(j, FConfig.DateField);
      return;
    }
    if (MoneyColumnsOpen() && moneyLike && !FMoneySeenInRow) {
      ConsiderMoneyCandidate(j, v, c);
      return;
    }
    if (v == QLatin1String("*") && FConfig.ClearedField.isEmpty()) {
      Use(j, FConfig.ClearedField);
      return;
    }
    if (v.size() == 3 && InCommaList(v, kCurrencyCodes) && FConfig.CurrencyField.isEmpty())
      return;
    if (IsIndicatorCell(j, v)) {
      Use(j, FConfig.ColumnTypeField);
      return;
    }
    if (!CanHoldMemoText(j, v, moneyLike))
      return;
    if (v.size() > FBestLength) {
      FBestLength = v.size();
      FTextCandidate = FNames[j];
    }
  }

  bool IsUsed(qsizetype j) const { return FIsUsed[static_cast<size_t>(j)]; }

  // Counts a cell that is a whole number with an optional sign ("-350",
  // "1290"), and notes a minus; any other text rules the column out.
  void TallyWholeNumber(qsizetype j, const QString &v) {
    TWholeColumn &w = FWhole[static_cast<size_t>(j)];
    if (w.Other)
      return;
    const qsizetype sign = v.startsWith(QLatin1Char('-')) || v.startsWith(QLatin1Char('+')) ? 1 : 0;
    const qsizetype digits = v.size() - sign;
    if (digits < 1 || digits > 12 ||
        !std::all_of(v.cbegin() + sign, v.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
      w.Other = true;
      return;
    }
    ++w.Whole;
    if (v[0] == QLatin1Char('-'))
      w.Negative = true;
  }

  // Maps the column to the field and counts it used.
  void Use(qsizetype j, QString &field) {
    field = FNames[j];
    FUsed.append(FNames[j]);
    FIsUsed[static_cast<size_t>(j)] = true;
  }

  // An indicator column that holds anything but indicator words and marks
  // (or bank transaction codes, or a neutral flag) is no indicator column
  // after all.
  void DropIndicatorColumnHolding(qsizetype j, const QString &v) {
    const QString &name = FNames[j];
    const QString &upperName = FUpperNames[static_cast<size_t>(j)];
    if (!IsUsed(j) || FConfig.ColumnTypeField.isEmpty() ||
        name.compare(FConfig.ColumnTypeField, Qt::CaseInsensitive) != 0 ||
        InCommaList(v, kIndicatorWords) || DebitCreditMark(v) != 0 || IsNeutralMark(v) ||
        upperName.contains(QLatin1String("BAI")) || upperName.contains(QLatin1String("CODE")))
      return;
    FConfig.ColumnTypeField.clear();
    FUsed.removeIf([&](const QString &u) { return u.compare(name, Qt::CaseInsensitive) == 0; });
    FIsUsed[static_cast<size_t>(j)] = false;
    FIndicatorDropped = true;
  }

  bool IsDate(const QString &v) const {
    TDateTime date = 0;
    return TDateHelper::ConvertDate(v, date, FDateFormat, 0);
  }

  // No money column is mapped and fewer than two candidates are found.
  bool MoneyColumnsOpen() const {
    return FConfig.AmountField.isEmpty() && FConfig.AmountInField.isEmpty() &&
           FConfig.AmountOutField.isEmpty() && (FCandidate1.isEmpty() || FCandidate2.isEmpty());
  }

  // A money cell with two decimals (or next to the first candidate, or with
  // the regional decimal separator before two last digits) makes its column
  // a money candidate; a row gives at most one candidate.
  void ConsiderMoneyCandidate(qsizetype j, const QString &v, const QString &c) {
    const QString &name = FNames[j];
    const qsizetype twoBeforeEnd = c.size() - 2;
    bool qualifies =
        Pos(QStringLiteral("."), c) == twoBeforeEnd || Pos(QStringLiteral(","), c) == twoBeforeEnd;
    if (!qualifies)
      qualifies = !FCandidate1.isEmpty() && j > 1 && FNames[j - 1] == FCandidate1;
    if (!qualifies)
      qualifies = FDecimal != QLatin1Char('.') && Pos(QString(FDecimal), c) == v.size() - 2;
    if (!qualifies)
      return;
    // Record types and category codes ("10", "20", "07") look like whole
    // amounts: such a column stays a candidate only until a column with
    // decimal amounts shows up, and a code does not keep the rest of its row
    // from offering one.
    const bool code = IsShortCode(c);
    const bool decimals =
        c.contains(QLatin1Char('.')) || c.contains(QLatin1Char(',')) || c.contains(FDecimal);
    if (!code)
      FNotCodes.insert(name);
    if (FCodeColumns.contains(name) || (FCodeSeenInRow && !decimals))
      return;
    if (name == FCandidate1 || name == FCandidate2) {
      FMoneySeenInRow = !code;
      FCodeSeenInRow = code;
    } else if (decimals && ReplaceCodeCandidate(name)) {
      FMoneySeenInRow = true;
    } else if (FCandidate1.isEmpty()) {
      FCandidate1 = name;
      FMoneySeenInRow = !code;
      FCodeSeenInRow = code;
    } else if (FCandidate2.isEmpty() && name != FCandidate1) {
      FCandidate2 = name;
      FMoneySeenInRow = !code;
      FCodeSeenInRow = code;
    }
  }

  // An unsigned whole number of at most three digits.
  static bool IsShortCode(const QString &c) {
    if (c.isEmpty() || c.size() > 3)
      return false;
    return std::all_of(c.cbegin(), c.cend(),
                       [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); });
  }

  // A decimal amount column takes the place of a candidate that has shown
  // nothing but short codes.
  bool ReplaceCodeCandidate(const QString &name) {
    for (QString *candidate : {&FCandidate1, &FCandidate2}) {
      if (candidate->isEmpty() || FNotCodes.contains(*candidate))
        continue;
      FCodeColumns.insert(*candidate);
      *candidate = name;
      return true;
    }
    return false;
  }

  // An indicator word (or a card-payment mark) in a column that is no
  // payment method or tax column, once money is known and no indicator
  // column was mapped or dropped.
  bool IsIndicatorCell(qsizetype j, const QString &v) const {
    const QString &upperName = FUpperNames[static_cast<size_t>(j)];
    const bool moneyKnown = !FConfig.AmountInField.isEmpty() || !FConfig.AmountOutField.isEmpty() ||
                            !FConfig.AmountField.isEmpty() || !FCandidate1.isEmpty() ||
                            !FCandidate2.isEmpty();
    return InCommaList(v, kIndicatorWordsWithPOS) && moneyKnown &&
           FConfig.ColumnTypeField.isEmpty() && !FIndicatorDropped &&
           !upperName.startsWith(QLatin1String("METHOD")) &&
           !upperName.startsWith(QLatin1String("TAX"));
  }

  // A text that could be the memo: no number, in a column whose name says
  // no type, flag, amount, date or method, while neither memo nor payee is
  // mapped. (The date test before already answered for dates.)
  bool CanHoldMemoText(qsizetype j, const QString &v, bool moneyLike) const {
    const QString &upperName = FUpperNames[static_cast<size_t>(j)];
    if (moneyLike || TAmountHelper::isThisEAmount(v))
      return false;
    if (upperName.contains(QLatin1String("TYPE")) && !FIndicatorDropped)
      return false;
    if (upperName.contains(QLatin1String("FLAG")) || upperName.contains(QLatin1String("AMOUNT")) ||
        upperName.contains(QLatin1String("DATE")) || upperName.contains(QLatin1String("METHOD")))
      return false;
    return FConfig.MemoField.isEmpty() && FConfig.NameField.isEmpty();
  }

  const QStringList &FNames;
  TCSVConfig &FConfig;
  const QString FDateFormat;
  const QChar FDecimal;
  QStringList FUsed;
  // Whether each column is in the used list, kept in step with it.
  std::vector<bool> FIsUsed;
  std::vector<QString> FUpperNames;
  // What the cells of each column showed of whole numbers while no money
  // column was known.
  struct TWholeColumn {
    int Whole = 0;
    bool Negative = false;
    bool Other = false;
  };
  std::vector<TWholeColumn> FWhole;
  QString FCandidate1, FCandidate2, FTextCandidate;
  qsizetype FBestLength = 0;
  bool FIndicatorDropped = false;
  bool FMoneySeenInRow = false;
  bool FCodeSeenInRow = false;
  // Columns that showed a money value other than a short code, and columns
  // that lost their candidacy to decimal amounts.
  QSet<QString> FNotCodes;
  QSet<QString> FCodeColumns;
};

// The column names as the header stage searches them. An overlong cell
// stands in the search as a text no keyword list holds, so it is never
// claimed and never becomes a field name.
QStringList SearchableColumnNames(const QStringList &lines, const TCSVConfig &config) {
  QStringList names;
  GetColumnNames(lines, names, config);
  for (QString &name : names)
    if (name.size() > kMaxColumnNameLength)
      name = QString(QChar(0xFFFF));
  return names;
}

// What the body cells of a column named like money hold: a column is money
// when one of its cells reads as an amount that is not a full date, or is a
// debit/credit mark (left to the indicator test). The first rows tell.
enum class TMoneyCells { Money, Empty, NoMoney };

// A full date ("14.03.2023", "2023-03-14") rather than an amount such as
// "3.10": a date with two separators between its digits.
bool IsFullDateCell(const QString &cell) {
  qsizetype separators = 0;
  for (qsizetype i = 1; i < cell.size(); ++i) {
    const QChar c = cell[i];
    separators += c == u'.' || c == u'/' || c == u'-' || c == u':';
  }
  return separators >= 2 && TDateHelper::IsDate(cell);
}

TMoneyCells LookAtMoneyColumn(const QStringList &lines, const TCSVConfig &config, int column) {
  qsizetype first = config.CHasHeader ? 1 : 0;
  if (config.StartLine > 1)
    first += config.StartLine - 1;
  constexpr int kRowsLookedAt = 200;
  QStringList cells;
  bool anyCell = false;
  for (qsizetype i = first; i < lines.size() && i < first + kRowsLookedAt; ++i) {
    if (IsOpeningBalanceLine(lines[i], false))
      continue;
    SplitCSVLine(lines[i], cells, config.CFieldSeparator);
    if (column >= cells.size())
      continue;
    const QString cell = Trim(cells[column]);
    if (cell.isEmpty())
      continue;
    anyCell = true;
    // Read as the row reads it: letters around the number ("kr") go.
    double amount = 0;
    if (DebitCreditMark(cell) != 0 ||
        (TAmountHelper::TryConvertAmount(cell, amount, false) && !IsFullDateCell(cell)))
      return TMoneyCells::Money;
  }
  return anyCell ? TMoneyCells::NoMoney : TMoneyCells::Empty;
}

// A column chosen by its name for a money role gives way to the next
// candidate when its body shows no money: its cells are dates (a value-date
// column whose name holds an amount word) or text, or, for the signed amount
// column, it is empty in every row (a debit or credit column may be empty in
// a statement of one direction). The column then counts as unnamed and the
// header search runs again. True when a column was set aside.
bool SetAsideMoneyColumnWithoutMoney(const QStringList &lines, const TCSVConfig &config,
                                     const THeaderSearch &search, QStringList &names) {
  if (lines.size() <= (config.CHasHeader ? 1 : 0))
    return false;
  for (const TColumnRole role :
       {TColumnRole::Amount, TColumnRole::AmountOut, TColumnRole::AmountIn}) {
    const int column = search.Found(role);
    if (column < 0)
      continue;
    const TMoneyCells cells = LookAtMoneyColumn(lines, config, column);
    if (cells == TMoneyCells::NoMoney ||
        (cells == TMoneyCells::Empty && role == TColumnRole::Amount)) {
      names[column] = QString(QChar(0xFFFF));
      return true;
    }
  }
  return false;
}

// A money column by name whose body cells are all debit/credit marks (Knab's
// "CreditDebet" holding "C" and "D") is the indicator column, not money.
void MoveMarkColumnToIndicator(const QStringList &lines, TCSVConfig &config) {
  if (!config.ColumnTypeField.isEmpty())
    return;
  QStringList names;
  GetColumnNames(lines, names, config);
  qsizetype first = config.CHasHeader ? 1 : 0;
  if (config.StartLine > 1)
    first += config.StartLine - 1;
  QString *const fields[] = {&config.AmountInField, &config.AmountOutField};
  for (QString *field : fields) {
    const int column = field->isEmpty() ? -1 : static_cast<int>(names.indexOf(*field));
    if (column < 0)
      continue;
    int marks = 0;
    bool onlyMarks = true;
    QStringList cells;
    // The first rows tell; a statement's later rows are of the same kind.
    constexpr int kRowsLookedAt = 200;
    for (qsizetype i = first; i < lines.size() && i < first + kRowsLookedAt && onlyMarks; ++i) {
      SplitCSVLine(lines[i], cells, config.CFieldSeparator);
      if (column >= cells.size())
        continue;
      const QString cell = Trim(cells[column]);
      if (cell.isEmpty())
        continue;
      if (DebitCreditMark(cell) == 0 || TAmountHelper::isThisAmount(cell))
        onlyMarks = false;
      else
        ++marks;
    }
    if (!onlyMarks || marks == 0)
      continue;
    config.ColumnTypeField = *field;
    field->clear();
    // What is left of a debit/credit pair is a signed amount column.
    if (config.AmountField.isEmpty()) {
      QString &other =
          field == &config.AmountInField ? config.AmountOutField : config.AmountInField;
      config.AmountField = other;
      other.clear();
    }
    return;
  }
}

} // namespace

void CollectUsedFields(const TCSVConfig &c, QStringList &list) {
  for (const TColumnRole role : AllColumnRoles()) {
    const QString &column = ColumnOf(c, role);
    if (!column.isEmpty())
      list.append(column);
  }
  for (qsizetype i = 0; i < c.SplitFields.size() || i < c.SplitCategoryFields.size(); ++i) {
    if (i < c.SplitFields.size() && !c.SplitFields[i].isEmpty())
      list.append(c.SplitFields[i]);
    if (i < c.SplitCategoryFields.size() && !c.SplitCategoryFields[i].isEmpty())
      list.append(c.SplitCategoryFields[i]);
  }
}

void AutoDetectCSVConfig(const QStringList &lines, const QString &dateFormat, TCSVConfig &config,
                         QChar forcedSeparator) {
  ResetCSVConfig(config);
  config.CDateFormat = dateFormat;
  config.CFieldSeparator = forcedSeparator.isNull()
                               ? DetectFieldSeparator(lines, Regional().ListSeparator)
                               : forcedSeparator;
  config.StartLine = NoBodyDetection() ? 0 : FindHeaderLine(lines, config.CFieldSeparator) + 1;
  config.CHasHeader =
      config.StartLine > 0 && IsHeaderLine(lines, config.CFieldSeparator, config.StartLine);
  if (config.CHasHeader) {
    DetectColumnsByHeader(lines, config);
    MoveMarkColumnToIndicator(lines, config);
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
  QStringList names = SearchableColumnNames(lines, config);
  // Each run sets aside at most one money column that shows no money; a few
  // runs are enough for any real header.
  constexpr int kRuns = 4;
  for (int run = 1;; ++run) {
    THeaderSearch search(names);
    TSplitColumns splits = search.ClaimNumberedSplitColumns();
    for (const THeaderPass pass : kHeaderPasses) {
      search.SetPass(pass);
      search.ClaimIgnoredColumns();
      search.SearchRoles(kRolesBeforeGrossAndFee);
      search.SearchGrossAndFee();
      search.SearchRoles(kRolesAfterGrossAndFee);
    }
    search.TakeLoneMoneyColumnAsAmount();
    search.PreferAccountCurrencyAmount();
    if (run < kRuns && SetAsideMoneyColumnWithoutMoney(lines, config, search, names))
      continue;
    search.StoreRoles(config);
    search.PreferGrossAndFeeSplits(splits);
    search.StoreSplits(splits, config);
    return;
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

  TContentScan scan(names, config);
  TCSVCellSplit cells;
  for (qsizetype i = first; i < lines.size(); ++i) {
    // The scan goes on when cancelled: the row loop after it stops.
    TProgress::Tick(i, lines.size());
    const QString &line = lines[i];
    if (IsOpeningBalanceLine(line, false))
      continue;
    cells.Split(line, config.CFieldSeparator);
    scan.ScanRow(cells);
    if (scan.EveryColumnUsed())
      return true;
  }
  scan.StoreCandidates();
  return false;
}
