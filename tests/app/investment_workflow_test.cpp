// A brokerage export through the whole conversion: recognised as an
// investment account with the reason in its read report, written as trades,
// income and cash moves with a list of securities, and read back by real OFX
// readers (python3-ofxparse, and onsgmls with the OFX DTD).
#include "app/Workflow.h"

#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "OfxSgml.h"
#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A brokerage export in the layout US brokers use: an action, the symbol, a
// description, quantity, price and a signed amount.
const QByteArray kBrokerage =
    "\"Transactions for account Individual ...123\"\r\n"
    "\"Date\",\"Action\",\"Symbol\",\"Description\",\"Quantity\",\"Price\",\"Amount\"\r\n"
    "\"03/14/2024\",\"Buy\",\"ACME\",\"ACME WIDGETS INC\",\"10\",\"$12.50\",\"-$125.00\"\r\n"
    "\"03/15/2024\",\"Sell\",\"ACME\",\"ACME WIDGETS INC\",\"4\",\"$13.00\",\"$52.00\"\r\n"
    "\"03/16/2024\",\"Qualified Dividend\",\"ACME\",\"ACME WIDGETS INC\",\"\",\"\",\"$1.20\"\r\n"
    "\"03/17/2024\",\"Reinvest Shares\",\"GRWTX\",\"GROWTH "
    "FUND\",\"0.5\",\"$20.00\",\"-$10.00\"\r\n"
    "\"03/18/2024\",\"Bank Interest\",\"\",\"BANK INT\",\"\",\"\",\"$0.05\"\r\n"
    "\"03/19/2024\",\"Stock Merger\",\"ACME\",\"ACME WIDGETS INC\",\"\",\"\",\"$3.00\"\r\n";

// An unopened file gives an empty array, the same as an empty file. A positive check on the
// content then fails, while a check that something is absent passes, so the tests below pair the
// two kinds.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The workflow object w, the folder dir and WriteInput come from the base fixture. This class adds
// a quiet message handler and one fixed output path.
class InvestmentWorkflowTest : public TWorkflowFixture<::testing::Test> {
protected:
  // The base set-up runs first, so that the handler assigned here is the one in force during the
  // test. It drops messages: the tests judge by return values, reports, the help line and the file
  // written.
  void SetUp() override {
    TWorkflowFixture::SetUp();
    w.OnMessage = [](TMessageKind, const QString &) {};
  }
  // Uses EXPECT because the ASSERT macros only work in functions returning void. The path is
  // therefore returned even when the conversion failed, and the caller's checks on the content run
  // all the same.
  QString Convert() {
    const QString out = dir.filePath(QStringLiteral("out.qfx"));
    EXPECT_TRUE(w.ConvertToFile(out));
    return out;
  }
};

TEST_F(InvestmentWorkflowTest, BrokerageExportIsAnInvestmentAccountAndTheReportSaysWhy) {
  ASSERT_TRUE(w.LoadSourceFile(WriteInput(QStringLiteral("b.csv"), kBrokerage)));
  // Must stop the test on a wrong count, since the next line reads group 0.
  ASSERT_EQ(w.accountMapping.Groups().size(), 1);
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountType, QStringLiteral("INVESTMENT"));
  ASSERT_EQ(w.ParseReports.size(), 1);
  const QStringList notes = w.ParseReports[0].Notes;
  // Both notes are read by index below, so a different count ends the test here and prints what
  // the notes were.
  ASSERT_EQ(notes.size(), 2) << notes.join(QLatin1Char('\n')).toStdString();
  // Only the beginning is compared, which leaves the rest of the note free to change.
  EXPECT_TRUE(notes[0].startsWith(QStringLiteral(
      "read as a brokerage statement (the columns \"Action\", \"Symbol\", \"Quantity\" and "
      "\"Price\" hold an action, a security, a quantity and a price)")));
  EXPECT_EQ(notes[1], QStringLiteral("1 row has an action that names no investment transaction, "
                                     "written as a cash move: \"Stock Merger\" (line 8)."));
  const QByteArray qfx = ReadFile(Convert());
  EXPECT_TRUE(qfx.contains("<INVSTMTMSGSRSV1>"));
  EXPECT_TRUE(qfx.contains("<SECLISTMSGSRSV1>"));
  EXPECT_FALSE(qfx.contains("<BANKMSGSRSV1>"));
}

TEST_F(InvestmentWorkflowTest, TheUserMayChooseABankAccountInstead) {
  ASSERT_TRUE(w.LoadSourceFile(WriteInput(QStringLiteral("b.csv"), kBrokerage)));
  // Changes the type between load and conversion without loading again: the rows already parsed as
  // investments must come out as bank transactions.
  w.accountMapping.MappingAccountTypeChange(0, QStringLiteral("CHECKING"));
  const QByteArray qfx = ReadFile(Convert());
  EXPECT_TRUE(qfx.contains("<BANKMSGSRSV1>"));
  EXPECT_FALSE(qfx.contains("<INVSTMTMSGSRSV1>"));
  // The list of securities has to go along with the investment statement; a bank file that still
  // carried it would be a mixture.
  EXPECT_FALSE(qfx.contains("<SECLISTMSGSRSV1>"));
}

TEST_F(InvestmentWorkflowTest, BankExportStaysABankAccount) {
  // No column here holds an action, a symbol, a quantity or a price, so nothing should suggest a
  // brokerage.
  const QByteArray checking = "Date,Description,Amount\r\n"
                              "01/15/2025,STARBUCKS STORE 1234,-5.75\r\n"
                              "01/16/2025,ACME PAYROLL,2150.00\r\n";
  ASSERT_TRUE(w.LoadSourceFile(WriteInput(QStringLiteral("a.csv"), checking)));
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountType, QStringLiteral("CHECKING"));
  // Looks for the word anywhere in any note, so it holds whatever other notes the report has.
  EXPECT_TRUE(w.ParseReports[0].Notes.filter(QStringLiteral("brokerage")).isEmpty());
}

// Tries the import itself instead of looking for a package. A missing interpreter or a run over 60
// seconds makes waitForFinished return false, a crash shows in the exit status, and a missing
// module in a non-zero exit code.
bool OfxparseAvailable() {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QStringLiteral("import ofxparse")});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(InvestmentWorkflowTest, OfxparseReadsTradesIncomeAndSecurities) {
  // A machine without the reader skips the test instead of failing it.
  if (!OfxparseAvailable())
    GTEST_SKIP() << "python3-ofxparse is not installed";
  ASSERT_TRUE(w.LoadSourceFile(WriteInput(QStringLiteral("b.csv"), kBrokerage)));
  const QString out = Convert();
  // Prints one JSON object with the transactions and the securities. Only investment transactions
  // have units, which is how the script tells them from cash moves; the latter get the prefix
  // "bank:" and blanks, so that both kinds have seven cells. Numbers are turned into text so that
  // their digits, such as 10.000000, can be compared exactly.
  static const char *const script =
      "import sys, json\n"
      "from ofxparse import OfxParser\n"
      "o = OfxParser.parse(open(sys.argv[1], 'rb'))\n"
      "txs = []\n"
      "for t in o.account.statement.transactions:\n"
      "    if hasattr(t, 'units'):\n"
      "        txs.append([t.type, t.tradeDate.strftime('%Y-%m-%d'), str(t.units),\n"
      "                    str(t.unit_price), str(t.total), t.security, t.income_type])\n"
      "    else:\n"
      "        txs.append(['bank:' + t.type, t.date.strftime('%Y-%m-%d'), '', '',\n"
      "                    str(t.amount), '', ''])\n"
      "secs = [[s.uniqueid, s.name, s.ticker or ''] for s in o.security_list]\n"
      "print(json.dumps({'txs': txs, 'secs': secs}))\n";
  QProcess p;
  // With -c, the argument after the script text becomes sys.argv[1], the file to read.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QString::fromLatin1(script), out});
  ASSERT_TRUE(p.waitForFinished(60000));
  // A Python error ends with a non-zero code, and its traceback is shown as the reason.
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonObject result = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  QStringList txs;
  for (const auto &row : result.value(QStringLiteral("txs")).toArray()) {
    QStringList cells;
    // A JSON null becomes an empty string here, so a field without a value leaves an empty cell.
    for (const auto &cell : row.toArray())
      cells << cell.toString();
    txs << cells.join(QLatin1Char('|'));
  }
  // ofxparse groups the transactions by kind: compared in sorted order.
  // Units positive for a purchase, negative for a sale; TOTAL negative for
  // money out; the cash effect of each row is the file's amount.
  txs.sort();
  // The sale of 4 at 13.00 comes back as -4 units and 52.00, and the reinvested 0.5 at 20.00 as a
  // fund purchase of -10.00. The dividend's blank quantity and price read as 0. The merger, whose
  // action is unknown, is a plain credit of 3.00.
  EXPECT_EQ(txs,
            (QStringList{QStringLiteral("bank:credit|2024-03-19|||3.00||"),
                         QStringLiteral("bank:int|2024-03-18|||0.05||"),
                         QStringLiteral("buymf|2024-03-17|0.500000|20.000000|-10.00|GRWTX|"),
                         QStringLiteral("buystock|2024-03-14|10.000000|12.500000|-125.00|ACME|"),
                         QStringLiteral("income|2024-03-16|0|0|1.20|ACME|DIV"),
                         QStringLiteral("sellstock|2024-03-15|-4.000000|13.000000|52.00|ACME|")}))
      << txs.join(QLatin1Char('\n')).toStdString();
  QStringList secs;
  for (const auto &row : result.value(QStringLiteral("secs")).toArray()) {
    QStringList cells;
    for (const auto &cell : row.toArray())
      cells << cell.toString();
    secs << cells.join(QLatin1Char('|'));
  }
  // Not sorted first, so the order in the file is tested too. ACME is in four rows but is listed
  // once, and the interest row without a symbol adds nothing.
  EXPECT_EQ(secs, (QStringList{QStringLiteral("ACME|ACME WIDGETS INC|ACME"),
                               QStringLiteral("GRWTX|GROWTH FUND|GRWTX")}));
}

TEST_F(InvestmentWorkflowTest, OnsgmlsFindsTheDocumentValid) {
  // Needs both the program and the DTD; without them the test is skipped.
  if (!OnsgmlsAvailable())
    GTEST_SKIP() << "onsgmls or the OFX DTD is not installed";
  ASSERT_TRUE(w.LoadSourceFile(WriteInput(QStringLiteral("b.csv"), kBrokerage)));
  // The fixture's folder is passed along with the file, and the validator's message is shown if
  // the document is refused.
  const TSgmlOutcome sp = ValidateOfxSgml(Convert(), dir.path());
  EXPECT_TRUE(sp.ok) << sp.message.toStdString();
}

// The help line after a load names what the rows became: investment
// transactions for a brokerage statement, both kinds when files are mixed.
TEST_F(InvestmentWorkflowTest, TheLoadMessageNamesInvestmentTransactions) {
  // A bank statement stating its account type: an account of its own.
  const QByteArray bank = "Date,Account Type,Description,Amount\r\n"
                          "03/14/2024,Checking,COFFEE,-5.75\r\n"
                          "03/15/2024,Checking,SALARY,2150.00\r\n";
  // The mixed case must add up: 6 from the brokerage file and 2 from the bank file make 8. With
  // one kind only, the sentence has no breakdown.
  const struct {
    const char *name;
    QStringList files;
    const char *help;
  } cases[] = {
      {"brokerage",
       {QStringLiteral("b.csv")},
       "The file is loaded and 6 investment transactions are found."},
      {"mixed",
       {QStringLiteral("b.csv"), QStringLiteral("k.csv")},
       "The file is loaded and 8 transactions are found: 2 bank or credit card, 6 investment."},
      {"bank",
       {QStringLiteral("k.csv")},
       "The file is loaded and 2 bank or credit card transactions are found."},
  };
  WriteInput(QStringLiteral("b.csv"), kBrokerage);
  WriteInput(QStringLiteral("k.csv"), bank);
  for (const auto &c : cases) {
    QStringList paths;
    for (const QString &f : c.files)
      paths << dir.filePath(f);
    // The same workflow is used for all cases, so each load must replace the last one: the third
    // case expects 2 transactions, not 10.
    ASSERT_TRUE(w.LoadSourceFiles(paths)) << c.name;
    EXPECT_EQ(w.HelpText, QString::fromUtf8(c.help)) << c.name;
  }
  // Kept apart one account per file, the brokerage's stays an investment.
  w.accountMapping.OneAccountPerFile = true;
  // The setting is changed only after the table has run, and a new load is needed for it to show
  // in the help line.
  ASSERT_TRUE(w.LoadSourceFiles({dir.filePath(QStringLiteral("b.csv"))}));
  EXPECT_EQ(w.HelpText,
            QStringLiteral("The file is loaded and 6 investment transactions are found."));
  // Pasted text goes through the same recognition; only the opening words of the message differ.
  ASSERT_TRUE(w.LoadClipboardText(QString::fromUtf8(kBrokerage)));
  EXPECT_EQ(w.HelpText,
            QStringLiteral("The pasted text is read and 6 investment transactions are found."));
}

} // namespace
