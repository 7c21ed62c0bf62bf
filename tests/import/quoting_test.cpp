// Malformed quoting in real exports: a stray quote keeps the rest of its
// record in its cells instead of swallowing it.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

#include "TestUtil.h"

namespace {

// Turns the out-parameter of SplitCSVLine into a return value, so one comparison covers the number
// of cells, their order and their text.
QStringList Split(const QString &line, QChar separator) {
  QStringList cells;
  SplitCSVLine(line, cells, separator);
  return cells;
}

} // namespace

struct StrayQuoteCase {
  const char *name;
  QString line;
  QChar separator;
  QStringList expected;
};

class StrayQuoteTest : public ::testing::TestWithParam<StrayQuoteCase> {};

TEST_P(StrayQuoteTest, RecordKeepsItsCells) {
  EXPECT_EQ(Split(GetParam().line, GetParam().separator), GetParam().expected);
}

// A quote that opens a cell and has no partner is dropped, and the separators after it split
// again: 1,"abc,2 gives 1 / abc / 2. A stray quote later in a cell stays as text, as in Shop" or
// 5" long. In the case with "x,y", pairing quotes by simple alternation would match the one after
// abc with the one before x and hide the comma between them. The last case pins a less obvious
// result: ab"c,d"e keeps its first quote, loses the second, and the comma between them does not
// split.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrayQuoteTest,
    ::testing::Values(
        StrayQuoteCase{"QuoteOpensAndNeverCloses",
                       QStringLiteral("1,\"abc,2"),
                       QLatin1Char(','),
                       {QStringLiteral("1"), QStringLiteral("abc"), QStringLiteral("2")}},
        StrayQuoteCase{"QuoteClosesAFieldItNeverOpened",
                       QStringLiteral("01/02/2020,Shop\",12.50,x"),
                       QLatin1Char(','),
                       {QStringLiteral("01/02/2020"), QStringLiteral("Shop\""),
                        QStringLiteral("12.50"), QStringLiteral("x")}},
        StrayQuoteCase{"StrayCloserAtTheEnd",
                       QStringLiteral("a,b\""),
                       QLatin1Char(','),
                       {QStringLiteral("a"), QStringLiteral("b\"")}},
        StrayQuoteCase{"StrayCloserBeforeAQuotedField",
                       QStringLiteral("1,abc\" ,\"x,y\",3"),
                       QLatin1Char(','),
                       {QStringLiteral("1"), QStringLiteral("abc\""), QStringLiteral("x,y"),
                        QStringLiteral("3")}},
        StrayQuoteCase{"InchMarkNeverClosed",
                       QStringLiteral("01/02/2020,Cable 5\" long,3.00,x"),
                       QLatin1Char(','),
                       {QStringLiteral("01/02/2020"), QStringLiteral("Cable 5\" long"),
                        QStringLiteral("3.00"), QStringLiteral("x")}},
        StrayQuoteCase{"OpenQuoteAfterAQuotedField",
                       QStringLiteral("\"a,b\",\"c;d"),
                       QLatin1Char(','),
                       {QStringLiteral("a,b"), QStringLiteral("c;d")}},
        StrayQuoteCase{"TabSeparated",
                       QStringLiteral("a\t\"b\tc"),
                       QLatin1Char('\t'),
                       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // Well-formed quoting reads as before.
        StrayQuoteCase{"QuotedFieldWithSeparator",
                       QStringLiteral("1,\"a,b\",2"),
                       QLatin1Char(','),
                       {QStringLiteral("1"), QStringLiteral("a,b"), QStringLiteral("2")}},
        StrayQuoteCase{"MidFieldQuoteStillProtectsUntilItsPair",
                       QStringLiteral("ab\"c,d\"e,f"),
                       QLatin1Char(','),
                       {QStringLiteral("ab\"c,de"), QStringLiteral("f")}}),
    CaseName());

// Physical lines as read from the export, and the records that must remain after joining.
struct StrayJoinCase {
  const char *name;
  QStringList input;
  QStringList expected;
};

class StrayJoinTest : public ::testing::TestWithParam<StrayJoinCase> {};

TEST_P(StrayJoinTest, JoinsOnlyRecordsThatCloseBelow) {
  // The join edits the list in place while the parameter is const, so the test works on its own
  // copy.
  QStringList lines = GetParam().input;
  JoinContinuationLines(lines, QLatin1Char(','));
  EXPECT_EQ(lines, GetParam().expected);
}

// A quote further down is not enough to join; it has to close the open cell. In "3",def,4 the
// first quote opens a cell of its own, so both lines stay apart, while in ",b the quote is
// followed by the separator and closes the cell above. Joined lines get one space between them:
// "Shop and Street",1.00 become "Shop Street",1.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrayJoinTest,
    ::testing::Values(StrayJoinCase{"NextRecordOpensAQuotedField",
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("3,\"def\",4")},
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("3,\"def\",4")}},
                      StrayJoinCase{"NextRecordStartsWithAQuotedField",
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("\"3\",def,4")},
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("\"3\",def,4")}},
                      StrayJoinCase{"NoQuoteBelow",
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("3,def,4")},
                                    {QStringLiteral("1,\"abc,2"), QStringLiteral("3,def,4")}},
                      StrayJoinCase{"ClosingQuoteBeginsTheNextLine",
                                    {QStringLiteral("a,\"one"), QStringLiteral("\",b")},
                                    {QStringLiteral("a,\"one \",b")}},
                      StrayJoinCase{"BrokenMemoStillJoined",
                                    {QStringLiteral("01/02/2020,\"Shop"),
                                     QStringLiteral("Street\",1.00"),
                                     QStringLiteral("01/03/2020,\"Bar\",2.00")},
                                    {QStringLiteral("01/02/2020,\"Shop Street\",1.00"),
                                     QStringLiteral("01/03/2020,\"Bar\",2.00")}}),
    CaseName());

// A statement whose memos carry stray quotes converts every row with its own
// amount.
TEST(StrayQuoteTableTest, EveryRowKeepsItsAmount) {
  QStringList lines{
      QStringLiteral("Date,Description,Amount"), QStringLiteral("01/02/2020,\"Coffee,-3.50"),
      QStringLiteral("01/03/2020,\"Book\",-12.00"), QStringLiteral("01/04/2020,TV 42\",-300.00"),
      QStringLiteral("01/05/2020,Salary,1000.00")};
  // Joining comes first because detection and parsing both work on whole records. If the open
  // quote before Coffee took in the Book line, three amounts would come out instead of four.
  JoinContinuationLines(lines, QLatin1Char(','));
  DeleteLeadingBlankLines(lines);
  TCSVConfig config;
  AutoDetectCSVConfig(lines, TDateHelper::GetCurrentDateFormat(), config);
  TParsedTransactionList transactions;
  ParseCSVLines(lines, config, nullptr, QString(), TRowCallback(), THeaderCallback(),
                &transactions);
  // The list holds raw pointers that this test must delete. The amounts are copied out first, so
  // the comparison after qDeleteAll touches no deleted transaction.
  QList<double> amounts;
  for (const TParsedTransaction *t : transactions)
    amounts << t->Amount();
  qDeleteAll(transactions);
  // The parentheses around the list are required: braces do not shield commas from the
  // preprocessor, which would otherwise see extra macro arguments.
  EXPECT_EQ(amounts, (QList<double>{-3.5, -12.0, -300.0, 1000.0}));
}
