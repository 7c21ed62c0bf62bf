// Text table reading: separator choice, record repair, cell splitting, column
// names, header search and the body walk.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "infra/Regional.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"
#include "recognition/MatchHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <memory>

namespace {

QStringList Lines(const QString &text) {
  return text.split(QLatin1Char('\n'));
}

// Puts the process-wide state the routines read into its start-up shape.
// Each test starts from a fresh conversion state (tests/FreshState.cpp).
class TableState : public ::testing::Test, protected TOwnConversion {};

// Owns the transactions a body walk appends.
struct TOwnedTransactions {
  TParsedTransactionList List;
  ~TOwnedTransactions() { qDeleteAll(List); }
};

TCSVConfig Config(QChar separator, int startLine, bool hasHeader) {
  TCSVConfig c;
  ResetCSVConfig(c);
  c.CFieldSeparator = separator;
  c.StartLine = startLine;
  c.CHasHeader = hasHeader;
  return c;
}

} // namespace

// --- Separator detection ---

struct SeparatorCase {
  const char *name;
  QString text;
  QChar preferred;
  QChar expected;
};

class SeparatorTest : public TableState, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorTest, ChoosesTheSeparatorWithMostCells) {
  const SeparatorCase &c = GetParam();
  const QStringList lines = c.text.isNull() ? QStringList() : Lines(c.text);
  EXPECT_EQ(DetectFieldSeparator(lines, c.preferred), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorTest,
    ::testing::Values(
        SeparatorCase{"SemicolonBeatsRegionalComma",
                      QStringLiteral("Date;Text;Amount\n01/02/2020;Shop;12,50"), QLatin1Char(','),
                      QLatin1Char(';')},
        SeparatorCase{"TieGoesToPreferred", QStringLiteral("a;b,c\nd;e,f"), QLatin1Char(','),
                      QLatin1Char(',')},
        SeparatorCase{"TieGoesToPreferredSemicolon", QStringLiteral("a;b,c\nd;e,f"),
                      QLatin1Char(';'), QLatin1Char(';')},
        SeparatorCase{"Tab", QStringLiteral("a\tb\tc\n1\t2\t3"), QLatin1Char(','),
                      QLatin1Char('\t')},
        SeparatorCase{"Pipe", QStringLiteral("a|b|c"), QLatin1Char(','), QLatin1Char('|')},
        SeparatorCase{"QuotedCommasDoNotCount", QStringLiteral("\"a,b,c\";d;e\n\"f,g,h\";i;j"),
                      QLatin1Char(','), QLatin1Char(';')},
        SeparatorCase{"FillerSequenceIgnored",
                      QStringLiteral("; ; ; ; ,; ; ; ; ,a,b\n; ; ; ; ,c,d"), QLatin1Char(';'),
                      QLatin1Char(',')},
        SeparatorCase{"EmptyTableGivesPreferred", QString(), QLatin1Char(';'), QLatin1Char(';')}),
    CaseName());

TEST_F(TableState, SeparatorCandidatesKeepTheirOrderBetweenCalls) {
  const QStringList before = GetSeparatorCandidates(QLatin1Char(','));
  EXPECT_EQ(before.first(), QStringLiteral(","));
  const QStringList moved = GetSeparatorCandidates(QLatin1Char(';'));
  QStringList expected = before;
  expected.removeAll(QStringLiteral(";"));
  expected.prepend(QStringLiteral(";"));
  EXPECT_EQ(moved, expected);
  // Asking again for the same first separator changes nothing.
  EXPECT_EQ(GetSeparatorCandidates(QLatin1Char(';')), expected);
  // An unknown separator joins the list for good.
  const QStringList added = GetSeparatorCandidates(QLatin1Char(':'));
  EXPECT_EQ(added.first(), QStringLiteral(":"));
  EXPECT_EQ(added.mid(1), expected);
  EXPECT_TRUE(GetSeparatorCandidates(QLatin1Char(',')).contains(QStringLiteral(":")));
}

// --- Cell splitting ---

struct SplitCase {
  const char *name;
  QString line;
  QChar separator;
  QStringList expected;
};

class SplitTest : public TableState, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, SplitsIntoTrimmedCells) {
  const SplitCase &c = GetParam();
  QStringList cells{QStringLiteral("left over")};
  SplitCSVLine(c.line, cells, c.separator);
  EXPECT_EQ(cells, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"Plain",
                  QStringLiteral(" a , b ,c"),
                  QLatin1Char(','),
                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        SplitCase{"QuotedSeparatorStays",
                  QStringLiteral("1,\"Shop, Inc\",2"),
                  QLatin1Char(','),
                  {QStringLiteral("1"), QStringLiteral("Shop, Inc"), QStringLiteral("2")}},
        SplitCase{"DoubledQuoteIsOneQuote",
                  QStringLiteral("1,\"He said \"\"hi\"\"\",2"),
                  QLatin1Char(','),
                  {QStringLiteral("1"), QStringLiteral("He said \"hi\""), QStringLiteral("2")}},
        SplitCase{"QuoteAfterBlankOpens",
                  QStringLiteral("a, \"b,c\" ,d"),
                  QLatin1Char(','),
                  {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")}},
        SplitCase{"TrailingSeparatorGivesEmptyCell",
                  QStringLiteral("a,b,"),
                  QLatin1Char(','),
                  {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        SplitCase{"OnlySeparator", QStringLiteral(","), QLatin1Char(','), {QString(), QString()}},
        SplitCase{"EmptyLine", QString(), QLatin1Char(','), {}},
        SplitCase{"BlankLine", QStringLiteral("   "), QLatin1Char(','), {}},
        SplitCase{"WholeRecordQuoted",
                  QStringLiteral("\"01/02/2020,Shop,12.00\""),
                  QLatin1Char(','),
                  {QStringLiteral("01/02/2020"), QStringLiteral("Shop"), QStringLiteral("12.00")}},
        SplitCase{
            "WholeRecordQuotedWithInnerQuotes",
            QStringLiteral("\"01/02/2020,\"\"Shop, Inc\"\",12.00\""),
            QLatin1Char(','),
            {QStringLiteral("01/02/2020"), QStringLiteral("Shop, Inc"), QStringLiteral("12.00")}},
        SplitCase{"EveryFieldQuotedIsNotWholeRecord",
                  QStringLiteral("\"a\",\"b\""),
                  QLatin1Char(','),
                  {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"QuoteInsideFieldProtectsSeparators",
                  QStringLiteral("ab\"c,d\"e,f"),
                  QLatin1Char(','),
                  {QStringLiteral("ab\"c,de"), QStringLiteral("f")}},
        SplitCase{"SurroundingQuotePairsRemoved",
                  QStringLiteral("x,\"\"\"y\"\"\""),
                  QLatin1Char(','),
                  {QStringLiteral("x"), QStringLiteral("y")}},
        SplitCase{"SemicolonKeepsDecimalComma",
                  QStringLiteral("01.02.2020;Shop;-12,50"),
                  QLatin1Char(';'),
                  {QStringLiteral("01.02.2020"), QStringLiteral("Shop"), QStringLiteral("-12,50")}},
        SplitCase{"TabQuotedField",
                  QStringLiteral("a\t\"b\tc\"\td"),
                  QLatin1Char('\t'),
                  {QStringLiteral("a"), QStringLiteral("b\tc"), QStringLiteral("d")}},
        SplitCase{"TabEmptyFirstAndLastCells",
                  QStringLiteral("\tb\tc\t"),
                  QLatin1Char('\t'),
                  {QString(), QStringLiteral("b"), QStringLiteral("c"), QString()}}),
    CaseName());

struct DotSwitchCase {
  const char *name;
  QString line;
  bool dotStaysSeparator;
};

class DotSwitchTest : public TableState, public ::testing::WithParamInterface<DotSwitchCase> {};

TEST_P(DotSwitchTest, SlashOrDashDateStopsDotSeparator) {
  QStringList cells;
  SplitCSVLine(GetParam().line, cells, QLatin1Char(','));
  EXPECT_EQ(TDateHelper::IsDotConsideredAsSeparator(), GetParam().dotStaysSeparator);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotSwitchTest,
    ::testing::Values(DotSwitchCase{"SlashDate", QStringLiteral("03/12/2020,Shop,1.00"), false},
                      DotSwitchCase{"DashDate", QStringLiteral("2020-03-12,Shop,1.00"), false},
                      DotSwitchCase{"DotDate", QStringLiteral("12.03.2020,Shop,1.00"), true},
                      DotSwitchCase{"NoDate", QStringLiteral("A-B,Shop,-1.00"), true}),
    CaseName());

// --- Line repair ---

struct LineCase {
  const char *name;
  QString input;
  QString expected;
};

class CleanLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CleanLineTest, ReplacesStrayCharactersBySpaces) {
  EXPECT_EQ(CleanLineCharacters(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanLineTest,
    ::testing::Values(LineCase{"NoBreakSpaces", QStringLiteral("a\u00A0b\u009Dc\uC2A0d"),
                               QStringLiteral("a b c d")},
                      LineCase{"Controls",
                               QStringLiteral("a\x01\x08\x0E\x1F"
                                              "b"),
                               QStringLiteral("a    b")},
                      LineCase{"TabAndBreaksStay", QStringLiteral("a\tb\r\n\x0B\x0C"),
                               QStringLiteral("a\tb\r\n\x0B\x0C")}),
    CaseName());

class UnwrapTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(UnwrapTest, UnwrapsRecordsQuotedAsAWhole) {
  EXPECT_EQ(UnwrapQuotedLine(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrapTest,
    ::testing::Values(LineCase{"WholeRecord", QStringLiteral("\"a,\"\"b\"\",\"\"c\"\"\""),
                               QStringLiteral("a,\"b\",\"c\"")},
                      LineCase{"FourQuotesBecomeTwo", QStringLiteral("\"x\"\"\"\"y\"\"\""),
                               QStringLiteral("x\"\"y\"")},
                      LineCase{"OrdinaryQuotedFieldsStay", QStringLiteral("\"a\",\"b\""),
                               QStringLiteral("\"a\",\"b\"")},
                      LineCase{"TooShort", QStringLiteral("\"\"\""), QStringLiteral("\"\"\"")}),
    CaseName());

struct OpenQuoteCase {
  const char *name;
  QString line;
  QChar separator;
  bool open;
};

class OpenQuoteTest : public ::testing::TestWithParam<OpenQuoteCase> {};

TEST_P(OpenQuoteTest, TellsWhetherTheLineEndsInsideQuotes) {
  EXPECT_EQ(HasOpenQuote(GetParam().line, GetParam().separator), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenQuoteTest,
    ::testing::Values(
        OpenQuoteCase{"NoQuote", QStringLiteral("a,b"), QLatin1Char(','), false},
        OpenQuoteCase{"ClosedField", QStringLiteral("a,\"b,c\",d"), QLatin1Char(','), false},
        OpenQuoteCase{"OpenField", QStringLiteral("a,\"b,c"), QLatin1Char(','), true},
        OpenQuoteCase{"OpenAfterBlank", QStringLiteral("a, \"b"), QLatin1Char(','), true},
        OpenQuoteCase{"MidFieldQuoteIgnored", QStringLiteral("a,5\" pipe"), QLatin1Char(','),
                      false},
        OpenQuoteCase{"OpenAtLineStart", QStringLiteral("\"memo"), QLatin1Char(';'), true},
        OpenQuoteCase{"OpenAfterTab", QStringLiteral("a\t\"b"), QLatin1Char('\t'), true}),
    CaseName());

struct JoinCase {
  const char *name;
  QStringList input;
  QStringList expected;
};

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, JoinsRecordsBrokenInsideQuotes) {
  QStringList lines = GetParam().input;
  JoinContinuationLines(lines, QLatin1Char(','));
  EXPECT_EQ(lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinTest,
    ::testing::Values(
        JoinCase{"TwoLines",
                 {QStringLiteral("01/02/2020,\"Shop"), QStringLiteral("Street\",1.00"),
                  QStringLiteral("01/03/2020,Bar,2.00")},
                 {QStringLiteral("01/02/2020,\"Shop Street\",1.00"),
                  QStringLiteral("01/03/2020,Bar,2.00")}},
        JoinCase{"ThreeLines",
                 {QStringLiteral("a,\"one"), QStringLiteral("two"), QStringLiteral("three\",b")},
                 {QStringLiteral("a,\"one two three\",b")}},
        JoinCase{"OpenAtEndStays",
                 {QStringLiteral("a,b"), QStringLiteral("c,\"d")},
                 {QStringLiteral("a,b"), QStringLiteral("c,\"d")}},
        JoinCase{"CleansAndUnwraps",
                 {QStringLiteral("\"a,\"\"b\"\",\"\"c\"\"\""), QStringLiteral("x\x01y")},
                 {QStringLiteral("a,\"b\",\"c\""), QStringLiteral("x y")}},
        JoinCase{"JoinedRecordQuotedAsAWhole",
                 {QStringLiteral("\"a,b"), QStringLiteral("c,\"\"d\"\"\"")},
                 {QStringLiteral("a,b c,\"d\"")}},
        JoinCase{"Empty", {}, {}}),
    CaseName());

TEST(DeleteLeadingBlankLinesTest, DeletesOnlyLeadingBlankLines) {
  QStringList lines{QString(), QStringLiteral(" \t"), QStringLiteral("a"), QString(),
                    QStringLiteral("b")};
  DeleteLeadingBlankLines(lines);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  QStringList blank{QString(), QStringLiteral("  ")};
  DeleteLeadingBlankLines(blank);
  EXPECT_TRUE(blank.isEmpty());
}

// --- Row signature and header test ---

struct SignatureCase {
  const char *name;
  QStringList cells;
  QChar decimal;
  QString expected;
};

class SignatureTest : public TableState, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, OneLetterPerCell) {
  TRegionalScope scope;
  Regional().DecimalSeparator = GetParam().decimal;
  EXPECT_EQ(GetRowSignature(GetParam().cells, QLatin1Char('E')), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureTest,
    ::testing::Values(SignatureCase{"Mixed",
                                    {QStringLiteral("03/12/2020"), QStringLiteral("Shop"),
                                     QString(), QStringLiteral("12.50"), QStringLiteral("7"),
                                     QStringLiteral("7.00")},
                                    QLatin1Char('.'),
                                    QStringLiteral("DSEFNF")},
                      SignatureCase{"DecimalCommaRegion",
                                    {QStringLiteral("12,50"), QStringLiteral("12")},
                                    QLatin1Char(','),
                                    QStringLiteral("FN")},
                      SignatureCase{"Empty", {}, QLatin1Char('.'), QString()}),
    CaseName());

struct HeaderLineCase {
  const char *name;
  QString line;
  bool header;
};

class IsHeaderLineTest : public TableState, public ::testing::WithParamInterface<HeaderLineCase> {};

TEST_P(IsHeaderLineTest, TellsHeaderFromData) {
  const QStringList lines{QStringLiteral("x"), GetParam().line};
  EXPECT_EQ(IsHeaderLine(lines, QLatin1Char(','), 2), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsHeaderLineTest,
    ::testing::Values(HeaderLineCase{"Words", QStringLiteral("Date,Description,Amount"), true},
                      HeaderLineCase{"DateCell", QStringLiteral("01/02/2020,Shop,x"), false},
                      HeaderLineCase{"Parentheses", QStringLiteral("Shop,(12.00)"), false},
                      HeaderLineCase{"SingleDigit", QStringLiteral("Shop,7"), false},
                      HeaderLineCase{"DigitThenWord", QStringLiteral("1st Bank,Amount"), true},
                      HeaderLineCase{"OnlySeparators", QStringLiteral(" , ,"), false}),
    CaseName());

TEST_F(TableState, IsHeaderLineNeedsTheStartLine) {
  EXPECT_FALSE(IsHeaderLine({QStringLiteral("Date,Amount")}, QLatin1Char(','), 2));
}

// --- Column names ---

struct NamesCase {
  const char *name;
  QString text;
  int startLine;
  bool hasHeader;
  bool result;
  QStringList expected;
};

class ColumnNamesTest : public TableState, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ColumnNamesTest, NamesEveryColumn) {
  const NamesCase &c = GetParam();
  QStringList names{QStringLiteral("old")};
  EXPECT_EQ(
      GetColumnNames(Lines(c.text), names, Config(QLatin1Char(','), c.startLine, c.hasHeader)),
      c.result);
  EXPECT_EQ(names, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnNamesTest,
    ::testing::Values(
        NamesCase{"EmptyCellAndDuplicate",
                  QStringLiteral("Date,,Amount,Amount\n1,2,3,4\n5,6,7,8"),
                  1,
                  true,
                  true,
                  {QStringLiteral("Date"), QStringLiteral("Field2"), QStringLiteral("Amount"),
                   QStringLiteral("Amount3")}},
        NamesCase{"DuplicatesIgnoreCaseAndChain",
                  QStringLiteral("A,a,A1\nx"),
                  1,
                  true,
                  true,
                  {QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("A12")}},
        NamesCase{"WidenedByFirstBodyLine",
                  QStringLiteral("Date,Amount\n1,2,3,4\n5,6"),
                  1,
                  true,
                  true,
                  {QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Field3"),
                   QStringLiteral("Field4")}},
        NamesCase{"NoWideningWithOnlyOneBodyLine",
                  QStringLiteral("Date,Amount\n1,2,3,4"),
                  1,
                  true,
                  true,
                  {QStringLiteral("Date"), QStringLiteral("Amount")}},
        NamesCase{"Headerless",
                  QStringLiteral("acct\n01/02/2020,Shop,1.00\n01/03/2020,Bar,2.00"),
                  2,
                  false,
                  true,
                  {QStringLiteral("Field1"), QStringLiteral("Field2"), QStringLiteral("Field3")}},
        NamesCase{"ParseAsIs",
                  QStringLiteral("Date,Amount\n1,2,3"),
                  0,
                  false,
                  true,
                  {QStringLiteral("Field1"), QStringLiteral("Field2")}},
        NamesCase{"TableShorterThanStartLine", QStringLiteral("a,b"), 3, true, false, {}}),
    CaseName());

TEST_F(TableState, WideHeaderOfIdenticalNamesIsNumbered) {
  const QString line =
      QStringList(QList<QString>(2000, QStringLiteral("X"))).join(QLatin1Char(','));
  QStringList names;
  ASSERT_TRUE(GetColumnNames({line, line, line}, names, Config(QLatin1Char(','), 1, true)));
  ASSERT_EQ(names.size(), 2000);
  EXPECT_EQ(names[0], QStringLiteral("X"));
  EXPECT_EQ(names[1], QStringLiteral("X1"));
  EXPECT_EQ(names[1999], QStringLiteral("X1999"));
}

// --- Header line search ---

struct FindHeaderCase {
  const char *name;
  QString text;
  int expected;
};

class FindHeaderTest : public TableState, public ::testing::WithParamInterface<FindHeaderCase> {};

TEST_P(FindHeaderTest, FindsWhereTheTableStarts) {
  EXPECT_EQ(FindHeaderLine(Lines(GetParam().text), QLatin1Char(',')), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindHeaderTest,
    ::testing::Values(
        FindHeaderCase{"HeaderAtTop",
                       QStringLiteral("Date,Description,Amount\n01/02/2020,Shop,-1.00"), 0},
        FindHeaderCase{"BelowThreeSummaryLines",
                       QStringLiteral("Statement for John\nAccount Number,12345\nPeriod,March\n"
                                      "Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                       3},
        FindHeaderCase{"TwoKeywordsAreNotEnough", QStringLiteral("Date,Amount\n01/02/2020,-1.00"),
                       0},
        FindHeaderCase{"LineWithAValueScoresNothing",
                       QStringLiteral("Intro\nDate,Description,Amount,12.00\n"
                                      "Posted Date,Details,Amount\n01/02/2020,Shop,-1.00"),
                       2},
        FindHeaderCase{"ColonValueScoresNothing",
                       QStringLiteral("Intro\nDate: 01/02/2020,Description,Amount,Type\n"
                                      "Posted Date,Details,Amount\n01/02/2020,Shop,-1.00"),
                       2},
        FindHeaderCase{"AccountLineThenDateRows",
                       QStringLiteral("123456,01/03/2020\n01/02/2020,Shop,-1.00\n"
                                      "01/03/2020,Bar,-2.00"),
                       1},
        FindHeaderCase{"TextAccountLineThenDateRows",
                       QStringLiteral("Checking,01/03/2020\n01/02/2020,Shop,-1.00"), 1},
        FindHeaderCase{"OpeningBalanceLineSkipped",
                       QStringLiteral("Opening Balance Date Amount Description,x,y,z\n"
                                      "Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                       1},
        FindHeaderCase{"TotalLineSkipped",
                       QStringLiteral("Intro\nTotal: Date,Description,Amount,Balance\n"
                                      "Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                       2},
        FindHeaderCase{"OverlongCellsAreNoHeaderWords",
                       QStringLiteral("Intro\n") +
                           QStringList{QStringLiteral("Date"), QStringLiteral("Description"),
                                       QStringLiteral("Amount")}
                               .join(QString(257, QLatin1Char('x')) + QLatin1Char(',')) +
                           QString(257, QLatin1Char('x')) + QStringLiteral("\n1,2,3"),
                       0},
        FindHeaderCase{"NothingFound", QStringLiteral("a,b\nc,d"), 0}),
    CaseName());

TEST_F(TableState, FindHeaderLineStopsAfterLine1000) {
  QStringList lines(1002, QStringLiteral("x,y"));
  lines.append(QStringLiteral("Date,Description,Amount"));
  EXPECT_EQ(FindHeaderLine(lines, QLatin1Char(',')), 0);
  lines.insert(1000, QStringLiteral("Date,Description,Amount"));
  EXPECT_EQ(FindHeaderLine(lines, QLatin1Char(',')), 1000);
}

TEST_F(TableState, ParseAsIsStartsAtTheTop) {
  SetNoBodyDetection(true);
  EXPECT_TRUE(NoBodyDetection());
  EXPECT_EQ(FindHeaderLine(Lines(QStringLiteral("Intro\nDate,Description,Amount\n1,2,3")),
                           QLatin1Char(',')),
            0);
}

// --- Body walk ---

namespace {

// What the callbacks of one walk saw.
struct TWalkLog {
  QStringList Header;
  int HeaderCalls = 0;
  QList<int> Rows;
  QList<QStringList> Cells;
};

int Walk(QStringList &lines, const TCSVConfig &config, TWalkLog &log,
         TParsedTransactionList *transactions = nullptr, QStringList *names = nullptr) {
  return ParseCSVLines(
      lines, config, names, QStringLiteral("label"),
      [&log](int row, const QStringList &, const QString &label, const TCSVConfig &,
             const QStringList &cells) {
        EXPECT_EQ(label, QStringLiteral("label"));
        log.Rows.append(row);
        log.Cells.append(cells);
        return true;
      },
      [&log](const QStringList &header) {
        log.Header = header;
        ++log.HeaderCalls;
      },
      transactions);
}

} // namespace

struct WalkCase {
  const char *name;
  QString text;
  int startLine;
  bool hasHeader;
  QList<int> rows;
};

class BodyWalkTest : public TableState, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(BodyWalkTest, VisitsTheBodyRows) {
  const WalkCase &c = GetParam();
  QStringList lines = Lines(c.text);
  TWalkLog log;
  EXPECT_EQ(Walk(lines, Config(QLatin1Char(','), c.startLine, c.hasHeader), log), 0);
  EXPECT_EQ(log.HeaderCalls, 1);
  EXPECT_EQ(log.Rows, c.rows);
  for (const QStringList &cells : log.Cells)
    EXPECT_GE(cells.size(), log.Header.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyWalkTest,
    ::testing::Values(
        WalkCase{"SkipsBlankEmptyAndUnseparatedRows",
                 QStringLiteral("Date,Description,Amount\n01/02/2020,Shop,-1.00\n\n"
                                "no separator here\n , ,\n01/03/2020,Bar\n"),
                 1,
                 true,
                 {1, 5}},
        WalkCase{"TotalLastLineBelowLaterHeaderIsDropped",
                 QStringLiteral("Account 1\nDate,Description,Amount\n01/02/2020,Shop,-1.00\n"
                                ",Total:,-1.00"),
                 2,
                 true,
                 {2}},
        WalkCase{"TotalLastLineBelowTopHeaderIsKept",
                 QStringLiteral("Date,Description,Amount\n01/02/2020,Shop,-1.00\n,Total:,-1.00"),
                 1,
                 true,
                 {1, 2}},
        WalkCase{"TotalNotOnLastLineIsKept",
                 QStringLiteral("Account 1\nDate,Description,Amount\n,Total:,-1.00\n"
                                "01/02/2020,Shop,-1.00"),
                 2,
                 true,
                 {2, 3}},
        WalkCase{"HeaderlessStartsAtStartLine",
                 QStringLiteral("acct,01/02/2020\n01/02/2020,Shop,-1.00\n01/03/2020,Bar,-2.00"),
                 2,
                 false,
                 {1, 2}},
        WalkCase{"ParseAsIsReadsFirstLineAsData",
                 QStringLiteral("Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                 0,
                 false,
                 {0, 1}},
        WalkCase{"TableShorterThanStartLine", QStringLiteral("a,b"), 4, true, {}}),
    CaseName());

TEST_F(TableState, BodyWalkDeletesLeadingBlankLinesAndReturnsNames) {
  QStringList lines{QString(), QStringLiteral("  "), QStringLiteral("Date,Amount,Amount"),
                    QStringLiteral("01/02/2020,1.00,2.00")};
  QStringList names;
  TWalkLog log;
  Walk(lines, Config(QLatin1Char(','), 1, true), log, nullptr, &names);
  EXPECT_EQ(lines.size(), 2);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Date"), QStringLiteral("Amount"),
                                QStringLiteral("Amount2")}));
  EXPECT_EQ(log.Header, names);
  EXPECT_EQ(log.Rows, QList<int>{1});
}

TEST_F(TableState, BodyWalkTurnsDotDateSeparatorOnAgain) {
  TDateHelper::ConsiderDotAsSeparator(false);
  QStringList lines{QStringLiteral("Date;Amount"), QStringLiteral("12.03.2020;1,00")};
  TWalkLog log;
  Walk(lines, Config(QLatin1Char(';'), 1, true), log);
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
}

// Conversion of the rows: which rows become transactions and the rules that
// look at the whole table.

struct ConvertCase {
  const char *name;
  QString text;
  QString amountField;
  QString indicatorField;
  QString quantityField;
  QStringList expected; // ISO date (or "-") and amount of each transaction
};

void PrintTo(const ConvertCase &c, std::ostream *os) {
  *os << c.name;
}

class BodyConvertTest : public TableState, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(BodyConvertTest, ConvertsAndSettlesTheTable) {
  const ConvertCase &c = GetParam();
  TCSVConfig config = Config(QLatin1Char(','), 1, true);
  config.CDateFormat = QStringLiteral("m/d/y");
  config.DateField = QStringLiteral("Date");
  config.MemoField = QStringLiteral("Memo");
  config.AmountField = c.amountField;
  config.ColumnTypeField = c.indicatorField;
  config.QuantityField = c.quantityField;
  QStringList lines = Lines(c.text);
  TOwnedTransactions owned;
  TWalkLog log;
  const int added = Walk(lines, config, log, &owned.List);
  QStringList got;
  for (int i = 0; i < owned.List.size(); ++i) {
    const TParsedTransaction *t = owned.List[i];
    EXPECT_EQ(t->Row(), i + 1);
    got.append(
        (t->Date() == 0 ? QStringLiteral("-") : DecodeDate(t->Date()).toString(Qt::ISODate)) +
        QLatin1Char(' ') + QString::number(t->Amount(), 'f', 2));
  }
  EXPECT_EQ(added, owned.List.size());
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyConvertTest,
    ::testing::Values(
        ConvertCase{"SignedAmounts",
                    QStringLiteral("Date,Memo,Amount\n01/02/2020,Shop,-1.50\n01/03/2020,Pay,20"),
                    QStringLiteral("Amount"),
                    QString(),
                    QString(),
                    {QStringLiteral("2020-01-02 -1.50"), QStringLiteral("2020-01-03 20.00")}},
        // Both balance rows go: the first by the rule for rows without date
        // and amount, the second, which has an amount, by its name.
        ConvertCase{"BalanceRowsDropped",
                    QStringLiteral("Date,Memo,Amount,Qty\n,Opening balance,,5\n"
                                   ",Opening balance,100.00,\n,Shares in,,5"),
                    QStringLiteral("Amount"),
                    QString(),
                    QStringLiteral("Qty"),
                    {QStringLiteral("- 0.00")}},
        ConvertCase{"OnlyCreditsMarkedMakesOthersDebits",
                    QStringLiteral("Date,Memo,Amount,Type\n01/02/2020,Shop,5.00,\n"
                                   "01/03/2020,Salary,100.00,CR\n01/04/2020,Bar,2.00,"),
                    QStringLiteral("Amount"),
                    QStringLiteral("Type"),
                    QString(),
                    {QStringLiteral("2020-01-02 -5.00"), QStringLiteral("2020-01-03 100.00"),
                     QStringLiteral("2020-01-04 -2.00")}},
        ConvertCase{"DebitWordKeepsUnmarkedSigns",
                    QStringLiteral("Date,Memo,Amount,Type\n01/02/2020,Shop,5.00,DR\n"
                                   "01/03/2020,Salary,100.00,CR\n01/04/2020,Gift,2.00,"),
                    QStringLiteral("Amount"),
                    QStringLiteral("Type"),
                    QString(),
                    {QStringLiteral("2020-01-02 -5.00"), QStringLiteral("2020-01-03 100.00"),
                     QStringLiteral("2020-01-04 2.00")}},
        ConvertCase{"BalanceTotalAndTurnoverLinesAreSkippedByName",
                    QStringLiteral("Date,Memo,Amount\n01/01/2020,Opening balance,500.00\n"
                                   "01/02/2020,Saldo Visa 4411,-30.00\n"
                                   "01/31/2020,TOTAL,-30.00\n"
                                   "01/31/2020,Likutis pabaigai 2020-01-31,470.00"),
                    QStringLiteral("Amount"),
                    QString(),
                    QString(),
                    {QStringLiteral("2020-01-02 -30.00")}},
        ConvertCase{"ProvenDayMonthOrderRereadsDates",
                    QStringLiteral("Date,Memo,Amount\n03/04/2020,Shop,-1.00\n25/04/2020,Bar,-2.00"),
                    QStringLiteral("Amount"),
                    QString(),
                    QString(),
                    {QStringLiteral("2020-04-03 -1.00"), QStringLiteral("2020-04-25 -2.00")}}),
    CaseName());

TEST_F(TableState, BodyWalkAppendsAfterExistingTransactions) {
  TOwnedTransactions owned;
  owned.List.append(new TParsedTransaction());
  TCSVConfig config = Config(QLatin1Char(','), 1, true);
  config.DateField = QStringLiteral("Date");
  config.AmountField = QStringLiteral("Amount");
  QStringList lines{QStringLiteral("Date,Amount"), QStringLiteral("01/02/2020,1.00")};
  TWalkLog log;
  EXPECT_EQ(Walk(lines, config, log, &owned.List), 1);
  ASSERT_EQ(owned.List.size(), 2);
  EXPECT_EQ(owned.List[1]->Row(), 2);
}

// The opening-balance line test answers as the keyword test it stands for,
// also for lines it leaves to that test (other than ASCII characters, which
// upper-casing may turn into the letters of the words).
struct OpeningLineCase {
  const char *name;
  QString line;
};

class OpeningLineTest : public ::testing::TestWithParam<OpeningLineCase> {};

TEST_P(OpeningLineTest, AnswersAsTheKeywordTest) {
  static const QString kOpening = QStringLiteral("\"OPENING BALANCE\"");
  for (const bool atStart : {false, true})
    EXPECT_EQ(IsOpeningBalanceLine(GetParam().line, atStart),
              TMatchHelper::Match(GetParam().line, kOpening, false, atStart))
        << atStart;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningLineTest,
    ::testing::Values(OpeningLineCase{"Plain", QStringLiteral("Opening Balance,,100.00")},
                      OpeningLineCase{"Inside", QStringLiteral(",Opening balance,100.00")},
                      OpeningLineCase{"Punctuated", QStringLiteral("OPEN-ING.BAL:ANCE 5")},
                      OpeningLineCase{"CommaBetween", QStringLiteral("opening,balance")},
                      OpeningLineCase{"DigitBetween", QStringLiteral("opening 1 balance")},
                      OpeningLineCase{"RepeatedStart", QStringLiteral("oopening balance")},
                      OpeningLineCase{"DotlessI", QStringLiteral("Open\u0131ng balance")},
                      OpeningLineCase{"Accented", QStringLiteral("Opening balance \u00e9")},
                      OpeningLineCase{"Other", QStringLiteral("01/01/2020,Opening,Balance")},
                      OpeningLineCase{"Empty", QString()}),
    CaseName());

struct SummaryTextCase {
  const char *name;
  QString text;
  bool summary;
};

class SummaryTextTest : public ::testing::TestWithParam<SummaryTextCase> {};

TEST_P(SummaryTextTest, WholePhraseOnly) {
  EXPECT_EQ(IsSummaryRowText(GetParam().text), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryTextTest,
    ::testing::Values(
        SummaryTextCase{"Opening", QStringLiteral("  OPENING BALANCE "), true},
        SummaryTextCase{"TrailingDate", QStringLiteral("Closing balance: 31.12.2013"), true},
        SummaryTextCase{"Italian", QStringLiteral("Totale movimenti"), true},
        SummaryTextCase{"Lithuanian", QStringLiteral("Likutis prad\u017eiai"), true},
        SummaryTextCase{"Russian", QStringLiteral("\u0418\u0442\u043e\u0433\u043e"), true},
        SummaryTextCase{"Turnover", QStringLiteral("Apyvarta"), true},
        SummaryTextCase{"CardSettlementNamedSaldo", QStringLiteral("Saldo Visa 4411"), false},
        SummaryTextCase{"TotalInAName", QStringLiteral("TOTAL WINE & MORE"), false},
        SummaryTextCase{"Empty", QString(), false},
        SummaryTextCase{"BalanceTransfer", QStringLiteral("Balance transfer"), false},
        SummaryTextCase{"BarBeforeThePhrase", QStringLiteral("|SALDO FINALE"), true},
        SummaryTextCase{"BarsAroundThePhrase", QStringLiteral(" | Saldo iniziale | "), true},
        SummaryTextCase{"BarsAroundAPayment", QStringLiteral("|Saldo Visa 4411|"), false},
        SummaryTextCase{"WordTotalAfter", QStringLiteral("Transactions Total"), true},
        SummaryTextCase{"WordTotalAfterAName", QStringLiteral("Transactions Totalbank"), false}),
    CaseName());

// ASCII texts take a quick test of their own; these cases sit on both sides
// of its boundaries (trailing dates, colons, letters that fold into ASCII,
// lengths) and must be answered as the general test answers them.
INSTANTIATE_TEST_SUITE_P(
    QuickAndGeneral, SummaryTextTest,
    ::testing::Values(
        SummaryTextCase{"ColonAndBlanks", QStringLiteral(" Brought forward:\t"), true},
        SummaryTextCase{"OnlyColons", QStringLiteral("::"), false},
        SummaryTextCase{"ColonThenDate", QStringLiteral("Saldo alt: 31.12.2013"), true},
        SummaryTextCase{"IsoDateClosingDot", QStringLiteral("Endsaldo 2020-01-31."), true},
        SummaryTextCase{"DateWithoutSeparators", QStringLiteral("Summe 17"), false},
        SummaryTextCase{"NumberWithOneDot", QStringLiteral("Total 1.5"), false},
        SummaryTextCase{"ClosingDotOnly", QStringLiteral("Turnover."), false},
        SummaryTextCase{"DateOnly", QStringLiteral("31.12.2013"), false},
        SummaryTextCase{"AccentedCapitals", QStringLiteral("SOLDE PR\u00c9C\u00c9DENT"), true},
        SummaryTextCase{"KelvinSignFoldsToK", QStringLiteral("\u212aONTOSTAND"), true},
        SummaryTextCase{"LongSFoldsToS", QStringLiteral("\u017fumme"), true},
        SummaryTextCase{"NordicLetter", QStringLiteral("Ing\u00e5ende saldo"), true},
        SummaryTextCase{"ChineseTotal", QStringLiteral("\u5408\u8ba1"), true},
        SummaryTextCase{"SameLengthOtherPhrase", QStringLiteral("Totaux"), true},
        SummaryTextCase{"SameLengthNoPhrase", QStringLiteral("Totaly"), false},
        SummaryTextCase{"SixtyFourCharacters", QString(64, QLatin1Char('a')), false},
        SummaryTextCase{"SixtyFiveCharacters", QString(65, QLatin1Char('a')), false}),
    CaseName());
