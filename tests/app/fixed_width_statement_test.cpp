// A text statement copied from a PDF, read end to end: the rows of both
// pages, the sign from the debit/credit flag column in the statement's
// language, the year from the heading, the booking date as the date, the
// currency from the amount column's heading, and the pages' balance blocks
// listed as left out. Near misses: a TXT split by spaces but not aligned
// reads as before, and a posted date does not beat a transaction date.
#include "app/Workflow.h"

#include "import/ReadReport.h"
#include "model/ParsedTransaction.h"

#include "infra/Types.h"

#include "FixedWidthFixture.h"
#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct StatementCase {
  const char *name;
  QString file;
  QByteArray content;
  QList<double> amounts;
  QList<QDate> dates;
  QList<TLeftOutRow> leftOut;
  QString currency; // the read report's currency
};

class FixedWidthStatementTest : public TWorkflowFixture<::testing::TestWithParam<StatementCase>> {};

TEST_P(FixedWidthStatementTest, ReadAsTheStatementShows) {
  const StatementCase &c = GetParam();
  ASSERT_TRUE(LoadInput(c.file, c.content));
  QList<double> amounts;
  QList<QDate> dates;
  for (const TParsedTransaction *t : w.transactions) {
    amounts.append(t->Amount());
    dates.append(DecodeDate(t->Date()));
  }
  EXPECT_EQ(amounts, c.amounts);
  EXPECT_EQ(dates, c.dates);
  ASSERT_EQ(w.ParseReports.size(), 1);
  EXPECT_EQ(w.ParseReports.first().LeftOut, c.leftOut);
  EXPECT_EQ(w.ParseReports.first().Currency, c.currency);
}

// The fixture's rows: the payment, five on the first page, one on the
// second; dated by the booking date, in the year of the heading.
const QList<double> kAmounts = {250.0, -12.5, -23.4, -4.1, 6.0, -18.0, -9.9};
const QList<QDate> kBookingDates = {QDate(2024, 3, 4), QDate(2024, 3, 5),  QDate(2024, 3, 6),
                                    QDate(2024, 3, 7), QDate(2024, 3, 11), QDate(2024, 3, 11),
                                    QDate(2024, 3, 13)};
// Source lines 20 to 22: the second page's balance block; 24: its repeated
// heading, which holds no date or amount.
const QList<TLeftOutRow> kLeftOut = {{20, TLeftOutReason::Summary},
                                     {21, TLeftOutReason::Summary},
                                     {22, TLeftOutReason::Summary},
                                     {24, TLeftOutReason::Unusable}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedWidthStatementTest,
    ::testing::Values(StatementCase{"DebitCreditFlags", "card.txt", FixedWidthStatement("Dr", "Cr"),
                                    kAmounts, kBookingDates, kLeftOut, "EUR"},
                      // The Dutch flags "Af" (money out) and "Bij" (money in).
                      StatementCase{"DutchFlags", "card.txt", FixedWidthStatement("Af", "Bij"),
                                    kAmounts, kBookingDates, kLeftOut, "EUR"},
                      // Near miss: split by two spaces, not aligned; each line is split on
                      // its own, as before.
                      StatementCase{"SplitBySpacesNotAligned",
                                    "plain.txt",
                                    "Date  Description  Amount\n"
                                    "01/02/2024  Rent  -900.00\n"
                                    "01/03/2024  Coffee Shop  -4.50\n"
                                    "01/05/2024  Salary for January  2500.00\n",
                                    {-900.0, -4.5, 2500.0},
                                    {QDate(2024, 1, 2), QDate(2024, 1, 3), QDate(2024, 1, 5)},
                                    {},
                                    "USD"},
                      // A booking date beats a transaction date beside it...
                      StatementCase{"BookingDateBesideTransactionDate",
                                    "s.csv",
                                    "Transactiedatum;Omschrijving;Bedrag;Boekdatum\n"
                                    "09-06-2024;Winkel;-10,00;10-06-2024\n"
                                    "11-06-2024;Salaris;100,00;13-06-2024\n",
                                    {-10.0, 100.0},
                                    {QDate(2024, 6, 10), QDate(2024, 6, 13)},
                                    {},
                                    "USD"},
                      // ...but a posted date does not: card exports that show both are
                      // dated by the transaction.
                      StatementCase{"PostedDateBesideTransactionDate",
                                    "s.csv",
                                    "Transaction Date,Posted Date,Description,Amount\n"
                                    "2024-06-09,2024-06-10,Shop,-10.00\n"
                                    "2024-06-11,2024-06-13,Salary,100.00\n",
                                    {-10.0, 100.0},
                                    {QDate(2024, 6, 9), QDate(2024, 6, 11)},
                                    {},
                                    "USD"}),
    CaseName());

} // namespace
