/*
 * Pins down how currency codes map to names and how currencies are read out of statement text.
 * Parameterised suites pair a struct of inputs and expected results with a one-assertion test
 * body, so a new case is one more row. The plain tests work on the table behind TCurrencyList,
 * which is static state shared by the whole test process: lookups read it, AddCurrency alters it,
 * and InitCurrencyList puts the standard contents back. A test that alters the table therefore has
 * to restore it before it ends.
 */
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"

#include "TestUtil.h"

namespace {

struct DescriptionCase {
  const char *name;
  QString code;
  // An empty string means the code has no name. QString's == treats null and empty as equal, so
  // these cases don't tell one from the other.
  QString description;
};

class CurrencyDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

// The lookup ignores case, so "gBp" finds the GBP entry, but the whole string has to be the code.
// A complete table line such as "USD=United States Dollar" finds nothing, even though it begins
// with a valid code.
TEST_P(CurrencyDescriptionTest, LooksUpName) {
  EXPECT_EQ(TCurrencyList::GetDescription(GetParam().code), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyDescriptionTest,
    ::testing::Values(
        DescriptionCase{"Usd", QStringLiteral("USD"), QStringLiteral("United States Dollar")},
        DescriptionCase{"LowerCase", QStringLiteral("usd"), QStringLiteral("United States Dollar")},
        DescriptionCase{"MixedCase", QStringLiteral("gBp"), QStringLiteral("United Kingdom Pound")},
        DescriptionCase{"Parentheses", QStringLiteral("FKP"),
                        QStringLiteral("Falkland Islands (Malvinas) Pound")},
        DescriptionCase{"Apostrophe", QStringLiteral("TOP"), QStringLiteral("Tonga Pa'anga")},
        DescriptionCase{"NonAsciiName", QStringLiteral("STD"),
                        QStringLiteral(u"São Principe and Tome Dobra")},
        DescriptionCase{"AccentedName", QStringLiteral("XPF"),
                        QStringLiteral(u"Comptoirs Français du Pacifique (CFP) Franc")},
        DescriptionCase{"Last", QStringLiteral("ZWD"), QStringLiteral("Zimbabwe Dollar")},
        DescriptionCase{"BitcoinHasNoName", QStringLiteral("BTC"), QString()},
        DescriptionCase{"EtherHasNoName", QStringLiteral("ETH"), QString()},
        DescriptionCase{"JadHasNoName", QStringLiteral("JAD"), QString()},
        DescriptionCase{"Unknown", QStringLiteral("XYZ"), QString()},
        DescriptionCase{"Empty", QString(), QString()},
        DescriptionCase{"WholeLineIsNoCode", QStringLiteral("USD=United States Dollar"),
                        QString()}),
    CaseName());

TEST(CurrencyListTest, HoldsEveryNamedCodeOnceInFirstAppearanceOrder) {
  const QStringList &table = TCurrencyList::GetList();
  // Fatal on purpose: the first(), last() and at(7) calls below need a list that is long enough.
  ASSERT_EQ(table.size(), 166);
  EXPECT_EQ(table.first(), QStringLiteral("USD=United States Dollar"));
  EXPECT_EQ(table.last(), QStringLiteral("ZWD=Zimbabwe Dollar"));

  // The codes are those of the currency code list, each at its first
  // appearance, without the three that have no name.
  QStringList expected;
  // The code list repeats some codes, hence the contains() check: a repeat must neither add a line
  // nor move the earlier one.
  for (const QString &code : TAmountHelper::Currencies())
    if (!expected.contains(code) && code != QLatin1String("JAD") && code != QLatin1String("BTC") &&
        code != QLatin1String("ETH"))
      expected << code;
  QStringList codes;
  // Takes the text before the first '=', so "USD=United States Dollar" gives "USD".
  for (const QString &line : table)
    codes << line.section(QLatin1Char('='), 0, 0);
  EXPECT_EQ(codes, expected);
  // A literal anchor: the comparison above would still pass if both lists shifted together.
  EXPECT_EQ(codes.at(7), QStringLiteral("AED"));
  // Equal addresses show that GetList returns a reference to one shared list, not a fresh copy per
  // call.
  EXPECT_EQ(&table, &TCurrencyList::GetList());
}

TEST(CurrencyListTest, InitAgainChangesNothing) {
  // Has to be a copy. A reference would follow the table, and the comparison below would hold
  // whatever happened.
  const QStringList before = TCurrencyList::GetList();
  // Runs on a table that is already filled, so an implementation that merely appended would double
  // the lines.
  TCurrencyList::InitCurrencyList();
  EXPECT_EQ(TCurrencyList::GetList(), before);
}

TEST(CurrencyListTest, AddCurrencyRenamesAppendsAndRemoves) {
  const QStringList before = TCurrencyList::GetList();

  // A known code is renamed in place: EUR stays at index 2 and the count doesn't grow, which is
  // why adding XTS next gives 166 + 1 = 167.
  TCurrencyList::AddCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"));
  EXPECT_EQ(TCurrencyList::GetList().at(2), QStringLiteral("EUR=Euro"));
  EXPECT_EQ(TCurrencyList::GetDescription(QStringLiteral("eur")), QStringLiteral("Euro"));

  TCurrencyList::AddCurrency(QStringLiteral("XTS"), QStringLiteral("Testing Code"));
  EXPECT_EQ(TCurrencyList::GetList().size(), 167);
  EXPECT_EQ(TCurrencyList::GetList().last(), QStringLiteral("XTS=Testing Code"));

  // An empty name removes the entry, taking the count from 167 back to 166.
  TCurrencyList::AddCurrency(QStringLiteral("XTS"), QString());
  EXPECT_EQ(TCurrencyList::GetList().size(), 166);
  EXPECT_EQ(TCurrencyList::GetDescription(QStringLiteral("XTS")), QString());

  // Removing a code that is absent is harmless.
  TCurrencyList::AddCurrency(QStringLiteral("XTS"), QString());
  EXPECT_EQ(TCurrencyList::GetList().size(), 166);

  // XTS is gone by now, but EUR still reads "Euro"; this brings back its standard name. The checks
  // above are EXPECT rather than ASSERT, so a failure among them still reaches this restore and
  // doesn't spoil tests that run later.
  TCurrencyList::InitCurrencyList();
  EXPECT_EQ(TCurrencyList::GetList(), before);
}

TEST(CurrencyListTest, EveryCodeOfTheDropDownIsDrawable) {
  // Each item of the drop-down draws as "code - name"; codes without a name
  // draw as the code with an empty name.
  int named = 0;
  for (const QString &code : TAmountHelper::Currencies())
    if (!TCurrencyList::GetDescription(code).isEmpty())
      ++named;
  // Counts list entries, not distinct codes. The table holds 166 names, so 173 means seven entries
  // repeat an earlier named code.
  EXPECT_EQ(named, 173);
}

} // namespace

namespace {

// The currency a statement states: in a cell of its own, and on an amount.
struct StatedCase {
  // Becomes the suffix of the generated test name, so it must be unique within the suite and free
  // of spaces and punctuation.
  const char *name;
  QString text;
  QString cell;   // CurrencyOfCell
  QString amount; // CurrencyOnAmount
};

class StatedCurrencyTest : public ::testing::TestWithParam<StatedCase> {};

// Both readers get the same text, so a row also states what the other one must refuse. "EUR" alone
// is a currency cell but no amount; "EUR 12.50" is an amount but no currency cell. No row expects
// a result from both.
TEST_P(StatedCurrencyTest, ReadsTheCode) {
  EXPECT_EQ(CurrencyOfCell(GetParam().text), GetParam().cell);
  EXPECT_EQ(CurrencyOnAmount(GetParam().text), GetParam().amount);
}

// Results are normalised codes: " gbp " is trimmed and upper-cased, and the old RUR comes back as
// RUB. On an amount the currency may stand on either side, with or without a space, and a minus
// may precede the sign, as in "-£12.50". Ambiguity gives an empty result: a bare "$" could be
// several currencies though "US$" is USD, and "EUR 12.50 USD" names two.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatedCurrencyTest,
    ::testing::Values(
        StatedCase{"Code", QStringLiteral("EUR"), QStringLiteral("EUR"), QString()},
        StatedCase{"CodeLowerCase", QStringLiteral(" gbp "), QStringLiteral("GBP"), QString()},
        StatedCase{"OldRouble", QStringLiteral("RUR"), QStringLiteral("RUB"), QString()},
        StatedCase{"UnknownCode", QStringLiteral("XYZ"), QString(), QString()},
        StatedCase{"EuroSignCell", QStringLiteral(u"\u20AC"), QStringLiteral("EUR"), QString()},
        StatedCase{"DollarSignNamesNone", QStringLiteral("$"), QString(), QString()},
        StatedCase{"Word", QStringLiteral("Euro"), QString(), QString()},
        StatedCase{"PoundBefore", QStringLiteral(u"\u00A312.50"), QString(), QStringLiteral("GBP")},
        StatedCase{"NegativePoundBefore", QStringLiteral(u"-\u00A312.50"), QString(),
                   QStringLiteral("GBP")},
        StatedCase{"EuroAfter", QStringLiteral(u"12,50 \u20AC"), QString(), QStringLiteral("EUR")},
        StatedCase{"EuroAfterNoSpace", QStringLiteral(u"-1.234,50\u20AC"), QString(),
                   QStringLiteral("EUR")},
        StatedCase{"CodeBefore", QStringLiteral("EUR 12.50"), QString(), QStringLiteral("EUR")},
        StatedCase{"CodeAfter", QStringLiteral("-12.50 USD"), QString(), QStringLiteral("USD")},
        StatedCase{"UsDollar", QStringLiteral("US$ 3.00"), QString(), QStringLiteral("USD")},
        StatedCase{"Zloty", QStringLiteral(u"1 234,00 z\u0142"), QString(), QStringLiteral("PLN")},
        StatedCase{"DollarAmountNamesNone", QStringLiteral("$12.50"), QString(), QString()},
        StatedCase{"PlainNumber", QStringLiteral("-12.50"), QString(), QString()},
        StatedCase{"Parentheses", QStringLiteral("(12.50)"), QString(), QString()},
        StatedCase{"DebitMarkIsNoCurrency", QStringLiteral("12.50 DR"), QString(), QString()},
        StatedCase{"CodeOnBothSides", QStringLiteral("EUR 12.50 USD"), QString(), QString()},
        StatedCase{"NoNumber", QStringLiteral("EUR"), QStringLiteral("EUR"), QString()},
        StatedCase{"Empty", QString(), QString(), QString()}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace

namespace {

// The currency a money column's heading names.
struct HeadingCase {
  const char *name;
  QString heading;
  // Empty when the heading names no single currency.
  QString currency;
};

class HeadingCurrencyTest : public ::testing::TestWithParam<HeadingCase> {};

// Headings follow different rules from cells. A code is found among other words, bracketed or not,
// but must be in capitals, whereas a cell accepts " gbp ". The euro's name in words also counts
// here, as in "Amount in euros", while a cell holding just "Euro" gives nothing.
TEST_P(HeadingCurrencyTest, ReadsTheHeading) {
  EXPECT_EQ(CurrencyInHeading(GetParam().heading), GetParam().currency);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingCurrencyTest,
    ::testing::Values(
        HeadingCase{"SignInBrackets", QStringLiteral(u"Betrag (\u20AC)"), QStringLiteral("EUR")},
        HeadingCase{"CodeInBrackets", QStringLiteral("Withdrawals (SGD)"), QStringLiteral("SGD")},
        HeadingCase{"CodeAfter", QStringLiteral("Amount EUR"), QStringLiteral("EUR")},
        HeadingCase{"EuroWord", QStringLiteral("Bedrag in euro's"), QStringLiteral("EUR")},
        HeadingCase{"EurosWord", QStringLiteral("Amount in euros"), QStringLiteral("EUR")},
        // Near misses: a word in lower case is no code ("all" is a currency
        // code too), the dollar sign names no one currency, and a plain
        // heading names none.
        HeadingCase{"LowerCaseWordIsNoCode", QStringLiteral("Amount all"), QString()},
        HeadingCase{"DollarNamesNone", QStringLiteral("Amount ($)"), QString()},
        HeadingCase{"Plain", QStringLiteral("Amount"), QString()}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
