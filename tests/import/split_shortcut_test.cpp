// The split of lines without quotes gives the cells, and the change to the
// date-separator state, of the character walk it stands in for.
#include "app/ConversionContext.h"
#include "import/CSVParser.h"
#include "infra/Regional.h"
#include "recognition/DateHelper.h"

#include "TestUtil.h"

namespace {

struct SplitOutcome {
  QStringList Cells;
  QList<bool> Nulls;
  bool DotSeparates = false;
};

SplitOutcome Split(void (*split)(const QString &, QStringList &, QChar), const QString &line,
                   QChar separator) {
  // Both splits start from the same state: splitting may stop dots from
  // separating date fields.
  TConversionContext context;
  const TConversionScope bound(context);
  SplitOutcome o;
  o.Cells << QStringLiteral("stale");
  split(line, o.Cells, separator);
  for (const QString &c : o.Cells)
    o.Nulls << c.isNull();
  o.DotSeparates = TDateHelper::IsDotConsideredAsSeparator();
  return o;
}

// The split the table views use, in the shape of the others.
void ViewSplit(const QString &line, QStringList &cells, QChar separator) {
  cells = CSVLineCells(line, separator);
}

} // namespace

struct SplitShortcutCase {
  const char *name;
  QString line;
  char separator;
};

class SplitShortcutTest : public ::testing::TestWithParam<SplitShortcutCase> {};

TEST_P(SplitShortcutTest, SameAsTheCharacterWalk) {
  const QChar sep = QLatin1Char(GetParam().separator);
  const SplitOutcome fast = Split(&SplitCSVLine, GetParam().line, sep);
  const SplitOutcome general = Split(&SplitCSVLineGeneral, GetParam().line, sep);
  EXPECT_EQ(fast.Cells, general.Cells);
  EXPECT_EQ(fast.Nulls, general.Nulls);
  EXPECT_EQ(fast.DotSeparates, general.DotSeparates);
  // The views show the very cells the parse read, and reading them for a
  // view leaves the date state as it was.
  const SplitOutcome view = Split(&ViewSplit, GetParam().line, sep);
  EXPECT_EQ(view.Cells, general.Cells);
  EXPECT_EQ(view.Nulls, general.Nulls);
  EXPECT_TRUE(view.DotSeparates);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitShortcutTest,
    ::testing::Values(
        SplitShortcutCase{"Plain", QStringLiteral("2020-01-01,SHELL OIL 5743 AUSTIN TX,-12.50"),
                          ','},
        SplitShortcutCase{"Empty", QString(), ','},
        SplitShortcutCase{"Blank", QStringLiteral("  \t "), ','},
        SplitShortcutCase{"TrailingSeparator", QStringLiteral("a,b,"), ','},
        SplitShortcutCase{"TrailingSeparatorThenBlank", QStringLiteral("a,b, "), ','},
        SplitShortcutCase{"LeadingBlank", QStringLiteral("  a,b"), ','},
        SplitShortcutCase{"LeadingBlankTwoTrailing", QStringLiteral(" a,,"), ','},
        SplitShortcutCase{"OnlySeparators", QStringLiteral(",,,"), ','},
        SplitShortcutCase{"PaddedCells", QStringLiteral(" a , b ,  , c"), ','},
        SplitShortcutCase{"Semicolon", QStringLiteral("01.02.2020;ALDI;Rechnung 5;12,50;S"), ';'},
        SplitShortcutCase{"DotDate", QStringLiteral("01.02.2020,x"), ','},
        SplitShortcutCase{"TabKeepsEdges", QStringLiteral("\ta\t\tb\t"), '\t'},
        SplitShortcutCase{"TabWithSpaces", QStringLiteral("  a \t b  "), '\t'},
        SplitShortcutCase{"SpaceSeparator", QStringLiteral(" a  b c "), ' '},
        SplitShortcutCase{"Pipe", QStringLiteral("1/2/2020|x|"), '|'},
        SplitShortcutCase{"Controls", QStringLiteral("a\x01,\x02 b\x1f,c"), ','},
        SplitShortcutCase{"Quoted", QStringLiteral("\"a,b\",c"), ','},
        SplitShortcutCase{"BeyondTheCellLimit", QString(20000, QLatin1Char(',')), ','}),
    CaseName());

// A line longer than the cell limit keeps its remainder, separators and all,
// in the last cell, on both the plain and the quoted path.
TEST(SplitCellLimitTest, RemainderStaysInTheLastCell) {
  const QString tail = QStringLiteral("x,y,z");
  for (const QString &head : {QStringLiteral("a"), QStringLiteral("\"a\"")}) {
    QString line = head;
    for (qsizetype i = 1; i < kMaxCSVCells - 1; ++i)
      line += QStringLiteral(",c");
    line += QLatin1Char(',') + tail;
    QStringList cells;
    SplitCSVLine(line, cells, QLatin1Char(','));
    ASSERT_EQ(cells.size(), kMaxCSVCells);
    EXPECT_EQ(cells.first(), QStringLiteral("a"));
    EXPECT_EQ(cells.last(), tail);
  }
}

// The split into views gives the cells of SplitCSVLine, null cells included,
// and the same change to the date-separator state, also for quoted fields,
// stray quotes and records quoted as a whole.
class CellSplitTest : public ::testing::TestWithParam<SplitShortcutCase> {};

TEST_P(CellSplitTest, SameCellsAsTheStringSplit) {
  const QChar sep = QLatin1Char(GetParam().separator);
  const SplitOutcome strings = Split(&SplitCSVLine, GetParam().line, sep);
  SplitOutcome views;
  // A split that held a longer line before shows no trace of it.
  TCSVCellSplit split;
  split.Split(QStringLiteral("x,y,z,w,v,u"), QLatin1Char(','));
  TConversionContext context;
  const TConversionScope bound(context);
  split.Split(GetParam().line, sep);
  views.DotSeparates = TDateHelper::IsDotConsideredAsSeparator();
  for (qsizetype i = 0; i < split.Count(); ++i) {
    EXPECT_EQ(split.Cell(i), split.CellString(i)) << i;
    views.Cells << split.CellString(i);
    views.Nulls << split.CellString(i).isNull();
  }
  EXPECT_EQ(views.Cells, strings.Cells);
  EXPECT_EQ(views.Nulls, strings.Nulls);
  EXPECT_EQ(views.DotSeparates, strings.DotSeparates);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CellSplitTest,
    ::testing::Values(
        SplitShortcutCase{"Plain", QStringLiteral("2020-01-01,SHELL OIL,-12.50"), ','},
        SplitShortcutCase{"Empty", QString(), ','},
        SplitShortcutCase{"TrailingSeparatorThenBlank", QStringLiteral("a,b, "), ','},
        SplitShortcutCase{"EmptyCells", QStringLiteral(",\"\",  ,\" \","), ','},
        SplitShortcutCase{"QuotedSeparator", QStringLiteral("01/02/2020,\"a, b\",3"), ','},
        SplitShortcutCase{"DoubledQuote", QStringLiteral("\"say \"\"hi\"\"\",x"), ','},
        SplitShortcutCase{"StrayQuoteMidField", QStringLiteral("12\" pipe,5.00,x"), ','},
        SplitShortcutCase{"StrayQuoteOpening", QStringLiteral("a,\"b,c"), ','},
        SplitShortcutCase{"QuotedAsAWhole", QStringLiteral("\"a,\"\"b\"\",c\""), ','},
        SplitShortcutCase{"PaddedQuoted", QStringLiteral("  \"  a  \" ;b"), ';'},
        SplitShortcutCase{"TabQuoted", QStringLiteral("\t\"a\tb\"\t\"\"\t"), '\t'}),
    CaseName());
