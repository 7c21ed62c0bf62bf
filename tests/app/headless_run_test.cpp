#include "app/CommandLine.h"

#include "qfx/OFXParser.h"

#include "TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The statement of most cases (tests/data/cli/statement.csv): every date is
// ambiguous (day and month at most 12), one row has a check number, the
// payee of the third row is longer than 60 characters, and "Café" is
// written in Windows-1252.
QByteArray Statement() {
  QFile f(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/statement.csv"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TFixtureFile {
  const char *Name;
  const char *Bytes;
};
// The other statements, by file name.
const TFixtureFile kFiles[] = {
    // Dates without a year.
    {"noyear.csv", "Date,Description,Amount\n05/01,Cafe,-4.50\n06/02,Shop,-6.25\n"},
    // Amounts in their own currency.
    {"gbp.csv", "Date,Description,Amount,Currency\n01/05/2025,Cafe,-4.50,GBP\n"},
    // Separated by semicolons, with commas in the descriptions.
    {"semi.csv", "Date;Description;Amount\n01/05/2025;Cafe, Bar;-4.50\n01/06/2025;Shop;-6.25\n"},
    // A headerless table under a title line.
    {"title.csv", "Statement 1\n01/05/2025,Cafe,-4.50\n01/06/2025,Shop,-6.25\n"},
    // Day-first dates, proven by the 13th.
    {"dmy.csv", "Date,Description,Amount\n13/05/2025,Cafe,-4.50\n01/06/2025,Shop,-6.25\n"},
    // Two accounts, read with the profile "Multi".
    {"two.csv", "Date,Account,Description,Amount\n01/05/2025,Visa,Cafe,-4.50\n"
                "01/06/2025,Checking,Shop,-6.25\n"},
};

struct TRun {
  int Status = -1;
  QByteArray Out;
  QString Err;
  QByteArray Qfx; // the output file's bytes, when one was written
};

// A user's folders: the settings file, the profiles and the statements, with
// the writer's clock fixed.
class HeadlessRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    D = FDir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(D + "config"));
    ASSERT_TRUE(QDir().mkpath(D + "shared/CSV Mappings"));
    ASSERT_FALSE(Statement().isEmpty());
    Write(D + "s.csv", Statement());
    Write(D + "statement.csv", Statement());
    for (const TFixtureFile &f : kFiles)
      Write(D + f.Name, f.Bytes);
    // The profile maps only the date and the amount: no payee.
    Write(D + "shared/CSV Mappings/MyBank.csvmap",
          "DATE=Date\r\nAMOUNT=Amount\r\nHASHEADER=1\r\nFIELDSEPARATOR=,\r\n");
    Write(D + "shared/CSV Mappings/Multi.csvmap",
          "DATE=Date\r\nAMOUNT=Amount\r\nNAME=Description\r\nACCOUNT=Account\r\n"
          "HASHEADER=1\r\nFIELDSEPARATOR=,\r\n");
    TOFXParser::SetClock([] { return QDateTime(QDate(2025, 8, 1), QTime(9, 30, 0)); },
                         [] { return 0; });
  }
  void TearDown() override { TOFXParser::SetClock({}, {}); }

  static void Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Runs the arguments ("%d/" stands for the folder) with the saved
  // settings ini (none when empty) and standard input in.
  TRun Run(const QStringList &arguments, const QByteArray &ini = {}, const QByteArray &in = {}) {
    // A settings file that already holds these settings is left untouched, so
    // that a test can watch its time stamp across the run.
    const QString settings = D + "config/Ledgrix.ini";
    const QByteArray wanted = ini.isEmpty() ? QByteArray() : "[main]\n" + ini;
    if (wanted.isEmpty())
      QFile::remove(settings);
    else if (!QFile::exists(settings) || Read(settings) != wanted)
      Write(settings, wanted);
    QFile::remove(D + "o.qfx");
    QStringList args;
    for (QString a : arguments)
      args.append(a.replace(QLatin1String("%d/"), D));
    TRun run;
    THeadlessEnvironment env;
    env.SettingsFile = D + "config/Ledgrix.ini";
    env.SharedFolder = D + "shared/";
    env.ReadInput = [in] { return in; };
    env.WriteOutput = [&run](const QByteArray &bytes) {
      run.Out += bytes;
      return true;
    };
    env.Error = [&run](const QString &line) { run.Err += line + QLatin1Char('\n'); };
    run.Status = RunHeadlessWith(args, env);
    run.Qfx = Read(D + "o.qfx");
    return run;
  }

  QTemporaryDir FDir;
  QString D;
};

// FITIDs made from the clock end in a counter that grows over the process:
// compared, they stand for themselves.
QByteArray WithoutClockIds(QByteArray qfx) {
  static const QRegularExpression re(QStringLiteral("<FITID>R[0-9]{17}[0-9]+"));
  return QString::fromLatin1(qfx).replace(re, QStringLiteral("<FITID>R*")).toLatin1();
}

// --- Each option changes the output as its stored setting does ---------------

struct EffectCase {
  const char *name;
  QStringList options;
  const char *setting; // the stored setting that does the same; "" for none
  const char *input = "%d/s.csv";
  const char *contains = ""; // in the output with the option
  bool preview = false;      // compare the preview instead of the QFX file
};

class OptionEffectTest : public HeadlessRunTest,
                         public ::testing::WithParamInterface<EffectCase> {};

TEST_P(OptionEffectTest, AsTheStoredSetting) {
  const EffectCase &c = GetParam();
  const QStringList tail = c.preview ? QStringList{QLatin1String(c.input), "--preview"}
                                     : QStringList{QLatin1String(c.input), "%d/o.qfx"};
  auto output = [&c](const TRun &r) { return WithoutClockIds(c.preview ? r.Out : r.Qfx); };
  const TRun plain = Run(tail);
  const TRun withOption = Run(c.options + tail);
  ASSERT_EQ(plain.Status, 0) << plain.Err.toStdString();
  ASSERT_EQ(withOption.Status, 0) << withOption.Err.toStdString();
  EXPECT_NE(output(withOption), output(plain));
  EXPECT_TRUE(output(withOption).contains(c.contains)) << output(withOption).toStdString();
  if (*c.setting) {
    const TRun stored = Run(tail, c.setting);
    ASSERT_EQ(stored.Status, 0) << stored.Err.toStdString();
    EXPECT_EQ(output(withOption), output(stored));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionEffectTest,
    ::testing::Values(
        EffectCase{"DateOrder",
                   {"--date-order", "D/M/Y"},
                   "inputdateformat=D/M/Y",
                   "%d/s.csv",
                   "<DTPOSTED>20250501"},
        EffectCase{"ChargesPositive",
                   {"--charges-positive"},
                   "creditcardswitch=1",
                   "%d/s.csv",
                   "<TRNAMT>4.50"},
        EffectCase{"Encoding",
                   {"--encoding", "utf-8"},
                   "inputencoding=UTF8",
                   "%d/s.csv",
                   "<NAME>Caf? Bar"},
        EffectCase{"ParseAsIs",
                   {"--parse-as-is"},
                   "nobodydetection=1",
                   "%d/title.csv",
                   "Header:        none",
                   true},
        EffectCase{"Year", {"--year", "2019"}, "", "%d/noyear.csv", "<DTPOSTED>20190501"},
        EffectCase{
            "Currency", {"--currency", "EUR"}, "DefaultCurrency=EUR", "%d/s.csv", "<CURDEF>EUR"},
        EffectCase{"NoForceCurrency",
                   {"--no-force-currency"},
                   "ForceCurrency=0",
                   "%d/gbp.csv",
                   "<CURDEF>GBP"},
        EffectCase{"IntuBid", {"--intu-bid", "1234"}, "INTUBID=1234", "%d/s.csv", "<INTU.BID>1234"},
        EffectCase{"BankId",
                   {"--bank-id", "021000021"},
                   "DefaultBankID=021000021",
                   "%d/s.csv",
                   "<BANKID>021000021"},
        EffectCase{
            "BranchId", {"--branch-id", "77"}, "BranchNumber=77", "%d/s.csv", "<BRANCHID>77"},
        EffectCase{"Target",
                   {"--target", "ynab"},
                   "qfxversion=YNAB",
                   "%d/s.csv",
                   "in the city of the river"},
        EffectCase{"OutputEncoding",
                   {"--output-encoding", "unicode"},
                   "ofxoutputencoding=Unicode",
                   "%d/s.csv",
                   "CHARSET:CSUNICODE"},
        EffectCase{
            "Decimals", {"--decimals", "3"}, "outputdecimals=3", "%d/s.csv", "<TRNAMT>-4.500"},
        EffectCase{"DecimalComma",
                   {"--decimal-comma"},
                   "outputdecimalseparator=1",
                   "%d/s.csv",
                   "<TRNAMT>-4,50"},
        EffectCase{"DeterministicIds",
                   {"--deterministic-ids"},
                   "deterministicreference=1",
                   "%d/s.csv",
                   "<FITID>R"},
        EffectCase{"Set",
                   {"--set", "defaultcurrency=cad"},
                   "DefaultCurrency=CAD",
                   "%d/s.csv",
                   "<CURDEF>CAD"},
        EffectCase{"AccountId", {"--account-id", "4455-66"}, "", "%d/s.csv", "<ACCTID>445566"},
        // A number given is written as given: no zeros in front, letters kept.
        EffectCase{"AccountIdShort", {"--account-id", "1234"}, "", "%d/s.csv", "<ACCTID>1234\r"},
        EffectCase{
            "AccountIdLetters", {"--account-id", "DE12 ABC"}, "", "%d/s.csv", "<ACCTID>DE12ABC\r"},
        EffectCase{
            "AccountType", {"--account-type", "savings"}, "", "%d/s.csv", "<ACCTTYPE>SAVINGS"},
        EffectCase{"AccountIdByLabel",
                   {"--profile", "Multi", "--account-id", "visa=4444"},
                   "",
                   "%d/two.csv",
                   "<ACCTID>4444\r"},
        EffectCase{
            "ProfileAsOption", {"--profile", "MyBank"}, "CurrentProfile=MyBank", "%d/s.csv"}),
    CaseName());

// The window's field-separator box has no stored setting: the option forces
// the separator as the box does.
TEST_F(HeadlessRunTest, SeparatorIsForced) {
  const TRun plain = Run({"%d/semi.csv", "%d/o.qfx"});
  ASSERT_EQ(plain.Status, 0);
  EXPECT_EQ(WithoutClockIds(Run({"--separator", "semicolon", "%d/semi.csv", "%d/o.qfx"}).Qfx),
            WithoutClockIds(plain.Qfx));
  const TRun comma = Run({"--separator", "comma", "%d/semi.csv", "%d/o.qfx"});
  EXPECT_EQ(comma.Status, 1);
  EXPECT_TRUE(comma.Qfx.isEmpty());
}

// --- Profiles ------------------------------------------------------------------

TEST_F(HeadlessRunTest, ProfileAutoIgnoresTheSavedProfile) {
  const QByteArray saved = "CurrentProfile=MyBank\n";
  const TRun withSaved = Run({"%d/s.csv", "%d/o.qfx"}, saved);
  ASSERT_EQ(withSaved.Status, 0);
  EXPECT_FALSE(withSaved.Qfx.contains("<NAME>Shop"));
  const TRun detected = Run({"--profile", "auto", "%d/s.csv", "%d/o.qfx"}, saved);
  ASSERT_EQ(detected.Status, 0);
  EXPECT_TRUE(detected.Qfx.contains("<NAME>Shop"));
  EXPECT_EQ(WithoutClockIds(detected.Qfx), WithoutClockIds(Run({"%d/s.csv", "%d/o.qfx"}).Qfx));
  // "auto" also keeps a first argument naming a profile from being one.
  const TRun named = Run({"--profile", "auto", "MyBank", "%d/s.csv", "%d/o.qfx"}, saved);
  EXPECT_EQ(named.Status, 0);
  EXPECT_TRUE(named.Err.contains("File not found, skipped: MyBank")) << named.Err.toStdString();
  // --profile NAME reads as the first argument does.
  EXPECT_EQ(WithoutClockIds(Run({"--profile", "MyBank", "%d/s.csv", "%d/o.qfx"}).Qfx),
            WithoutClockIds(Run({"MyBank", "%d/s.csv", "%d/o.qfx"}).Qfx));
}

// --- The saved settings stay as they are -------------------------------------

TEST_F(HeadlessRunTest, OptionsLeaveTheSettingsFileAlone) {
  const QByteArray ini = "DefaultCurrency=GBP\ninputdateformat=M/D/Y\n";
  Write(D + "config/Ledgrix.ini", "[main]\n" + ini);
  const QDateTime before = QFileInfo(D + "config/Ledgrix.ini").lastModified();
  const QStringList args = {"--currency", "EUR",        "--date-order", "D/M/Y",
                            "--set",      "INTUBID=77", "--account-id", "123456",
                            "--profile",  "MyBank",     "%d/s.csv",     "%d/o.qfx"};
  const TRun run = Run(args, ini);
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Qfx.contains("<CURDEF>EUR"));
  EXPECT_EQ(Read(D + "config/Ledgrix.ini"), "[main]\n" + ini);
  EXPECT_EQ(QFileInfo(D + "config/Ledgrix.ini").lastModified(), before);
  EXPECT_EQ(QDir(D + "config").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Ledgrix.ini"});
}

// --- Usage errors ----------------------------------------------------------------

struct UsageCase {
  const char *name;
  QStringList args;
  const char *names; // the option or key the message names
};

class UsageErrorTest : public HeadlessRunTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExitTwoNamingTheOption) {
  const TRun run = Run(GetParam().args);
  EXPECT_EQ(run.Status, kExitUsage);
  EXPECT_TRUE(run.Err.startsWith(QLatin1String("ledgrix: ")));
  EXPECT_TRUE(run.Err.contains(QLatin1String(GetParam().names))) << run.Err.toStdString();
  EXPECT_TRUE(run.Qfx.isEmpty());
  EXPECT_TRUE(run.Out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{"BadDateOrder", {"--date-order", "13", "%d/s.csv", "%d/o.qfx"}, "--date-order"},
        UsageCase{"UnknownOption", {"--dry-run", "%d/s.csv", "%d/o.qfx"}, "--dry-run"},
        UsageCase{
            "ListKey", {"--set", "categorymapping=x", "%d/s.csv", "%d/o.qfx"}, "categorymapping"},
        UsageCase{
            "WindowKey", {"--set", "OpenAfterSave=1", "%d/s.csv", "%d/o.qfx"}, "OpenAfterSave"},
        UsageCase{"MissingProfile", {"--profile", "Nope", "%d/s.csv", "%d/o.qfx"}, "--profile"},
        UsageCase{"MissingProfileSetting",
                  {"--set", "CurrentProfile=Nope", "%d/s.csv", "%d/o.qfx"},
                  "CurrentProfile"},
        UsageCase{"UnknownLanguage", {"--set", "language=xx", "%d/s.csv", "%d/o.qfx"}, "language"},
        UsageCase{"AccountIdOfSeveral",
                  {"--profile", "Multi", "--account-id", "4444", "%d/two.csv", "%d/o.qfx"},
                  "--account-id"},
        UsageCase{"AccountTypeOfSeveral",
                  {"--profile", "Multi", "--account-type", "savings", "%d/two.csv", "%d/o.qfx"},
                  "--account-type"},
        UsageCase{"UnknownLabel",
                  {"--profile", "Multi", "--account-id", "Amex=1", "%d/two.csv", "%d/o.qfx"},
                  "\"Amex\""},
        UsageCase{"NoOutput", {"--quiet", "%d/s.csv"}, "No output file"}),
    CaseName());

// --- Standard streams ------------------------------------------------------------

TEST_F(HeadlessRunTest, StandardInputAndOutput) {
  const TRun file = Run({"--deterministic-ids", "%d/s.csv", "%d/o.qfx"});
  ASSERT_EQ(file.Status, 0);
  const TRun out = Run({"--deterministic-ids", "%d/s.csv", "-"});
  ASSERT_EQ(out.Status, 0) << out.Err.toStdString();
  EXPECT_EQ(out.Out, file.Qfx);
  EXPECT_TRUE(out.Qfx.isEmpty());
  const TRun in = Run({"--deterministic-ids", "-", "%d/o.qfx"}, {}, Statement());
  ASSERT_EQ(in.Status, 0) << in.Err.toStdString();
  EXPECT_EQ(in.Qfx, file.Qfx);
  const TRun both = Run({"-", "-"}, "deterministicreference=1\n", Statement());
  ASSERT_EQ(both.Status, 0) << both.Err.toStdString();
  EXPECT_EQ(both.Out, file.Qfx);
  // Standard input is labelled "stdin".
  const TRun preview = Run({"--preview", "-"}, {}, Statement());
  EXPECT_EQ(preview.Status, 0);
  EXPECT_TRUE(preview.Out.startsWith("Input: stdin\n")) << preview.Out.toStdString();
  // Standard input takes the encoding rules of a file.
  const TRun utf8 = Run({"--preview", "--encoding", "utf-8", "-"}, {}, Statement());
  EXPECT_TRUE(utf8.Out.contains("Encoding:      utf-8")) << utf8.Out.toStdString();
}

// --- Preview ---------------------------------------------------------------------

TEST_F(HeadlessRunTest, PreviewGoldenText) {
  const TRun run = Run({"--preview", "--deterministic-ids", "%d/statement.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Qfx.isEmpty());
  const QByteArray golden = Read(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/preview.txt"));
  EXPECT_EQ(run.Out.toStdString(), golden.toStdString());
}

TEST_F(HeadlessRunTest, PreviewJsonReadsBack) {
  const TRun text = Run({"--preview", "--deterministic-ids", "%d/s.csv"});
  const TRun run = Run({"--preview", "--format", "json", "--deterministic-ids", "%d/s.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(run.Out, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = doc.object();
  const QJsonArray inputs = root.value("inputs").toArray();
  ASSERT_EQ(inputs.size(), 1);
  const QJsonObject input = inputs.at(0).toObject();
  EXPECT_EQ(input.value("label").toString(), QStringLiteral("s.csv"));
  EXPECT_EQ(input.value("encoding").toString(), QStringLiteral("windows-1252"));
  EXPECT_EQ(input.value("separator").toString(), QStringLiteral(","));
  EXPECT_EQ(input.value("date_order").toString(), QStringLiteral("M/D/Y"));
  EXPECT_FALSE(input.value("date_order_proven").toBool());
  EXPECT_TRUE(input.value("profile").isNull());
  const QJsonArray columns = input.value("columns").toArray();
  ASSERT_EQ(columns.size(), 4);
  EXPECT_EQ(columns.at(2).toObject().value("name").toString(), QStringLiteral("Amount"));
  EXPECT_EQ(columns.at(2).toObject().value("roles").toArray().at(0).toString(),
            QStringLiteral("AMOUNT"));
  const QJsonArray transactions = root.value("transactions").toArray();
  ASSERT_EQ(transactions.size(), 3);
  for (const QJsonValue &v : transactions) {
    const QJsonObject t = v.toObject();
    // Each field as the text preview shows it.
    for (const char *field : {"date", "amount", "payee", "fitid"}) {
      EXPECT_TRUE(text.Out.contains(t.value(QLatin1String(field)).toString().toUtf8())) << field;
    }
  }
  const QJsonObject check = transactions.at(1).toObject();
  EXPECT_EQ(check.value("account").toString(), QStringLiteral("Default"));
  EXPECT_EQ(check.value("account_id").toString(), QStringLiteral("1000001"));
  EXPECT_EQ(check.value("date").toString(), QStringLiteral("2025-02-06"));
  EXPECT_EQ(check.value("amount").toString(), QStringLiteral("-6.25"));
  EXPECT_EQ(check.value("check_number").toString(), QStringLiteral("101"));
}

TEST_F(HeadlessRunTest, PreviewCsvAndAccounts) {
  const TRun run = Run({"--preview", "--format", "csv", "--deterministic-ids", "--profile", "Multi",
                        "--account-id", "Visa=4444", "%d/two.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QStringList lines = QString::fromUtf8(run.Out).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines.at(0), QStringLiteral("account,account_id,account_type,date,amount,payee,memo,"
                                        "check_number,fitid"));
  // The statements in document order, each record with its account.
  EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("Visa,4444,CHECKING,2025-01-05,-4.50,Cafe")))
      << lines.at(1).toStdString();
  EXPECT_TRUE(lines.at(2).startsWith(QLatin1String("Checking,1000002,CHECKING,2025-01-06,-6.25")))
      << lines.at(2).toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("two.csv,profile,Multi")));
  EXPECT_TRUE(lines.contains(QStringLiteral("two.csv,column 2 Account,ACCOUNT")));
}

// The preview says how each input was read: the proven date order, a
// profile that did not fit, the encoding chosen.
TEST_F(HeadlessRunTest, PreviewSaysHowInputsWereRead) {
  const TRun run =
      Run({"--preview", "--encoding", "utf-8", "--profile", "MyBank", "%d/dmy.csv", "%d/semi.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QString out = QString::fromUtf8(run.Out);
  EXPECT_TRUE(out.contains("Input: dmy.csv\n  Profile:       MyBank\n  Encoding:      utf-8\n"
                           "  Separator:     comma\n  Date order:    D/M/Y, proven by the dates\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains("Input: semi.csv\n  Profile:       auto (MyBank did not fit)\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains("  Separator:     semicolon\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("2025-05-13")) << out.toStdString();
  EXPECT_TRUE(run.Err.contains("The profile MyBank does not fit semi.csv"));
}

// --- Quiet and verbose -----------------------------------------------------------

TEST_F(HeadlessRunTest, QuietAndVerbose) {
  const QStringList args = {"%d/s.csv", "%d/gone.csv", "%d/o.qfx"};
  EXPECT_TRUE(Run(args).Err.contains("File not found, skipped"));
  const TRun quiet = Run(QStringList{"--quiet"} + args);
  EXPECT_EQ(quiet.Status, 0);
  EXPECT_EQ(quiet.Err, QString());
  const TRun verbose = Run(QStringList{"--verbose"} + args);
  EXPECT_TRUE(verbose.Err.contains("s.csv: 3 transactions; profile auto; encoding windows-1252"))
      << verbose.Err.toStdString();
  EXPECT_TRUE(verbose.Err.contains("3 transactions written to")) << verbose.Err.toStdString();
  // Errors stay in a quiet run.
  const TRun failing = Run({"--quiet", "%d/s.csv", "%d/no/dir/o.qfx"});
  EXPECT_EQ(failing.Status, 1);
  EXPECT_TRUE(failing.Err.contains("Cannot save to this file"));
}

// --- Doubts ------------------------------------------------------------------------

// A date that is not a date, a row without a date and an amount that is not
// an amount each name their line on standard error, even in a quiet run;
// --strict turns them into exit status 3 after the file is written.
TEST_F(HeadlessRunTest, DoubtsNameTheirLinesAndStrictFails) {
  Write(D + "doubt.csv", "Date,Payee,Amount\n01/15/2024,A,-10.00\n01/16/2024,B,abc\n"
                         "14.03.,C,-5.00\n,D,-3.00\n01/18/2024,E,7.00\n");
  const TRun run = Run({"--quiet", "%d/doubt.csv", "%d/o.qfx"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Err.contains(QLatin1String("ledgrix: doubt.csv:3: the amount cell is not an "
                                             "amount; the row is left out")))
      << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QLatin1String("ledgrix: doubt.csv:4: the date cell could not be "
                                             "read as a date (\"14.03.\")")))
      << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QLatin1String("ledgrix: doubt.csv:5: the row has no date")))
      << run.Err.toStdString();
  // The unreadable amount is not written; the undated rows are.
  EXPECT_EQ(run.Qfx.count("<STMTTRN>"), 4);
  const TRun strict = Run({"--strict", "%d/doubt.csv", "%d/o.qfx"});
  EXPECT_EQ(strict.Status, 3);
  EXPECT_EQ(strict.Qfx.count("<STMTTRN>"), 4);
  // A clean statement raises nothing, strict or not.
  const TRun clean = Run({"--strict", "--quiet", "%d/dmy.csv", "%d/o.qfx"});
  EXPECT_EQ(clean.Status, 0);
  EXPECT_EQ(clean.Err, QString());
}

} // namespace
