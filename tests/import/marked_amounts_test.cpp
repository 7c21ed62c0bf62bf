// Signs carried by the amount text or by a flag column: "DR" and "CR" written
// on the amounts of one column, and an in/out flag with a neutral third value.
// The fixtures are small statements written in the shape of each class.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/ReadReport.h"
#include "import/RowConversion.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

namespace {

struct MarkerCase {
  const char *name;
  QString cell;
  int marker;
};

class AmountCellMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(AmountCellMarkerTest, ReadsTheMarker) {
  EXPECT_EQ(AmountCellMarker(GetParam().cell), GetParam().marker);
}

INSTANTIATE_TEST_SUITE_P(Cases, AmountCellMarkerTest,
                         ::testing::Values(MarkerCase{"GluedDr", QStringLiteral("0.80Dr"), 1},
                                           MarkerCase{"GluedCr", QStringLiteral("15.00Cr"), 2},
                                           MarkerCase{"SpacedUpperDR", QStringLiteral(" 12.00 DR "),
                                                      1},
                                           MarkerCase{"LeadingCR", QStringLiteral("CR 12.00"), 2},
                                           MarkerCase{"DebitDB", QStringLiteral("7,50DB"), 1},
                                           MarkerCase{"Plain", QStringLiteral("-12.00"), 0},
                                           MarkerCase{"WordEndingInCr", QStringLiteral("ACCR"), 0},
                                           MarkerCase{"TooShort", QStringLiteral("CR"), 0},
                                           MarkerCase{"Empty", QString(), 0}),
                         CaseName());

struct NeutralCase {
  const char *name;
  QString cell;
  bool neutral;
};

class NeutralMarkTest : public ::testing::TestWithParam<NeutralCase> {};

TEST_P(NeutralMarkTest, ReadsTheFlag) {
  EXPECT_EQ(IsNeutralMark(GetParam().cell), GetParam().neutral);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeutralMarkTest,
    ::testing::Values(
        NeutralCase{"NotCounted", QStringLiteral(u"\u4E0D\u8BA1\u6536\u652F  "), true},
        NeutralCase{"NotCountedTraditional", QStringLiteral(u"\u4E0D\u8A08\u6536\u652F"), true},
        NeutralCase{"Neutral", QStringLiteral("Neutral"), true},
        NeutralCase{"Expense", QStringLiteral(u"\u652F\u51FA"), false},
        NeutralCase{"Income", QStringLiteral(u"\u6536\u5165"), false},
        NeutralCase{"Empty", QString(), false}),
    CaseName());

// A statement read through detection and the row loop.
struct TReadTable {
  TCSVConfig Config;
  QList<double> Amounts;
  TParseStats Stats;
};

TReadTable ReadTable(QStringList lines, const QString &dateOrder) {
  TReadTable r;
  AutoDetectCSVConfig(lines, dateOrder, r.Config);
  QList<TParsedTransaction *> list;
  ParseCSVLines(lines, r.Config, nullptr, QString(), {}, {}, &list, &r.Stats);
  for (TParsedTransaction *t : list)
    r.Amounts << t->Amount();
  qDeleteAll(list);
  return r;
}

struct SignCase {
  const char *name;
  QStringList lines;
  QList<double> amounts;
  int markers;
};

class MarkedAmountColumnTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(MarkedAmountColumnTest, SignsTheAmounts) {
  const SignCase &c = GetParam();
  const TReadTable r = ReadTable(c.lines, QStringLiteral("d/m/y"));
  EXPECT_EQ(r.Amounts, c.amounts);
  EXPECT_EQ(r.Stats.AmountMarkers, c.markers);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkedAmountColumnTest,
                         ::testing::Values(
                             // Both markers in one column: DR is money out, CR money in, glued or
                             // not, in any letter case; the first CR comes before any DR.
                             SignCase{"DebitAndCreditMarks",
                                      {QStringLiteral("Date,Details,Amount,Balance"),
                                       QStringLiteral("03 Feb 2021,Salary,1200.00Cr,1300.00"),
                                       QStringLiteral("04 Feb 2021,Fee,0.80Dr,1299.20"),
                                       QStringLiteral("05 Feb 2021,Rent,500.00 DR,799.20"),
                                       QStringLiteral("06 Feb 2021,Refund,25.00 cr,824.20")},
                                      {1200.0, -0.8, -500.0, 25.0},
                                      3},
                             // Near miss: CR alone (a card statement's payments) still reads
                             // negative and the unmarked charges as written.
                             SignCase{"CreditMarkAlone",
                                      {QStringLiteral("Date,Details,Amount"),
                                       QStringLiteral("03 Feb 2021,Shop,45.10"),
                                       QStringLiteral("04 Feb 2021,Payment,100.00 CR"),
                                       QStringLiteral("05 Feb 2021,Cafe,3.20")},
                                      {45.1, -100.0, 3.2},
                                      2},
                             // Near miss: a spaced DR alone keeps reading as money out.
                             SignCase{"DebitMarkAlone",
                                      {QStringLiteral("Date,Details,Amount"),
                                       QStringLiteral("03 Feb 2021,Shop,45.10 DR"),
                                       QStringLiteral("04 Feb 2021,Cafe,3.20 DR")},
                                      {-45.1, -3.2},
                                      1}),
                         CaseName());

// An in/out flag with a neutral third value: the neutral rows are left out
// and recorded; the flag signs the others.
TEST(NeutralFlagTest, LeavesNeutralRowsOut) {
  const TReadTable r =
      ReadTable({QStringLiteral(u"\u4EA4\u6613\u65F6\u95F4,\u4EA4\u6613\u5BF9\u65B9,\u6536/\u652F,"
                                u"\u91D1\u989D,\u5907\u6CE8"),
                 QStringLiteral(u"2023-02-12 21:32:14,Shop A,\u652F\u51FA,49.74,x"),
                 QStringLiteral(u"2023-02-04 18:21:04,Shop B,\u4E0D\u8BA1\u6536\u652F,16.03,y"),
                 QStringLiteral(u"2023-01-18 10:17:29,Friend,\u6536\u5165,200.50,z"),
                 QStringLiteral(u"2023-01-10 13:10:16,Fund,\u4E0D\u8BA1\u6536\u652F,82.00,w")},
                QStringLiteral("y/m/d"));
  EXPECT_EQ(r.Config.ColumnTypeField, QStringLiteral(u"\u6536/\u652F"));
  EXPECT_EQ(r.Amounts, (QList<double>{-49.74, 200.5}));
  EXPECT_EQ(r.Stats.LeftOut,
            (QList<TLeftOutRow>{{3, TLeftOutReason::Neutral}, {5, TLeftOutReason::Neutral}}));
}

// Near miss: the same flag column with only in and out keeps every row.
TEST(NeutralFlagTest, KeepsRowsOfInAndOut) {
  const TReadTable r =
      ReadTable({QStringLiteral(u"\u4EA4\u6613\u65F6\u95F4,\u4EA4\u6613\u5BF9\u65B9,\u6536/\u652F,"
                                u"\u91D1\u989D,\u5907\u6CE8"),
                 QStringLiteral(u"2023-02-12 21:32:14,Shop A,\u652F\u51FA,49.74,x"),
                 QStringLiteral(u"2023-01-18 10:17:29,Friend,\u6536\u5165,200.50,z")},
                QStringLiteral("y/m/d"));
  EXPECT_EQ(r.Amounts, (QList<double>{-49.74, 200.5}));
  EXPECT_TRUE(r.Stats.LeftOut.isEmpty());
}

} // namespace
