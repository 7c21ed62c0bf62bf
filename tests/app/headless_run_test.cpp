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
#include <QSet>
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
  }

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
    env.WriterClock = FClock;
    run.Status = RunHeadlessWith(args, env);
    run.Qfx = Read(D + "o.qfx");
    return run;
  }

  QTemporaryDir FDir;
  QString D;
  // The writer's clock of every run.
  TOFXClock FClock{[] { return QDateTime(QDate(2025, 8, 1), QTime(9, 30, 0)); }, [] { return 0; }};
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
        // The currency the file states is written unless Force is chosen.
        EffectCase{
            "ForceCurrency", {"--force-currency"}, "ForceCurrency=1", "%d/gbp.csv", "<CURDEF>USD"},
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
  // "auto" also keeps a first argument naming a profile from being one: it
  // is an input that cannot be read.
  const TRun named = Run({"--profile", "auto", "MyBank", "%d/s.csv", "%d/o.qfx"}, saved);
  EXPECT_EQ(named.Status, 1);
  EXPECT_TRUE(named.Err.contains("ledgrix: MyBank: No such file or directory"))
      << named.Err.toStdString();
  // --profile NAME reads as the first argument does.
  EXPECT_EQ(WithoutClockIds(Run({"--profile", "MyBank", "%d/s.csv", "%d/o.qfx"}).Qfx),
            WithoutClockIds(Run({"MyBank", "%d/s.csv", "%d/o.qfx"}).Qfx));
}

// A rename rule for a payee holding "=", stored as the window stores it,
// renames that payee and no other.
TEST_F(HeadlessRunTest, RenameRuleForPayeeWithEquals) {
  Write(D + "eq.csv", "Date,Payee,Amount\n2024-01-02,SHOP,-1.00\n2024-01-03,SHOP=REF 99,-2.00\n");
  const TRun run = Run({"%d/eq.csv", "%d/o.qfx"},
                       "payeemapping=1\n[main_payeemapping]\n0=SHOP\\=REF 99=Ref shop\n");
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Qfx.contains("<NAME>Ref shop")) << run.Qfx.toStdString();
  EXPECT_FALSE(run.Qfx.contains("<NAME>SHOP=REF 99"));
  EXPECT_FALSE(run.Qfx.contains("<NAME>REF 99"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("<NAME>SHOP\\s"))
                  .match(QString::fromLatin1(run.Qfx))
                  .hasMatch());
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

// The text preview against golden files: one input (its records without
// an input column), and two inputs whose records interleave by date, with a
// row left out for its amount, a row of amount zero and a doubt.
TEST_F(HeadlessRunTest, PreviewGoldenText) {
  struct TGolden {
    QStringList Inputs;
    const char *File;
  };
  const TGolden cases[] = {{{"statement.csv"}, "preview.txt"},
                           {{"statement.csv", "left-out.csv"}, "preview-two.txt"}};
  for (const TGolden &c : cases) {
    QStringList args = {"--preview", "--deterministic-ids"};
    for (const QString &input : c.Inputs)
      args.append(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/") + input);
    const TRun run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Qfx.isEmpty());
    const QByteArray golden =
        Read(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/") + QLatin1String(c.File));
    EXPECT_EQ(run.Out.toStdString(), golden.toStdString()) << c.File;
  }
}

// The records of an RFC 4180 text: fields split at commas outside quotes,
// "" inside quotes a quote, each record ended by CR LF. Empty with a note in
// `error` when the text breaks those rules.
QList<QStringList> CsvRecords(const QString &text, QString &error) {
  QList<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  bool wasQuoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (c != QLatin1Char('"'))
        field += c;
      else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
        field += text.at(++i);
      else
        quoted = false;
    } else if (c == QLatin1Char('"')) {
      if (!field.isEmpty() || wasQuoted) {
        error = QStringLiteral("quote inside an unquoted field at %1").arg(i);
        return {};
      }
      quoted = wasQuoted = true;
    } else if (c == QLatin1Char(',')) {
      record.append(field);
      field.clear();
      wasQuoted = false;
    } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
               text.at(i + 1) == QLatin1Char('\n')) {
      record.append(field);
      records.append(record);
      record.clear();
      field.clear();
      wasQuoted = false;
      ++i;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      error = QStringLiteral("a line break other than CR LF at %1").arg(i);
      return {};
    } else {
      field += c;
    }
  }
  if (quoted || !field.isEmpty() || !record.isEmpty()) {
    error = QStringLiteral("the last record does not end in CR LF");
    return {};
  }
  return records;
}

// The JSON preview carries the records with their input and source line,
// and the read report of each input: how it was read, the rows left out and
// the doubts, in the words the other forms use.
TEST_F(HeadlessRunTest, PreviewJsonReadsBack) {
  Write(D + "left-out.csv", Read(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/left-out.csv")));
  const QStringList inputs = {"%d/s.csv", "%d/left-out.csv"};
  const TRun text = Run(QStringList{"--preview", "--deterministic-ids"} + inputs);
  const TRun run =
      Run(QStringList{"--preview", "--format", "json", "--deterministic-ids"} + inputs);
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(run.Out, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = doc.object();
  EXPECT_EQ(root.value("format_version").toInt(), 2);
  const QJsonArray reports = root.value("inputs").toArray();
  ASSERT_EQ(reports.size(), 2);
  const QJsonObject input = reports.at(0).toObject();
  EXPECT_EQ(input.value("label").toString(), QStringLiteral("s.csv"));
  EXPECT_EQ(input.value("encoding").toString(), QStringLiteral("windows-1252"));
  // The separator by the name the text preview gives it.
  EXPECT_EQ(input.value("separator").toString(), QStringLiteral("comma"));
  EXPECT_TRUE(text.Out.contains("Separator:     comma\n"));
  EXPECT_EQ(input.value("date_order").toString(), QStringLiteral("M/D/Y"));
  EXPECT_FALSE(input.value("date_order_proven").toBool());
  EXPECT_TRUE(input.value("profile").isNull());
  EXPECT_EQ(input.value("header_line").toInt(), 1);
  EXPECT_EQ(input.value("rows_read").toInt(), 3);
  EXPECT_EQ(input.value("transactions").toInt(), 3);
  EXPECT_EQ(input.value("records_written").toInt(), 3);
  EXPECT_TRUE(input.value("left_out").toArray().isEmpty());
  EXPECT_TRUE(input.value("doubts").toArray().isEmpty());
  const QJsonArray columns = input.value("columns").toArray();
  ASSERT_EQ(columns.size(), 4);
  EXPECT_EQ(columns.at(2).toObject().value("name").toString(), QStringLiteral("Amount"));
  EXPECT_EQ(columns.at(2).toObject().value("roles").toArray().at(0).toString(),
            QStringLiteral("AMOUNT"));

  const QJsonObject second = reports.at(1).toObject();
  EXPECT_EQ(second.value("rows_read").toInt(), 4);
  EXPECT_EQ(second.value("records_written").toInt(), 2);
  const QJsonArray leftOut = second.value("left_out").toArray();
  ASSERT_EQ(leftOut.size(), 2);
  EXPECT_EQ(leftOut.at(0).toObject().value("line").toInt(), 3);
  EXPECT_EQ(leftOut.at(0).toObject().value("reason").toString(), QStringLiteral("bad-amount"));
  EXPECT_EQ(leftOut.at(1).toObject().value("line").toInt(), 4);
  EXPECT_EQ(leftOut.at(1).toObject().value("reason").toString(), QStringLiteral("zero-amount"));
  const QJsonArray doubts = second.value("doubts").toArray();
  ASSERT_EQ(doubts.size(), 1);
  EXPECT_EQ(doubts.at(0).toObject().value("kind").toString(), QStringLiteral("amount"));
  EXPECT_EQ(doubts.at(0).toObject().value("lines").toArray(), QJsonArray({3}));
  // The doubt reads as on standard error.
  EXPECT_TRUE(
      run.Err.contains("left-out.csv:3: " + doubts.at(0).toObject().value("text").toString()));
  EXPECT_TRUE(root.value("output_doubts").toArray().isEmpty());

  // The records in date order across the inputs, each with its source line.
  const QJsonArray transactions = root.value("transactions").toArray();
  ASSERT_EQ(transactions.size(), 5);
  const std::pair<const char *, int> sources[] = {
      {"s.csv", 2}, {"left-out.csv", 2}, {"left-out.csv", 5}, {"s.csv", 3}, {"s.csv", 4}};
  for (qsizetype i = 0; i < transactions.size(); ++i) {
    const QJsonObject t = transactions.at(i).toObject();
    EXPECT_EQ(t.value("input").toString(), QLatin1String(sources[i].first)) << i;
    EXPECT_EQ(t.value("source_line").toInt(), sources[i].second) << i;
    // Each field as the text preview shows it.
    for (const char *field : {"date", "amount", "payee", "fitid"}) {
      EXPECT_TRUE(text.Out.contains(t.value(QLatin1String(field)).toString().toUtf8())) << field;
    }
  }
  const QJsonObject check = transactions.at(3).toObject();
  EXPECT_EQ(check.value("account").toString(), QStringLiteral("Default"));
  EXPECT_EQ(check.value("account_id").toString(), QStringLiteral("1000001"));
  EXPECT_EQ(check.value("date").toString(), QStringLiteral("2025-02-06"));
  EXPECT_EQ(check.value("amount").toString(), QStringLiteral("-6.25"));
  EXPECT_EQ(check.value("check_number").toString(), QStringLiteral("101"));
  EXPECT_EQ(transactions.at(2).toObject().value("memo").toString(),
            QStringLiteral("Cafe \"Le Bar\", Paris"));
}

// The CSV preview is one table of records, as RFC 4180 has it: the same
// fields in every record, quotes doubled, CR LF line ends. The read report
// is a table of its own (--format report).
TEST_F(HeadlessRunTest, PreviewCsvAndAccounts) {
  Write(D + "left-out.csv", Read(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/left-out.csv")));
  const TRun run = Run({"--preview", "--format", "csv", "--deterministic-ids", "--profile", "Multi",
                        "--account-id", "Visa=4444", "%d/two.csv", "%d/left-out.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QString error;
  const QList<QStringList> records = CsvRecords(QString::fromUtf8(run.Out), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << run.Out.toStdString();
  ASSERT_EQ(records.size(), 5);
  EXPECT_EQ(records.at(0).join(QLatin1Char(',')),
            QStringLiteral("input,source_line,account,account_id,account_type,date,amount,payee,"
                           "memo,check_number,fitid"));
  for (const QStringList &r : records)
    EXPECT_EQ(r.size(), 11) << r.join(QLatin1Char('|')).toStdString();
  // The statements in document order, each record with its account.
  EXPECT_TRUE(run.Out.contains("\r\ntwo.csv,2,Visa,4444,CHECKING,2025-01-05,-4.50,Cafe,"))
      << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains("\r\ntwo.csv,3,Checking,1000002,CHECKING,2025-01-06,-6.25,Shop,"))
      << run.Out.toStdString();
  const auto memo = std::find_if(records.begin(), records.end(), [](const QStringList &r) {
    return r.at(0) == QLatin1String("left-out.csv") && r.at(1) == QLatin1String("5");
  });
  ASSERT_NE(memo, records.end());
  EXPECT_EQ(memo->at(8), QStringLiteral("Cafe \"Le Bar\", Paris"));
  EXPECT_TRUE(run.Out.contains(",\"Cafe \"\"Le Bar\"\", Paris\","));

  const TRun report = Run(
      {"--preview", "--format", "report", "--profile", "Multi", "%d/two.csv", "%d/left-out.csv"});
  ASSERT_EQ(report.Status, 0) << report.Err.toStdString();
  const QList<QStringList> rows = CsvRecords(QString::fromUtf8(report.Out), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.at(0).join(QLatin1Char(',')), QStringLiteral("input,item,position,name,value"));
  for (const QStringList &r : rows)
    EXPECT_EQ(r.size(), 5) << r.join(QLatin1Char('|')).toStdString();
  for (const QStringList &wanted :
       {QStringList{"two.csv", "fact", "", "profile", "Multi"},
        QStringList{"two.csv", "fact", "", "separator", "comma"},
        QStringList{"two.csv", "fact", "", "records_written", "2"},
        QStringList{"two.csv", "column", "2", "Account", "ACCOUNT"},
        QStringList{"left-out.csv", "fact", "", "date_order_proven", "true"},
        QStringList{"left-out.csv", "left_out", "3", "bad-amount", "the amount cannot be read"},
        QStringList{"left-out.csv", "left_out", "4", "zero-amount", "zero amount"}})
    EXPECT_TRUE(rows.contains(wanted)) << wanted.join(QLatin1Char('|')).toStdString();
  const auto doubt = std::find_if(rows.begin(), rows.end(), [](const QStringList &r) {
    return r.at(1) == QLatin1String("doubt");
  });
  ASSERT_NE(doubt, rows.end());
  EXPECT_EQ(doubt->mid(0, 4), QStringList({"left-out.csv", "doubt", "3", "amount"}));
}

// A split transaction is written as one record per part; each names the
// source line of the row it came from, and the records after it keep
// theirs.
TEST_F(HeadlessRunTest, PreviewSplitRecordsKeepTheirLine) {
  Write(D + "shared/CSV Mappings/Splits.csvmap",
        "DATE=Date\r\nAMOUNT=Amount\r\nNAME=Description\r\nSPLITCOUNT=2\r\nSPLIT1=Food\r\n"
        "SPLIT2=Fuel\r\nHASHEADER=1\r\nFIELDSEPARATOR=,\r\n");
  Write(D + "split.csv", "Date,Description,Amount,Food,Fuel\n01/05/2025,Store,-30.00,10.00,20.00\n"
                         "01/06/2025,Cafe,-4.50,,\n");
  const TRun run = Run({"--preview", "--format", "json", "--profile", "Splits", "%d/split.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(run.Out).object();
  const QJsonArray transactions = root.value("transactions").toArray();
  ASSERT_EQ(transactions.size(), 3) << run.Out.toStdString();
  const std::pair<int, const char *> wanted[] = {{2, "-10.00"}, {2, "-20.00"}, {3, "-4.50"}};
  for (qsizetype i = 0; i < transactions.size(); ++i) {
    const QJsonObject t = transactions.at(i).toObject();
    EXPECT_EQ(t.value("source_line").toInt(), wanted[i].first) << i;
    EXPECT_EQ(t.value("amount").toString(), QLatin1String(wanted[i].second)) << i;
  }
  EXPECT_EQ(root.value("inputs").toArray().at(0).toObject().value("records_written").toInt(), 3);
}

// The preview says how each input was read: the proven date order, a
// profile that did not fit, the encoding chosen.
TEST_F(HeadlessRunTest, PreviewSaysHowInputsWereRead) {
  const TRun run =
      Run({"--preview", "--encoding", "utf-8", "--profile", "MyBank", "%d/dmy.csv", "%d/semi.csv"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QString out = QString::fromUtf8(run.Out);
  EXPECT_TRUE(
      out.contains("Input: dmy.csv\n  Profile:       MyBank\n  Encoding:      utf-8, chosen\n"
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
  // Standard input named twice is a note.
  const QStringList args = {"%d/s.csv", "-", "-", "%d/o.qfx"};
  const QByteArray in = Read(D + "s.csv");
  EXPECT_TRUE(Run(args, {}, in).Err.contains("Standard input named twice"));
  const TRun quiet = Run(QStringList{"--quiet"} + args, {}, in);
  EXPECT_EQ(quiet.Status, 0);
  EXPECT_EQ(quiet.Err, QString());
  // An input that cannot be read is an error, in a quiet run too.
  const TRun unread = Run({"--quiet", "%d/s.csv", "%d/gone.csv", "%d/o.qfx"});
  EXPECT_EQ(unread.Status, 1);
  EXPECT_TRUE(unread.Err.contains("gone.csv: No such file or directory"));
  EXPECT_TRUE(unread.Qfx.isEmpty());
  const TRun verbose = Run({"--verbose", "%d/s.csv", "%d/o.qfx"});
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

// --- What the writer finds -----------------------------------------------------------

// The values of the lines of a QFX file that start with the tag.
QList<QByteArray> TagValues(const QByteArray &qfx, const QByteArray &tag) {
  QList<QByteArray> values;
  for (const QByteArray &line : qfx.split('\n'))
    if (line.startsWith(tag))
      values.append(line.mid(tag.size()).trimmed());
  return values;
}

// A reference that repeats in a statement (a mandate reference on every
// month's rent) is not the id of its rows, so that none is dropped as a
// duplicate; a doubt names the rows.
TEST_F(HeadlessRunTest, RepeatedReferenceIsNoId) {
  Write(D + "rent.csv", "Buchungstag;Beguenstigter;Mandatsreferenz;Betrag\n"
                        "28.03.2018;V GmbH;M-0001;-800,00\n28.04.2018;V GmbH;M-0001;-800,00\n");
  for (const char *ids : {"--no-deterministic-ids", "--deterministic-ids"}) {
    const TRun run = Run({QLatin1String(ids), "%d/rent.csv", "%d/o.qfx"});
    EXPECT_EQ(run.Status, 0);
    const QList<QByteArray> fitids = TagValues(run.Qfx, "<FITID>");
    ASSERT_EQ(fitids.size(), 2) << ids;
    EXPECT_NE(fitids[0], fitids[1]);
    EXPECT_FALSE(fitids.contains("M-0001"));
    EXPECT_TRUE(run.Err.contains(QLatin1String(
        "ledgrix: rent.csv:2: the reference column repeats \"M-0001\" (lines 2, 3); it is not "
        "used as the transaction id, so that none of these rows is dropped as a duplicate.\n")))
        << run.Err.toStdString();
  }
  EXPECT_EQ(Run({"--strict", "%d/rent.csv", "%d/o.qfx"}).Status, 3);
}

// "&", "<" and ">" are written as entity references; characters the output
// encoding cannot hold raise one doubt per input with an example, and the
// Unicode output encoding keeps them.
TEST_F(HeadlessRunTest, MarkupAndUnwritableCharacters) {
  Write(D + "text.csv", "Date,Payee,Amount\n01/15/2024,AT&T <b>,-10.00\n"
                        "01/16/2024,\xD0\x9F\xD1\x8F\xD1\x82\xD1\x91\xD1\x80\xD0\xBE\xD1\x87\xD0"
                        "\xBA\xD0\xB0,-5.00\n01/17/2024,Stra\xC3\x9F"
                        "e,-3.00\n");
  const TRun western = Run({"%d/text.csv", "%d/o.qfx"});
  EXPECT_EQ(western.Status, 0);
  EXPECT_EQ(TagValues(western.Qfx, "<NAME>"), (QList<QByteArray>{"AT&amp;T &lt;b&gt;", "?????????",
                                                                 "Stra\xDF"
                                                                 "e"}));
  // Code page 1252 holds the "ß": only the Cyrillic payee (and its memo) is lost.
  EXPECT_TRUE(western.Err.contains(QStringLiteral(
      "ledgrix: text.csv:3: 18 characters in 1 row could not be written in the \"Western\" "
      "output encoding (\"Пятёрочка\" is written as \"?????????\"); the \"Unicode\" output "
      "encoding (--output-encoding unicode) keeps them.\n")))
      << western.Err.toStdString();
  EXPECT_EQ(western.Err.count(QLatin1String("could not be written")), 1);
  const TRun unicode = Run({"--output-encoding", "unicode", "%d/text.csv", "%d/o.qfx"});
  EXPECT_EQ(unicode.Status, 0);
  EXPECT_EQ(unicode.Err, QString());
  EXPECT_TRUE(unicode.Qfx.contains("<NAME>\xD0\x9F\xD1\x8F\xD1\x82"));
}

// Deterministic ids of payees with "&", "<" and ">" are those written before
// these characters became entity references (taken from the earlier
// writer), so that files users already imported keep their ids.
TEST_F(HeadlessRunTest, DeterministicIdsOfMarkupPayeesUnchanged) {
  Write(D + "amp.csv", "Date,Payee,Amount\n01/15/2024,AT&T <b>,-10.00\n"
                       "01/16/2024,<<<<<xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx,-5.00\n"
                       "01/17/2024,& Sons <br>Ltd,-3.00\n01/18/2024,Tom & Jerry,4.00\n");
  const TRun run = Run({"--deterministic-ids", "%d/amp.csv", "%d/o.qfx"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(TagValues(run.Qfx, "<FITID>"),
            (QList<QByteArray>{"R38213187", "R2281561033", "R3997600073", "R3924216101"}));
}

// An undated row's deterministic id comes from its input, line, amount and
// payee: another clock gives the same ids.
TEST_F(HeadlessRunTest, UndatedRowIdDoesNotFollowTheClock) {
  Write(D + "undated.csv", "Date,Payee,Amount\n01/15/2024,A,-10.00\n,Shop & Co,-3.00\n"
                           ",Shop & Co,-3.00\n");
  const TRun first = Run({"--deterministic-ids", "%d/undated.csv", "%d/o.qfx"});
  FClock = {[] { return QDateTime(QDate(2025, 8, 2), QTime(9, 30, 1)); }, [] { return 3600; }};
  const TRun second = Run({"--deterministic-ids", "%d/undated.csv", "%d/o.qfx"});
  const QList<QByteArray> ids = TagValues(first.Qfx, "<FITID>");
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(QSet<QByteArray>(ids.begin(), ids.end()).size(), 3);
  const QList<QByteArray> again = TagValues(second.Qfx, "<FITID>");
  ASSERT_EQ(again.size(), 3);
  // The undated rows come first; their ids do not depend on the clock. The
  // dated row's id carries its date text with the zone's offset.
  EXPECT_EQ(TagValues(second.Qfx, "<NAME>"),
            (QList<QByteArray>{"Shop &amp; Co", "Shop &amp; Co", "A"}));
  EXPECT_EQ(again.mid(0, 2), ids.mid(0, 2));
  EXPECT_NE(again[2], ids[2]);
  EXPECT_NE(TagValues(first.Qfx, "<DTPOSTED>").value(0),
            TagValues(second.Qfx, "<DTPOSTED>").value(0));
}

// --from and --to keep the transactions of a date range; the others are
// left out and listed in the read report.
TEST_F(HeadlessRunTest, DateRangeKeepsTheTransactionsInIt) {
  Write(D + "range.csv", "Date,Payee,Amount\n2024-01-31,A,-1.00\n2024-02-01,B,-2.00\n"
                         "2024-02-29,C,-3.00\n2024-03-01,D,-4.00\n");
  const TRun run = Run({"--from", "2024-02-01", "--to", "2024-02-29", "%d/range.csv", "%d/o.qfx"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(TagValues(run.Qfx, "<TRNAMT>"), (QList<QByteArray>{"-2.00", "-3.00"}));
  const TRun preview =
      Run({"--preview", "--format", "json", "--from", "2024-02-01", "%d/range.csv"});
  const QJsonArray leftOut = QJsonDocument::fromJson(preview.Out)
                                 .object()
                                 .value(QStringLiteral("inputs"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("left_out"))
                                 .toArray();
  ASSERT_EQ(leftOut.size(), 1);
  EXPECT_EQ(leftOut.at(0).toObject().value(QStringLiteral("line")).toInt(), 2);
  EXPECT_EQ(Run({"--from", "2024-03-02", "--to", "2024-03-01", "%d/range.csv", "%d/o.qfx"}).Status,
            2);
  EXPECT_EQ(Run({"--from", "1.2.2024", "%d/range.csv", "%d/o.qfx"}).Status, 2);
}

// --no-clobber refuses an existing output and leaves it as it is.
TEST_F(HeadlessRunTest, NoClobberKeepsAnExistingOutput) {
  Write(D + "kept.qfx", "old");
  const TRun run = Run({"--no-clobber", "%d/s.csv", "%d/kept.qfx"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Err.contains(QLatin1String("kept.qfx: exists"))) << run.Err.toStdString();
  EXPECT_EQ(Read(D + "kept.qfx"), QByteArray("old"));
  EXPECT_EQ(Run({"--no-clobber", "%d/s.csv", "%d/o.qfx"}).Status, 0);
}

TEST_F(HeadlessRunTest, ListProfilesPrintsTheSavedOnes) {
  const TRun run = Run({"--list-profiles"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, QByteArray("Multi\nMyBank\n"));
}

// --save-profile keeps the mapping a run read with, as a profile the next
// run (and the window) finds by name.
TEST_F(HeadlessRunTest, SaveProfileKeepsTheMapping) {
  const TRun saved = Run({"--save-profile", "Semi", "%d/semi.csv", "%d/o.qfx"});
  ASSERT_EQ(saved.Status, 0) << saved.Err.toStdString();
  EXPECT_TRUE(QFile::exists(D + "shared/CSV Mappings/Semi.csvmap"));
  EXPECT_EQ(Run({"--list-profiles"}).Out, QByteArray("Multi\nMyBank\nSemi\n"));
  const TRun again = Run({"Semi", "%d/semi.csv", "%d/o.qfx"});
  ASSERT_EQ(again.Status, 0) << again.Err.toStdString();
  EXPECT_EQ(TagValues(again.Qfx, "<TRNAMT>"), (QList<QByteArray>{"-4.50", "-6.25"}));
  EXPECT_EQ(Run({"--save-profile", "../x", "%d/semi.csv", "%d/o.qfx"}).Status, 2);
}

} // namespace
