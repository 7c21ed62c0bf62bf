// A statement whose dates leave the day-month order open: with a decimal
// comma in its amounts it is read day first, otherwise in the preferred
// order, and either way the report says that the order is a guess, naming a
// line whose date would read otherwise. Dates that prove the order, and an
// order chosen by the user, are kept.
#include "app/Workflow.h"

#include "model/ParsedTransaction.h"

#include "infra/Types.h"

#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct DateOrderCase {
  const char *name;
  QByteArray content;
  bool orderGiven; // the M/D/Y preference was chosen by the user
  QStringList dates;
  const char *noteStart; // how the note about the order starts; none when empty
};

class DateOrderTest : public TWorkflowFixture<::testing::TestWithParam<DateOrderCase>> {};

TEST_P(DateOrderTest, OrderAndItsNote) {
  const DateOrderCase &c = GetParam();
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  o.InputDateFormat = QStringLiteral("M/D/Y");
  o.DateOrderGiven = c.orderGiven;
  w.ApplyOptions(o);
  ASSERT_TRUE(LoadInput(QStringLiteral("statement.csv"), c.content));
  QStringList dates;
  for (const TParsedTransaction *t : w.transactions)
    dates.append(DecodeDate(t->Date()).toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(dates, c.dates);
  ASSERT_EQ(w.ParseReports.size(), 1);
  QString note;
  for (const QString &n : w.ParseReports.first().Notes)
    if (n.contains(QLatin1String("proves the order")))
      note = n;
  if (*c.noteStart == '\0')
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
  else
    EXPECT_TRUE(note.startsWith(QLatin1String(c.noteStart))) << note.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateOrderTest,
    ::testing::Values(DateOrderCase{"DecimalCommaReadsDayFirst",
                                    "Date,Description,Debit,Credit\n07/02/2020,Rent,\"600,00\",\n"
                                    "08/02/2020,Refund,,\"100,00\"\n",
                                    false,
                                    {"2020-02-07", "2020-02-08"},
                                    "line 2: dates read day first (D/M/Y)"},
                      // Near miss: a decimal point leaves the preferred order, said as a
                      // guess too.
                      DateOrderCase{"DecimalPointKeepsThePreferredOrder",
                                    "Date,Description,Debit,Credit\n07/02/2020,Rent,600.00,\n"
                                    "08/02/2020,Refund,,100.00\n",
                                    false,
                                    {"2020-07-02", "2020-08-02"},
                                    "line 2: dates read month first (M/D/Y)"},
                      // Near miss: a date past the twelfth proves month first.
                      DateOrderCase{"ProvenOrderStays",
                                    "Date,Description,Debit,Credit\n07/02/2020,Rent,\"600,00\",\n"
                                    "07/14/2020,Refund,,\"100,00\"\n",
                                    false,
                                    {"2020-07-02", "2020-07-14"},
                                    ""},
                      // Near miss: an order the user chose is read as chosen.
                      DateOrderCase{"ChosenOrderStays",
                                    "Date,Description,Debit,Credit\n07/02/2020,Rent,\"600,00\",\n"
                                    "08/02/2020,Refund,,\"100,00\"\n",
                                    true,
                                    {"2020-07-02", "2020-08-02"},
                                    "line 2: dates read month first (M/D/Y)"},
                      // Dates that read the same either way need no note.
                      DateOrderCase{"SameDayEitherWay",
                                    "Date,Description,Debit,Credit\n02/02/2020,Rent,\"600,00\",\n"
                                    "2/2/2020,Refund,,\"100,00\"\n",
                                    false,
                                    {"2020-02-02", "2020-02-02"},
                                    ""}),
    CaseName());

} // namespace
