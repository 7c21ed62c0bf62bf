// Row conversion: one row of cells under a column mapping becomes one
// transaction attached to its account.
#include "import/CSVConfig.h"
#include "import/RowConversion.h"
#include "infra/Regional.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"
#include "recognition/ParserCommons.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QDate>

#include <functional>
#include <memory>

namespace {

// Splits a row written with "|" between the cells.
QStringList Cells(const char *row) {
  // QString::split keeps empty parts by default, so a trailing "|" yields a last empty cell:
  // "03/15/2024|-5|" has three cells. Reading as UTF-8 lets rows hold accented or Cyrillic text.
  return QString::fromUtf8(row).split(QLatin1Char('|'));
}

using TMap = std::function<void(TCSVConfig &)>;
using TCheck = std::function<void(const TParsedTransaction &)>;

// A case is pure data plus two functions: map fills the column mapping and check inspects the
// transaction. Cells belong to column names by position, so both strings must list them in the
// same order.
struct RowCase {
  const char *name;
  const char *header; // column names separated by "|"
  const char *row;    // cells separated by "|"
  TMap map;
  TCheck check;
  // The expected return value of ParseCSVRow. It comes last and has a default, so only cases whose
  // row must be rejected spell out false.
  bool usable = true;
};

// The reset has to run before map, since it would otherwise wipe the columns just assigned. Each
// case therefore names only the columns it needs, and the rest keep their reset values.
TCSVConfig Mapping(const TMap &map) {
  TCSVConfig c;
  ResetCSVConfig(c);
  map(c);
  return c;
}

// A plain base rather than a test fixture, so that both the parameterised and the ordinary fixture
// below can share it. It has no TearDown of its own, which is why each of those fixtures has to
// call Finish from theirs.
class RowFixture : protected TOwnConversion {
protected:
  // Destroys the converted transactions; references handed out by Convert are invalid from here
  // on.
  void Finish() { FKeep.clear(); }
  // Converts one row; the transaction lives until the test ends.
  TParsedTransaction &Convert(const QStringList &names, QStringList cells, const TCSVConfig &config,
                              bool *usable = nullptr) {
    // The cells are taken by value, so the padding stays local. For example, the row of
    // EmptyPlainCellsLeaveFieldsEmpty has 10 cells under 15 names and gets five empty ones here.
    while (cells.size() < names.size())
      cells.append(QString()); // the body walk pads short rows
    // Each transaction has its own heap allocation, so it keeps its address when the vector grows.
    // Tests that hold references from several Convert calls, and accounts that list their
    // transactions by pointer, depend on that.
    FKeep.push_back(std::make_unique<TParsedTransaction>());
    const bool ok = ParseCSVRow(0, names, cells, *FKeep.back(), QString(), config);
    // Callers that care only about the transaction leave the pointer null, and the result of the
    // conversion is then ignored.
    if (usable)
      *usable = ok;
    return *FKeep.back();
  }
  std::vector<std::unique_ptr<TParsedTransaction>> FKeep;
};

class RowTest : public RowFixture, public ::testing::TestWithParam<RowCase> {
protected:
  void TearDown() override { Finish(); }
};

// Sends every case through both forms of ParseCSVRow, the one that takes names and mapping and the
// one that takes a prepared layout, and applies the same expectations to each. A change to only
// one of the two paths shows up here as a difference.
TEST_P(RowTest, Converts) {
  const RowCase &c = GetParam();
  bool usable = false;
  const TParsedTransaction &t = Convert(Cells(c.header), Cells(c.row), Mapping(c.map), &usable);
  EXPECT_EQ(usable, c.usable);
  c.check(t);

  // The layout resolved once gives the same transaction.
  const QStringList names = Cells(c.header);
  // The second path does not go through Convert, so the row has to be padded here as well, or
  // cells would not line up with all the names.
  QStringList cells = Cells(c.row);
  while (cells.size() < names.size())
    cells.append(QString());
  const TCSVRowLayout layout(names, Mapping(c.map));
  // A local object is enough because the check runs while it is still alive; AccountIs looks for
  // its very address in the account's list.
  TParsedTransaction again;
  EXPECT_EQ(ParseCSVRow(layout, cells, again), c.usable);
  c.check(again);
}

// ------------------------------------------------------------------ checks

TCheck Amount(double amount, int type = 0) {
  // The checks run long after these functions have returned, so they capture by value. Amount is
  // signed, while the money-in and money-out sides must not be negative and must not both be
  // filled. The type is tested apart from the sign: the cases use 1 for a debit mark, 2 for a
  // credit mark and 0 for none.
  return [=](const TParsedTransaction &t) {
    EXPECT_DOUBLE_EQ(t.Amount(), amount);
    EXPECT_GE(t.AmountIn(), 0);
    EXPECT_GE(t.AmountOut(), 0);
    EXPECT_TRUE(t.AmountIn() == 0 || t.AmountOut() == 0);
    EXPECT_EQ(t.TransactionType(), type);
  };
}

TCheck Check(const char *number) {
  // QString compares null and empty as equal, so Check("") accepts either.
  // CheckNumbersAsTheSearchFindsThem below tells the two apart.
  return [=](const TParsedTransaction &t) { EXPECT_EQ(t.CheckNum(), QString::fromUtf8(number)); };
}

TCheck Memo(const char *memo) {
  // Both the memo and its raw form must carry the same text, so joining and normalising have to be
  // done before either is stored.
  return [=](const TParsedTransaction &t) {
    EXPECT_EQ(t.Memo(), QString::fromUtf8(memo));
    EXPECT_EQ(t.RawMemo(), QString::fromUtf8(memo));
  };
}

TCheck AccountIs(const char *label, quint8 type, const char *currency = "",
                 const char *bankID = "") {
  return [=](const TParsedTransaction &t) {
    // ASSERT rather than EXPECT, because the following lines dereference the account. It leaves
    // only this lambda; the test body that called it goes on.
    ASSERT_NE(t.Account(), nullptr);
    EXPECT_EQ(t.Account()->AccountLabel(), QString::fromUtf8(label));
    EXPECT_EQ(t.Account()->AccountType(), type);
    EXPECT_EQ(t.Currency(), QString::fromUtf8(currency));
    EXPECT_EQ(t.BankID(), QString::fromUtf8(bankID));
    // Checks the link back from the account to the transaction. The list holds non-const pointers,
    // so the cast is needed just to search it; nothing is modified.
    EXPECT_TRUE(t.Account()->Transactions().contains(const_cast<TParsedTransaction *>(&t)));
  };
}

struct TPart {
  const char *category;
  double amount;
};

// The parts are expected in the order of the split columns. An empty list is a real expectation
// too: the transaction must then not be flagged as a split parent and must have no parts.
TCheck SplitsAre(std::vector<TPart> parts, const char *parentCategory) {
  return [=](const TParsedTransaction &t) {
    EXPECT_EQ(t.RawCategory(), QString::fromUtf8(parentCategory));
    EXPECT_EQ(t.SplitParent(), !parts.empty());
    // Stops before the loop on a wrong count, since the loop indexes the splits by the expected
    // size.
    ASSERT_EQ(t.SplitCount(), static_cast<int>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
      const TParsedTransaction *p = t.SplitAt(static_cast<int>(i));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->SplitPart());
      EXPECT_EQ(p->RawCategory(), QString::fromUtf8(parts[i].category));
      EXPECT_DOUBLE_EQ(p->Amount(), parts[i].amount);
      // Split parts carry the parent's date and raw name, since a split row has only one of each.
      EXPECT_EQ(p->Date(), t.Date());
      EXPECT_EQ(p->RawName(), t.RawName());
    }
  };
}

TCheck Brokerage(const char *security, const char *action, double quantity, double price) {
  // Quantity and price are expected as magnitudes, with the direction of the trade held in the
  // action alone.
  return [=](const TParsedTransaction &t) {
    EXPECT_EQ(t.SecurityName(), QString::fromUtf8(security));
    EXPECT_EQ(t.InvestmentAction(), QString::fromUtf8(action));
    EXPECT_DOUBLE_EQ(t.Quantity(), quantity);
    EXPECT_DOUBLE_EQ(t.Price(), price);
  };
}

// ------------------------------------------------------------------ mappings

// Signed amount column with an indicator column.
void SignedWithType(TCSVConfig &c) {
  // With this mapping a recognised mark decides the sign whatever the amount cell says: 12.50 with
  // DR becomes -12.5, and -12.50 with CR becomes 12.5. An unknown word leaves the sign as written.
  c.DateField = QStringLiteral("Date");
  c.AmountField = QStringLiteral("Amount");
  c.ColumnTypeField = QStringLiteral("Type");
}
// Separate money columns.
void InOut(TCSVConfig &c) {
  // Here the column decides the sign and a minus in the cell is ignored: -7 under Credit gives 7,
  // and both 25.00 and -25.00 under Debit give -25. The mark still sets the type but does not
  // change the amount.
  c.DateField = QStringLiteral("Date");
  c.AmountInField = QStringLiteral("Credit");
  c.AmountOutField = QStringLiteral("Debit");
  c.ColumnTypeField = QStringLiteral("Type");
}
// One column named as both money-in and money-out.
void OneColumn(TCSVConfig &c) {
  // Naming the same column twice makes it a signed column again, so -12.5 stays negative. It
  // differs from SignedWithType for credit marks: -12.5 with CR keeps its minus and only the type
  // becomes 2, whereas DR does turn 12.5 into -12.5.
  c.DateField = QStringLiteral("Date");
  c.AmountInField = QStringLiteral("Amount");
  c.AmountOutField = QStringLiteral("Amount");
  c.ColumnTypeField = QStringLiteral("Type");
}

constexpr const char *kSigned = "Date|Amount|Type";
constexpr const char *kInOut = "Date|Credit|Debit|Type";

// Edge cases worth knowing before touching the amount code: "débito" is not recognised because
// only ASCII letters are upper-cased, so its é never matches É. A suffix inside the amount cell,
// as in "100.00 DR", makes the amount negative but leaves the type at 0, which comes from the
// indicator column alone. When both money columns are filled, money out replaces money in instead
// of being netted, so 10 and 5 give -5; a money-out cell of 0.00 counts as not filled and the 10
// stays.
INSTANTIATE_TEST_SUITE_P(
    Amounts, RowTest,
    ::testing::Values(
        // Signed amount column.
        RowCase{"SignedNegative", kSigned, "03/15/2024|-12.50|", SignedWithType, Amount(-12.5)},
        RowCase{"SignedPositive", kSigned, "03/15/2024|12.50|", SignedWithType, Amount(12.5)},
        RowCase{"SignedDebitWord", kSigned, "03/15/2024|12.50|DR", SignedWithType,
                Amount(-12.5, 1)},
        RowCase{"SignedCreditWordMakesPositive", kSigned, "03/15/2024|-12.50|CR", SignedWithType,
                Amount(12.5, 2)},
        RowCase{"SignedDebitLowerCase", kSigned, "03/15/2024|12.50|debit", SignedWithType,
                Amount(-12.5, 1)},
        RowCase{"SignedDebitAccented", kSigned, "03/15/2024|12.50|DÉBITO", SignedWithType,
                Amount(-12.5, 1)},
        RowCase{"SignedAccentOnlyAsciiUpperCased", kSigned, "03/15/2024|12.50|débito",
                SignedWithType, Amount(12.5)},
        RowCase{"SignedDepositWord", kSigned, "03/15/2024|-3|DEP", SignedWithType, Amount(3, 2)},
        RowCase{"SignedZeroMeansDebit", kSigned, "03/15/2024|3|0", SignedWithType, Amount(-3, 1)},
        RowCase{"SignedOneMeansCredit", kSigned, "03/15/2024|-3|1", SignedWithType, Amount(3, 2)},
        RowCase{"SignedUnknownWordKeepsSign", kSigned, "03/15/2024|-3|Transfer", SignedWithType,
                Amount(-3)},
        RowCase{"BankCode495IsDebit", kSigned, "03/15/2024|12.50|495", SignedWithType,
                Amount(-12.5, 1)},
        RowCase{"BankCode400IsDebit", kSigned, "03/15/2024|12.50|400", SignedWithType,
                Amount(-12.5, 1)},
        RowCase{"BankCode175KeepsSign", kSigned, "03/15/2024|-12.50|175", SignedWithType,
                Amount(-12.5)},
        RowCase{"BankCode175Positive", kSigned, "03/15/2024|12.50|175", SignedWithType,
                Amount(12.5)},
        RowCase{"SignedWithCurrencyText", kSigned, "03/15/2024|USD 1,234.56|", SignedWithType,
                Amount(1234.56)},
        RowCase{"SignedDebitSuffix", kSigned, "03/15/2024|100.00 DR|", SignedWithType,
                Amount(-100)},
        RowCase{"SignedUnreadable", kSigned, "03/15/2024|n/a|", SignedWithType, Amount(0)},
        // Separate money-in and money-out columns.
        RowCase{"MoneyIn", kInOut, "03/15/2024|100.00||", InOut, Amount(100)},
        RowCase{"MoneyOut", kInOut, "03/15/2024||25.00|", InOut, Amount(-25)},
        RowCase{"MoneyOutWrittenNegative", kInOut, "03/15/2024||-25.00|", InOut, Amount(-25)},
        RowCase{"MoneyInWrittenNegative", kInOut, "03/15/2024|-7||", InOut, Amount(7)},
        RowCase{"BothFilledMoneyOutWins", kInOut, "03/15/2024|10|5|", InOut, Amount(-5)},
        RowCase{"ZeroMoneyOutKeepsMoneyIn", kInOut, "03/15/2024|10|0.00|", InOut, Amount(10)},
        RowCase{"IndicatorDoesNotSignSeparateColumns", kInOut, "03/15/2024|10||DR", InOut,
                Amount(10, 1)},
        RowCase{"OnlyMoneyOutMapped", kInOut, "03/15/2024|10|4|",
                [](TCSVConfig &c) {
                  // The Credit column is in the table but not in the mapping, so its 10 must not
                  // be used and only the 4 counts.
                  c.DateField = QStringLiteral("Date");
                  c.AmountOutField = QStringLiteral("Debit");
                },
                Amount(-4)},
        // One column named for both.
        RowCase{"OneColumnPositive", kSigned, "03/15/2024|12.5|", OneColumn, Amount(12.5)},
        RowCase{"OneColumnNegative", kSigned, "03/15/2024|-12.5|", OneColumn, Amount(-12.5)},
        RowCase{"OneColumnDebitWord", kSigned, "03/15/2024|12.5|DR", OneColumn, Amount(-12.5, 1)},
        RowCase{"OneColumnCreditWordKeepsSign", kSigned, "03/15/2024|-12.5|CR", OneColumn,
                Amount(-12.5, 2)},
        RowCase{"NoAmountColumnsAtAll", kSigned, "03/15/2024|12.5|",
                [](TCSVConfig &c) { c.DateField = QStringLiteral("Date"); }, Amount(0)},
        RowCase{"MappedColumnMissingFromTable", kSigned, "03/15/2024|12.5|",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("Date");
                  // The header has no column of this name. The amount then stays 0 instead of
                  // being taken from some other column, and the row is still usable because its
                  // date can be read.
                  c.AmountField = QStringLiteral("Value");
                },
                Amount(0)},
        RowCase{"NamesIgnoreLetterCase", kSigned, "03/15/2024|-2|",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("DATE");
                  c.AmountField = QStringLiteral("amount");
                },
                Amount(-2)}),
    CaseName());

constexpr const char *kChecks = "Date|Amount|Check|Payee|Memo";

// The cases show the order of sources for a check number: the check column first, then the payee,
// then the memo.
void CheckMapping(TCSVConfig &c) {
  c.DateField = QStringLiteral("Date");
  c.AmountField = QStringLiteral("Amount");
  c.CheckField = QStringLiteral("Check");
  c.NameField = QStringLiteral("Payee");
  c.MemoField = QStringLiteral("Memo");
}

// "12|CHECK 34|CHECK 56" gives 12, as the column wins over both texts. A 0 in the column counts as
// no number, so CHQ 77 in the memo is used instead. N/A gives way to a number found in the payee
// or the memo. The number is kept as text: '00123" loses its quotes but not its leading zeros.
INSTANTIATE_TEST_SUITE_P(
    CheckNumbers, RowTest,
    ::testing::Values(RowCase{"CheckColumnPlainNumber", kChecks, "03/15/2024|-5|1234|ACME|",
                              CheckMapping, Check("1234")},
                      RowCase{"CheckColumnWithCheckWord", kChecks,
                              "03/15/2024|-5|CHECK #1234|ACME|", CheckMapping, Check("1234")},
                      RowCase{"CheckColumnQuotesRemoved", kChecks, "03/15/2024|-5|'00123\"|ACME|",
                              CheckMapping, Check("00123")},
                      RowCase{"CheckColumnZeroIgnored", kChecks, "03/15/2024|-5|0|ACME|CHQ 77",
                              CheckMapping, Check("77")},
                      RowCase{"NotAvailableReplacedFromPayee", kChecks,
                              "03/15/2024|-5|N/A|CHECK 789|", CheckMapping, Check("789")},
                      RowCase{"NotAvailableWithoutNumberInPayee", kChecks,
                              "03/15/2024|-5|n/a|ACME|CHQ 77", CheckMapping, Check("77")},
                      RowCase{"NotAvailableKeptWithoutPayeeColumn", kChecks,
                              "03/15/2024|-5|N/A|CHECK 789|",
                              [](TCSVConfig &c) {
                                CheckMapping(c);
                                // With payee and memo unmapped there is no text left to search, so
                                // N/A has no replacement and stays as it is, even though the Payee
                                // cell holds CHECK 789.
                                c.NameField.clear();
                                c.MemoField.clear();
                              },
                              Check("N/A")},
                      RowCase{"FromPayeeText", kChecks, "03/15/2024|-5||CHK 456 ACME|",
                              CheckMapping, Check("456")},
                      RowCase{"FromMemoText", kChecks, "03/15/2024|-5||ACME|Cheque number: 889",
                              CheckMapping, Check("889")},
                      RowCase{"CheckColumnWinsOverTexts", kChecks,
                              "03/15/2024|-5|12|CHECK 34|CHECK 56", CheckMapping, Check("12")},
                      RowCase{"NoCheckAnywhere", kChecks, "03/15/2024|-5||ACME|Groceries",
                              CheckMapping, Check("")}),
    CaseName());

constexpr const char *kMemos = "Date|Amount|Details1|Details2|Details3|Field1|Field2";

// Maps just one memo column. Any further column that ends up in the memo was found by the
// conversion from the header names, not from the mapping.
TMap MemoFrom(const char *column) {
  return [=](TCSVConfig &c) {
    c.DateField = QStringLiteral("Date");
    c.AmountField = QStringLiteral("Amount");
    c.MemoField = QString::fromUtf8(column);
  };
}

// Joining starts only from a column numbered 1 and takes the following numbers in turn: Details1
// brings in Details2 and Details3, but mapping Details2 gives that cell alone. An empty cell in
// between still adds its space, hence the double space in "Card  Springfield". Field1 and Field2
// are the names given to columns of tables without a header, so their shared stem says nothing
// about related content and they are not joined.
INSTANTIATE_TEST_SUITE_P(
    Memos, RowTest,
    ::testing::Values(RowCase{"ContinuationColumnsJoined", kMemos,
                              "03/15/2024|-5|Card 1234|ACME|Springfield||", MemoFrom("Details1"),
                              Memo("Card 1234 ACME Springfield")},
                      RowCase{"EmptyContinuationKeepsItsSpace", kMemos,
                              "03/15/2024|-5|Card||Springfield||", MemoFrom("Details1"),
                              Memo("Card  Springfield")},
                      RowCase{"ContinuationNamesIgnoreCase", "Date|Amount|details1|DETAILS2",
                              "03/15/2024|-5|a|b", MemoFrom("Details1"), Memo("a b")},
                      RowCase{"SecondColumnAloneNotJoined", kMemos, "03/15/2024|-5|a|b|c||",
                              MemoFrom("Details2"), Memo("b")},
                      RowCase{"GeneratedNamesNeverJoined", kMemos, "03/15/2024|-5||||x|y",
                              MemoFrom("Field1"), Memo("x")},
                      RowCase{"NoSecondColumn", "Date|Amount|Memo1", "03/15/2024|-5|only",
                              MemoFrom("Memo1"), Memo("only")},
                      RowCase{"MemoNormalisedAndJoined", "Date|Amount|Details1|Details2",
                              "03/15/2024|-5|Smith &amp; Sons|Ltd", MemoFrom("Details1"),
                              Memo("Smith and Sons Ltd")}),
    CaseName());

constexpr const char *kAccounts = "Date|Amount|Account|Number|Kind|Currency|Bank";

// Maps every account-related column; cases then leave cells empty to show which source takes over.
void AccountMapping(TCSVConfig &c) {
  c.DateField = QStringLiteral("Date");
  c.AmountField = QStringLiteral("Amount");
  c.AccountField = QStringLiteral("Account");
  c.AccountIDField = QStringLiteral("Number");
  c.AccountTypeField = QStringLiteral("Kind");
  c.CurrencyField = QStringLiteral("Currency");
  c.BankIDField = QStringLiteral("Bank");
}

// The label is built from what is filled: name and number give "Joint:123", one of them alone
// gives just that, the type text serves when both are empty, and "Default" is the last resort. For
// the account type, a recognised type cell wins over the name, so "Gold Visa" with Savings is a
// savings account; an unknown type such as Personal falls back to the name. Currency text must
// look like a three-letter code: 840 and EURO leave it empty while the row is kept.
INSTANTIATE_TEST_SUITE_P(
    Accounts, RowTest,
    ::testing::Values(RowCase{"NoAccountColumns", kAccounts, "03/15/2024|-5|Joint|1|Savings|EUR|9",
                              [](TCSVConfig &c) {
                                // The cells are filled but none of their columns is mapped, so
                                // neither the label, the type, the currency nor the bank number
                                // may appear in the result.
                                c.DateField = QStringLiteral("Date");
                                c.AmountField = QStringLiteral("Amount");
                              },
                              AccountIs("Default", 0)},
                      RowCase{"EmptyAccountCellsGiveDefault", kAccounts, "03/15/2024|-5|||||",
                              AccountMapping, AccountIs("Default", 0)},
                      RowCase{"NameNumberAndType", kAccounts, "03/15/2024|-5|Joint|123|Savings||",
                              AccountMapping, AccountIs("Joint:123", atSaving)},
                      RowCase{"TypeFromNameWhenRawTypeUnknown", kAccounts,
                              "03/15/2024|-5|Checking account||Personal||", AccountMapping,
                              AccountIs("Checking account", atChecking)},
                      RowCase{"TypeFromNameWithoutRawType", kAccounts,
                              "03/15/2024|-5|Visa Gold||||", AccountMapping,
                              AccountIs("Visa Gold", atCreditCard)},
                      RowCase{"RawTypeWinsOverName", kAccounts,
                              "03/15/2024|-5|Gold Visa||Savings||", AccountMapping,
                              AccountIs("Gold Visa", atSaving)},
                      RowCase{"NumberOnly", kAccounts, "03/15/2024|-5||987|||", AccountMapping,
                              AccountIs("987", 0)},
                      RowCase{"RawTypeOnly", kAccounts, "03/15/2024|-5|||Credit Card||",
                              AccountMapping, AccountIs("Credit Card", atCreditCard)},
                      RowCase{"CurrencyCodeAccepted", kAccounts, "03/15/2024|-5|Joint|||EUR|",
                              AccountMapping, AccountIs("Joint", 0, "EUR")},
                      RowCase{"CurrencyAloneUsesDefaultAccount", kAccounts, "03/15/2024|-5||||GBP|",
                              AccountMapping, AccountIs("Default", 0, "GBP")},
                      RowCase{"NumericCurrencyRefused", kAccounts, "03/15/2024|-5|Joint|||840|",
                              AccountMapping, AccountIs("Joint", 0, "")},
                      RowCase{"LongCurrencyRefused", kAccounts, "03/15/2024|-5|Joint|||EURO|",
                              AccountMapping, AccountIs("Joint", 0, "")},
                      RowCase{"BankIdentifierKept", kAccounts, "03/15/2024|-5||55|||021000021",
                              AccountMapping, AccountIs("55", 0, "", "021000021")}),
    CaseName());

constexpr const char *kSplits = "Date|Amount|Category|Tax|Tip|TaxCat";

// The two lists run in parallel: entry i of categories names the column that holds the category
// for amount column i. An empty entry means there is none, and the split then takes the name of
// its amount column as category.
TMap SplitMapping(std::initializer_list<const char *> amounts,
                  std::initializer_list<const char *> categories) {
  // The strings are copied into lists here because the arrays behind the initializer lists are
  // gone by the time the returned function runs.
  QStringList a, c;
  for (const char *s : amounts)
    a.append(QString::fromUtf8(s));
  for (const char *s : categories)
    c.append(QString::fromUtf8(s));
  return [a, c](TCSVConfig &m) {
    m.DateField = QStringLiteral("Date");
    m.AmountField = QStringLiteral("Amount");
    m.CategoryField = QStringLiteral("Category");
    // Set from the amount list alone, so a shorter category list is possible and the conversion
    // has to cope with it.
    m.SplitCount = static_cast<qint32>(a.size());
    m.SplitFields = a;
    m.SplitCategoryFields = c;
  };
}

// A negative parent flips each split: with -20, the cells 5 and -15 become -5 and 15. Zero and
// empty splits are dropped. If just one remains, no split is made and its category moves to the
// parent, unless the parent already has one: Tax is taken over in the first case, Food is kept in
// the other. A mapped category column is used even when its cell is empty, so that split gets an
// empty category rather than the column name.
INSTANTIATE_TEST_SUITE_P(
    Splits, RowTest,
    ::testing::Values(
        RowCase{"TwoSplitLines", kSplits, "03/15/2024|20||5|15|",
                SplitMapping({"Tax", "Tip"}, {"", ""}), SplitsAre({{"Tax", 5}, {"Tip", 15}}, "")},
        RowCase{"CategoryColumnNamesTheSplit", kSplits, "03/15/2024|20||5|15|Sales tax",
                SplitMapping({"Tax", "Tip"}, {"TaxCat", ""}),
                SplitsAre({{"Sales tax", 5}, {"Tip", 15}}, "")},
        RowCase{"EmptyCategoryCellStillUsed", kSplits, "03/15/2024|20||5|15|",
                SplitMapping({"Tax", "Tip"}, {"TaxCat", ""}),
                SplitsAre({{"", 5}, {"Tip", 15}}, "")},
        RowCase{"NegativeParentNegatesSplits", kSplits, "03/15/2024|-20||5|-15|",
                SplitMapping({"Tax", "Tip"}, {"", ""}), SplitsAre({{"Tax", -5}, {"Tip", 15}}, "")},
        RowCase{"ZeroAndEmptySplitsDropped", kSplits, "03/15/2024|20||0||",
                SplitMapping({"Tax", "Tip"}, {"", ""}), SplitsAre({}, "")},
        RowCase{"SingleSplitFoldedBack", kSplits, "03/15/2024|20||5|0|",
                SplitMapping({"Tax", "Tip"}, {"", ""}), SplitsAre({}, "Tax")},
        RowCase{"FoldBackKeepsParentCategory", kSplits, "03/15/2024|20|Food|5||",
                SplitMapping({"Tax", "Tip"}, {"", ""}), SplitsAre({}, "Food")},
        RowCase{"UnsetSplitColumnSkipped", kSplits, "03/15/2024|20||5|15|",
                SplitMapping({"", "Tip", "Tax"}, {"", "", ""}),
                SplitsAre({{"Tip", 15}, {"Tax", 5}}, "")},
        RowCase{"ShortSplitArraysAreSafe", kSplits, "03/15/2024|20||5|15|",
                [](TCSVConfig &m) {
                  SplitMapping({"Tax", "Tip"}, {})(m);
                  // Has to follow SplitMapping, which sets the count itself. The count now claims
                  // five splits while the lists hold two amounts and no categories; the conversion
                  // must stop at the end of each list and still produce the two real splits.
                  m.SplitCount = 5;
                },
                SplitsAre({{"Tax", 5}, {"Tip", 15}}, "")}),
    CaseName());

constexpr const char *kBroker = "Date|Amount|Quantity|Price|Memo|Type|Security|Action|Fee";

// Without the security column, the security name can come only from the memo text, which is what
// most of these cases are about.
TMap BrokerMapping(bool withSecurity = false) {
  return [=](TCSVConfig &c) {
    c.DateField = QStringLiteral("Date");
    c.AmountField = QStringLiteral("Amount");
    c.QuantityField = QStringLiteral("Quantity");
    c.PriceField = QStringLiteral("Price");
    c.MemoField = QStringLiteral("Memo");
    c.ColumnTypeField = QStringLiteral("Type");
    c.InvestmentActionField = QStringLiteral("Action");
    c.CommissionField = QStringLiteral("Fee");
    if (withSecurity)
      c.SecurityNameField = QStringLiteral("Security");
  };
}

// A memo names a security only if it holds a marker such as "Cl A" or "Wash Sale"; the upper-cased
// text before it is the name. Once a security is known, the sign of the amount supplies the
// action: 50 gives BUY, -50 gives SELL. Words beat the sign, so Sold with 50 is a SELL, and Bought
// or Sale are normalised and work without a security. If quantity and price are both empty nothing
// is guessed, whatever the memo says.
INSTANTIATE_TEST_SUITE_P(
    Brokerage, RowTest,
    ::testing::Values(
        RowCase{"SecurityFromMemoBuy", kBroker, "03/15/2024|50|10|5|Acme Holdings Cl A Com||||",
                BrokerMapping(), Brokerage("ACME HOLDINGS", "BUY", 10, 5)},
        RowCase{"SecurityFromMemoSell", kBroker, "03/15/2024|-50|10|5|Acme Holdings Cl A Com||||",
                BrokerMapping(), Brokerage("ACME HOLDINGS", "SELL", 10, 5)},
        RowCase{"WashSaleMarker", kBroker, "03/15/2024|-50|10|5|Vanguard Index Wash Sale Adj||||",
                BrokerMapping(), Brokerage("VANGUARD INDEX", "SELL", 10, 5)},
        RowCase{"NoMarkerNoSecurity", kBroker, "03/15/2024|50|10|5|Dividend reinvested||||",
                BrokerMapping(), Brokerage("", "", 10, 5)},
        RowCase{"NegativeFiguresMadePositive", kBroker, "03/15/2024|50|-10|-5|Cash||||",
                BrokerMapping(), Brokerage("", "", 10, 5)},
        RowCase{"ActionFromIndicatorWord", kBroker, "03/15/2024|-50|10|5|Acme|Sale|||",
                BrokerMapping(), Brokerage("", "SELL", 10, 5)},
        RowCase{"ActionWordsNormalised", kBroker, "03/15/2024|50|10|5|Acme|||Bought|",
                BrokerMapping(), Brokerage("", "BUY", 10, 5)},
        RowCase{"ActionColumnWinsOverSign", kBroker, "03/15/2024|50|10|5|Acme Cl A X|||Sold|",
                BrokerMapping(), Brokerage("ACME", "SELL", 10, 5)},
        RowCase{"SecurityColumnAndSign", kBroker, "03/15/2024|-50|10|5|memo||Apple Inc||",
                BrokerMapping(true), Brokerage("Apple Inc", "SELL", 10, 5)},
        RowCase{"NoFiguresNoGuess", kBroker, "03/15/2024|50|||Acme Cl A X||||", BrokerMapping(),
                Brokerage("", "", 0, 0)},
        RowCase{"CommissionMagnitude", kBroker, "03/15/2024|50|10|5|x||||-1.50", BrokerMapping(),
                [](const TParsedTransaction &tr) { EXPECT_DOUBLE_EQ(tr.Commission(), 1.5); }},
        RowCase{"QuantityAloneIsUsable", kBroker, "|0|3||||||", BrokerMapping(),
                [](const TParsedTransaction &tr) {
                  // Neither date nor amount can be read from this row; the quantity alone keeps it
                  // from being rejected. A date of 0 stands for no date.
                  EXPECT_EQ(tr.Date(), 0);
                  EXPECT_DOUBLE_EQ(tr.Quantity(), 3);
                }}),
    CaseName());

constexpr const char *kPlain =
    "Date|Amount|Ref|Ref2|Category|Tags|Class|ParentClass|IIF|Item|Address|Cleared|Reimb|Bal|Xfer";

// Gives every column of kPlain its own field, so a value that lands in the wrong field is noticed.
void PlainMapping(TCSVConfig &c) {
  c.DateField = QStringLiteral("Date");
  c.AmountField = QStringLiteral("Amount");
  c.ReferenceField = QStringLiteral("Ref");
  c.Reference2Field = QStringLiteral("Ref2");
  c.CategoryField = QStringLiteral("Category");
  c.TagField = QStringLiteral("Tags");
  c.ClassField = QStringLiteral("Class");
  c.ParentClassField = QStringLiteral("ParentClass");
  c.IIFTypeField = QStringLiteral("IIF");
  c.InvItemFIeld = QStringLiteral("Item");
  c.AddressField = QStringLiteral("Address");
  c.ClearedField = QStringLiteral("Cleared");
  c.ReimbursedField = QStringLiteral("Reimb");
  c.BalanceField = QStringLiteral("Bal");
  c.AmountTransferredField = QStringLiteral("Xfer");
}

// The last value of a case, where present, is the expected usable flag. A row with a mapped date
// column is rejected when it has neither a readable date nor an amount: "soon|0|Opening" fails in
// spite of its memo, while "soon|-5" is kept for its amount.
INSTANTIATE_TEST_SUITE_P(
    Fields, RowTest,
    ::testing::Values(
        RowCase{"DateParsed", "Date|Amount", "03/15/2024|-5",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("Date");
                  c.AmountField = QStringLiteral("Amount");
                },
                [](const TParsedTransaction &tr) {
                  EXPECT_EQ(tr.RawDate(), QStringLiteral("03/15/2024"));
                  // The date is stored as a number, so it is decoded before comparing; the text as
                  // written stays available through RawDate.
                  EXPECT_EQ(DecodeDate(tr.Date()), QDate(2024, 3, 15));
                }},
        RowCase{"NoDateColumnGivesToday", "Amount|Memo", "0|Opening",
                [](TCSVConfig &c) {
                  c.AmountField = QStringLiteral("Amount");
                  c.MemoField = QStringLiteral("Memo");
                },
                [](const TParsedTransaction &tr) {
                  // With no date column mapped the row gets the current day, and it stays usable
                  // although its amount is 0. This differs from a mapped column that cannot be
                  // read, which leaves the date at 0.
                  EXPECT_EQ(DecodeDate(tr.Date()), QDate::currentDate());
                  EXPECT_EQ(tr.Amount(), 0);
                }},
        RowCase{"UnreadableDateAndNoAmount", "Date|Amount|Memo", "soon|0|Opening",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("Date");
                  c.AmountField = QStringLiteral("Amount");
                  c.MemoField = QStringLiteral("Memo");
                },
                [](const TParsedTransaction &tr) {
                  // The raw text is kept even though the row is rejected, so a caller can still
                  // see what the cell held.
                  EXPECT_EQ(tr.RawDate(), QStringLiteral("soon"));
                  EXPECT_EQ(tr.Date(), 0);
                },
                false},
        RowCase{"UnreadableDateWithAmountKept", "Date|Amount", "soon|-5",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("Date");
                  c.AmountField = QStringLiteral("Amount");
                },
                Amount(-5)},
        RowCase{"EmptyRowWithDateColumn", "Date|Amount", "|",
                [](TCSVConfig &c) {
                  // The row "|" splits into two empty cells: the date is mapped but blank and
                  // there is no amount, so the row is rejected.
                  c.DateField = QStringLiteral("Date");
                  c.AmountField = QStringLiteral("Amount");
                },
                Amount(0), false},
        RowCase{"CellsAreTrimmed", "Date|Amount|Payee", " 03/15/2024 | -5 |  ACME  ",
                [](TCSVConfig &c) {
                  c.DateField = QStringLiteral("Date");
                  c.AmountField = QStringLiteral("Amount");
                  c.NameField = QStringLiteral("Payee");
                },
                [](const TParsedTransaction &tr) {
                  // The spaces around all three cells must be gone; date and amount have to parse
                  // with them, and the payee is stored without them.
                  EXPECT_EQ(tr.RawName(), QStringLiteral("ACME"));
                  EXPECT_EQ(tr.Amount(), -5);
                }},
        RowCase{"PlainFieldsCarried", kPlain,
                "03/15/2024|-5|R1|R2|Food/Groceries|a, b|Cls|Parent|CHECK|Item|1 Main St|X|Y|"
                "99.50|3",
                PlainMapping,
                [](const TParsedTransaction &tr) {
                  EXPECT_EQ(tr.Reference(), QStringLiteral("R1"));
                  EXPECT_EQ(tr.Reference2(), QStringLiteral("R2"));
                  // The category cell "Food/Groceries" is divided at the slash into category and
                  // tag. Since the tag column is filled here, its "a, b" replaces Groceries and is
                  // stored as "a /b".
                  EXPECT_EQ(tr.RawJustCategory(), QStringLiteral("Food"));
                  EXPECT_EQ(tr.RawTag(), QStringLiteral("a /b")); // the tag column wins
                  EXPECT_EQ(tr.RawClass(), QStringLiteral("Cls"));
                  EXPECT_EQ(tr.ParentClass(), QStringLiteral("Parent"));
                  EXPECT_EQ(tr.IIFType(), QStringLiteral("CHECK"));
                  EXPECT_EQ(tr.InvItem(), QStringLiteral("Item"));
                  EXPECT_EQ(tr.Address(), QStringLiteral("1 Main St"));
                  EXPECT_EQ(tr.Cleared(), QStringLiteral("X"));
                  EXPECT_EQ(tr.Reimbursed(), QStringLiteral("Y"));
                  EXPECT_DOUBLE_EQ(tr.Balance(), 99.5);
                  EXPECT_DOUBLE_EQ(tr.AmountTransferred(), 3);
                }},
        RowCase{"EmptyPlainCellsLeaveFieldsEmpty", kPlain, "03/15/2024|-5|||Food/Groceries|||||",
                PlainMapping,
                [](const TParsedTransaction &tr) {
                  EXPECT_EQ(tr.Reference(), QString());
                  EXPECT_EQ(tr.RawJustCategory(), QStringLiteral("Food"));
                  // The tag cell is empty this time, so the part of the category after the slash
                  // is kept as the tag.
                  EXPECT_EQ(tr.RawTag(), QStringLiteral("Groceries"));
                  EXPECT_EQ(tr.Balance(), 0);
                }}),
    CaseName());

// ------------------------------------------------------------ whole tables

class RowSequenceTest : public RowFixture, public ::testing::Test {
protected:
  void TearDown() override { Finish(); }
};

// Rows that describe the same account must share one object, and rows without account details must
// share the default one. The account comparisons are between pointers, so two equal but separate
// accounts would fail.
TEST_F(RowSequenceTest, RowsShareTheirAccounts) {
  const QStringList names = Cells(kAccounts);
  TCSVConfig config;
  ResetCSVConfig(config);
  AccountMapping(config);
  TParsedTransaction &a = Convert(names, Cells("03/15/2024|-5|Joint|1|Savings|EUR|"), config);
  TParsedTransaction &b = Convert(names, Cells("03/16/2024|-6|||||"), config);
  TParsedTransaction &c = Convert(names, Cells("03/17/2024|-7|Joint|1|Savings|EUR|"), config);
  TParsedTransaction &d = Convert(names, Cells("03/18/2024|-8|||||"), config);
  EXPECT_EQ(a.Account(), c.Account());
  EXPECT_EQ(b.Account(), d.Account());
  EXPECT_NE(a.Account(), b.Account());
  // The count is kept for the class as a whole, so this holds only if no accounts are left from an
  // earlier test.
  EXPECT_EQ(TParsedAccount::AccountCount(), 2);
  EXPECT_EQ(a.Account()->Transactions().size(), 2);
  EXPECT_EQ(a.Account()->AccountType(), atSaving);
  EXPECT_EQ(b.Account()->AccountLabel(), QStringLiteral("Default"));
}

// The row conversion passes over the check-number search for ASCII texts
// that cannot hold a check word; every text must still give what the search
// gives, in the payee and in the memo.
TEST_F(RowSequenceTest, CheckNumbersAsTheSearchFindsThem) {
  const QStringList names = Cells("Date|Amount|Payee|Memo");
  TCSVConfig config;
  ResetCSVConfig(config);
  config.DateField = QStringLiteral("Date");
  config.AmountField = QStringLiteral("Amount");
  config.NameField = QStringLiteral("Payee");
  config.MemoField = QStringLiteral("Memo");
  const QStringList texts = {QStringLiteral("CHECK 1234"),
                             QStringLiteral("check no. 55"),
                             QStringLiteral("Chq#77 rent"),
                             QStringLiteral("CHK-0009"),
                             QStringLiteral("cheque 12 T"),
                             QStringLiteral("Deposit for check 5"),
                             QStringLiteral("Rechnung 17"),
                             QStringLiteral("CH 12"),
                             QStringLiteral("C HECK 12"),
                             QStringLiteral("ch"),
                             QStringLiteral("Che"),
                             QStringLiteral("CHNOECK 3"),
                             QStringLiteral("Caf\u00e9 check 8"),
                             QStringLiteral("\u0421HECK 9"),
                             QString(),
                             QStringLiteral("MUNCHKIN 4")};
  for (const QString &text : texts) {
    // The expected value comes from the search itself and is not written out, so this test stays
    // valid when the search rules change; it guards only the agreement between the two.
    const QString expected = ExtractCheckNumber(text);
    // The text sits in one column while the other is empty, so a number found can come only from
    // the column under test.
    QStringList inPayee = {QStringLiteral("03/15/2024"), QStringLiteral("-5"), text, QString()};
    QStringList inMemo = {QStringLiteral("03/15/2024"), QStringLiteral("-5"), QString(), text};
    const TParsedTransaction &a = Convert(names, inPayee, config);
    const TParsedTransaction &b = Convert(names, inMemo, config);
    EXPECT_EQ(a.CheckNum(), expected) << text.toStdString();
    EXPECT_EQ(b.CheckNum(), expected) << text.toStdString();
    // The comparison above treats null and empty as equal, so this line is what catches a result
    // that differs only in being null.
    EXPECT_EQ(a.CheckNum().isNull(), expected.isNull()) << text.toStdString();
    EXPECT_EQ(b.CheckNum().isNull(), expected.isNull()) << text.toStdString();
  }
}

// The indicator's type is kept for the last few cells seen: every row gets
// the type of its own mark, also once more marks have come by than are kept.
TEST_F(RowSequenceTest, IndicatorTypesRowAfterRow) {
  const QStringList names = Cells("Date|Amount|Type");
  TCSVConfig config;
  ResetCSVConfig(config);
  config.DateField = QStringLiteral("Date");
  config.AmountInField = QStringLiteral("Amount");
  config.AmountOutField = QStringLiteral("Amount");
  config.ColumnTypeField = QStringLiteral("Type");
  // The order of the rows matters. Immediate repeats such as S, S use a result just stored; S and
  // s are different cells with the same type; 401 next to 399 shows that a neighbouring code must
  // not inherit a type. The second 401 comes after eleven other distinct marks, so its type has to
  // be right even if the first result is no longer kept.
  const struct {
    const char *cell;
    int type;
  } rows[] = {{"S", 1},   {"S", 1},   {"H", 2},  {"H", 2},    {"s", 1},     {"401", 1},
              {"399", 0}, {"399", 0}, {"CR", 2}, {"Memo", 0}, {"DR", 1},    {"Memo", 0},
              {"K", 2},   {"D", 1},   {"0", 1},  {"1", 2},    {"DEBIT", 1}, {"S", 1},
              {"H", 2},   {"401", 1}, {"X", 0},  {"CR", 2},   {"s", 1}};
  for (const auto &row : rows) {
    const TParsedTransaction &t = Convert(
        names, {QStringLiteral("03/15/2024"), QStringLiteral("5"), QString::fromUtf8(row.cell)},
        config);
    EXPECT_EQ(t.TransactionType(), row.type) << row.cell;
  }
}

// Each step changes one thing a remembered layout depends on. First the columns swap places under
// the same mapping: with the old positions the amount would be read from 03/15/2024 instead of -6.
// Then the mapping changes under the same header: the old layout would give -6 instead of 7.
TEST_F(RowSequenceTest, LastTableLayoutIsNotReusedForAnotherTable) {
  TCSVConfig config;
  ResetCSVConfig(config);
  config.AmountField = QStringLiteral("Amount");
  config.DateField = QStringLiteral("Date");
  EXPECT_EQ(Convert(Cells("Date|Amount"), Cells("03/15/2024|-5"), config).Amount(), -5);
  EXPECT_EQ(Convert(Cells("Amount|Date"), Cells("-6|03/15/2024"), config).Amount(), -6);
  config.AmountField = QStringLiteral("Date");
  EXPECT_EQ(Convert(Cells("Amount|Date"), Cells("-6|7"), config).Amount(), 7);
}

// A security is recognised by its name without regard to letter case or surrounding spaces, so the
// second row gets the same identifier as the first.
TEST_F(RowSequenceTest, SecuritiesRegisteredByName) {
  const QStringList names = Cells("Date|Amount|Quantity|Security|Ticker");
  TCSVConfig config;
  ResetCSVConfig(config);
  config.DateField = QStringLiteral("Date");
  config.AmountField = QStringLiteral("Amount");
  config.QuantityField = QStringLiteral("Quantity");
  config.SecurityNameField = QStringLiteral("Security");
  config.TickerField = QStringLiteral("Ticker");
  TParsedTransaction &a = Convert(names, Cells("03/15/2024|-50|5|Row Test Holdings|RTH"), config);
  // The ticker cell is empty here; the RTH expected below has to come from the security the first
  // row registered, so the order of these two rows matters.
  TParsedTransaction &b = Convert(names, Cells("03/16/2024|60|5| row test holdings |"), config);
  EXPECT_EQ(a.SecurityType(), QStringLiteral("INTERNAL"));
  EXPECT_FALSE(a.SecurityID().isEmpty());
  EXPECT_EQ(a.SecurityID(), b.SecurityID());
  EXPECT_EQ(b.Ticker(), QStringLiteral("RTH"));
  // There is no action column and no price, so the actions follow from the sign of the amount: -50
  // sells and 60 buys.
  EXPECT_EQ(a.InvestmentAction(), QStringLiteral("SELL"));
  EXPECT_EQ(b.InvestmentAction(), QStringLiteral("BUY"));
}

// ------------------------------------------------------------ field lookup

struct LookupCase {
  // The flag and the value are separate expectations because an empty value alone cannot tell a
  // blank cell from a missing column.
  const char *name;
  const char *header;
  const char *row;
  QString column;
  bool found;
  QString value;
};

class FieldValueTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FieldValueTest, FindsTheNamedCell) {
  const LookupCase &c = GetParam();
  // Starts with a leftover text so that a failed lookup has to clear the output; a lookup that
  // just returned false would leave "stale" behind and fail the next comparison.
  QString value = QStringLiteral("stale");
  EXPECT_EQ(TryGetFieldValue(c.column, Cells(c.header), Cells(c.row), value), c.found);
  EXPECT_EQ(value, c.value);
  // This form returns only the value, so for a missing column it gives an empty string, the same
  // as for an empty cell.
  EXPECT_EQ(GetFieldValue(c.column, Cells(c.header), Cells(c.row)), c.value);
}

// Letter case is ignored beyond ASCII too, as the Cyrillic header shows. Of two columns with the
// same name the first one is used. Rows are not padded here: with three names and one cell, Memo
// is still found and reads as empty, so the lookup must check the length of the row before taking
// the cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldValueTest,
    ::testing::Values(
        LookupCase{"Exact", "Date|Amount", "1|2", QStringLiteral("Amount"), true,
                   QStringLiteral("2")},
        LookupCase{"IgnoresCase", "Date|Amount", "1|2", QStringLiteral("aMOUNT"), true,
                   QStringLiteral("2")},
        LookupCase{"NonLatinCase", "Дата|Сумма", "1|2", QStringLiteral("СУММА"), true,
                   QStringLiteral("2")},
        LookupCase{"Trimmed", "Date|Amount", "1|  2\t", QStringLiteral("Amount"), true,
                   QStringLiteral("2")},
        LookupCase{"EmptyCellExists", "Date|Amount", "1|", QStringLiteral("Amount"), true,
                   QString()},
        LookupCase{"Missing", "Date|Amount", "1|2", QStringLiteral("Memo"), false, QString()},
        LookupCase{"EmptyNameNeverFound", "Date|Amount", "1|2", QString(), false, QString()},
        LookupCase{"FirstOfDuplicates", "Memo|memo", "a|b", QStringLiteral("MEMO"), true,
                   QStringLiteral("a")},
        LookupCase{"ShortRowReadsEmpty", "Date|Amount|Memo", "1", QStringLiteral("Memo"), true,
                   QString()}),
    CaseName());

} // namespace
