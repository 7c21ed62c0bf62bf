/*
 * Runs a statement conversion from end to end on small input files: settings text becomes workflow
 * options, files or pasted text become transactions, and transactions become a prepared list or a
 * written QFX file. The workflow tests share a fixture holding a temporary folder, one workflow
 * object and the messages it sends. Options are set on the workflow, and a load or reload then
 * applies them, so a test that changes an option after loading must reload or rebuild before it
 * looks at the result. Many tests check what must not change as well: a refused, cancelled or
 * unreadable input leaves earlier work in place.
 */
#include "app/CommandLine.h"
#include "app/Workflow.h"

#include "import/CSVConfig.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"

#include "infra/Progress.h"
#include "infra/Types.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// Writes the bytes exactly as given, with no text-mode translation, so CRLF line ends, NUL bytes
// and deliberate encodings reach the loader unchanged. Opening with WriteOnly truncates, so a
// second call with the same name replaces the file, which the cancel test relies on. The QFile
// destructor flushes and closes before the caller can use the returned path.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// A file that cannot be opened reads as an empty array, so a missing output shows up as a failed
// contains() check in the calling test.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists the amounts in the order of w.transactions, which is load order and not the date order of
// PrepareTransactionList. Unchecked rows are included. Callers compare the doubles exactly, with
// no tolerance.
QList<double> Amounts(const TConversionWorkflow &w) {
  QList<double> list;
  for (const TParsedTransaction *t : w.transactions)
    list.append(t->Amount());
  return list;
}

// --- Options from settings -------------------------------------------------

struct OptionsCase {
  const char *name;
  QString ini;
  QString country;
  // Receives the options that were read and makes the checks itself, so each case tests only the
  // fields it cares about.
  std::function<void(const TWorkflowOptions &)> check;
};

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

// The country supplies the defaults for what the settings text leaves out, which is why both are
// part of the case.
TEST_P(OptionsTest, ReadFromSettings) {
  TReadOnlySettingsSource s;
  s.LoadText(GetParam().ini);
  GetParam().check(ReadWorkflowOptions(s, GetParam().country, false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"UsDefaults", "", "us",
                    [](const TWorkflowOptions &o) {
                      // With no settings text at all, these values are the defaults for the given
                      // country. The next case holds only a section header and gets CAD and 2 in
                      // place of USD and 3000.
                      EXPECT_EQ(o.Currency, QStringLiteral("USD"));
                      EXPECT_EQ(o.INTUBID, QStringLiteral("3000"));
                      EXPECT_FALSE(o.ForceCurrency);
                      EXPECT_EQ(o.InputEncoding, QStringLiteral("[auto]"));
                      EXPECT_EQ(o.InputDateFormat, QStringLiteral("M/D/Y"));
                      EXPECT_EQ(o.OutputEncoding, QStringLiteral("Western"));
                      EXPECT_EQ(o.QFXTarget, 0);
                      EXPECT_EQ(o.OutputDecimals, 2);
                      EXPECT_TRUE(o.MemoFromName);
                      EXPECT_FALSE(o.AllowEmptyName);
                    }},
        OptionsCase{"CanadianDefaults", "[main]\n", "ca",
                    [](const TWorkflowOptions &o) {
                      EXPECT_EQ(o.Currency, QStringLiteral("CAD"));
                      EXPECT_EQ(o.INTUBID, QStringLiteral("2"));
                      EXPECT_FALSE(o.ForceCurrency);
                      EXPECT_EQ(
                          o.INTUBIDSupports,
                          QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT"));
                    }},
        OptionsCase{"SavedValues",
                    "[main]\ninputencoding=UTF8\nBranchNumberList=2\nqfxversion=YNAB\n"
                    "DefaultCurrency=EUR\nForceCurrency=0\ncreditcardswitch=1\n"
                    "INTUBID=1234\nDefaultBankID=021000021\nmemopayeeduplicate=0\n"
                    "[main_BranchNumberList]\n0=001\n1=002\n",
                    "us",
                    [](const TWorkflowOptions &o) {
                      EXPECT_EQ(o.InputEncoding, QStringLiteral("UTF8"));
                      // The list is stored in two places: BranchNumberList=2 in the main section
                      // gives the number of entries, and the main_BranchNumberList section holds
                      // them under the keys 0 and 1. The entries stay text, so the leading zeros
                      // of 001 and 002 survive.
                      EXPECT_EQ(o.BranchIDList, (QStringList{"001", "002"}));
                      // The target is saved by name but held as a number: YNAB reads back as 3.
                      EXPECT_EQ(o.QFXTarget, 3);
                      EXPECT_EQ(o.Currency, QStringLiteral("EUR"));
                      EXPECT_FALSE(o.ForceCurrency);
                      EXPECT_EQ(o.CreditCardSwitch, 1);
                      EXPECT_EQ(o.INTUBID, QStringLiteral("1234"));
                      EXPECT_EQ(o.BankID, QStringLiteral("021000021"));
                      EXPECT_FALSE(o.MemoFromName);
                    }},
        OptionsCase{"UnlistedValuesSelectFirstEntry",
                    "[main]\ninputencoding=Klingon\ninputdateformat=Q/Q/Q\nofxoutputencoding=x\n"
                    "qfxversion=Quicken 1999\nDefaultCurrency=ZZZ\noutputdecimals=42\n",
                    "us",
                    [](const TWorkflowOptions &o) {
                      // A saved choice that is not in its list is not kept and raises no error:
                      // Klingon gives [auto] and Q/Q/Q gives M/D/Y.
                      EXPECT_EQ(o.InputEncoding, QStringLiteral("[auto]"));
                      EXPECT_EQ(o.InputDateFormat, QStringLiteral("M/D/Y"));
                      EXPECT_EQ(o.OutputEncoding, QStringLiteral("Western"));
                      EXPECT_EQ(o.QFXTarget, 0);
                      // The expected value is taken from the list itself, so the check holds
                      // whichever currency comes first.
                      EXPECT_EQ(o.Currency, TAmountHelper::Currencies().first());
                      // A number that is too large ends at 6 and does not go back to the default
                      // of 2.
                      EXPECT_EQ(o.OutputDecimals, 6);
                    }}),
    CaseName());

// Both "-" and "_" separate language from region, and the region comes back in lower case. A
// language without a region gives an empty string, not a guess such as "de" for German.
TEST(OptionsTest, CountryOfLanguage) {
  EXPECT_EQ(CountryOfLanguage(QStringLiteral("en-CA")), QStringLiteral("ca"));
  EXPECT_EQ(CountryOfLanguage(QStringLiteral("fr_CA")), QStringLiteral("ca"));
  EXPECT_EQ(CountryOfLanguage(QStringLiteral("de")), QString());
}

// --- The workflow ----------------------------------------------------------

const QByteArray kChecking = "Date,Description,Amount\r\n"
                             "01/05/2025,STARBUCKS STORE 1234,-5.75\r\n"
                             "01/06/2025,ACME PAYROLL,2150.00\r\n"
                             "01/07/2025,WHOLE FOODS MARKET,-84.12\r\n";

// GoogleTest builds a new fixture for each test, so no folder, loaded source or message carries
// over from one test to the next.
class WorkflowTest : public ::testing::Test {
protected:
  // The options must be in place before a test loads anything, because loading uses them. Tests
  // that need other values change w.options afterwards.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The folder path carries its own trailing slash; keep it when changing the name.
    w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
    QDir().mkpath(w.ProfilesFolder);
    w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
    // Collects the message texts and drops their kind. Tests check this list both for what was
    // said and for silence.
    w.OnMessage = [this](TMessageKind, const QString &m) { messages.append(m); };
  }
  // Declared before the workflow and so destroyed after it: the folder and its files are removed
  // only once the workflow is gone.
  QTemporaryDir dir;
  TConversionWorkflow w;
  QStringList messages;
};

TEST_F(WorkflowTest, LoadsCsvIntoTransactions) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  EXPECT_EQ(Amounts(w), (QList<double>{-5.75, 2150.0, -84.12}));
  EXPECT_EQ(w.LoadList.size(), 1);
  EXPECT_EQ(w.accountMapping.Groups().size(), 1);
  // The file has no account column, so its rows share one group with an empty AccountID, and that
  // group still gets the generated number 1000001.
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountID, QString());
  EXPECT_EQ(w.accountMapping.Groups()[0].Account->TargetAccountID(), QStringLiteral("1000001"));
  // Loading also collects the payees: the three different descriptions give three rename entries.
  EXPECT_EQ(w.renameTables.Payee.size(), 3);
  EXPECT_TRUE(w.HelpText.isEmpty()); // a file load ends by emptying the help text
  EXPECT_TRUE(messages.isEmpty());
  // A reload returns the number of transactions and, unlike the first load, leaves a help text
  // that reports it.
  EXPECT_EQ(w.ReloadFile(), 3);
  EXPECT_EQ(w.HelpText,
            QStringLiteral("The file is loaded and 3 bank or credit card transactions are found."));
}

TEST_F(WorkflowTest, ChargesPositiveNegatesEachFileOnce) {
  w.options.CreditCardSwitch = 1;
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "b.csv", kChecking)));
  EXPECT_EQ(Amounts(w), (QList<double>{5.75, -2150.0, 84.12, 5.75, -2150.0, 84.12}));
}

TEST_F(WorkflowTest, SeveralInputsShareOneAccount) {
  const QByteArray withAccount = "Date,Account,Description,Amount\n"
                                 "01/05/2025,Checking 1234,COFFEE,-5.75\n"
                                 "01/03/2025,Checking 1234,RENT,-900.00\n";
  const QByteArray withAccountUpper = "Date,Account,Description,Amount\n"
                                      "01/04/2025,CHECKING 1234,SALARY,1000.00\n";
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", withAccount)));
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "b.csv", withAccountUpper)));
  ASSERT_EQ(w.transactions.size(), 3);
  // "Checking 1234" and "CHECKING 1234" count as one account, so the second file opens no new
  // group.
  EXPECT_EQ(w.accountMapping.Groups().size(), 1);
  const QList<TParsedTransaction *> list = w.PrepareTransactionList();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->Account(), list[2]->Account());
  // The January dates are 5 and 3 in the first file and 4 in the second. Sorted, they give
  // -900.00, 1000.00, -5.75, so the second file's row lands between the two rows of the first.
  EXPECT_EQ(list[0]->Amount(), -900.0); // date order within the account
  EXPECT_EQ(list[1]->Amount(), 1000.0);
}

TEST_F(WorkflowTest, UncheckedTransactionsAreNotWritten) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  // The check mark is read when the list is prepared, so it can be changed at any time after
  // loading without a rebuild.
  w.transactions[1]->SetSelected(false);
  EXPECT_EQ(w.PrepareTransactionList().size(), 2);
}

// A rebuild without a new parse (display or payee options, rename tables)
// keeps the user's check marks and sign changes; a new parse checks every
// row again and says how many marks it undid.
TEST_F(WorkflowTest, MarksSurviveRebuildsAndAReparseCountsThem) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  w.transactions[1]->SetSelected(false);
  // The return value is the number of transactions changed.
  EXPECT_EQ(w.ChangeSign({w.transactions[0]}), 1);
  w.options.SwitchPayeeAndMemo = true;
  // Applies the payee option to the transactions already parsed. The unchecked row and the 5.75
  // that was -5.75 in the file must both come through.
  w.RebuildTransactionList();
  EXPECT_FALSE(w.transactions[1]->Selected());
  EXPECT_EQ(Amounts(w), (QList<double>{5.75, 2150.0, -84.12}));
  EXPECT_EQ(w.ReloadFile(), 3);
  EXPECT_EQ(w.PrepareTransactionList().size(), 3);
  EXPECT_EQ(Amounts(w), (QList<double>{-5.75, 2150.0, -84.12}));
  // The two marks are the unchecked second row and the changed sign of the first.
  EXPECT_TRUE(w.HelpText.contains(QLatin1String("2 manual check marks")))
      << w.HelpText.toStdString();
}

TEST_F(WorkflowTest, ChangeSignTwiceRestoresAmountsAndParts) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  TParsedTransaction *t = w.transactions[2];
  // The part is read again through this pointer after each sign change, so the transaction must
  // hold this very object and not a copy of it.
  auto *part = new TParsedTransaction();
  part->SetAmount(-4.12);
  // A result of zero or more means the part was accepted. Nothing after this makes sense without
  // it, hence the ASSERT.
  ASSERT_GE(t->AddSplitTransaction(part), 0);
  // The sign change must reach the parts too, or they would no longer agree with their
  // transaction: -84.12 and -4.12 become 84.12 and 4.12 together.
  w.ChangeSign({t});
  EXPECT_EQ(t->Amount(), 84.12);
  EXPECT_EQ(part->Amount(), 4.12);
  w.ChangeSign({t});
  EXPECT_EQ(t->Amount(), -84.12);
  EXPECT_EQ(part->Amount(), -4.12);
  // Back where the file put it: nothing for a reload to undo.
  w.ReloadFile();
  EXPECT_FALSE(w.HelpText.contains(QLatin1String("manual")));
}

TEST_F(WorkflowTest, ReloadParsesEverySourceInLoadOrder) {
  const QByteArray second = "Date,Description,Amount\n02/01/2025,RENT,-900.00\n";
  // Takes several files in one call and keeps their order: three rows of a.csv, then one of b.csv.
  ASSERT_TRUE(
      w.LoadSourceFiles({WriteFile(dir, "a.csv", kChecking), WriteFile(dir, "b.csv", second)}));
  EXPECT_EQ(w.transactions.size(), 4);
  w.options.CreditCardSwitch = 1;
  // The switch was set after loading, so the reload has to apply it to every source. The last
  // amount, 900.00, shows that the second file was parsed again as well.
  EXPECT_EQ(w.ReloadFile(), 4);
  EXPECT_EQ(Amounts(w), (QList<double>{5.75, -2150.0, 84.12, 900.0}));
}

TEST_F(WorkflowTest, PastedRowsSurviveAReload) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  // A paste replaces the loaded file, which is why the reload below finds one transaction and not
  // four.
  ASSERT_TRUE(w.LoadClipboardText(QStringLiteral("Date\tDescription\tAmount\n"
                                                 "3/4\tCafe\t-4.00\n")));
  w.options.Year = 2019; // the year box
  // No file stands behind pasted text, so the reload must work from the lines kept in memory. The
  // date 3/4 has no year; with month first and the year option at 2019 it becomes 4 March 2019.
  EXPECT_EQ(w.ReloadFile(), 1);
  ASSERT_EQ(w.transactions.size(), 1);
  EXPECT_EQ(DecodeDate(w.transactions[0]->Date()), QDate(2019, 3, 4));
}

// Browse reads every chosen file first: unreadable ones (a folder, a file
// removed after it was chosen, an unsupported type) are named in one message
// and the loaded work stays unless at least one file was read.
// A file of another type: a PDF's start, with NUL bytes.
const char kBinaryBytes[] = "%PDF-1.4\n\x00\x01\x02\x03 stream";
// The length is passed because the data holds a NUL byte: built from the pointer alone, the array
// would end right after the first line. The -1 leaves out the terminator of the literal.
const QByteArray kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);

TEST_F(WorkflowTest, UnreadableChoicesKeepTheLoadedWork) {
  ASSERT_TRUE(w.LoadSourceFiles({WriteFile(dir, "a.csv", kChecking)}));
  // Writing the file and then removing it gives a path that was once valid, like a file deleted
  // between choosing and reading.
  const QString removed = WriteFile(dir, "gone.csv", kChecking);
  QFile::remove(removed);
  messages.clear();
  EXPECT_FALSE(w.LoadSourceFiles({dir.path(), removed, WriteFile(dir, "x.pdf", kBinary)}));
  EXPECT_EQ(w.transactions.size(), 3);
  // Three choices fail, yet there is one message for all of them, not one for each.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QLatin1String("gone.csv")));
  EXPECT_TRUE(messages[0].contains(QLatin1String("x.pdf")));
  // One good file among bad ones replaces the work.
  const QByteArray other = "Date,Description,Amount\n02/01/2025,RENT,-900.00\n";
  // One readable file is enough for the call to succeed and to clear the three earlier rows.
  EXPECT_TRUE(w.LoadSourceFiles({removed, WriteFile(dir, "b.csv", other)}));
  EXPECT_EQ(Amounts(w), (QList<double>{-900.0}));
}

// The field-separator box overrides detection and a profile's separator for
// files, not for pasted text.
TEST_F(WorkflowTest, FieldSeparatorChoiceOverridesDetection) {
  // Detection takes the comma (more cells); the file means semicolons.
  const QString path = WriteFile(dir, "s.csv",
                                 "Date;Description;Amount\n01/05/2025;Cafe, bar, shop;-4,50\n"
                                 "01/06/2025;Rent, flat;-900,00\n");
  ASSERT_TRUE(w.LoadSourceFiles({path}));
  w.options.FieldSeparator = 2; // semicolon
  // The choice takes effect when the kept source is parsed again.
  EXPECT_EQ(w.ReloadFile(), 2);
  EXPECT_EQ(w.conf.CFieldSeparator, QLatin1Char(';'));
  // Once semicolons separate the fields, the comma inside an amount is the decimal mark: -4,50
  // reads as -4.5.
  EXPECT_EQ(Amounts(w), (QList<double>{-4.5, -900.0}));
  // The option still says semicolon here, but the pasted text is split at its tabs.
  ASSERT_TRUE(w.LoadClipboardText(QStringLiteral("Date\tDescription\tAmount\n"
                                                 "01/05/2025\tCafe\t-4.00\n")));
  EXPECT_EQ(w.conf.CFieldSeparator, QLatin1Char('\t'));
}

TEST_F(WorkflowTest, EncodingChangeReadsTheFileAgain) {
  // "Müller" in UTF-8 reads as two characters under Windows-1252.
  const QString path =
      WriteFile(dir, "u.csv", "Date,Description,Amount\n01/05/2025,M\xC3\xBCller,-1.00\n");
  w.options.InputEncoding = QStringLiteral("Western (ANSI)");
  // Under the Western setting the bytes C3 BC become two characters, and it is this wrongly
  // decoded text that the workflow keeps.
  ASSERT_TRUE(w.LoadSourceFiles({path}));
  const QString before = w.transactions[0]->Payee();
  w.options.InputEncoding = QStringLiteral("UTF8");
  // Without the flag only the kept lines are parsed again, so the new encoding has no effect yet.
  // With true, the file's bytes are read and decoded anew.
  w.ReloadFile(false);
  EXPECT_EQ(w.transactions[0]->Payee(), before); // same decoded text
  w.ReloadFile(true);
  EXPECT_EQ(w.transactions[0]->Payee(), QStringLiteral("M\u00FCller"));
  // A file that vanished keeps its lines, with a message.
  QFile::remove(path);
  messages.clear();
  // The file is gone, so the one transaction comes from the kept lines and the single message
  // tells of the failed read.
  EXPECT_EQ(w.ReloadFile(true), 1);
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(WorkflowTest, CancelBeforeClearingKeepsTheLoadedWork) {
  const QString path = WriteFile(dir, "a.csv", kChecking);
  ASSERT_TRUE(w.LoadSourceFiles({path}));
  const QStringList lines = w.Sources.first().Lines;
  // Comparing this counter shows more than comparing contents: work that was cleared and then
  // rebuilt the same would still change it.
  const quint64 clearings = w.Clearings;
  const QString other =
      WriteFile(dir, "b.csv", "Date,Description,Amount\n02/01/2025,RENT,-900.00\n");
  {
    // The progress object lives only in this block. It is cancelled before any work starts, so the
    // three operations below all meet a cancellation that is already set.
    TProgress progress([](int) { return true; });
    TProgress::CancelCurrent();
    // Browse, Paste and an encoding change each stop before they clear.
    EXPECT_FALSE(w.LoadSourceFiles({other, dir.path()}));
    EXPECT_FALSE(w.LoadClipboardText(QStringLiteral("Date\tAmount\n01/05/2025\t-3.50\n")));
    // The file now holds one row instead of three. A result of 3 therefore proves that the reload
    // kept the old lines and did not take the new content.
    WriteFile(dir, "a.csv", "Date,Description,Amount\n01/05/2025,ONLY ONE,-1.00\n");
    EXPECT_EQ(w.ReloadFile(true), 3);
  }
  EXPECT_EQ(w.Clearings, clearings);
  EXPECT_EQ(w.transactions.size(), 3);
  ASSERT_EQ(w.Sources.size(), 1);
  EXPECT_EQ(w.Sources.first().Lines, lines);
  // Cancelling is silent, even though one of the chosen paths was a folder that could not be read
  // as a file.
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorkflowTest, RenameRulesAndPayeeOptionsApply) {
  // A rule is one line, pattern=replacement, where * stands for any text: STARBUCKS* matches
  // "STARBUCKS STORE 1234". The rules are set before the load, which applies them.
  w.renameTables.Payee = {QStringLiteral("STARBUCKS*=Starbucks")};
  w.renameTables.PayeeCategory = {QStringLiteral("*PAYROLL*=Salary")};
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  EXPECT_EQ(w.transactions[0]->MappedPayee(), QStringLiteral("Starbucks"));
  EXPECT_EQ(w.transactions[1]->MappedCategory(), QStringLiteral("Salary"));
  // A payee that no payee rule matches gets an entry with an empty replacement, ready to be filled
  // in.
  EXPECT_TRUE(w.renameTables.Payee.contains(QStringLiteral("ACME PAYROLL=")));
}

TEST_F(WorkflowTest, ProfileMappingIsUsedAndGivesOutputValues) {
  TCSVConfig profile;
  // Gives every field a starting value, so the lines below set only what this profile needs.
  ResetCSVConfig(profile);
  profile.DateField = QStringLiteral("When");
  profile.AmountField = QStringLiteral("Value");
  profile.NameField = QStringLiteral("Who");
  profile.OutputAccountID = QStringLiteral("555555");
  profile.OutputBankID = QStringLiteral("011000015");
  ASSERT_TRUE(SaveCSVProfile(w.ProfilesFolder, QStringLiteral("MyBank"), profile));
  // The Value2 column is a decoy: the profile asks for Value, so a match on the beginning of the
  // name could pick up the -99 amounts.
  const QString file = WriteFile(dir, "p.csv",
                                 "When,Who,Value,Value2\n"
                                 "01/05/2025,Cafe,-5.00,-99\n"
                                 "01/06/2025,Shop,-7.00,-99\n");
  const QString out = dir.filePath("out.qfx");
  // The arguments are the profile name, the input file and the output file, in this order. The
  // profile is found by name in the ProfilesFolder it was just saved to.
  const TCommandLineResult r =
      LoadFromCommandLine(w, {QStringLiteral("MyBank"), file, out}, false, [](const QString &) {});
  EXPECT_TRUE(r.Written);
  EXPECT_EQ(w.SelectedProfile, QStringLiteral("MyBank"));
  EXPECT_EQ(Amounts(w), (QList<double>{-5.0, -7.0}));
  // The profile's bank number is copied into the options, and the written file below carries it
  // along with the account number.
  EXPECT_EQ(w.options.BankID, QStringLiteral("011000015"));
  const QByteArray qfx = ReadAll(out);
  EXPECT_TRUE(qfx.contains("<ACCTID>555555"));
  EXPECT_TRUE(qfx.contains("<BANKID>011000015"));
}

TEST_F(WorkflowTest, ProfileFindingNothingFallsBackToDetection) {
  TCSVConfig profile;
  ResetCSVConfig(profile);
  // Neither column name occurs in the file, so the profile can find no transactions and the
  // columns have to be detected.
  profile.DateField = QStringLiteral("Nowhere");
  profile.AmountField = QStringLiteral("Missing");
  ASSERT_TRUE(SaveCSVProfile(w.ProfilesFolder, QStringLiteral("Wrong"), profile));
  w.SelectedProfile = QStringLiteral("Wrong");
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  EXPECT_EQ(w.transactions.size(), 3);
  // The profile stays selected for later sources; this one is named.
  EXPECT_EQ(w.SelectedProfile, QStringLiteral("Wrong"));
  EXPECT_EQ(w.FallenBackSources, QStringList{QStringLiteral("a.csv")});
  EXPECT_EQ(messages, QStringList{QStringLiteral("The profile Wrong does not fit a.csv; its "
                                                 "columns were detected automatically.")});
}

TEST_F(WorkflowTest, NoTransactionsGivesMessage) {
  w.LoadSourceFile(WriteFile(dir, "n.csv", "just some words\nand more words\n"));
  EXPECT_TRUE(w.transactions.isEmpty());
  EXPECT_EQ(messages, QStringList{QStringLiteral(
                          "I could not find any transactions in this file. Please check the source "
                          "tab.")});
}

// A file of another type is not read; a delimited export under another
// name (".tab", ".dat") is read as text.
TEST_F(WorkflowTest, UnsupportedExtensionReadsNothing) {
  EXPECT_FALSE(w.LoadSourceFile(WriteFile(dir, "a.pdf", kBinary)));
  EXPECT_TRUE(w.transactions.isEmpty());
  // The refused file leaves no raw text behind either, so there is nothing for a later parse to
  // pick up.
  EXPECT_TRUE(w.RawLines.isEmpty());
  EXPECT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.tab", kChecking)));
  EXPECT_EQ(w.transactions.size(), 3);
}

TEST_F(WorkflowTest, XlsWorkbookLoads) {
  ASSERT_TRUE(w.LoadSourceFile(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls")));
  EXPECT_EQ(Amounts(w), (QList<double>{-12.5, 2500.0, 0.3}));
  EXPECT_EQ(w.transactions[0]->Payee(), QStringLiteral("Café Müller"));
  // The date cell holds a time of day as well, and 13:00 has to survive the conversion.
  EXPECT_EQ(w.transactions[0]->Date(), EncodeDate(QDate(2024, 3, 5), QTime(13, 0)));
}

TEST_F(WorkflowTest, XlsxWorkbookLoads) {
  // Second sheet active, inline strings only, a date style, a blank row.
  const QString path = dir.filePath("book.xlsx");
  int err = 0;
  zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // Holds the parts of a minimal workbook. The active tab counts from zero, so 1 selects the sheet
  // "Data", which is found through rId2. Style 1 on the date cells points to the second xf entry,
  // the one that makes them dates.
  const QList<QPair<const char *, QByteArray>> parts = {
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="Notes" r:id="rId1"/><sheet name="Data" r:id="rId2"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/notes.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
      {"xl/styles.xml",
       R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
      {"xl/worksheets/notes.xml",
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>not this sheet</t></is></c></row></sheetData></worksheet>)"},
      {"xl/worksheets/data.xml",
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
       R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c><c r="B1" t="inlineStr"><is><t>Description</t></is></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>)"
       R"(<row r="2"><c r="A2" s="1"><v>45356</v></c><c r="B2" t="inlineStr"><is><t>Bäckerei Süß</t></is></c><c r="C2"><v>-3.2000000000000002</v></c></row>)"
       R"(<row r="4"><c r="A4" s="1"><v>45357</v></c><c r="B4" t="inlineStr"><is><t>Salary</t></is></c><c r="C4"><v>1200</v></c></row>)"
       R"(</sheetData></worksheet>)"}};
  // The loop binds by reference because libzip will use these very buffers later.
  for (const auto &[name, content] : parts) {
    // The last argument, 0, means libzip neither copies nor frees the data. The bytes are read
    // only when the archive is closed, so parts must stay alive until then.
    zip_source_t *src = zip_source_buffer(z, content.constData(), content.size(), 0);
    zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
  }
  // Closing is what writes the archive to disk; the workbook cannot be loaded before this
  // succeeds.
  ASSERT_EQ(zip_close(z), 0);
  ASSERT_TRUE(w.LoadSourceFile(path));
  // The sheet becomes comma-separated lines before parsing. The day number 45356 turns into
  // 2024/03/05, the stored -3.2000000000000002 is shortened to -3.2, and the missing row 3 leaves
  // no empty line.
  EXPECT_EQ(w.RawLines,
            (QStringList{"Date,Description,Amount", QStringLiteral("2024/03/05,Bäckerei Süß,-3.2"),
                         "2024/03/06,Salary,1200"}));
  EXPECT_EQ(Amounts(w), (QList<double>{-3.2, 1200.0}));
  EXPECT_EQ(w.transactions[0]->Payee(), QStringLiteral("Bäckerei Süß"));
}

TEST_F(WorkflowTest, ClipboardTextUsesTabs) {
  ASSERT_TRUE(w.LoadClipboardText(QStringLiteral("Date\tDescription\tAmount\n"
                                                 "01/05/2025\tCafe\t-4.00\n")));
  EXPECT_EQ(Amounts(w), (QList<double>{-4.0}));
  // Empty text is refused before anything is cleared, so the earlier paste stays.
  EXPECT_FALSE(w.LoadClipboardText(QString()));
  EXPECT_EQ(w.transactions.size(), 1); // nothing cleared
}

TEST_F(WorkflowTest, ConvertSetsWriterOptionsFromSettings) {
  w.options.QFXTarget = 0; // "Quicken 2018+": 60-character names
  w.options.BankID = QStringLiteral("021000021");
  w.options.BranchID = QStringLiteral("77");
  w.options.Currency = QStringLiteral("EUR");
  w.options.ForceCurrency = true;
  // The name has 51 characters, within the limit of 60 but long enough that a cut at 32 would end
  // it at "THAT G" and fail the check below.
  const QString longName = QStringLiteral("A VERY LONG MERCHANT NAME THAT GOES PAST THIRTY TWO");
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(
      dir, "a.csv", "Date,Description,Amount\n01/05/2025," + longName.toLatin1() + ",-5.75\n")));
  const QString out = dir.filePath("o.qfx");
  ASSERT_TRUE(w.ConvertToFile(out));
  // The writer has its own options, filled from the workflow's during the conversion, so they are
  // checked after ConvertToFile.
  EXPECT_EQ(w.writeOptions.DefaultBankID, QStringLiteral("021000021"));
  EXPECT_EQ(w.writeOptions.BranchID, QStringLiteral("77"));
  EXPECT_EQ(w.writeOptions.DefaultCurrency, QStringLiteral("EUR"));
  EXPECT_EQ(w.writeOptions.QFXVersion, 0);
  const QByteArray qfx = ReadAll(out);
  EXPECT_TRUE(qfx.contains("<NAME>" + longName.toLatin1())) << qfx.constData();
  EXPECT_TRUE(qfx.contains("<CURDEF>EUR"));
  // The input used bare line feeds; the output has CRLF whatever the source used.
  EXPECT_TRUE(qfx.contains("\r\n"));
}

TEST_F(WorkflowTest, UnwritableOutputReportsFailure) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  // The folders in this path do not exist, and saving must not create them.
  const QString out = dir.filePath("no/such/folder/o.qfx");
  EXPECT_FALSE(w.ConvertToFile(out));
  ASSERT_EQ(messages.size(), 1);
  // The message names the file and the system's reason.
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot save to this file: ") + out + " ("))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QLatin1String("No such file or directory")))
      << messages[0].toStdString();
}

// A program or other binary file given as a statement is refused before it
// is decoded: nothing is loaded, and no payee reaches the rename tables that
// the window saves; what was loaded before stays. Standard input is checked
// the same way.
TEST_F(WorkflowTest, BinaryInputStoresNothing) {
  // The literal is split because E is a hex digit: joined, \x7FE would be read as one escape. The
  // 7 counts the byte 7F, the letters ELF and three more bytes.
  QByteArray program("\x7F"
                     "ELF\x02\x01\x01",
                     7);
  program += QByteArray(9, '\0');
  for (int i = 0; i < 5000; ++i)
    program += static_cast<char>((i * 131 + 7) % 256);
  // The .csv name gets the file past the check on its extension, so the refusal has to come from
  // its content.
  const QString binary = WriteFile(dir, "x.csv", program);
  EXPECT_FALSE(w.LoadSourceFiles({binary}));
  EXPECT_TRUE(w.transactions.isEmpty());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QLatin1String("x.csv: it holds NUL bytes")))
      << messages[0].toStdString();
  QString why;
  // This form hands the reason back through the pointer, where LoadSourceFiles sends a message.
  EXPECT_FALSE(w.LoadSourceFile(binary, &why));
  EXPECT_FALSE(w.LoadStreamText(program, QStringLiteral("stdin"), &why));
  EXPECT_TRUE(why.contains(QLatin1String("NUL bytes")));
  EXPECT_TRUE(w.Sources.isEmpty());
  // Brings the rename tables into the options, so the checks below also cover the mappings held
  // there.
  w.CollectOptions();
  EXPECT_TRUE(w.options.PayeeMapping.isEmpty());
  EXPECT_TRUE(w.options.PayeeCategoryMapping.isEmpty());
  EXPECT_TRUE(w.renameTables.Payee.isEmpty());
  // Loaded work stays when a binary file is chosen after it.
  ASSERT_TRUE(w.LoadSourceFiles({WriteFile(dir, "a.csv", kChecking)}));
  EXPECT_FALSE(w.LoadSourceFiles({binary}));
  EXPECT_EQ(w.transactions.size(), 3);
}

TEST_F(WorkflowTest, ReloadParsesTheSourceAgain) {
  ASSERT_TRUE(w.LoadSourceFile(WriteFile(dir, "a.csv", kChecking)));
  w.options.CreditCardSwitch = 1;
  EXPECT_EQ(w.ReloadFile(), 3);
  EXPECT_EQ(Amounts(w), (QList<double>{5.75, -2150.0, 84.12}));
  // Parsing the source again must not list it a second time.
  EXPECT_EQ(w.LoadList.size(), 1);
}

} // namespace
