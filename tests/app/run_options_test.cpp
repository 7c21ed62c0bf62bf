/*
 * Checks how run options travel from command-line text to settings. Argument lists go into
 * ParseRunOptions, and the result is compared either as a usage error or as ordered key=value
 * overrides plus positional arguments; one test body serves both a table of accepted input and a
 * table of refused input. Further tests cover which arguments start a headless run, and whether
 * the option names agree with the program's own lists and with the help, completion, manual page
 * and README. The last test lays overrides over saved settings and expects the same options as
 * from a settings file holding those values.
 */
#include "app/CommandLine.h"
#include "app/RunOptions.h"

#include "import/TextDecoding.h"
#include "infra/SettingsHelper.h"
#include "qfx/OFXParser.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Handed to ParseRunOptions in place of the real year, so results do not depend on the clock. The
// --year cases are tied to it: 2125, a hundred years later, is accepted and 2126 is refused, so a
// change here means revisiting both.
constexpr int kYear = 2025;

// --- Reading the options -------------------------------------------------------

struct ParseCase {
  // Has to be unique within one table, because GoogleTest builds the test's name from it. The same
  // name may appear in both tables, as DateOrder does, since their prefixes Options and BadValues
  // keep them apart.
  const char *name;
  QStringList args;
  // Holds values as the parser stores them, not as they were typed: "--currency eur" is listed as
  // DefaultCurrency=EUR.
  QStringList settings; // "key=value" of each override, in order
  QStringList positional = {};
  const char *error = ""; // a part of the usage error; "" when none
  // Checks of the other fields (may be empty).
  std::function<void(const TRunOptions &)> check = {};
};

// Carries no state of its own; it exists so that two tables can run through the same test body.
class ParseRunOptionsTest : public ::testing::TestWithParam<ParseCase> {};

// Example: "--date-order d/m/y s.csv" must give no error, the single override
// inputdateformat=D/M/Y and the positional argument s.csv.
TEST_P(ParseRunOptionsTest, Reads) {
  const ParseCase &c = GetParam();
  const TRunOptions r = ParseRunOptions(c.args, kYear);
  // A non-empty error marks a case that must be refused. Only a part of the message is matched, so
  // its wording can change around that part. The early return means settings, positional and check
  // are not looked at for such a case, and filling them in would test nothing.
  if (*c.error) {
    EXPECT_TRUE(r.Error.contains(QLatin1String(c.error))) << r.Error.toStdString();
    return;
  }
  // Qt compares a null and an empty QString as equal, so either one counts as no error.
  EXPECT_EQ(r.Error, QString());
  QStringList settings;
  for (const TSettingOverride &o : r.Settings)
    settings.append(o.Key + QLatin1Char('=') + o.Value);
  // Order and repeats both count. "--parse-as-is --no-parse-as-is" must leave two overrides,
  // nobodydetection=1 and then 0; the parser does not merge them, and a later reader has to let
  // the last one win.
  EXPECT_EQ(settings, c.settings);
  EXPECT_EQ(r.Positional, c.positional);
  if (c.check)
    c.check(r);
}

// Accepted input. Values may follow as the next argument or after "=", and come out in the stored
// spelling, for example windows-1257 as Baltic. Options without a stored setting, such as
// --separator or --year, leave the overrides empty and are checked through the lambda; those rows
// spell out the empty lists and the "" only to reach that last field.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseRunOptionsTest,
    ::testing::Values(
        ParseCase{"NoOptions",
                  {"s.csv", "o.qfx"},
                  {},
                  {"s.csv", "o.qfx"},
                  "",
                  [](const TRunOptions &r) { EXPECT_FALSE(r.AnyOption); }},
        ParseCase{
            "DateOrder", {"--date-order", "d/m/y", "s.csv"}, {"inputdateformat=D/M/Y"}, {"s.csv"}},
        ParseCase{"ValueAfterEquals", {"--date-order=Y/M/D"}, {"inputdateformat=Y/M/D"}},
        ParseCase{"ChargesPositive", {"--charges-positive"}, {"creditcardswitch=1"}},
        ParseCase{"NoChargesPositive", {"--no-charges-positive"}, {"creditcardswitch=0"}},
        ParseCase{"ParseAsIs",
                  {"--parse-as-is", "--no-parse-as-is"},
                  {"nobodydetection=1", "nobodydetection=0"}},
        ParseCase{"ForceCurrency", {"--no-force-currency"}, {"ForceCurrency=0"}},
        ParseCase{"DecimalComma", {"--decimal-comma"}, {"outputdecimalseparator=1"}},
        ParseCase{"DeterministicIds", {"--deterministic-ids"}, {"deterministicreference=1"}},
        ParseCase{"EncodingUtf8", {"--encoding", "UTF-8"}, {"inputencoding=UTF8"}},
        ParseCase{"EncodingShiftJis", {"--encoding=shift_jis"}, {"inputencoding=Japanese"}},
        ParseCase{"EncodingBaltic", {"--encoding=windows-1257"}, {"inputencoding=Baltic"}},
        ParseCase{"EncodingAuto", {"--encoding=auto"}, {"inputencoding=[auto]"}},
        ParseCase{"Currency", {"--currency", "eur"}, {"DefaultCurrency=EUR"}},
        ParseCase{"Numbers",
                  {"--intu-bid", "1234", "--bank-id", "021000021", "--branch-id", "7"},
                  {"INTUBID=1234", "DefaultBankID=021000021", "BranchNumber=7"}},
        ParseCase{"TargetByName", {"--target", "ynab"}, {"qfxversion=YNAB"}},
        ParseCase{"TargetByListText", {"--target", "quicken 2017"}, {"qfxversion=Quicken 2017"}},
        ParseCase{"TargetRegular", {"--target", "qfx"}, {"qfxversion=As regular QFX"}},
        ParseCase{
            "OutputEncoding", {"--output-encoding", "unicode"}, {"ofxoutputencoding=Unicode"}},
        ParseCase{"Decimals", {"--decimals", "0"}, {"outputdecimals=0"}},
        ParseCase{"SetKeyInAnyCase", {"--set", "defaultcurrency=cad"}, {"DefaultCurrency=CAD"}},
        ParseCase{"SetBoolean", {"--set=memopayeeduplicate=false"}, {"memopayeeduplicate=0"}},
        ParseCase{
            "SetShareDecimals", {"--set", "outputsharedecimals=10"}, {"outputsharedecimals=10"}},
        ParseCase{"SetEmptyBankID", {"--set", "DefaultBankID="}, {"DefaultBankID="}},
        ParseCase{"SetProfile", {"--set", "CurrentProfile=MyBank"}, {"CurrentProfile=MyBank"}},
        ParseCase{"Separator",
                  {"--separator", "tab"},
                  {},
                  {},
                  "",
                  [](const TRunOptions &r) { EXPECT_EQ(r.FieldSeparator, 3); }},
        ParseCase{"Year",
                  {"--year", "2125"},
                  {},
                  {},
                  "",
                  [](const TRunOptions &r) { EXPECT_EQ(r.Year, 2125); }},
        ParseCase{"ProfileAuto",
                  {"--profile", "AUTO", "MyBank", "s.csv"},
                  {},
                  {"MyBank", "s.csv"},
                  "",
                  [](const TRunOptions &r) {
                    // ProfileGiven tells "--profile AUTO" apart from no --profile at all, since
                    // AUTO leaves the name empty. The case also shows that the option takes one
                    // value: MyBank after it stays a positional argument.
                    EXPECT_TRUE(r.ProfileGiven);
                    EXPECT_TRUE(r.Profile.isEmpty());
                  }},
        ParseCase{"ProfileName",
                  {"--profile=MyBank"},
                  {},
                  {},
                  "",
                  [](const TRunOptions &r) { EXPECT_EQ(r.Profile, QStringLiteral("MyBank")); }},
        ParseCase{"PreviewJson",
                  {"--preview", "--format", "json", "-"},
                  {},
                  {"-"},
                  "",
                  [](const TRunOptions &r) {
                    // The lone "-" after the options is kept as a positional argument and not
                    // refused as an unknown option.
                    EXPECT_TRUE(r.Preview);
                    EXPECT_EQ(r.Format, TPreviewFormat::Json);
                  }},
        ParseCase{"PreviewReport",
                  {"--preview", "--format=Report", "-"},
                  {},
                  {"-"},
                  "",
                  [](const TRunOptions &r) { EXPECT_EQ(r.Format, TPreviewFormat::Report); }},
        ParseCase{"LastVerbosityWins",
                  {"--verbose", "--quiet"},
                  {},
                  {},
                  "",
                  [](const TRunOptions &r) { EXPECT_EQ(r.Verbosity, TVerbosity::Quiet); }},
        ParseCase{
            "Accounts",
            {"--account-id", "12-34", "--account-id", "Visa=1=4444", "--account-type",
             "Chk=savings"},
            {},
            {},
            "",
            [](const TRunOptions &r) {
              // The label ends at the last "=", so "Visa=1=4444" splits into the label Visa=1 and
              // the number 4444. Without "=" the label is empty, and the dash in 12-34 is kept.
              EXPECT_EQ(r.AccountIDs, (QList<TAccountChoice>{{"", "12-34"}, {"Visa=1", "4444"}}));
              // The type is stored in capitals whatever case was typed, while the label Chk keeps
              // its own.
              EXPECT_EQ(r.AccountTypes, (QList<TAccountChoice>{{"Chk", "SAVINGS"}}));
            }},
        ParseCase{"DoubleDashEndsOptions",
                  {"--", "--odd.csv", "-x", "o.qfx"},
                  {},
                  {"--odd.csv", "-x", "o.qfx"},
                  "",
                  [](const TRunOptions &r) { EXPECT_FALSE(r.AnyOption); }},
        ParseCase{"DashIsAnArgument",
                  {"-", "-"},
                  {},
                  {"-", "-"},
                  "",
                  [](const TRunOptions &r) { EXPECT_FALSE(r.AnyOption); }},
        ParseCase{
            "ShortHelp", {"-h"}, {}, {}, "", [](const TRunOptions &r) { EXPECT_TRUE(r.Help); }}),
    CaseName());

// Refused input. The fifth field is the text the error must contain, and the two empty lists
// before it are only placeholders. Several rows sit just past a limit: 1899 and 2126 for the year,
// and 23 characters for an account number that may have 22. The IBAN row expects a length of 27,
// which is six groups of four plus three, so the spaces are not counted. The --set rows separate
// unknown keys, lists, keys used only by the window and values out of range.
INSTANTIATE_TEST_SUITE_P(
    BadValues, ParseRunOptionsTest,
    ::testing::Values(
        ParseCase{"UnknownOption", {"--frobnicate"}, {}, {}, "--frobnicate"},
        ParseCase{"UnknownShortOption", {"-x", "s.csv"}, {}, {}, "-x"},
        ParseCase{"NoFormOfAValueOption", {"--no-year"}, {}, {}, "--no-year"},
        ParseCase{"FlagWithValue", {"--preview=yes"}, {}, {}, "--preview takes no value"},
        ParseCase{"MissingValue", {"s.csv", "--year"}, {}, {}, "--year needs a value"},
        ParseCase{"DateOrder", {"--date-order", "DD/MM/YYYY"}, {}, {}, "--date-order"},
        ParseCase{"Encoding", {"--encoding", "latin9"}, {}, {}, "--encoding"},
        ParseCase{"Separator", {"--separator", "pipe"}, {}, {}, "--separator"},
        ParseCase{"YearTooEarly", {"--year", "1899"}, {}, {}, "--year"},
        ParseCase{"YearTooLate", {"--year", "2126"}, {}, {}, "--year"},
        ParseCase{"YearNotANumber", {"--year", "20x5"}, {}, {}, "--year"},
        ParseCase{"Currency", {"--currency", "XYZ"}, {}, {}, "--currency"},
        ParseCase{"IntuBid", {"--intu-bid", "12a"}, {}, {}, "--intu-bid"},
        ParseCase{"BankID", {"--bank-id", ""}, {}, {}, "--bank-id"},
        ParseCase{"Target", {"--target", "quicken"}, {}, {}, "--target"},
        ParseCase{"OutputEncoding", {"--output-encoding", "utf-8"}, {}, {}, "--output-encoding"},
        ParseCase{"Decimals", {"--decimals", "7"}, {}, {}, "--decimals"},
        ParseCase{"AccountType", {"--account-type", "brokerage"}, {}, {}, "--account-type"},
        ParseCase{"AccountID", {"--account-id", "DE12/ABC"}, {}, {}, "--account-id"},
        ParseCase{"AccountIDLongerThanOfxAllows",
                  {"--account-id", "12345678901234567890123"},
                  {},
                  {},
                  "at most 22 letters or digits (it has 23)"},
        ParseCase{"AccountIDIban",
                  {"--account-id", "FR14 2004 1010 0505 0001 3M02 606"},
                  {},
                  {},
                  "IBAN of 27"},
        ParseCase{"AccountIDWithoutLabel", {"--account-id", "=123"}, {}, {}, "--account-id"},
        ParseCase{"Profile", {"--profile", "../x"}, {}, {}, "--profile"},
        ParseCase{"Format", {"--preview", "--format", "xml"}, {}, {}, "--format"},
        ParseCase{"FormatWithoutPreview", {"--format", "csv"}, {}, {}, "--format"},
        ParseCase{"SetWithoutValue", {"--set", "inputdateformat"}, {}, {}, "--set"},
        ParseCase{"SetUnknownKey", {"--set", "colour=blue"}, {}, {}, "\"colour\""},
        ParseCase{"SetList", {"--set", "payeemapping=a=b"}, {}, {}, "\"payeemapping\" is a list"},
        ParseCase{"SetListOfBankIDs", {"--set", "BankIDList=1"}, {}, {}, "\"BankIDList\""},
        ParseCase{
            "SetWindowOnly", {"--set", "formtop=10"}, {}, {}, "\"formtop\" is used by the window"},
        ParseCase{"SetWindowOnlyLoadPath", {"--set", "loadpath=/x"}, {}, {}, "\"loadpath\""},
        ParseCase{"SetOutsideList", {"--set", "inputdateformat=D.M.Y"}, {}, {}, "inputdateformat"},
        ParseCase{"SetOutsideRange", {"--set", "outputdecimals=9"}, {}, {}, "outputdecimals"},
        ParseCase{"SetBadBoolean", {"--set", "nobodydetection=maybe"}, {}, {}, "nobodydetection"},
        ParseCase{"SetCurrency", {"--set", "DefaultCurrency=XYZ"}, {}, {}, "DefaultCurrency"},
        ParseCase{"SetDigits", {"--set", "INTUBID=3k"}, {}, {}, "INTUBID"}),
    CaseName());

// --- Modes -------------------------------------------------------------------

struct HeadlessCase {
  const char *name;
  QStringList args;
  // False means only that the mode is not Headless; which other mode is chosen is not checked.
  bool headless;
};

class OptionModeTest : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(OptionModeTest, OptionsMakeTheRunHeadless) {
  // The second argument stays false for every case, so the result varies with the arguments alone.
  EXPECT_EQ(DecideStartMode(GetParam().args, false) == TStartMode::Headless, GetParam().headless);
}

// An option, even an unknown one, makes the run headless, and so does "-". After "--" a name such
// as --odd.csv no longer counts as an option, but a pair such as s.csv and o.qfx is still
// headless. Two CSV names are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionModeTest,
    ::testing::Values(HeadlessCase{"OptionWithOneInput", {"--date-order", "D/M/Y", "s.csv"}, true},
                      HeadlessCase{"OptionAlone", {"--quiet"}, true},
                      HeadlessCase{"Help", {"--help"}, true},
                      HeadlessCase{"UnknownOption", {"-x", "s.csv"}, true},
                      HeadlessCase{"StandardOutput", {"s.csv", "-"}, true},
                      HeadlessCase{"StandardInputAlone", {"-"}, true},
                      HeadlessCase{"FilesOnly", {"a.csv", "b.csv"}, false},
                      HeadlessCase{"OptionAfterDoubleDash", {"--", "--odd.csv"}, false},
                      HeadlessCase{"OutputAfterDoubleDash", {"--", "s.csv", "o.qfx"}, true}),
    CaseName());

TEST(OptionGrammarTest, DashOutputAndInput) {
  QTemporaryDir dir;
  // The folder is passed so that the test can show "-" coming back unchanged and not as a file
  // name inside that folder.
  const QString folder = dir.path() + QLatin1Char('/');
  TCommandLine cl = ParseCommandLine({"-", "-"}, folder);
  // The first "-" is the input and the second the output. A single "-", parsed below, is an input
  // and leaves the output empty.
  EXPECT_EQ(cl.Inputs, QStringList{"-"});
  EXPECT_EQ(cl.Output, QStringLiteral("-"));
  cl = ParseCommandLine({"-"}, folder);
  EXPECT_EQ(cl.Inputs, QStringList{"-"});
  EXPECT_TRUE(cl.Output.isEmpty());
}

// --- Lists ---------------------------------------------------------------------

TEST(RunOptionListsTest, EveryInputEncodingHasAName) {
  const QStringList names = InputEncodingOptionNames();
  const QStringList entries = InputEncodingChoices();
  // The two lists are matched by position: the name at index i must select the entry at index i.
  // Unequal sizes stop the test here, before at(i) could run past the end of the shorter list.
  ASSERT_EQ(names.size(), entries.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    const TRunOptions r = ParseRunOptions({QStringLiteral("--encoding"), names.at(i)}, kYear);
    // Asserted because first() needs a non-empty list; a refused name would leave no override to
    // read.
    ASSERT_EQ(r.Settings.size(), 1) << names.at(i).toStdString();
    EXPECT_EQ(r.Settings.first().Value, entries.at(i));
  }
}

TEST(RunOptionListsTest, EveryTargetHasAName) {
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  // Target names pair by index with the list FillQFXVersions fills, so adding or reordering a
  // target means changing both lists together.
  ASSERT_EQ(TargetOptionNames().size(), targets.size());
  for (qsizetype i = 0; i < targets.size(); ++i) {
    const TRunOptions r =
        ParseRunOptions({QStringLiteral("--target"), TargetOptionNames().at(i)}, kYear);
    ASSERT_EQ(r.Settings.size(), 1);
    EXPECT_EQ(r.Settings.first().Value, targets.at(i));
  }
}

// Every key the window saves is known to --set, settable or refused.
TEST(RunOptionListsTest, EverySavedKeyIsKnown) {
  QTemporaryDir dir;
  TStorage st;
  // The settings file lives in the temporary folder, so the test does not write to the user's own
  // settings.
  st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  // The paths and the profile get text, so that their keys are written with real values.
  o.LoadPath = QStringLiteral("/in.csv");
  o.SavePath = QStringLiteral("/out.qfx");
  o.CurrentProfile = QStringLiteral("P");
  // Has to stop the test on failure: with nothing written, the loop at the end would have no keys
  // to check and would pass.
  ASSERT_TRUE(WriteWorkflowOptions(st, o));
  QFile f(st.FileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  TIniFile ini;
  // The file is parsed from its text, so the keys checked are the ones on disk, in their exact
  // spelling.
  ini.Parse(QString::fromUtf8(f.readAll()));
  QStringList known;
  for (const TSettingKeyInfo &k : SettingKeys())
    known.append(k.Key);
  // Only the section main is walked, and only in one direction: a saved key missing from
  // SettingKeys fails, while a known key that is not saved goes unnoticed. The comparison is
  // case-sensitive.
  for (const auto &[key, value] : ini.SectionValues(QStringLiteral("main")))
    EXPECT_TRUE(known.contains(key)) << key.toStdString();
}

// --help, the completion, the manual page and the README list every option.
TEST(RunOptionListsTest, HelpAndCompletionListEveryOption) {
  const QString help = UsageText();
  // The macro must be a string literal, since it is joined to the relative path at compile time.
  // The same holds for the manual page and the README below.
  QFile completion(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/../../data/completion/ledgrix"));
  ASSERT_TRUE(completion.open(QIODevice::ReadOnly));
  const QString script = QString::fromUtf8(completion.readAll());
  QFile manual(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/../../data/man/ledgrix.1"));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
  const QString man = QString::fromUtf8(manual.readAll());
  QFile readmeFile(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/../../README.md"));
  ASSERT_TRUE(readmeFile.open(QIODevice::ReadOnly));
  const QString readme = QString::fromUtf8(readmeFile.readAll());
  for (const QString &name : RunOptionNames()) {
    const QString option = QStringLiteral("--") + name;
    // The manual page and the README name every option (the --no- forms of
    // the on/off options are said once, as the help says them).
    if (!name.startsWith(QLatin1String("no-")) || name == QLatin1String("no-clobber")) {
      // The manual page source writes each hyphen as a backslash and a hyphen, so --date-order is
      // searched for as \-\-date\-order. The replacement works on a copy, because the plain
      // spelling is needed again below.
      EXPECT_TRUE(man.contains(QString(option).replace(QLatin1Char('-'), QLatin1String("\\-"))))
          << "manual page: " << name.toStdString();
      EXPECT_TRUE(readme.contains(option)) << "README: " << name.toStdString();
    }
    if (!name.startsWith(QLatin1String("no-"))) {
      // The character after the name is checked too, so that an option is not taken as listed just
      // because a longer one starts with the same text.
      EXPECT_TRUE(help.contains(option + QLatin1Char(' ')) ||
                  help.contains(option + QLatin1Char(',')) ||
                  help.contains(option + QLatin1Char('\n')))
          << name.toStdString();
    }
    // Unlike the checks above, this one has no exception for the --no- forms: the completion has
    // to spell out each of them. A closing quote may also end a name here.
    EXPECT_TRUE(script.contains(option + QLatin1Char(' ')) ||
                script.contains(option + QLatin1Char('"')) ||
                script.contains(option + QLatin1Char('\n')))
        << name.toStdString();
  }
  // Stands in for the individual --no- forms, which the loop does not look for in the help.
  EXPECT_TRUE(help.contains(QLatin1String("--no-")));
  EXPECT_TRUE(help.contains(QLatin1String("ignores the account numbers and types remembered")));
  for (const QString &name : InputEncodingOptionNames())
    EXPECT_TRUE(script.contains(name)) << name.toStdString();
  for (const QString &name : TargetOptionNames())
    EXPECT_TRUE(help.contains(name) && script.contains(name)) << name.toStdString();
  // Every preview format, in the help and in the completion of --format.
  const qsizetype at = script.indexOf(QLatin1String("--format)"));
  // indexOf gives -1 when the text is missing, and the slice below needs a real position.
  ASSERT_GE(at, 0);
  // Takes the rest of that one line of the script. The formats must therefore stay on the same
  // line as "--format)"; moved to the next line, they would not be found.
  const QString formats = script.mid(at, script.indexOf(QLatin1Char('\n'), at) - at);
  for (const QString &name : PreviewFormatNames())
    EXPECT_TRUE(help.contains(name + QLatin1Char(' ')) && formats.contains(name))
        << name.toStdString();
}

// --- The settings with the run's values over them ------------------------------

TEST(OverlaySettingsTest, OptionsReadAsTheStoredSettings) {
  // The saved currency and decimals differ from the run's values, so an override that is ignored
  // shows up. The payee list has no override and must come through from here.
  TReadOnlySettingsSource saved;
  saved.LoadText(QStringLiteral("[main]\nDefaultCurrency=GBP\noutputdecimals=4\n"
                                "payeemapping=1\n[main_payeemapping]\n0=a=b\n"));
  // --currency is given twice on purpose: both overrides are kept in order, and the later CAD must
  // win over EUR as well as over the saved GBP.
  const TRunOptions r = ParseRunOptions(
      {"--date-order", "D/M/Y", "--no-force-currency", "--decimals", "3", "--target", "ynab",
       "--set", "memopayeeduplicate=0", "--currency", "EUR", "--currency", "CAD"},
      kYear);
  ASSERT_EQ(r.Error, QString());
  const TWorkflowOptions viaOptions =
      ReadWorkflowOptions(TOverlaySettingsSource(saved, r.Settings), QStringLiteral("us"), false);
  TReadOnlySettingsSource stored;
  // The same end state written as a plain settings file: GBP has become CAD, 4 decimals have
  // become 3, and the other options appear under their stored keys. A setting added to the options
  // above belongs here too.
  stored.LoadText(QStringLiteral("[main]\nDefaultCurrency=CAD\noutputdecimals=3\n"
                                 "inputdateformat=D/M/Y\nForceCurrency=0\nqfxversion=YNAB\n"
                                 "memopayeeduplicate=0\n"
                                 "payeemapping=1\n[main_payeemapping]\n0=a=b\n"));
  const TWorkflowOptions viaFile = ReadWorkflowOptions(stored, QStringLiteral("us"), false);
  // Compared with a fixed value as well, because two reads that both fell back to the same default
  // would also agree with each other.
  EXPECT_EQ(viaOptions.Currency, QStringLiteral("CAD"));
  EXPECT_EQ(viaOptions.Currency, viaFile.Currency);
  EXPECT_EQ(viaOptions.OutputDecimals, viaFile.OutputDecimals);
  EXPECT_EQ(viaOptions.InputDateFormat, viaFile.InputDateFormat);
  EXPECT_EQ(viaOptions.ForceCurrency, viaFile.ForceCurrency);
  EXPECT_EQ(viaOptions.QFXTarget, viaFile.QFXTarget);
  EXPECT_EQ(viaOptions.MemoFromName, viaFile.MemoFromName);
  EXPECT_EQ(viaOptions.PayeeMapping, viaFile.PayeeMapping);
  // The entry 0=a=b is split at its first "=", so the value keeps its own "=" and reads a=b.
  EXPECT_EQ(viaOptions.PayeeMapping, QStringList{"a=b"});
}

} // namespace
