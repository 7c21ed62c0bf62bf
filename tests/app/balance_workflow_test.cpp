// The balance column checked through the whole conversion: readings it
// proves wrong are corrected and said so, a statement that does not add up
// names its first break, and LEDGERBAL is the statement's own closing
// balance. Each corrected fixture reads wrong without the check.
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"

#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class BalanceWorkflowTest : public TWorkflowFixture<::testing::Test> {
protected:
  bool Load(const char *name, const QByteArray &bytes) {
    return LoadInput(QString::fromLatin1(name), bytes);
  }
  QList<double> Amounts() const {
    QList<double> list;
    for (const TParsedTransaction *t : w.transactions)
      list.append(t->Amount());
    return list;
  }
  QList<TDoubt> DoubtsOf(TDoubtKind kind) const {
    QList<TDoubt> list;
    for (const TDoubt &d : w.Doubts())
      if (d.Kind == kind)
        list.append(d);
    return list;
  }
  // The LEDGERBAL element of the document the workflow writes.
  QString LedgerBalance() {
    EXPECT_TRUE(w.ApplyWriterOptions());
    QStringList lines;
    TOFXStringLines out(lines);
    w.BuildDocument(w.PrepareTransactionList(), out);
    const qsizetype at = lines.indexOf(QStringLiteral("<LEDGERBAL>"));
    if (at < 0 || at + 2 >= lines.size())
      return QString();
    return lines.at(at + 1) + lines.at(at + 2);
  }
};

// Headerless: date, account, the balance before the row, currency, amount.
const QByteArray kBalanceBefore = "17-06-2022,NL00BANK01,130.44,EUR,223.77,Salary\n"
                                  "17-06-2022,NL00BANK01,354.21,EUR,-200.00,Card\n"
                                  "25-06-2022,NL00BANK01,154.21,EUR,-2.20,Fee\n"
                                  "27-06-2022,NL00BANK01,152.01,EUR,503.15,Dividend\n"
                                  "28-06-2022,NL00BANK01,655.16,EUR,-22.95,Paper\n"
                                  "05-07-2022,NL00BANK01,632.21,EUR,-147.97,Card\n";

TEST_F(BalanceWorkflowTest, HeaderlessBalanceBeforeTheRowIsNotTheAmount) {
  ASSERT_TRUE(Load("before.csv", kBalanceBefore));
  EXPECT_EQ(Amounts(), (QList<double>{223.77, -200.0, -2.2, 503.15, -22.95, -147.97}));
  // The balances prove the correction: a note, no doubt.
  EXPECT_TRUE(w.Doubts().isEmpty());
  const QStringList notes = w.ParseReports.last().Notes;
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(QLatin1String("column 3, read as the amount, is a running "
                                              "balance")))
      << notes[0].toStdString();
  EXPECT_EQ(w.ParseReports.last().SignWhy, QStringLiteral("proven by the balance column"));
  // The closing balance is the last balance before plus the last amount,
  // dated at that row.
  EXPECT_EQ(LedgerBalance(), QStringLiteral("<BALAMT>484.24<DTASOF>20220705130000.000[0]"));
}

// Newest first; the amount and the balance side by side, each after a
// currency column; one row moves no money.
const QByteArray kSideBySide = "Date,Description,Mutation,,Balance,\n"
                               "27-12-2019,Dividend,EUR,\"0,19\",EUR,\"13,88\"\n"
                               "27-12-2019,Tax,EUR,\"-0,03\",EUR,\"13,69\"\n"
                               "26-09-2019,Conversion,,,EUR,\"13,72\"\n"
                               "25-09-2019,Dividend,EUR,\"0,46\",EUR,\"13,72\"\n"
                               "25-09-2019,Tax,EUR,\"-0,07\",EUR,\"13,26\"\n"
                               "26-06-2019,Dividend,EUR,\"1,06\",EUR,\"13,33\"\n"
                               "26-06-2019,Tax,EUR,\"-0,16\",EUR,\"12,27\"\n";

TEST_F(BalanceWorkflowTest, BalanceBesideTheAmountIsNotTheAmount) {
  ASSERT_TRUE(Load("side.csv", kSideBySide));
  QList<double> written;
  for (const TParsedTransaction *t : w.transactions)
    if (t->Amount() != 0)
      written.append(t->Amount());
  EXPECT_EQ(written, (QList<double>{0.19, -0.03, 0.46, -0.07, 1.06, -0.16}));
  EXPECT_EQ(w.ParseReports.last().Notes.size(), 1);
  EXPECT_TRUE(w.Doubts().isEmpty());
  // Newest first: the closing balance is the top row's, the day's last.
  EXPECT_EQ(LedgerBalance(), QStringLiteral("<BALAMT>13.88<DTASOF>20191227130000.000[0]"));
}

// Money out written positive, money in negative: the balance proves it.
const QByteArray kTurned = "Date,Description,Amount,Balance\n"
                           "01/05/2025,Coffee,5.75,994.25\n"
                           "01/06/2025,Payroll,-2150.00,3144.25\n"
                           "01/07/2025,Groceries,84.12,3060.13\n";

TEST_F(BalanceWorkflowTest, TurnedSignsAreCorrected) {
  ASSERT_TRUE(Load("turned.csv", kTurned));
  EXPECT_EQ(Amounts(), (QList<double>{-5.75, 2150.0, -84.12}));
  EXPECT_TRUE(w.Doubts().isEmpty());
  // Besides the note on the balance, one says the dates leave their order
  // open.
  const QStringList notes = w.ParseReports.last().Notes.filter(QStringLiteral("balance"));
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(
      notes[0].startsWith(QLatin1String("the balance column proves money in and out the other way "
                                        "round")));
  EXPECT_EQ(w.ParseReports.last().SignWhy, QStringLiteral("corrected by the balance column"));
  EXPECT_EQ(LedgerBalance(), QStringLiteral("<BALAMT>3060.13<DTASOF>20250107130000.000[0]"));
}

TEST_F(BalanceWorkflowTest, AStatementThatAddsUpRaisesNothing) {
  ASSERT_TRUE(Load("fine.csv", "Date,Description,Amount,Balance\n"
                               "01/07/2025,Groceries,-84.12,3060.13\n"
                               "01/06/2025,Payroll,2150.00,3144.25\n"
                               "01/06/2025,Coffee,-5.75,994.25\n"
                               "01/05/2025,Rent,-800.00,1000.00\n"));
  EXPECT_TRUE(w.Doubts().isEmpty());
  EXPECT_EQ(w.ParseReports.last().SignConvention, QStringLiteral("money in positive"));
  EXPECT_EQ(LedgerBalance(), QStringLiteral("<BALAMT>3060.13<DTASOF>20250107130000.000[0]"));
}

TEST_F(BalanceWorkflowTest, TheFirstBreakIsNamed) {
  ASSERT_TRUE(Load("broken.csv", "Date,Description,Amount,Balance\n"
                                 "01/05/2025,Rent,-800.00,1000.00\n"
                                 "01/06/2025,Coffee,-5.75,994.25\n"
                                 "01/07/2025,Payroll,2150.00,5000.00\n"
                                 "01/08/2025,Groceries,-84.12,7000.00\n"
                                 "01/09/2025,Fuel,-40.00,6100.00\n"));
  const QList<TDoubt> doubts = DoubtsOf(TDoubtKind::Balance);
  ASSERT_EQ(doubts.size(), 1);
  EXPECT_EQ(doubts[0].Lines.first(), 4);
  EXPECT_TRUE(doubts[0].Text.startsWith(
      QLatin1String("the balance 5000.00 of line 4 does not follow from the previous balance "
                    "994.25 (line 3) and the amount 2150.00; check the amount and balance "
                    "columns.")))
      << doubts[0].Text.toStdString();
}

TEST_F(BalanceWorkflowTest, ATypedEndBalanceWinsWithADoubt) {
  ASSERT_TRUE(Load("fine.csv", "Date,Description,Amount,Balance\n"
                               "01/05/2025,Rent,-800.00,1000.00\n"
                               "01/06/2025,Coffee,-5.75,994.25\n"));
  w.options.EndBalance = QStringLiteral("1234.56");
  EXPECT_TRUE(LedgerBalance().startsWith(QLatin1String("<BALAMT>1234.56")));
  ASSERT_EQ(w.WriteDoubts.size(), 1);
  EXPECT_TRUE(w.WriteDoubts[0].Text.contains(QLatin1String("ends at 994.25")));
  // The same End balance as the file's raises nothing.
  w.options.EndBalance = QStringLiteral("994.25");
  LedgerBalance();
  EXPECT_TRUE(w.WriteDoubts.isEmpty());
}

TEST_F(BalanceWorkflowTest, WithoutABalanceColumnTheEndBalanceOptionIsWritten) {
  ASSERT_TRUE(Load("plain.csv", "Date,Description,Amount\n01/05/2025,Rent,-800.00\n"
                                "01/06/2025,Coffee,-5.75\n"));
  EXPECT_TRUE(LedgerBalance().startsWith(QLatin1String("<BALAMT>0.00")));
  w.options.EndBalance = QStringLiteral("50.00");
  EXPECT_TRUE(LedgerBalance().startsWith(QLatin1String("<BALAMT>50.00")));
  EXPECT_TRUE(w.WriteDoubts.isEmpty());
}

} // namespace
