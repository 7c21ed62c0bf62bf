// Text statements aligned by spaces: the columns come from the positions the
// rows leave blank, a two-line heading becomes one, and lines off the columns
// (a page's balance block) are taken out. Text that is split by spaces but
// not aligned, and tab-separated text, stay as they are.
#include "import/FixedWidthText.h"

#include "FixedWidthFixture.h"
#include "TestUtil.h"

namespace {

QStringList Lines(const QByteArray &text) {
  QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

TEST(FixedWidthTextTest, CardStatementIsCutAtItsColumns) {
  QStringList lines = Lines(FixedWidthStatement("Dr", "Cr"));
  QList<int> offLayout;
  ASSERT_TRUE(AlignFixedWidthLines(lines, &offLayout));
  // 0-based line: what it becomes. Columns: two dates, description, a
  // column under no heading (the country; on the second page town and
  // country), foreign amount, amount, and the unnamed flag column.
  const QList<QPair<int, QString>> expected = {
      // The heading and its second line, as one.
      {6, "Transaction date\tBooking date\tDescription\t\tForeign amount\tAmount in euro\t"},
      {7, ""},
      // A row apart from the run, its amount one character off the column.
      {9, "02 mar\t04 mar\tPAYMENT RECEIVED, THANK YOU\t\t\t250,00\tCr"},
      // The line above the rows stays for the line-by-line split.
      {11, "Card ending in 1234"},
      // A description running into the town (one row in five) joins the
      // town to the description column; the country stands apart.
      {12, "04 mar\t05 mar\tBAKERY AMSTERDAM\tNL\t\t12,50\tDr"},
      {13, "05 mar\t06 mar\tBOOKSHOP INTERNATIONALLONDON\tGB\tGBP 20,00\t23,40\tDr"},
      // Two spaces inside a description do not split it.
      {16, "09 mar\t11 mar\tMUSEUM TICKETS 2 THE HAGUE\tNL\t\t18,00\tDr"},
      // The second page's balance block is no row.
      {19, ""},
      {20, ""},
      {21, ""},
      // Its repeated heading reads as the first; its row keeps the columns
      // although the page moved them.
      {23, "Transaction date\tBooking date\tDescription\t\tForeign amount\tAmount in euro\t"},
      {24, ""},
      {26, "12 mar\t13 mar\tGROCER\tLEIDEN NL\t\t9,90\tDr"}};
  for (const auto &[line, text] : expected)
    EXPECT_EQ(lines.value(line), text) << "line " << line;
  EXPECT_EQ(offLayout, (QList<int>{19, 20, 21}));
  // The preamble before the heading is left to the line-by-line split.
  EXPECT_EQ(
      lines.value(3),
      QStringLiteral("Previous balance        Payments        New charges       New balance"));
}

struct UnchangedCase {
  const char *name;
  QByteArray text;
};

class FixedWidthUnchangedTest : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(FixedWidthUnchangedTest, StaysAsItIs) {
  const QStringList before = Lines(GetParam().text);
  QStringList lines = before;
  QList<int> offLayout;
  EXPECT_FALSE(AlignFixedWidthLines(lines, &offLayout));
  EXPECT_EQ(lines, before);
  EXPECT_TRUE(offLayout.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedWidthUnchangedTest,
                         ::testing::Values(
                             // Fields two spaces apart whose columns do not line up.
                             UnchangedCase{"SplitBySpacesNotAligned",
                                           "Date  Description  Amount\n"
                                           "01/02/2024  Rent  -900.00\n"
                                           "01/03/2024  Coffee Shop  -4.50\n"
                                           "01/05/2024  Salary for January  2500.00\n"
                                           "01/09/2024  Bookshop  -12.00\n"},
                             // A tab anywhere: the file is delimited already.
                             UnchangedCase{"TabSeparated", "Date\tDescription\tAmount\n"
                                                           "01/02/2024\tRent\t-900.00\n"
                                                           "01/03/2024  Coffee  Shop\t-4.50\n"},
                             // Aligned rows without a heading above them.
                             UnchangedCase{"NoHeading", "01/02/2024    Rent            -900.00\n"
                                                        "01/03/2024    Coffee Shop       -4.50\n"
                                                        "01/05/2024    Salary          2500.00\n"},
                             // A heading with a single row below it shows no alignment.
                             UnchangedCase{"OneRow", "Date        Description      Amount\n"
                                                     "01/02/2024  Rent             -900.00\n"}),
                         CaseName());

} // namespace
