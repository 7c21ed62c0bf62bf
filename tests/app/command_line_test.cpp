/*
 * Checks the command line at two levels. The functions that choose the start mode, split the
 * arguments, load the inputs and hand over to a new program are called in process, mostly from
 * tables of cases; the built program is then run as a child for what only a process shows: exit
 * status, streams, special files and the language of its messages. The hand-over tests pass in
 * callbacks that fake rights, waits and the start but copy real files. The child runs share one
 * pattern: write a statement into a temporary folder, point XDG_CONFIG_HOME at a temporary folder,
 * run, then compare.
 */
#include "app/CommandLine.h"
#include "app/Workflow.h"

#include "import/CSVConfig.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// --- Modes ---------------------------------------------------------------

// Writes a file with the given bytes; executable sets the owner's, group's
// and others' execute bits.
void WriteFile(const QString &path, const QByteArray &bytes, bool executable) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  // The read and write bits are set outright as well, so the result does not depend on the umask
  // the tests run under.
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadGroup | QFileDevice::ReadOther;
  // These bits matter to the hand-over: a file named ledgrix without them is refused, as the
  // NotExecutable case shows.
  if (executable)
    p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  ASSERT_TRUE(f.setPermissions(p));
}

// A folder holding an installed program "ledgrix" and a statement, shared by
// the mode cases ("%d/" in their arguments stands for it).
QString ModeFolder() {
  // Both statics are made on the first call, in this order, so dir exists before the lambda writes
  // to it; the folder is removed when the test program ends.
  static QTemporaryDir dir;
  static const bool made = [] {
    WriteFile(dir.filePath("ledgrix"), "#!/bin/sh\n", true);
    WriteFile(dir.filePath("statement.csv"), "Date,Description,Amount\n", false);
    return true;
  }();
  EXPECT_TRUE(made);
  return dir.path() + QLatin1Char('/');
}

struct ModeCase {
  const char *name;
  QStringList args; // "%d/" is replaced by the mode folder
  // Passed on to DecideStartMode; both cases that set it expect Interactive, even with an output
  // named.
  bool setupFlag;
  TStartMode mode;
};

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, DecidedFromArguments) {
  QStringList args;
  // Taken by value because replace() edits the string in place and the parameter is const.
  for (QString a : GetParam().args)
    args.append(a.replace(QLatin1String("%d/"), ModeFolder()));
  // Without the setup flag, the hand-over is asked for exactly when it runs.
  if (!GetParam().setupFlag) {
    // IsSelfUpdateRequest and DecideStartMode have to agree; otherwise one of them would treat as
    // a hand-over what the other treats as an ordinary run.
    EXPECT_EQ(IsSelfUpdateRequest(args), GetParam().mode == TStartMode::SelfUpdate);
  }
  EXPECT_EQ(DecideStartMode(args, GetParam().setupFlag), GetParam().mode);
}

// With two or more arguments a last one ending in .qfx, in upper or lower case, makes the run
// headless, even after the word setup. For a hand-over setup must be lower case and be followed by
// an existing installed program: %d/ledgrix passes, while statement.csv and the absent ledgrix-1
// leave the run interactive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTest,
    ::testing::Values(
        ModeCase{"NoArguments", {}, false, TStartMode::Interactive},
        ModeCase{"OneInput", {"statement.csv"}, false, TStartMode::Interactive},
        ModeCase{"UpperCaseQfx", {"statement.csv", "OUT.QFX"}, false, TStartMode::Headless},
        ModeCase{"ProfileAndOutputOnly", {"MyBank", "out.qfx"}, false, TStartMode::Headless},
        ModeCase{"Setup", {"setup", "%d/ledgrix"}, false, TStartMode::SelfUpdate},
        ModeCase{"SetupIsCaseSensitive", {"SETUP", "%d/ledgrix"}, false, TStartMode::Interactive},
        ModeCase{"FailedSetupOpensWindow", {"setup", "%d/ledgrix"}, true, TStartMode::Interactive},
        ModeCase{"SetupFlagIgnoresCommandLine", {"a.csv", "b.qfx"}, true, TStartMode::Interactive},
        ModeCase{"SetupOfAStatementIsAnOrdinaryRun",
                 {"setup", "%d/statement.csv"},
                 false,
                 TStartMode::Interactive},
        ModeCase{
            "SetupOfAMissingProgram", {"setup", "%d/ledgrix-1"}, false, TStartMode::Interactive},
        ModeCase{
            "SetupBeforeAnOutputIsHeadless", {"setup", "%d/out.qfx"}, false, TStartMode::Headless},
        ModeCase{
            "SetupWithThreeArguments", {"setup", "a.csv", "b.qfx"}, false, TStartMode::Headless}),
    CaseName());

// --- Grammar -------------------------------------------------------------

struct GrammarCase {
  const char *name;
  QStringList args;
  QString profile;
  QStringList inputs;
  QString output;
};

// Supplies a profile folder that holds one saved profile, MyBank, so that a first argument can be
// tested both as a known name and as an unknown one.
class GrammarTest : public ::testing::TestWithParam<GrammarCase> {
protected:
  static QString Folder() {
    static QTemporaryDir dir;
    // Saved once for the whole suite; the slash at the end is part of the folder string given to
    // both SaveCSVProfile and ParseCommandLine.
    static const bool made = [] {
      TCSVConfig c;
      ResetCSVConfig(c);
      return SaveCSVProfile(dir.path() + QLatin1Char('/'), QStringLiteral("MyBank"), c);
    }();
    EXPECT_TRUE(made);
    return dir.path() + QLatin1Char('/');
  }
};

TEST_P(GrammarTest, ProfileInputsOutput) {
  const TCommandLine cl = ParseCommandLine(GetParam().args, Folder());
  EXPECT_EQ(cl.Profile, GetParam().profile);
  EXPECT_EQ(cl.Inputs, GetParam().inputs);
  EXPECT_EQ(cl.Output, GetParam().output);
}

// MyBank is a profile because one is saved under that name, while NotAProfile and ../MyBank stay
// inputs. A .qfx argument is the output only if an input remains: x.qfx alone is an input, and
// with MyBank taken as the profile, out.qfx becomes the input and Output stays empty. ModeTest
// still calls that last command line headless, so the run ends as a usage error and opens no
// window.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarTest,
    ::testing::Values(
        GrammarCase{"InputAndOutput", {"s.csv", "out.qfx"}, "", {"s.csv"}, "out.qfx"},
        GrammarCase{"InputOnly", {"s.csv"}, "", {"s.csv"}, ""},
        GrammarCase{
            "ProfileInputOutput", {"MyBank", "s.csv", "o.QFX"}, "MyBank", {"s.csv"}, "o.QFX"},
        GrammarCase{"ProfileNameIsCaseInsensitiveOnlyIfFileIs",
                    {"NotAProfile", "s.csv", "o.qfx"},
                    "",
                    {"NotAProfile", "s.csv"},
                    "o.qfx"},
        GrammarCase{"ProfileAndOutputOnly", {"MyBank", "out.qfx"}, "MyBank", {"out.qfx"}, ""},
        GrammarCase{
            "SeveralInputs", {"a.csv", "b.xlsx", "out.qfx"}, "", {"a.csv", "b.xlsx"}, "out.qfx"},
        GrammarCase{"LoneQfxIsAnInput", {"x.qfx"}, "", {"x.qfx"}, ""},
        GrammarCase{"PathIsNeverAProfile",
                    {"../MyBank", "s.csv", "o.qfx"},
                    "",
                    {"../MyBank", "s.csv"},
                    "o.qfx"}),
    CaseName());

// LoadFromCommandLine itself goes on without a missing input; that the program stops at one unless
// --skip-unreadable is given is checked in ProgramTest.
TEST(CommandLineTest, MissingInputSkippedWithWarning) {
  QTemporaryDir dir;
  const QString good = dir.filePath("s.csv");
  {
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Description,Amount\n01/05/2025,Cafe,-4.00\n01/06/2025,Shop,-6.00\n");
  }
  TConversionWorkflow w;
  w.ProfilesFolder = dir.path() + QLatin1Char('/');
  QStringList warnings;
  const TCommandLineResult r =
      LoadFromCommandLine(w, {good, dir.filePath("missing.csv"), dir.filePath("out.qfx")}, false,
                          [&warnings](const QString &s) { warnings.append(s); });
  EXPECT_TRUE(r.Converted);
  EXPECT_TRUE(r.Written);
  EXPECT_EQ(r.InputsRead, 1);
  EXPECT_EQ(r.MissingInputs.size(), 1);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QLatin1String("missing.csv")));
  EXPECT_EQ(w.transactions.size(), 2);
  EXPECT_EQ(HeadlessExitCode(r), kExitOk);
}

TEST(CommandLineTest, SetupFlagOrNoArgumentsDoNothing) {
  TConversionWorkflow w;
  EXPECT_FALSE(LoadFromCommandLine(w, {}, false, {}).Converted);
  // These arguments name an input and an output, so the setup flag alone is what stops the
  // conversion.
  EXPECT_FALSE(LoadFromCommandLine(w, {"a.csv", "b.qfx"}, true, {}).Converted);
}

struct ExitCase {
  const char *name;
  // The braces in the table fill it in member order: Converted, Written, InputsRead,
  // MissingInputs, then a last member left empty.
  TCommandLineResult result;
  int code;
};

class ExitCodeTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodeTest, FromResult) {
  EXPECT_EQ(HeadlessExitCode(GetParam().result), GetParam().code);
}

// Converted decides first: when it is false the call was wrong and the code is kExitUsage, though
// an input was read. When it is true, only Written leads to kExitOk.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitCodeTest,
    ::testing::Values(ExitCase{"Written", {true, true, 1, {}, {}}, kExitOk},
                      ExitCase{"NotWritten", {true, false, 1, {}, {}}, kExitFailed},
                      ExitCase{"NoReadableInput", {true, false, 0, {"a.csv"}, {}}, kExitFailed},
                      ExitCase{"NoOutput", {false, false, 1, {}, {}}, kExitUsage}),
    CaseName());

// --- Self-update hand-over -------------------------------------------------

// The system of the hand-over with the rights and the waits faked; files are
// really copied, as the hand-over would, so a wrongly chosen target is
// really overwritten.
struct FakeSystem {
  QString program;       // the running executable
  bool elevated = true;  // runs with root rights
  // Counts only copies whose source is program; the backup of the old file, copied from the
  // target, does not use it up.
  int failingCopies = 0; // copies of the executable that fail first
  QStringList log;
  // Sum of the requested waits in milliseconds; nothing really waits.
  int sleptMs = 0;
  // The callbacks capture this, so the FakeSystem must stay in place for as long as the
  // environment is used; the tests keep it as a local variable beyond the call.
  TSelfUpdateEnvironment Env() {
    TSelfUpdateEnvironment env;
    env.IsElevated = [this] { return elevated; };
    env.Sleep = [this](int ms) { sleptMs += ms; };
    env.CopyFile = [this](const QString &from, const QString &to) {
      // Logged before the outcome is known, so failed attempts are counted in the log too.
      log.append(from + QStringLiteral(" -> ") + to);
      if (from == program && failingCopies > 0) {
        --failingCopies;
        return false;
      }
      // The real system's copy is used here, with only the failures faked, so the tests can
      // compare file contents afterwards.
      return TSelfUpdateEnvironment::System().CopyFile(from, to);
    };
    env.StartDetached = [this](const QString &p) {
      log.append(QStringLiteral("start ") + p);
      return true;
    };
    return env;
  }
};

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text that is not empty.
QByteArray Contents(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum TTargetKind { tkFile, tkExecutable, tkFolder, tkLink, tkMissing };

struct TargetCase {
  const char *name;
  const char *fileName; // in a fresh folder
  TTargetKind kind;
  bool replaced; // the hand-over runs and replaces the target
};

class HandOverTargetTest : public ::testing::TestWithParam<TargetCase> {};

// Run with root rights, the hand-over replaces an installed program and
// nothing else: any other path, a statement above all, is left as it was.
TEST_P(HandOverTargetTest, ReplacesOnlyTheProgram) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QLatin1String(GetParam().fileName));
  const QByteArray before = "OLD CONTENTS";
  WriteFile(dir.filePath("new-program"), "NEW PROGRAM", true);
  switch (GetParam().kind) {
  case tkFile:
  case tkExecutable:
    WriteFile(target, before, GetParam().kind == tkExecutable);
    break;
  case tkFolder:
    ASSERT_TRUE(QDir().mkpath(target));
    break;
  case tkLink:
    WriteFile(dir.filePath("statement.csv"), before, false);
    // The statement behind the link has its own name, so following the link would overwrite a file
    // that the arguments do not mention.
    ASSERT_TRUE(QFile::link(dir.filePath("statement.csv"), target));
    break;
  case tkMissing:
    break;
  }
  // Taken once the target is in place; comparing with it later reveals a backup or a half-made
  // copy left by a refused hand-over.
  const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  // The check of the path, the check of the arguments and the hand-over itself must give one
  // answer, because each can be asked on its own.
  EXPECT_EQ(IsSelfUpdateTarget(target), GetParam().replaced);
  EXPECT_EQ(IsSelfUpdateRequest({QStringLiteral("setup"), target}), GetParam().replaced);
  FakeSystem sys;
  sys.program = dir.filePath("new-program");
  EXPECT_EQ(RunSelfUpdateHandOver(target, sys.program, sys.Env()), GetParam().replaced);
  if (GetParam().replaced) {
    EXPECT_EQ(Contents(target), "NEW PROGRAM");
    // The old program stays available under its name plus _previous, for example ledgrix_previous.
    EXPECT_EQ(Contents(target + "_previous"), before);
    EXPECT_EQ(sys.log.last(), "start " + target);
  } else {
    // Refusal has to come before the first copy: even the backup of the target would appear in the
    // log.
    EXPECT_TRUE(sys.log.isEmpty()) << sys.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    if (GetParam().kind == tkFile || GetParam().kind == tkExecutable) {
      EXPECT_EQ(Contents(target), before);
    }
    if (GetParam().kind == tkLink) {
      EXPECT_EQ(Contents(dir.filePath("statement.csv")), before);
    }
  }
}

// A target needs a fitting name and execute bits, and must be a plain file. ledgrix and
// ledgrix-0.1.0 fit; Ledgrix and app do not, though executable. A folder of the right name is
// refused, and so is ledgrix-link, whose name looks like a versioned program but which leads to a
// statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverTargetTest,
    ::testing::Values(TargetCase{"InstalledProgram", "ledgrix", tkExecutable, true},
                      TargetCase{"VersionedProgram", "ledgrix-0.1.0", tkExecutable, true},
                      TargetCase{"Statement", "statement.csv", tkFile, false},
                      // As on a FAT-formatted drive, where every file is executable.
                      TargetCase{"ExecutableStatement", "statement.csv", tkExecutable, false},
                      TargetCase{"NotExecutable", "ledgrix", tkFile, false},
                      TargetCase{"NameInOtherCase", "Ledgrix", tkExecutable, false},
                      TargetCase{"OtherProgram", "app", tkExecutable, false},
                      TargetCase{"Folder", "ledgrix", tkFolder, false},
                      TargetCase{"LinkToAStatement", "ledgrix-link", tkLink, false},
                      TargetCase{"Missing", "ledgrix", tkMissing, false}),
    CaseName());

// A program folder with an installed "ledgrix" and the new copy beside it.
struct HandOverFolder {
  // dir must stay the first member: members are initialised in the order of declaration, and the
  // two paths below are built from it.
  QTemporaryDir dir;
  QString target = dir.filePath("ledgrix");
  QString program = dir.filePath("new-program");
  HandOverFolder() {
    WriteFile(target, "OLD PROGRAM", true);
    WriteFile(program, "NEW PROGRAM", true);
  }
};

TEST(SelfUpdateTest, NotElevatedFails) {
  HandOverFolder folder;
  FakeSystem sys;
  sys.program = folder.program;
  sys.elevated = false;
  EXPECT_FALSE(RunSelfUpdateHandOver(folder.target, folder.program, sys.Env()));
  // The rights are checked before anything is touched: the log holds neither a backup nor a start.
  EXPECT_TRUE(sys.log.isEmpty());
  EXPECT_EQ(Contents(folder.target), "OLD PROGRAM");
}

TEST(SelfUpdateTest, BackupCopyAndStart) {
  HandOverFolder folder;
  FakeSystem sys;
  sys.program = folder.program;
  sys.failingCopies = 2;
  EXPECT_TRUE(RunSelfUpdateHandOver(folder.target, folder.program, sys.Env()));
  // Two failures make three attempts, each with a wait of 1000 ms, and the successful end adds
  // another 500 ms, 3500 ms in all.
  EXPECT_EQ(sys.sleptMs, 3 * 1000 + 500);
  // Each attempt makes two copies, the backup and then the program, so three attempts give six
  // entries and the start is the seventh.
  EXPECT_EQ(sys.log.size(), 7);
  EXPECT_EQ(sys.log.first(), folder.target + " -> " + folder.target + "_previous");
  EXPECT_EQ(sys.log.last(), "start " + folder.target);
  EXPECT_EQ(Contents(folder.target), "NEW PROGRAM");
  // The backup is repeated with every attempt; it still holds the old program because the failed
  // copies here leave the target untouched.
  EXPECT_EQ(Contents(folder.target + "_previous"), "OLD PROGRAM");
}

TEST(SelfUpdateTest, FourFailedAttemptsFail) {
  HandOverFolder folder;
  FakeSystem sys;
  sys.program = folder.program;
  // Four is the number of attempts, so all of them fail: 4 times 1000 ms of waiting, 4 times two
  // log entries, and neither the 500 ms nor the start that come with a success.
  sys.failingCopies = 4;
  EXPECT_FALSE(RunSelfUpdateHandOver(folder.target, folder.program, sys.Env()));
  EXPECT_EQ(sys.sleptMs, 4000);
  EXPECT_EQ(sys.log.size(), 8);
}

// --- The program ---------------------------------------------------------

struct ProgramCase {
  const char *name;
  QStringList args; // "%d/" is replaced by the temporary folder
  int exitCode;
  // An empty text is contained in any output, so an empty value checks nothing; the same holds for
  // stdoutContains.
  const char *stderrContains;
  const char *writes;   // file expected afterwards, or ""
  // The members from here on have defaults, so a row may end early; a row that sets absent must
  // spell out the ones between.
  const char *ini = ""; // saved settings of the application
  // Looked up in the file that writes names, so a case that fills this has to fill writes too.
  const char *qfxContains = "";
  const char *stdoutContains = "";
  const char *absent = ""; // file that must not exist afterwards, or ""
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, ExitStatusAndMessages) {
  QTemporaryDir dir;
  const QString d = dir.path() + QLatin1Char('/');
  {
    QFile f(d + "s.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Description,Amount\n01/05/2025,Cafe,-4.00\n");
  }
  {
    QFile empty(d + "empty.csv");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("Date,Description,Amount\n");
    // A program named as a statement.
    QFile binary(d + "bin.csv");
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The literal is split because E is a hex digit and would be read as part of the \x7F escape;
    // the length 7 counts that byte, ELF and the three bytes after it. The 4000 NUL bytes follow.
    binary.write(QByteArray("\x7F"
                            "ELF\x02\x01\x01",
                            7) +
                 QByteArray(4000, '\0'));
    QFile zero(d + "zero.csv");
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.write("Date,Description,Amount\n01/05/2025,Cafe,0.00\n01/06/2025,Bar,0\n");
    QFile total(d + "total.csv");
    ASSERT_TRUE(total.open(QIODevice::WriteOnly));
    total.write("Date,Description,Amount\n01/05/2025,Cafe,-4.00\n01/06/2025,Shop,-6.00\n"
                ",Total,-10.00\n");
    QFile previous(d + "keep.qfx");
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    // An output that exists already; the cases that write nothing expect this text to be still
    // there.
    previous.write("previous");
  }
  QDir().mkpath(d + "config/Quorvex/CSV Mappings");
  QDir().mkpath(d + "dir.qfx");
  {
    // Sits where the program looks for profiles below XDG_CONFIG_HOME, so MyBank on a command line
    // is found without further setup.
    QFile profile(d + "config/Quorvex/CSV Mappings/MyBank.csvmap");
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("DATE=Date\r\nAMOUNT=Amount\r\nHASHEADER=1\r\nFIELDSEPARATOR=,\r\n");
  }
  // No settings file is made for an empty ini, so that the check below can tell whether the run
  // created one.
  if (*GetParam().ini) {
    QFile ini(d + "config/Quorvex/Ledgrix.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(GetParam().ini);
  }
  QStringList args;
  for (QString a : GetParam().args)
    args.append(a.replace(QLatin1String("%d/"), d));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), d + "config");
  // Without a display the program has to get through on the command line alone; a run that tried
  // to open a window would have nowhere to show it.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  // No locale variable: the messages take the language the window saved.
  for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    env.remove(QLatin1String(name));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(LEDGRIX_BINARY), args);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), GetParam().exitCode);
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_TRUE(err.contains(QLatin1String(GetParam().stderrContains))) << err.toStdString();
  EXPECT_TRUE(p.readAllStandardOutput().contains(GetParam().stdoutContains));
  // No run changes an input, whatever the arguments around it.
  EXPECT_EQ(Contents(d + "s.csv"), "Date,Description,Amount\n01/05/2025,Cafe,-4.00\n");
  // _previous is the suffix of the hand-over's backup, so this file would mean that setup before a
  // statement was taken for an update.
  EXPECT_FALSE(QFile::exists(d + "s.csv_previous"));
  // Tests the first character: an empty string means the case has no such file.
  if (*GetParam().writes) {
    EXPECT_TRUE(QFile::exists(d + GetParam().writes));
  }
  if (*GetParam().absent) {
    EXPECT_FALSE(QFile::exists(d + GetParam().absent));
  }
  // The command line never speaks of the window's controls.
  EXPECT_FALSE(err.contains(QLatin1String("source tab"))) << err.toStdString();
  if (*GetParam().qfxContains) {
    QFile qfx(d + GetParam().writes);
    ASSERT_TRUE(qfx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(qfx.readAll().contains(GetParam().qfxContains));
  }
  // A headless run writes no settings.
  EXPECT_FALSE(QFile::exists(d + "config/Ledgrix.ini"));
  EXPECT_EQ(QFile::exists(d + "config/Quorvex/Ledgrix.ini"), *GetParam().ini != 0);
  EXPECT_FALSE(QFile::exists(d + "config/Quorvex/quorvex.ini"));
}

// The exit codes are 0 for a written result or a plain answer such as --help, 1 for a failure, 2
// for a wrong call and 3 for a doubt under --strict. The keep.qfx cases look for the old text to
// show that a failed run leaves an existing output alone. In CanadianDefaults the line end after 2
// rules out a longer number that merely begins with 2. In OptionsOverSavedSettings --decimals=3
// beats the saved 1, so the amount is written as -4.000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTest,
    ::testing::Values(
        ProgramCase{"Converts", {"%d/s.csv", "%d/OUT.QFX"}, 0, "", "OUT.QFX"},
        // An input that cannot be read stops the run, whatever --quiet says.
        ProgramCase{"MissingInputIsAnError",
                    {"%d/s.csv", "%d/gone.csv", "%d/o.qfx"},
                    1,
                    "gone.csv: No such file or directory",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"QuietKeepsTheError",
                    {"--quiet", "%d/s.csv", "%d/gone.csv", "%d/o.qfx"},
                    1,
                    "gone.csv: No such file or directory",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"SkipUnreadableMakesItADoubt",
                    {"--skip-unreadable", "%d/s.csv", "%d/gone.csv", "%d/o.qfx"},
                    0,
                    "gone.csv: not read (No such file or directory); it was left out",
                    "o.qfx"},
        ProgramCase{"SkipUnreadableStrict",
                    {"--skip-unreadable", "--strict", "%d/s.csv", "%d/gone.csv", "%d/o.qfx"},
                    3,
                    "gone.csv: not read (No such file or directory)",
                    "o.qfx"},
        ProgramCase{"MisspeltProfile",
                    {"MyBnak", "%d/s.csv", "%d/o.qfx"},
                    2,
                    "ledgrix: \"MyBnak\" is neither a file nor a saved profile (the profiles: "
                    "MyBank)",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"FolderInput",
                    {"%d/config", "%d/o.qfx"},
                    1,
                    "config: is a folder",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"BinaryInputRefused",
                    {"%d/bin.csv", "%d/o.qfx"},
                    1,
                    "bin.csv: it holds NUL bytes",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"BinaryAmongStatements",
                    {"%d/s.csv", "%d/bin.csv", "%d/o.qfx"},
                    1,
                    "bin.csv: it holds NUL bytes",
                    "",
                    "",
                    "",
                    "",
                    "o.qfx"},
        ProgramCase{"OnlyMissingInputs",
                    {"%d/gone.csv", "%d/o.qfx"},
                    1,
                    "gone.csv: No such file or directory",
                    ""},
        ProgramCase{"NoTransactionsKeepsExistingOutput",
                    {"%d/empty.csv", "%d/keep.qfx"},
                    1,
                    "nothing written",
                    "keep.qfx",
                    "",
                    "previous"},
        ProgramCase{"OnlyZeroAmountsKeepsExistingOutput",
                    {"%d/zero.csv", "%d/keep.qfx"},
                    1,
                    "nothing written",
                    "keep.qfx",
                    "",
                    "previous"},
        ProgramCase{"OneSkippedLineIsOneLine",
                    {"%d/total.csv", "%d/o.qfx"},
                    0,
                    "total.csv: 1 balance, total or turnover line skipped.",
                    "o.qfx"},
        ProgramCase{"UnwritableOutput",
                    {"%d/s.csv", "%d/no/dir/o.qfx"},
                    1,
                    "/no/dir/o.qfx (No such file or directory)",
                    ""},
        ProgramCase{"FolderAsOutput", {"%d/s.csv", "%d/dir.qfx"}, 1, "dir.qfx (is a folder)", ""},
        ProgramCase{"NoOutputIsUsage", {"%d/s.csv"}, 2, "Usage:", ""},
        ProgramCase{"NoArgumentsIsUsage", {}, 2, "Usage:", ""},
        ProgramCase{"Help", {"--help"}, 0, "", "", "", "", "ledgrix setup PATH"},
        // Run as root: "setup" before a statement is no self-update.
        ProgramCase{"SetupOfAStatementIsAnOrdinaryRun", {"setup", "%d/s.csv"}, 2, "Usage:", ""},
        ProgramCase{"MessagesInUserLanguage",
                    {"%d/s.csv", "%d/no/dir/o.qfx"},
                    1,
                    "ledgrix: In diese Datei kann nicht gespeichert werden",
                    "",
                    "[main]\nlanguage=de\n"},
        ProgramCase{"CanadianDefaults",
                    {"%d/s.csv", "%d/o.qfx"},
                    0,
                    "",
                    "o.qfx",
                    "[main]\nlanguage=en-CA\n",
                    "<INTU.BID>2\r\n"},
        ProgramCase{"SavedWriterOptionsApply",
                    {"%d/s.csv", "%d/o.qfx"},
                    0,
                    "",
                    "o.qfx",
                    "[main]\nDefaultBankID=021000021\nDefaultCurrency=EUR\n",
                    "<BANKID>021000021"},
        ProgramCase{"ProfileAndOutputOnly", {"MyBank", "out.qfx"}, 2, "No output file", ""},
        ProgramCase{"ProfileOnCommandLine",
                    {"MyBank", "%d/s.csv", "%d/o.qfx"},
                    0,
                    "",
                    "o.qfx",
                    "",
                    "<TRNAMT>-4.00"},
        ProgramCase{"Version", {"--version"}, 0, "", ""},
        ProgramCase{"HelpListsTheOptions", {"-h"}, 0, "", "", "", "", "--account-id NUMBER"},
        ProgramCase{"BadOptionValue",
                    {"--decimals", "9", "%d/s.csv", "%d/o.qfx"},
                    2,
                    "ledgrix: --decimals: \"9\"",
                    ""},
        ProgramCase{"OptionWithoutOutputIsUsage", {"--quiet", "%d/s.csv"}, 2, "No output file", ""},
        ProgramCase{"OptionsOverSavedSettings",
                    {"--currency", "CAD", "--decimals=3", "%d/s.csv", "%d/o.qfx"},
                    0,
                    "",
                    "o.qfx",
                    "[main]\nDefaultCurrency=EUR\noutputdecimals=1\n",
                    "<TRNAMT>-4.000"},
        ProgramCase{"StandardOutput", {"%d/s.csv", "-"}, 0, "", "", "", "", "<TRNAMT>-4.00\r\n"},
        ProgramCase{"Preview", {"--preview", "%d/s.csv"}, 0, "", "", "", "", "Input: s.csv\n"}),
    CaseName());

// Standard input to standard output, and the preview under the C locale in
// UTC (the writer's clock then has the offset the in-process golden run
// fixes).
TEST(ProgramStreamsTest, StandardInputOutputAndPreview) {
  QFile statement(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/statement.csv"));
  ASSERT_TRUE(statement.open(QIODevice::ReadOnly));
  const QByteArray bytes = statement.readAll();
  QTemporaryDir dir;
  auto run = [&dir](const QStringList &args, const QByteArray &in) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    // LC_ALL outranks LC_MESSAGES and LANG, so the preview text does not depend on the tester's
    // language.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p.setProcessEnvironment(env);
    // Runs inside the cli data folder, so statement.csv can be named without a path.
    p.setWorkingDirectory(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli"));
    p.start(QStringLiteral(LEDGRIX_BINARY), args);
    p.write(in);
    // The end of the input must be signalled; a program reading standard input would otherwise
    // wait for more until the time runs out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  };
  const QByteArray viaStreams = run({"--deterministic-ids", "-", "-"}, bytes);
  const QByteArray viaFile = run({"--deterministic-ids", "statement.csv", "-"}, {});
  ASSERT_TRUE(viaStreams.startsWith("OFXHEADER:100\r\n"));
  // The documents differ only in the server time of the sign-on.
  const QRegularExpression serverTime(QStringLiteral("<DTSERVER>[^\r]*"));
  EXPECT_EQ(QString::fromLatin1(viaStreams).remove(serverTime),
            QString::fromLatin1(viaFile).remove(serverTime));
  QFile golden(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/cli/preview.txt"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  QByteArray expected = golden.readAll();
  // The golden text names the file; read from standard input, the same statement is called stdin.
  expected.replace("Input: statement.csv", "Input: stdin");
  EXPECT_EQ(run({"--preview", "--deterministic-ids", "-"}, bytes).toStdString(),
            expected.toStdString());
}

// --- Outputs that are no regular file, and write errors -------------------------

// A run of the program in a folder of its own with a one-row statement s.csv.
class ProgramOutputTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the folder
  // and s.csv.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    d = dir.path() + QLatin1Char('/');
    WriteFile(d + "s.csv", "Date,Description,Amount\n01/05/2025,Cafe,-4.00\n", false);
  }
  struct TResult {
    int Status = -1;
    QString Err;
  };
  // Runs with stdin given; standard output goes to stdoutFile when given.
  TResult Run(const QStringList &args, const QByteArray &in = {},
              const QString &stdoutFile = {}) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), d + "config");
    p.setProcessEnvironment(env);
    // The redirection has to be set before start(); afterwards it has no effect on the running
    // program.
    if (!stdoutFile.isEmpty())
      p.setStandardOutputFile(stdoutFile);
    p.start(QStringLiteral(LEDGRIX_BINARY), args);
    p.write(in);
    // Closing the channel ends standard input even when in is empty, so a run that reads it does
    // not wait.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
  }
  // A character device node (major, minor) in the folder; false when the
  // system does not allow one (not root).
  bool MakeDevice(const QString &name, int minor) const {
    // Major 1 holds the memory devices of Linux, with minor 3 for null and 7 for full, the two the
    // tests make.
    return ::mknod(QFile::encodeName(d + name).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }
  QTemporaryDir dir;
  QString d;
};

// Standard output on a full device: every write is checked, the help and the
// version as much as the QFX file and the preview.
TEST_F(ProgramOutputTest, WriteErrorOnStandardOutput) {
  if (!MakeDevice("full", 7))
    GTEST_SKIP() << "mknod needs root";
  const QList<QStringList> runs = {
      {"--help"}, {"--version"}, {"--preview", d + "s.csv"}, {d + "s.csv", "-"}};
  for (const QStringList &args : runs) {
    // The full device accepts the open and fails each write, so the error can show only if the
    // program checks its writes.
    const TResult r = Run(args, {}, d + "full");
    EXPECT_EQ(r.Status, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(QLatin1String("ledgrix: write error: No space left on device")))
        << r.Err.toStdString();
  }
}

// A device named as the output is written to, not replaced: behind a link
// the link and the device stay; a full one fails with the path and reason.
TEST_F(ProgramOutputTest, DevicesAreWrittenDirectly) {
  if (!MakeDevice("null", 3) || !MakeDevice("full.qfx", 7))
    GTEST_SKIP() << "mknod needs root";
  // The link carries the .qfx ending by which an output is recognised, which the device null
  // itself lacks.
  ASSERT_TRUE(QFile::link(d + "null", d + "dev.qfx"));
  EXPECT_EQ(Run({d + "s.csv", d + "dev.qfx"}).Status, 0);
  const QFileInfo link(d + "dev.qfx");
  EXPECT_TRUE(link.isSymLink());
  // isFile follows the link: it would be true if a regular file had taken the place of the device.
  EXPECT_FALSE(link.isFile());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(d + "null").constData(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  const TResult full = Run({d + "s.csv", d + "full.qfx"});
  EXPECT_EQ(full.Status, 1);
  EXPECT_TRUE(full.Err.contains(d + "full.qfx (No space left on device)"))
      << full.Err.toStdString();
}

// A FIFO receives the document and stays a FIFO.
TEST_F(ProgramOutputTest, FifoIsWrittenDirectly) {
  const QByteArray fifo = QFile::encodeName(d + "pipe.qfx");
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  QByteArray received;
  // Opening a FIFO waits for the other side, so the reader runs in a thread of its own and starts
  // before the program does.
  std::thread reader([&fifo, &received] {
    const int fd = ::open(fifo.constData(), O_RDONLY);
    char buf[4096];
    // read returns 0 once the writer has closed its end, which ends the loop; a failed open is
    // stopped by the test of fd before read is called.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
      received.append(buf, static_cast<qsizetype>(n));
    if (fd >= 0)
      ::close(fd);
  });
  const TResult r = Run({d + "s.csv", d + "pipe.qfx"});
  // After join the thread is gone, so received can be read without a lock.
  reader.join();
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(received.startsWith("OFXHEADER:100")) << received.left(200).constData();
  EXPECT_TRUE(received.contains("<TRNAMT>-4.00"));
  struct stat st {};
  ASSERT_EQ(::stat(fifo.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A link to a regular file stays a link; the file it points to is replaced.
TEST_F(ProgramOutputTest, LinkToRegularFileKeepsTheLink) {
  QDir().mkpath(d + "real");
  WriteFile(d + "real/target.qfx", "previous", false);
  ASSERT_TRUE(QFile::link(d + "real/target.qfx", d + "link.qfx"));
  const TResult r = Run({d + "s.csv", d + "link.qfx"});
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(QFileInfo(d + "link.qfx").isSymLink());
  EXPECT_TRUE(Contents(d + "real/target.qfx").startsWith("OFXHEADER:100"));
  // Only the target may be left in the folder; a temporary file forgotten beside it would show up
  // here.
  EXPECT_EQ(QDir(d + "real").entryList(QDir::Files), QStringList{"target.qfx"});
}

// Binary bytes on standard input are refused like a binary file: an error
// alone, a doubt with --skip-unreadable.
TEST_F(ProgramOutputTest, BinaryStandardInput) {
  const QByteArray program = QByteArray("\x7F"
                                        "ELF\x02\x01\x01",
                                        7) +
                             QByteArray(4000, '\0');
  const TResult alone = Run({"-", d + "o.qfx"}, program);
  EXPECT_EQ(alone.Status, 1);
  EXPECT_TRUE(alone.Err.contains(QLatin1String("ledgrix: stdin: it holds NUL bytes")))
      << alone.Err.toStdString();
  EXPECT_FALSE(QFile::exists(d + "o.qfx"));
  // s.csv still gives a transaction, so with stdin left out there is something to write and the
  // run succeeds.
  const TResult skipped = Run({"--skip-unreadable", d + "s.csv", "-", d + "o.qfx"}, program);
  EXPECT_EQ(skipped.Status, 0) << skipped.Err.toStdString();
  EXPECT_TRUE(skipped.Err.contains(QLatin1String("ledgrix: stdin: not read (it holds NUL bytes")))
      << skipped.Err.toStdString();
  EXPECT_TRUE(QFile::exists(d + "o.qfx"));
}

} // namespace

// --- The language of the messages -------------------------------------------------

// A run with the given locale variables (the others removed) in a folder
// with a statement whose second row has no date.
class ProgramLanguageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    d = dir.path() + QLatin1Char('/');
    WriteFile(d + "s.csv",
              "Date,Description,Amount\n01/05/2025,Cafe,-4.00\n,Shop,-6.00\n01/07/2025,Bar,-2.50\n",
              false);
  }
  struct TResult {
    int Status = -1;
    QString Err;
    QString Out;
  };
  TResult Run(const QStringList &args, const QList<std::pair<const char *, const char *>> &vars) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), d + "config");
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY",
                             "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QLatin1String(name));
    for (const auto &[name, value] : vars)
      env.insert(QLatin1String(name), QString::fromUtf8(value));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LEDGRIX_BINARY), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    // Decoded as UTF-8 and not by the test's own locale, which may differ from the one given to
    // the program.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8(p.readAllStandardOutput())};
  }
  QTemporaryDir dir;
  QString d;
};

struct LanguageCase {
  const char *name;
  QList<std::pair<const char *, const char *>> vars;
  QStringList extra; // options before the arguments
  const char *usage; // a part of the usage error of "--bogus"
  const char *doubt; // a part of the doubt of the undated row
};

class ProgramLanguageCaseTest : public ProgramLanguageTest,
                                public ::testing::WithParamInterface<LanguageCase> {};

// The usage error and the doubt of the same run are in one language; the
// prefix, the option names and FILE:LINE stay as they are.
TEST_P(ProgramLanguageCaseTest, UsageErrorAndDoubt) {
  const LanguageCase &c = GetParam();
  // The extra options stand before --bogus and must take effect although the run ends in a usage
  // error, because that error is already in their language.
  const TResult usage = Run(c.extra + QStringList{"--bogus", d + "s.csv", d + "o.qfx"}, c.vars);
  EXPECT_EQ(usage.Status, 2);
  EXPECT_TRUE(usage.Err.contains(QStringLiteral("ledgrix: ") + QString::fromUtf8(c.usage)))
      << usage.Err.toStdString();
  EXPECT_TRUE(usage.Err.contains(QLatin1String("--bogus"))) << usage.Err.toStdString();
  const TResult run = Run(c.extra + QStringList{d + "s.csv", d + "o.qfx"}, c.vars);
  // A doubt alone leaves the status at 0, as --strict is not given.
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("ledgrix: s.csv:3: ") + QString::fromUtf8(c.doubt)))
      << run.Err.toStdString();
}

// In LanguageListFirst the list is ja:ru:de: ja has no translation and is passed over, ru is the
// first that has one, and it wins over the German LANG. A language without a translation and with
// nothing else to fall back on gives English, as with ja_JP.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLanguageCaseTest,
    ::testing::Values(
        LanguageCase{"GermanLang",
                     {{"LANG", "de_DE.UTF-8"}},
                     {},
                     "unbekannte Option",
                     "die Zeile hat kein Datum"},
        LanguageCase{"RussianLang",
                     {{"LANG", "ru_RU.UTF-8"}},
                     {},
                     "неизвестный параметр",
                     "в строке нет даты"},
        LanguageCase{"CLocale", {{"LANG", "C.UTF-8"}}, {}, "unknown option", "the row has no date"},
        LanguageCase{"NoTranslationIsEnglish",
                     {{"LANG", "ja_JP.UTF-8"}},
                     {},
                     "unknown option",
                     "the row has no date"},
        // LC_ALL before LC_MESSAGES before LANG.
        LanguageCase{"LcAllFirst",
                     {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "C"}},
                     {},
                     "неизвестный параметр",
                     "в строке нет даты"},
        LanguageCase{"LcMessagesBeforeLang",
                     {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "ru_RU.UTF-8"}},
                     {},
                     "unbekannte Option",
                     "die Zeile hat kein Datum"},
        LanguageCase{"LcAllCIsEnglish",
                     {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}},
                     {},
                     "unknown option",
                     "the row has no date"},
        // LANGUAGE, a list, comes first unless the locale is C.
        LanguageCase{"LanguageListFirst",
                     {{"LANGUAGE", "ja:ru:de"}, {"LANG", "de_DE.UTF-8"}},
                     {},
                     "неизвестный параметр",
                     "в строке нет даты"},
        LanguageCase{"LanguageIgnoredUnderC",
                     {{"LANGUAGE", "de"}, {"LC_ALL", "C"}},
                     {},
                     "unknown option",
                     "the row has no date"},
        // --set language= names the language above the locale.
        LanguageCase{"SetLanguageOverrides",
                     {{"LANG", "de_DE.UTF-8"}},
                     {"--set", "language=en"},
                     "unknown option",
                     "the row has no date"},
        LanguageCase{"SetLanguageRussian",
                     {{"LANG", "C.UTF-8"}},
                     {"--set=language=ru"},
                     "неизвестный параметр",
                     "в строке нет даты"}),
    CaseName());

// The messages that say a file could not be read or written, the notes
// and the counts follow the language too.
TEST_F(ProgramLanguageTest, FileErrorsAndCounts) {
  const QList<std::pair<const char *, const char *>> german = {{"LANG", "de_DE.UTF-8"}};
  // A folder in place of the statement makes the input unreadable, also when the tests run as
  // root.
  QDir().mkpath(d + "folder.csv");
  const TResult folder = Run({d + "folder.csv", d + "o.qfx"}, german);
  EXPECT_EQ(folder.Status, 1);
  EXPECT_TRUE(folder.Err.contains(QLatin1String("folder.csv: ist ein Ordner")))
      << folder.Err.toStdString();
  EXPECT_TRUE(folder.Err.contains(QLatin1String("Eingabe wurde nicht gelesen")))
      << folder.Err.toStdString();
  const TResult verbose = Run({"--verbose", d + "s.csv", d + "o.qfx"}, {{"LANG", "ru_RU.UTF-8"}});
  // The undated row is counted too, which makes three, and Russian uses this form of the noun
  // after 2 to 4.
  EXPECT_TRUE(verbose.Err.contains(QStringLiteral("s.csv: 3 операции; профиль авто")))
      << verbose.Err.toStdString();
  EXPECT_TRUE(verbose.Err.contains(QStringLiteral("записано 3 операции в")))
      << verbose.Err.toStdString();
}

// The sign convention in --verbose follows the language; the JSON preview
// keeps its English values.
TEST_F(ProgramLanguageTest, SignConventionInTheLanguagePreviewInEnglish) {
  const QList<std::pair<const char *, const char *>> german = {{"LANG", "de_DE.UTF-8"}};
  const TResult verbose = Run({"--verbose", d + "s.csv", d + "o.qfx"}, german);
  ASSERT_EQ(verbose.Status, 0) << verbose.Err.toStdString();
  EXPECT_TRUE(verbose.Err.contains(QStringLiteral("negative Beträge sind Ausgänge (angenommen: ")))
      << verbose.Err.toStdString();
  EXPECT_FALSE(verbose.Err.contains(QLatin1String("money out"))) << verbose.Err.toStdString();
  // Same statement and same language as above, so the English value comes from the preview and not
  // from the locale.
  const TResult json = Run({"--preview", "--format", "json", d + "s.csv"}, german);
  ASSERT_EQ(json.Status, 0) << json.Err.toStdString();
  EXPECT_TRUE(json.Out.contains(QLatin1String("\"negative amounts are money out\"")))
      << json.Out.toStdString();
}

// The written file is the same whatever the language of the messages. The
// server time and the undated row's date are the clock's, to the second.
TEST_F(ProgramLanguageTest, SameFileInEveryLanguage) {
  // The second branch is today's date in UTC plus six digits of time, which fits because Run sets
  // TZ to UTC; the undated row gets the current time, while dated rows such as 20250105 are left
  // in.
  const QRegularExpression serverTime(
      QStringLiteral("<DTSERVER>[^\r]*|%1\\d{6}")
          .arg(QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyyMMdd"))));
  QByteArray first;
  for (const char *lang : {"C.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"}) {
    const QString out = d + QLatin1String(lang) + ".qfx";
    const TResult r = Run({"--deterministic-ids", d + "s.csv", out}, {{"LANG", lang}});
    ASSERT_EQ(r.Status, 0) << lang << r.Err.toStdString();
    QByteArray bytes = Contents(out);
    bytes = QString::fromLatin1(bytes).remove(serverTime).toLatin1();
    // An empty document would leave first unset and let the comparison pass without having
    // compared anything.
    ASSERT_FALSE(bytes.isEmpty());
    // The first run becomes the reference, here the C locale; the German and Russian files are
    // compared with it.
    if (first.isEmpty())
      first = bytes;
    EXPECT_EQ(bytes, first) << lang;
  }
}
