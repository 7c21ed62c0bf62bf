// Dates written without a year take the year the statement states (its file
// name or the lines above its headings), unless the year is given; in a
// statement running from December into January the months after its last
// month belong to the year before.
#include "app/Workflow.h"

#include "model/ParsedTransaction.h"

#include "infra/Types.h"

#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct StatementYearCase {
  const char *name;
  const char *fileName;
  QByteArray content;
  int givenYear; // the --year given; none when 0
  QStringList dates;
};

class StatementYearTest : public TWorkflowFixture<::testing::TestWithParam<StatementYearCase>> {};

TEST_P(StatementYearTest, YearOfDatesWithoutOne) {
  const StatementYearCase &c = GetParam();
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("de"));
  o.Year = c.givenYear > 0 ? c.givenYear : 2026;
  o.YearGiven = c.givenYear > 0;
  w.ApplyOptions(o);
  ASSERT_TRUE(LoadInput(QString::fromLatin1(c.fileName), c.content));
  QStringList dates;
  for (const TParsedTransaction *t : w.transactions)
    dates.append(DecodeDate(t->Date()).toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(dates, c.dates);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementYearTest,
    ::testing::Values(
        StatementYearCase{"YearOfTheFileName",
                          "Umsaetze_2019.csv",
                          "Datum;Text;Betrag\n14.03.;Laden;-1,00\n15.03.;Gehalt;2,00\n",
                          0,
                          {"2019-03-14", "2019-03-15"}},
        StatementYearCase{"YearOfThePreambleAcrossTheTurnOfTheYear",
                          "statement.csv",
                          "Kontoauszug 12/2023 - 01/2024\n\nDatum;Text;Betrag\n16.12.;Laden;-1,00\n"
                          "20.12.;Tankstelle;-2,00\n05.01.;Gehalt;3,00\n",
                          0,
                          {"2023-12-16", "2023-12-20", "2024-01-05"}},
        // Near miss: a year given wins over the file name's.
        StatementYearCase{"GivenYearWins",
                          "Umsaetze_2019.csv",
                          "Datum;Text;Betrag\n14.03.;Laden;-1,00\n15.03.;Gehalt;2,00\n",
                          2021,
                          {"2021-03-14", "2021-03-15"}},
        // Near miss: dates with their years keep them across the turn of the
        // year.
        StatementYearCase{"WrittenYearsStay",
                          "Umsaetze_2024.csv",
                          "Datum;Text;Betrag\n16.12.2024;Laden;-1,00\n05.01.2024;Gehalt;3,00\n",
                          0,
                          {"2024-12-16", "2024-01-05"}}),
    CaseName());

} // namespace
