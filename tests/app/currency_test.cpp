// The currency a file states: the account's currency, written unless Force is
// on (then a doubt when it differs); rows in several currencies become one
// statement per currency; an operation-currency column splits nothing.
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"
#include "import/CSVConfig.h"
#include "import/ReadReport.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// One statement of a written QFX file.
struct TStatement {
  QString Currency;
  QString AccountID;
  double Sum = 0;
  int Count = 0;
};

// Reads the file as a flat run of elements. Each CURDEF opens a new entry, and the ACCTID and
// TRNAMT values after it go to that entry until the next CURDEF. For example EUR, 12345678-EUR,
// -4.50 and -10.00 give one entry with Sum -14.5 and Count 2.
QList<TStatement> Statements(const QString &path) {
  QFile f(path);
  // Not an ASSERT, since those need a function returning void. If the file cannot be opened, the
  // failure is recorded and the result is an empty list.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  QList<TStatement> list;
  // The value ends at the next tag or at the line end, so elements are read alike with or without
  // a closing tag.
  static const QRegularExpression element(QStringLiteral("<(CURDEF|ACCTID|TRNAMT)>([^<\\r\\n]*)"));
  for (auto it = element.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1) == QLatin1String("CURDEF")) {
      list.append(TStatement{m.captured(2), {}, 0, 0});
    } else if (!list.isEmpty() && m.captured(1) == QLatin1String("ACCTID")) {
      list.last().AccountID = m.captured(2);
    } else if (!list.isEmpty()) {
      list.last().Sum += m.captured(2).toDouble();
      ++list.last().Count;
    }
  }
  return list;
}

// Keeps the order of the workflow's doubts and drops the other kinds, so that an unrelated doubt
// cannot upset the counts checked below.
QList<TDoubt> CurrencyDoubts(const TConversionWorkflow &w) {
  QList<TDoubt> list;
  for (const TDoubt &d : w.Doubts())
    if (d.Kind == TDoubtKind::Currency)
      list.append(d);
  return list;
}

// GoogleTest builds a new fixture for each test, so options, reports and files do not carry over
// from one case to the next.
class CurrencyTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The split test saves a profile here, so the folder is created now, and its path is kept with
    // the trailing slash.
    w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
    QDir().mkpath(w.ProfilesFolder);
    // Sets the starting options; tests change single ones afterwards and must do so before
    // Convert, which both loads and writes.
    w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
  }
  // Loads the text as a file and writes it; the statements written.
  QList<TStatement> Convert(const QByteArray &text) {
    // The doubts give this bare file name as their Input, so the name is checked in
    // StatedCurrencyTest as well.
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QFile f(in);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the buffered bytes to disk before the workflow reads the file.
    f.close();
    EXPECT_TRUE(w.LoadSourceFiles({in}));
    const QString out = dir.filePath(QStringLiteral("out.qfx"));
    EXPECT_TRUE(w.ConvertToFile(out));
    return Statements(out);
  }
  // Declared before w so that it is destroyed after it: the folder exists for as long as the
  // workflow does.
  QTemporaryDir dir;
  TConversionWorkflow w;
};

struct StatedCase {
  const char *name;
  QByteArray text;
  bool force;
  QString chosen;    // the currency option
  QString written;   // CURDEF
  QString reported;  // TReadReport::Currency
  QString source;    // TReadReport::CurrencySource
  QString doubtText; // the start of the currency doubt; empty: none
  int doubtFirstLine;
};

// CurrencyTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StatedCurrencyTest : public CurrencyTest, public ::testing::WithParamInterface<StatedCase> {};

TEST_P(StatedCurrencyTest, WritesWhatTheFileSays) {
  const StatedCase &c = GetParam();
  w.options.ForceCurrency = c.force;
  w.options.Currency = c.chosen;
  const QList<TStatement> written = Convert(c.text);
  // Fatal, because the next line indexes the list; the same holds for the other ASSERT checks on
  // sizes in this file.
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].Currency, c.written);
  ASSERT_EQ(w.ParseReports.size(), 1);
  EXPECT_EQ(w.ParseReports[0].Currency, c.reported);
  EXPECT_EQ(w.ParseReports[0].CurrencySource, c.source);
  const QList<TDoubt> doubts = CurrencyDoubts(w);
  if (c.doubtText.isEmpty()) {
    EXPECT_TRUE(doubts.isEmpty()) << doubts.value(0).Text.toStdString();
  } else {
    ASSERT_EQ(doubts.size(), 1);
    EXPECT_TRUE(doubts[0].Text.startsWith(c.doubtText)) << doubts[0].Text.toStdString();
    ASSERT_FALSE(doubts[0].Lines.isEmpty());
    EXPECT_EQ(doubts[0].Lines.first(), c.doubtFirstLine);
    EXPECT_EQ(doubts[0].Input, QStringLiteral("in.csv"));
  }
}

const QByteArray kEuroColumn = "Date,Description,Amount,Currency\n"
                               "03/01/2024,Bakery,-4.50,EUR\n"
                               "03/02/2024,Salary,2000.00,EUR\n";
// The bytes C2 A3 are the pound sign in UTF-8. The literal is broken after them because a hex
// escape takes in every hex digit that follows, so the 3 of "3.20" would otherwise become part of
// it.
const QByteArray kPoundSigns = "Date,Description,Amount\n"
                               "03/01/2024,Tea shop,\xC2\xA3"
                               "3.20\n"
                               "03/02/2024,Refund,\xC2\xA3"
                               "10.00\n";
// The bytes E2 82 AC are the euro sign in UTF-8, here placed after amounts with a decimal comma.
const QByteArray kEuroAfter = "Datum;Beschreibung;Betrag\n"
                              "01.03.2024;Bäckerei;-4,50 \xE2\x82\xAC\n"
                              "02.03.2024;Gehalt;2000,00 \xE2\x82\xAC\n";
const QByteArray kCodeBefore = "Date,Description,Amount\n"
                               "03/01/2024,Bakery,EUR -4.50\n"
                               "03/02/2024,Salary,EUR 2000.00\n";
const QByteArray kNothingStated = "Date,Description,Amount\n"
                                  "03/01/2024,Bakery,-4.50\n";

const QString kUSD = QStringLiteral("USD");
const QString kEUR = QStringLiteral("EUR");
const QString kColumn = QStringLiteral("currency column");
const QString kSymbol = QStringLiteral("symbol on the amounts");
// Only the start of the doubt is compared, so the rest of its wording may change without touching
// the tests.
const QString kForcedEuro = QStringLiteral("the file states EUR but USD is written");

INSTANTIATE_TEST_SUITE_P(
    Cases, StatedCurrencyTest,
    ::testing::Values(
        StatedCase{"ColumnForcedDiffers", kEuroColumn, true, kUSD, kUSD, kEUR, kColumn, kForcedEuro,
                   2},
        StatedCase{
            "ColumnWrittenWithoutForce", kEuroColumn, false, kUSD, kEUR, kEUR, kColumn, {}, 0},
        StatedCase{"ColumnForcedSame", kEuroColumn, true, kEUR, kEUR, kEUR, kColumn, {}, 0},
        StatedCase{"PoundSignBefore",
                   kPoundSigns,
                   false,
                   kUSD,
                   QStringLiteral("GBP"),
                   QStringLiteral("GBP"),
                   kSymbol,
                   {},
                   0},
        StatedCase{"PoundSignForced", kPoundSigns, true, kUSD, kUSD, QStringLiteral("GBP"), kSymbol,
                   QStringLiteral("the file states GBP but USD is written"), 2},
        StatedCase{"EuroSignAfter", kEuroAfter, false, kUSD, kEUR, kEUR, kSymbol, {}, 0},
        StatedCase{"CodeBefore", kCodeBefore, true, kUSD, kUSD, kEUR, kSymbol, kForcedEuro, 2},
        StatedCase{"NothingStatedDefault",
                   kNothingStated,
                   true,
                   kUSD,
                   kUSD,
                   kUSD,
                   QStringLiteral("default"),
                   {},
                   0},
        StatedCase{"NothingStatedChosen",
                   kNothingStated,
                   false,
                   kEUR,
                   kEUR,
                   kEUR,
                   QStringLiteral("option"),
                   {},
                   0}),
    [](const auto &param) { return std::string(param.param.name); });

// Rows of one account in two currencies: two statements, each numbered with
// its code and summed alone.
struct SplitCase {
  const char *name;
  QByteArray text;
  QString euroID, dollarID;
  bool accountColumn; // read with a profile that maps the account number
};

class CurrencySplitTest : public CurrencyTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CurrencySplitTest, OneStatementPerCurrency) {
  w.options.ForceCurrency = false;
  if (GetParam().accountColumn) {
    // Detection maps no account-number column; a profile does.
    TCSVConfig profile;
    // Gives the fields not assigned below a defined starting value.
    ResetCSVConfig(profile);
    // These names have to match the header row of the AccountNumberColumn case.
    profile.DateField = QStringLiteral("Date");
    profile.AccountIDField = QStringLiteral("Account Number");
    profile.NameField = QStringLiteral("Description");
    profile.AmountField = QStringLiteral("Amount");
    profile.CurrencyField = QStringLiteral("Currency");
    // The profile is stored before it is selected, since the workflow is given only its name.
    ASSERT_TRUE(SaveCSVProfile(w.ProfilesFolder, QStringLiteral("Accounts"), profile));
    w.SelectedProfile = QStringLiteral("Accounts");
  }
  const QList<TStatement> written = Convert(GetParam().text);
  ASSERT_EQ(written.size(), 2);
  // The order of the two statements is left open, so they are told apart by currency.
  const TStatement &euro = written[0].Currency == kEUR ? written[0] : written[1];
  const TStatement &dollar = written[0].Currency == kEUR ? written[1] : written[0];
  EXPECT_EQ(euro.Currency, kEUR);
  EXPECT_EQ(euro.AccountID, GetParam().euroID);
  // The two euro rows, -4.50 and -10.00, have the dollar row between them, so this sum also shows
  // that rows are gathered by currency and not by adjacent runs.
  EXPECT_DOUBLE_EQ(euro.Sum, -14.5);
  EXPECT_EQ(euro.Count, 2);
  EXPECT_EQ(dollar.Currency, kUSD);
  EXPECT_EQ(dollar.AccountID, GetParam().dollarID);
  EXPECT_DOUBLE_EQ(dollar.Sum, 100.0);
  EXPECT_EQ(dollar.Count, 1);
  // One input file gives one report, even though it leads to two statements; the report joins both
  // codes.
  ASSERT_EQ(w.ParseReports.size(), 1);
  EXPECT_EQ(w.ParseReports[0].Currency, QStringLiteral("EUR, USD"));
  EXPECT_TRUE(CurrencyDoubts(w).isEmpty());
}

// The second case has no account column, yet its number 1000001 gets the currency code appended in
// the same way as a number read from the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencySplitTest,
    ::testing::Values(SplitCase{"AccountNumberColumn",
                                "Date,Account Number,Description,Amount,Currency\n"
                                "03/01/2024,12345678,Bakery,-4.50,EUR\n"
                                "03/02/2024,12345678,Wire in,100.00,USD\n"
                                "03/03/2024,12345678,Rent,-10.00,EUR\n",
                                QStringLiteral("12345678-EUR"), QStringLiteral("12345678-USD"),
                                true},
                      SplitCase{"DefaultAccountByCodes",
                                "Date,Description,Amount\n"
                                "03/01/2024,Bakery,EUR -4.50\n"
                                "03/02/2024,Wire in,USD 100.00\n"
                                "03/03/2024,Rent,EUR -10.00\n",
                                QStringLiteral("1000001-EUR"), QStringLiteral("1000001-USD"),
                                false}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(CurrencyTest, ForcedCurrencyDoubtsEachOtherStatedCurrency) {
  w.options.ForceCurrency = true;
  w.options.Currency = kUSD;
  const QList<TStatement> written = Convert("Date,Description,Amount,Currency\n"
                                            "03/01/2024,Bakery,-4.50,EUR\n"
                                            "03/02/2024,Wire in,100.00,USD\n");
  // Force replaces the written code but does not merge the rows: the EUR and USD rows still end up
  // in separate statements.
  ASSERT_EQ(written.size(), 2);
  EXPECT_EQ(written[0].Currency, kUSD); // Force writes its currency for each
  const QList<TDoubt> doubts = CurrencyDoubts(w);
  ASSERT_EQ(doubts.size(), 1);
  EXPECT_TRUE(doubts[0].Text.startsWith(kForcedEuro));
  EXPECT_EQ(doubts[0].Lines, QList<int>{2});
}

// An amount in the operation's currency beside the amount in the account's:
// one statement in the account's currency, its amounts summed.
TEST_F(CurrencyTest, OperationCurrencySplitsNothing) {
  w.options.ForceCurrency = false;
  const QList<TStatement> written =
      Convert(QStringLiteral(u"Дата операции;Сумма операции;Валюта операции;"
                             u"Сумма в валюте счета;Валюта счета;Описание\n"
                             u"2024-03-01;-4,50;EUR;-336,15;RUB;Кафе Берлин\n"
                             u"2024-03-02;-3,80;USD;-283,48;RUB;Кафе Рим\n"
                             u"2024-03-03;-300,00;RUB;-300,00;RUB;Связь\n")
                  .toUtf8());
  // The operation currencies are EUR, USD and RUB, which would give three statements if they
  // counted; the account currency is RUB in every row.
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].Currency, QStringLiteral("RUB"));
  EXPECT_EQ(written[0].Count, 3);
  // -336.15 - 283.48 - 300.00 = -919.63, taken from the account-currency column; the operation
  // amounts would give -308.30. The tolerance allows for rounding while the doubles are added up.
  EXPECT_NEAR(written[0].Sum, -919.63, 1e-9);
  EXPECT_TRUE(CurrencyDoubts(w).isEmpty());
}

} // namespace
