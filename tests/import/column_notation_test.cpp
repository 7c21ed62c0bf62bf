// The amount notation of a money column, proven by all its cells, and a
// column of signed whole numbers as the amount column when nothing better is
// there. The fixtures are small statements written in the shape of each
// class.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/RowConversion.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

namespace {

struct NotationCase {
  const char *name;
  QString cell;
  TAmountNotation notation;
  double digits;
};

class AmountCellNotationTest : public ::testing::TestWithParam<NotationCase> {};

TEST_P(AmountCellNotationTest, ReadsTheNotation) {
  const NotationCase &c = GetParam();
  double digits = -1;
  EXPECT_EQ(AmountCellNotation(c.cell, digits), c.notation);
  if (c.notation == TAmountNotation::DotBeforeThree) {
    EXPECT_EQ(digits, c.digits);
  }
}

using N = TAmountNotation;
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountCellNotationTest,
    ::testing::Values(
        NotationCase{"GroupedComma", QStringLiteral("-1.234,56"), N::DecimalComma, 0},
        NotationCase{"PlainComma", QStringLiteral("3,5"), N::DecimalComma, 0},
        NotationCase{"GroupedPoint", QStringLiteral("1,234.56"), N::DecimalPoint, 0},
        NotationCase{"PlainPoint", QStringLiteral("12.50 EUR"), N::DecimalPoint, 0},
        NotationCase{"ThreeDecimals", QStringLiteral("1234.567"), N::DecimalPoint, 0},
        NotationCase{"DotBeforeThree", QStringLiteral("\u20AC 12.500"), N::DotBeforeThree, 12500},
        NotationCase{"DotsGroupThousands", QStringLiteral("1.234.567"), N::DecimalComma, 0},
        NotationCase{"CommaBeforeThree", QStringLiteral("1,234"), N::Unknown, 0},
        NotationCase{"Whole", QStringLiteral("-350"), N::Unknown, 0},
        NotationCase{"Date", QStringLiteral("2023-01-02"), N::Unknown, 0}),
    CaseName());

struct ColumnCase {
  const char *name;
  QStringList lines;
  QString amountColumn;
  QList<double> amounts;
};

class ColumnReadingTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnReadingTest, ReadsTheAmounts) {
  const ColumnCase &c = GetParam();
  QStringList lines = c.lines;
  TCSVConfig config;
  AutoDetectCSVConfig(lines, QStringLiteral("d/m/y"), config);
  EXPECT_EQ(config.AmountField, c.amountColumn);
  QList<TParsedTransaction *> list;
  ParseCSVLines(lines, config, nullptr, QString(), {}, {}, &list);
  QList<double> amounts;
  for (TParsedTransaction *t : list)
    amounts << t->Amount();
  qDeleteAll(list);
  EXPECT_EQ(amounts, c.amounts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnReadingTest,
    ::testing::Values(
        // A column that shows a decimal comma reads a dot before three digits
        // as a thousands mark, before and after the proving cell; a currency
        // sign in the heading does not hide the amount column.
        ColumnCase{"CommaColumnGroupsByDots",
                   {QStringLiteral("Buchungstag;Verwendungszweck;Betrag (\u20AC)"),
                    QStringLiteral("14.02.2023;Gehalt;12.500"),
                    QStringLiteral("15.02.2023;Miete;-1.234,56"),
                    QStringLiteral("16.02.2023;Bonus;1.000")},
                   QStringLiteral("Betrag (\u20AC)"),
                   {12500.0, -1234.56, 1000.0}},
        // Near miss: a column that shows a decimal point keeps the dot as
        // the decimal point.
        ColumnCase{"PointColumnKeepsDecimals",
                   {QStringLiteral("Date;Text;Amount"), QStringLiteral("14.02.2023;A;12.500"),
                    QStringLiteral("15.02.2023;B;-3.50")},
                   QStringLiteral("Amount"),
                   {12.5, -3.5}},
        // Near miss: a column that proves nothing is read as before.
        ColumnCase{"UnprovenColumnAsBefore",
                   {QStringLiteral("Date;Text;Amount"), QStringLiteral("14.02.2023;A;12.500"),
                    QStringLiteral("15.02.2023;B;-3.125")},
                   QStringLiteral("Amount"),
                   {12.5, -3.125}},
        // Amounts in whole numbers under a heading no word list knows: the
        // column of signed whole numbers is the amount column.
        ColumnCase{"SignedWholeNumbers",
                   {QStringLiteral("Datum,Partner,Osszege,Egyenleg"),
                    QStringLiteral("19.04.2019,Shop,-350,2345.56"),
                    QStringLiteral("17.04.2019,Salary,1290,2695.56")},
                   QStringLiteral("Osszege"),
                   {-350.0, 1290.0}},
        // Near miss: unsigned whole numbers (an order number) are no amounts.
        ColumnCase{"UnsignedWholeNumbersAreNoAmount",
                   {QStringLiteral("Datum,Partner,Azonosito,Egyenleg"),
                    QStringLiteral("19.04.2019,Shop,4711,2345.56"),
                    QStringLiteral("17.04.2019,Salary,4712,2695.56")},
                   QString(),
                   {0.0, 0.0}}),
    CaseName());

} // namespace
