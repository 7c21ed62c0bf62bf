// The Convert command and the Bank ID lookup of the main window, with the
// dialogs answered by a fake desktop and the writer's clock fixed.
#include "gui/ConvertCommand.h"
#include "gui/DesktopServices.h"
#include "gui/FiDirDialog.h"
#include "gui/MainWindow.h"

#include "app/AccountMapping.h"
#include "app/CommandLine.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "OfxSgml.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Answers the dialogs from queues and records what the window asked.
class TConvertServices : public IDesktopServices {
public:
  // Texts of the message boxes in the order shown. The list grows over the whole test, so a test
  // that converts twice either clears it in between or counts the earlier entries too.
  QStringList Messages;
  QList<QMessageBox::StandardButtons> Buttons;
  // Each answer is used up by one box. An answer left over waits for the next box, so a test
  // queues just the answers its own run needs.
  QList<QMessageBox::StandardButton> Answers; // next answers, else Ok
  // An empty queue makes GetSaveFileName return a null string, which the window takes as Cancel. A
  // test that converts twice has to queue a name for each run.
  QStringList SaveAnswers;                    // next save-dialog answers
  QStringList OpenAnswers;                    // next open-dialog answer (one file)
  // Counts the calls, so a test can show that a check stopped Convert before the user was asked
  // for a file name.
  int SaveDialogs = 0;
  QString SaveTitle, SaveStart, SaveFilter;
  QStringList Opened;
  bool OpenSucceeds = true;

  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons buttons) override {
    Messages.append(text);
    Buttons.append(buttons);
    return Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return OpenAnswers.isEmpty() ? QStringList() : QStringList{OpenAnswers.takeFirst()};
  }
  QString GetSaveFileName(QWidget *, const QString &title, const QString &startPath,
                          const QString &filter) override {
    ++SaveDialogs;
    SaveTitle = title;
    SaveStart = startPath;
    SaveFilter = filter;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
  }
  bool OpenDocument(const QString &path) override {
    // The path is recorded before the result is given, so Opened also holds paths the desktop
    // refused.
    Opened.append(path);
    return OpenSucceeds;
  }
  void ShowFirstRunNotice(QWidget *) override {}
};

// Returns the file's bytes, or an empty array when the file is missing or cannot be opened. Two
// missing files therefore compare equal, so a test that compares files has to assert first that
// one of them exists.
QByteArray ReadBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and replaces the old content. A failed ASSERT leaves this helper but
// not the calling test, which goes on with the failure recorded.
void WriteBytes(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Three rows, so a full conversion must read back as three transactions. The "&" in the last payee
// has to be escaped in the written file, which makes that row the one that tests the SGML.
const QByteArray kStatement = "Date,Description,Amount\n"
                              "01/05/2025,Corner Cafe,-4.50\n"
                              "01/06/2025,Salary ACME,1200.00\n"
                              "01/07/2025,Hardware & Co,-35.10\n";

// Transactions two real OFX readers find in a file (libofx's ofxdump and
// python3-ofxparse, as the writer's own reader test runs them); -1 for a
// reader that fails or reports an error.
QList<int> TransactionsReadBack(const QString &file) {
  // One count per reader, ofxdump first and ofxparse second; a file with three transactions that
  // both accept gives {3, 3}.
  QList<int> counts;
  QProcess dump;
  dump.start(QStringLiteral("/usr/bin/ofxdump"), {file});
  dump.waitForFinished(60000);
  const QByteArray out = dump.readAllStandardOutput();
  // The exit code alone is not enough: an error the library prints on the error stream also counts
  // as a failure, even when the program ends with 0.
  const bool dumpOk = dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0 &&
                      !dump.readAllStandardError().contains("LibOFX ERROR");
  counts.append(dumpOk ? static_cast<int>(out.count("ofx_proc_transaction():")) : -1);
  QProcess parse;
  parse.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import sys, ofxparse\n"
                              "with open(sys.argv[1], 'rb') as f:\n"
                              "    o = ofxparse.OfxParser.parse(f)\n"
                              "print(sum(len(a.statement.transactions) for a in o.accounts))"),
               file});
  parse.waitForFinished(60000);
  bool ok = false;
  // The script prints one number and a line end, which trimmed() drops. If the script raises an
  // exception, nothing numeric reaches standard output, ok becomes false and the count is -1.
  const int n = parse.readAllStandardOutput().trimmed().toInt(&ok);
  counts.append(parse.exitCode() == 0 && ok ? n : -1);
  return counts;
}

QString FiDirSample() {
  return QStringLiteral(LEDGRIX_TEST_DATA_DIR) + QStringLiteral("/fidir/fidir-sample.txt");
}

class ConvertTest : public ::testing::Test {
protected:
  // Points the settings at an empty folder of this test before a window is built, so that neither
  // the developer's own settings nor those of another test are read. A failed ASSERT here keeps
  // the test body from running.
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    ASSERT_TRUE(FDir.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    // The lookup searches only below this test's folder.
    const QString home = FDir.path();
    // The function is kept beyond SetUp and called at each lookup, so it holds its own copy of the
    // folder's path. TearDown takes it out again, since the source is shared by the whole program.
    TfmFiDir::SetEnvironmentSource([home](const QString &remembered) {
      TFiDirEnvironment env;
      env.Home = home;
      env.WinePrefix = home + QStringLiteral("/.wine");
      env.CommonAppDataFolder = home + QStringLiteral("/xdg");
      env.ProgramFolder = home + QStringLiteral("/bin");
      // Passed through unchanged, so a directory file the user opened earlier can be found again
      // at the next lookup.
      env.RememberedPath = remembered;
      return env;
    });
  }
  // The window goes first, so that none is left using the storage when it closes. The environment
  // source and the language are global and are put back for the next test.
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
    TfmFiDir::SetEnvironmentSource({});
    Translator().SetLanguage(QStringLiteral("default"));
  }

  QString Path(const QString &name) const { return FDir.filePath(name); }
  // The fixed clock of the window's and the command line's writes.
  static TOFXClock WriterClock() {
    // Both parts are constants: 1 February 2025, 09:30 UTC, and -5 * 3600 = -18000 seconds. With
    // the real clock, two writes a second apart could differ and the byte comparison would fail
    // now and then.
    return {[] { return QDateTime(QDate(2025, 2, 1), QTime(9, 30), Qt::UTC); },
            [] { return -5 * 3600; }};
  }
  // Call this before Start. Window and storage are closed before the file is replaced, so the next
  // window reads this text and not values still held in memory.
  void WriteSettings(const QString &text) {
    FWindow.reset();
    CloseStorage();
    WriteBytes(FConfig.path() + QStringLiteral("/Quorvex/Ledgrix.ini"), text.toUtf8());
  }
  // The old window is destroyed before the new one is built; assigning alone would keep both alive
  // for a moment. The returned reference, and pointers from Child, are valid until the next Start
  // or WriteSettings.
  TfmMain &Start() {
    FWindow.reset();
    FWindow = std::make_unique<TfmMain>(FServices);
    FWindow->Workflow().writeOptions.Clock = WriterClock();
    return *FWindow;
  }
  // A window with the statement loaded.
  TfmMain &StartLoaded() {
    // Settings have to be written before this call, because the window is built here. The load is
    // checked with EXPECT, since ASSERT cannot be used in a function that returns a value.
    TfmMain &w = Start();
    WriteBytes(Path(QStringLiteral("statement.csv")), kStatement);
    EXPECT_TRUE(w.Workflow().LoadSourceFile(Path(QStringLiteral("statement.csv"))));
    return w;
  }
  // Puts the sample below the Wine prefix that SetUp hands to the lookup. A test that leaves this
  // out gets the "not found" message instead of the dialog.
  void InstallDirectory() {
    WriteBytes(Path(QStringLiteral(".wine/drive_c/ProgramData/Quicken/fidir.txt")),
               ReadBytes(FiDirSample()));
  }
  // Needs a window from Start. The result is null when the name is unknown or the widget is of
  // another type.
  template <class T> T *Child(const char *name) {
    return FWindow->findChild<T *>(QLatin1String(name));
  }

  // Members are destroyed in reverse order: the window first, then the services it was given, then
  // the folders.
  QTemporaryDir FConfig;
  QTemporaryDir FDir;
  TConvertServices FServices;
  std::unique_ptr<TfmMain> FWindow;
};

// The command line and the window both read these settings, so the comparison of their files
// covers the options as well as the transactions.
const char *const kOptions = "[main]\ninstalled=1\nDefaultBankID=021000021\nBranchNumber=77\n"
                             "DefaultCurrency=EUR\nForceCurrency=1\nINTUBID=1234\n"
                             "deterministicreference=1\n";

// Source file, settings and clock are the same for both writes, so any difference between the
// files comes from the path through the window. The command line runs first, before a window
// exists.
TEST_F(ConvertTest, WindowWritesWhatTheCommandLineWrites) {
  WriteSettings(QString::fromLatin1(kOptions));
  WriteBytes(Path(QStringLiteral("statement.csv")), kStatement);
  const QString cli = Path(QStringLiteral("cli.qfx"));
  THeadlessEnvironment env = THeadlessEnvironment::System();
  env.Error = {};
  env.WriterClock = WriterClock();
  RunHeadlessWith({Path(QStringLiteral("statement.csv")), cli}, env);
  // Without this check two missing files would both read as empty and the comparison below would
  // pass.
  ASSERT_TRUE(QFileInfo::exists(cli));

  TfmMain &w = Start();
  ASSERT_TRUE(w.Workflow().LoadSourceFile(Path(QStringLiteral("statement.csv"))));
  const QString window = Path(QStringLiteral("window.qfx"));
  // One name is queued. A second save dialog in the same run would be answered with Cancel.
  FServices.SaveAnswers = {window};
  ASSERT_TRUE(w.Convert()) << FServices.Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(ReadBytes(window), ReadBytes(cli));
  EXPECT_EQ(TransactionsReadBack(window), (QList<int>{3, 3}));
  EXPECT_EQ(FServices.SaveTitle, QStringLiteral("Save QFX file"));
  EXPECT_EQ(FServices.SaveFilter, QStringLiteral("(*.qfx)"));
  EXPECT_TRUE(FServices.Messages.isEmpty());
  EXPECT_TRUE(FServices.Opened.isEmpty()); // Open After Save is off
  // The help line names the file; "Show folder" opens its folder.
  EXPECT_TRUE(w.HelpLine().contains(QDir::toNativeSeparators(window)));
  auto *show = Child<QPushButton>("btShowFolder");
  ASSERT_NE(show, nullptr);
  // The window is not shown in this test, so isVisible() would be false for each of its children.
  // isHidden() tells whether the button itself was hidden.
  EXPECT_FALSE(show->isHidden());
  show->click();
  // Nothing had been opened before the click, so the folder is the one entry, and the file itself
  // was not opened.
  EXPECT_EQ(FServices.Opened, QStringList{QFileInfo(window).absolutePath()});
  EXPECT_EQ(w.Workflow().options.SavePath, window);
}

// The third reader of the writer's tests: the window's file is valid SGML
// under the OFX DTD ("&" in a payee included).
TEST_F(ConvertTest, WindowFilePassesOnsgmls) {
  if (!OnsgmlsAvailable())
    GTEST_SKIP() << "onsgmls or the libofx DTD is missing (scripts/install-deps installs them)";
  WriteSettings(QString::fromLatin1(kOptions));
  TfmMain &w = StartLoaded();
  const QString window = Path(QStringLiteral("window.qfx"));
  FServices.SaveAnswers = {window};
  ASSERT_TRUE(w.Convert());
  // Makes sure the row with the "&" is in the file; without it the validation would pass without
  // testing the escape.
  ASSERT_TRUE(ReadBytes(window).contains("Hardware"));
  QTemporaryDir work;
  const TSgmlOutcome sgml = ValidateOfxSgml(window, work.path());
  EXPECT_TRUE(sgml.ok) << sgml.message.toStdString();
}

// Cancel in the write's progress dialog: the earlier file stays byte for
// byte, no temporary file is left, no error box, the help line says so and
// nothing is opened; the next Convert writes.
TEST_F(ConvertTest, CancelledWriteKeepsTheEarlierFile) {
  TfmMain &w = StartLoaded();
  // With opening switched on, an empty Opened list below shows that the cancel prevented it, not
  // the option.
  Child<QCheckBox>("ckOpenAfterSave")->setChecked(true);
  const QString out = Path(QStringLiteral("out.qfx"));
  const QByteArray earlier("earlier document\r\n");
  WriteBytes(out, earlier);
  // Hidden files are listed too, because a temporary file may have a name that starts with a dot.
  // The list is taken after out.qfx is written, so before and after must match exactly.
  const QStringList before = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
  int dialogs = 0;
  // The hook runs during Convert and refers to the local counter, so it must not outlive this
  // test's body; it is replaced below.
  w.SetWriteStartedHook([&dialogs](QProgressDialog &dialog) {
    ++dialogs;
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    emit dialog.canceled(); // what its Cancel button sends
  });
  // The name is typed in full, so no question about replacing the file comes up and the message
  // list can stay empty.
  FServices.SaveAnswers = {out};
  EXPECT_FALSE(w.Convert());
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ReadBytes(out), earlier);
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), before);
  EXPECT_TRUE(FServices.Messages.isEmpty())
      << FServices.Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(FServices.Opened.isEmpty());
  EXPECT_TRUE(w.HelpLine().startsWith(QStringLiteral("Saving was cancelled")));
  EXPECT_TRUE(w.HelpLine().contains(QDir::toNativeSeparators(out)));
  // A window still marked as busy after the cancel could refuse the second Convert.
  EXPECT_FALSE(w.IsBusy());

  // With the hook left in place the second write would be cancelled as well. The save name is
  // queued again because the first run used it up.
  w.SetWriteStartedHook({});
  FServices.SaveAnswers = {out};
  EXPECT_TRUE(w.Convert());
  EXPECT_TRUE(ReadBytes(out).startsWith("OFXHEADER"));
}

TEST_F(ConvertTest, ProposesTheSourceNameInTheSavedFolder) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nsavepath=") + Path(QStringLiteral("old.qfx")));
  WriteBytes(Path(QStringLiteral("old.qfx")), "x");
  TfmMain &w = StartLoaded();
  // StartLoaded loads through the workflow and not through the window's own box, so the source
  // name is filled in here.
  Child<QLineEdit>("edFileName")->setText(Path(QStringLiteral("statement.csv")));
  // No save name is queued, so the dialog returns nothing and Convert gives false. The proposed
  // path was recorded before that: "statement.csv" becomes "statement.qfx".
  EXPECT_FALSE(w.Convert()); // cancelled
  EXPECT_EQ(FServices.SaveStart, Path(QStringLiteral("statement.qfx")));
}

struct SaveNameCase {
  const char *name;
  const char *typed;
  bool existing; // "out.qfx" exists before
  // Queued in each case. Where no question is expected it is Ok and stays unused.
  QMessageBox::StandardButton answer;
  bool asked;
  bool written;
};

class SaveNameTest : public ConvertTest, public ::testing::WithParamInterface<SaveNameCase> {};

TEST_P(SaveNameTest, ForcesQfxAndAsksBeforeReplacing) {
  const SaveNameCase &c = GetParam();
  TfmMain &w = StartLoaded();
  const QString out = Path(QStringLiteral("out.qfx"));
  if (c.existing)
    WriteBytes(out, "earlier");
  // The file dialog returns the name as typed, such as "out" or "out.txt", and the window turns
  // both into "out.qfx". The dialog could not ask about that changed name, so the window has to
  // when the file exists.
  FServices.SaveAnswers = {Path(QString::fromLatin1(c.typed))};
  FServices.Answers = {c.answer};
  EXPECT_EQ(w.Convert(), c.written);
  // The count also catches a question that should not appear, as for a name typed in full with
  // ".qfx".
  EXPECT_EQ(FServices.Messages.size(), c.asked ? 1 : 0);
  if (c.asked) {
    EXPECT_EQ(FServices.Messages.first(),
              QDir::toNativeSeparators(out) + QStringLiteral(" already exists. Do you want to "
                                                             "replace it?"));
  }
  if (c.written) {
    EXPECT_TRUE(ReadBytes(out).startsWith("OFXHEADER"));
  } else {
    // Each case that is not written starts with an existing file, so the earlier content must
    // still be there.
    EXPECT_EQ(ReadBytes(out), QByteArray("earlier"));
  }
  // The typed name must not be left behind as a second file beside out.qfx.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out"))));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.txt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveNameTest,
    ::testing::Values(
        SaveNameCase{"NoExtension", "out", false, QMessageBox::Ok, false, true},
        SaveNameCase{"NoExtensionExistingYes", "out", true, QMessageBox::Yes, true, true},
        SaveNameCase{"NoExtensionExistingNo", "out", true, QMessageBox::No, true, false},
        SaveNameCase{"OtherExtension", "out.txt", false, QMessageBox::Ok, false, true},
        SaveNameCase{"OtherExtensionExistingYes", "out.txt", true, QMessageBox::Yes, true, true},
        SaveNameCase{"OtherExtensionExistingNo", "out.txt", true, QMessageBox::No, true, false},
        // The dialog itself asked about a name typed in full.
        SaveNameCase{"QfxExisting", "out.qfx", true, QMessageBox::Ok, false, true}),
    CaseName());

TEST_F(ConvertTest, NothingCheckedSaysSo) {
  TfmMain &w = StartLoaded();
  for (TParsedTransaction *t : w.Workflow().transactions)
    t->SetSelected(false);
  EXPECT_FALSE(w.Convert());
  // The check for marked rows comes before the save dialog, so the user does not choose a name in
  // vain.
  EXPECT_EQ(FServices.SaveDialogs, 0);
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().startsWith(QStringLiteral("No transaction is checked")));
}

TEST_F(ConvertTest, EmptyINTUBIDWithoutDirectoryStops) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nINTUBID=\n"));
  TfmMain &w = StartLoaded();
  // The settings and the box are both empty, and no directory file is installed, so Convert has
  // nowhere to take the value from.
  Child<QComboBox>("cbINTUBID")->setEditText(QString());
  FServices.Answers = {QMessageBox::Close}; // the not-found message: no file chosen
  EXPECT_FALSE(w.Convert());
  // The order matters: the lookup fails first and is closed, then Convert says why it stops. The
  // second box finds the queue empty and is answered with Ok.
  ASSERT_EQ(FServices.Messages.size(), 2);
  EXPECT_TRUE(FServices.Messages[0].startsWith(QStringLiteral("Cannot find Bank ID directory")));
  EXPECT_TRUE(FServices.Messages[1].startsWith(QStringLiteral("Please select allowed INTU.BID")));
  EXPECT_EQ(FServices.SaveDialogs, 0);
}

TEST_F(ConvertTest, SameNumberWarningNamesTheAccountsAndGoesBack) {
  TfmMain &w = StartLoaded();
  QList<TParsedTransaction *> &ts = w.Workflow().transactions;
  ASSERT_GE(ts.size(), 2);
  // The accounts belong to the window's conversion.
  const TConversionScope bound(w.Workflow().Context());
  // "Main" goes to row 0 and "Joint" to row 1. They differ in name but share number and type,
  // which is what the warning looks for; the third row keeps its own account.
  for (const char *label : {"Main", "Joint"}) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountName(QLatin1String(label));
    a->SetTargetAccountID(QStringLiteral("1001"));
    a->SetTargetAccountRawType(QStringLiteral("CHECKING"));
    ts[label[0] == 'M' ? 0 : 1]->SwitchAccount(a);
  }
  // No ends Convert before the save dialog. The answer is used up, so the second run gets a Yes of
  // its own.
  FServices.Answers = {QMessageBox::No};
  EXPECT_FALSE(w.Convert());
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QStringLiteral("1001 (CHECKING): Main, Joint")))
      << FServices.Messages.first().toStdString();
  EXPECT_EQ(FServices.Buttons.first(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(FServices.SaveDialogs, 0);

  FServices.Answers = {QMessageBox::Yes};
  FServices.SaveAnswers = {Path(QStringLiteral("both.qfx"))};
  EXPECT_TRUE(w.Convert());
}

TEST_F(ConvertTest, FailedWriteSaysSoOpensNothingAndRemembersAccounts) {
  TfmMain &w = StartLoaded();
  Child<QCheckBox>("ckOpenAfterSave")->setChecked(true);
  // Declared outside the block because it is used after the scope ends; it is Create that needs
  // the window's conversion bound.
  TParsedAccount *a = nullptr;
  {
    // The account belongs to the window's conversion.
    const TConversionScope bound(w.Workflow().Context());
    a = TParsedAccount::Create();
  }
  a->SetAccountName(QStringLiteral("Card"));
  for (TParsedTransaction *t : w.Workflow().transactions)
    t->SwitchAccount(a);
  // The user typed an account number in the account's group.
  TAccountMapping &mapping = w.Workflow().accountMapping;
  // AddAccountMapping gives the account's entry and MappingAccountChange sets the number in it.
  // Both have to happen before Convert, since the test checks that the number is remembered
  // although the write fails.
  mapping.MappingAccountChange(mapping.AddAccountMapping(a, w.Workflow().conf),
                               QStringLiteral("5555"));
  // A regular file stands where the path needs a folder, so the write fails for every user.
  // Removed write permission would not stop a test that runs as root.
  WriteBytes(Path(QStringLiteral("plain")), "a regular file");
  FServices.SaveAnswers = {Path(QStringLiteral("plain/out.qfx"))};
  EXPECT_FALSE(w.Convert());
  // The message names the file and the system's reason.
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages[0].startsWith(QStringLiteral("Cannot save to this file: ") +
                                               Path(QStringLiteral("plain/out.qfx")) + " ("))
      << FServices.Messages[0].toStdString();
  EXPECT_TRUE(FServices.Opened.isEmpty());
  EXPECT_TRUE(Child<QPushButton>("btShowFolder")->isHidden());
  EXPECT_TRUE(mapping.MemorizedAccounts.contains(QStringLiteral("5555")));
}

TEST_F(ConvertTest, ImmediateRefusalToOpenIsReported) {
  TfmMain &w = StartLoaded();
  Child<QCheckBox>("ckOpenAfterSave")->setChecked(true);
  FServices.OpenSucceeds = false;
  const QString out = Path(QStringLiteral("open.qfx"));
  FServices.SaveAnswers = {out};
  // The file was written, so Convert reports success even though the desktop would not open it.
  EXPECT_TRUE(w.Convert());
  EXPECT_EQ(FServices.Opened, QStringList{out});
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QDir::toNativeSeparators(out)));
  EXPECT_TRUE(w.HelpLine().contains(QDir::toNativeSeparators(out)));

  FServices.Messages.clear();
  FServices.OpenSucceeds = true;
  // The file exists by now, but its full name was chosen in the dialog, so the window does not ask
  // and the empty message list still holds.
  FServices.SaveAnswers = {out};
  EXPECT_TRUE(w.Convert());
  EXPECT_TRUE(FServices.Messages.isEmpty());
}

// --- The Bank ID lookup ------------------------------------------------------

void SendKey(QWidget *w, int key, const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// Runs f inside the lookup dialog once it is shown, then presses the window's
// "Look up" button.
void WhileShown(QPushButton *lookUp, std::function<void(TfmFiDir &)> f) {
  // The timer is set before the click because the click does not return while the dialog is open;
  // f then runs from the dialog's own event loop. A failed ASSERT in f leaves f alone, so the
  // dialog is still closed below.
  QTimer::singleShot(0, [f] {
    TfmFiDir &d = TfmFiDir::Instance();
    f(d);
    // A dialog that f has already closed by a button or Enter keeps its result; one left open is
    // closed here, or the click would not return.
    if (d.isVisible())
      d.reject();
  });
  lookUp->click();
}

TEST_F(ConvertTest, LookupDialogSearchesSelectsAndKeepsItsText) {
  InstallDirectory();
  Start();
  auto *lookUp = Child<QPushButton>("btLookUpINTUBID");
  ASSERT_TRUE(lookUp->isEnabled());
  auto *box = Child<QComboBox>("cbINTUBID");

  // Five quick keystrokes give one rebuild, with the last text.
  WhileShown(lookUp, [](TfmFiDir &d) {
    auto *search = d.findChild<QLineEdit *>(QStringLiteral("edSearch"));
    search->setFocus();
    // Emptying the field may itself start a search. Running it now gives a settled count to
    // compare with.
    search->clear();
    d.RunPendingSearch();
    const int before = d.RebuildCount();
    for (QChar c : QStringLiteral("trust"))
      SendKey(search, Qt::Key_unknown, QString(c));
    // Typing alone must not rebuild the list; the search waits until RunPendingSearch, which
    // stands in for the timer.
    EXPECT_EQ(d.RebuildCount(), before);
    EXPECT_TRUE(d.SearchPending());
    d.RunPendingSearch();
    d.RunPendingSearch(); // the timer's second turn finds nothing pending
    EXPECT_EQ(d.RebuildCount(), before + 1);
    ASSERT_EQ(d.RowCount(), 1);
    EXPECT_EQ(d.RowID(0), QStringLiteral("20008"));
  });
  // The dialog is a shared instance, so the text typed in one lookup is still there after it
  // closes.
  EXPECT_EQ(TfmFiDir::Instance().SearchText(), QStringLiteral("trust"));

  // A second lookup shows the list filtered by the last search text; arrow
  // keys and Enter return the highlighted row.
  QString highlighted;
  WhileShown(lookUp, [&highlighted](TfmFiDir &d) {
    EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("edSearch"))->text(),
              QStringLiteral("trust"));
    EXPECT_EQ(d.RowCount(), 1);
    auto *search = d.findChild<QLineEdit *>(QStringLiteral("edSearch"));
    search->setFocus();
    // Selecting everything and pressing Backspace empties the field the way a user would, which
    // brings the full list back after the next search.
    search->selectAll();
    SendKey(search, Qt::Key_Backspace);
    d.RunPendingSearch();
    // The steps below go to row 2, so the list has to be longer than that.
    ASSERT_GT(d.RowCount(), 3);
    auto *list = d.findChild<QTreeView *>(QStringLiteral("lvFiDir"));
    list->setFocus();
    // Focus puts the first row current; two rows down from there.
    SendKey(list, Qt::Key_Down);
    SendKey(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    // Read while the dialog is open; Return closes it, and the window's box must then hold this
    // same ID.
    highlighted = d.RowID(2);
    EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("edINTUBID"))->text(), highlighted);
    SendKey(list, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(highlighted, QStringLiteral("20002"));
  EXPECT_EQ(box->currentText(), highlighted);
  EXPECT_EQ(box->property("ownHint").toString(), QStringLiteral("CHECKING,SAVINGS,CREDITLINE"));

  // "US" gives 3000 although a row is highlighted.
  WhileShown(lookUp, [](TfmFiDir &d) {
    auto *list = d.findChild<QTreeView *>(QStringLiteral("lvFiDir"));
    list->setCurrentIndex(list->model()->index(0, 0));
    d.findChild<QPushButton *>(QStringLiteral("btUS"))->click();
  });
  EXPECT_EQ(box->currentText(), QStringLiteral("3000"));
  // The hint must change together with the ID. Otherwise 3000 would keep the account types of the
  // row chosen before.
  EXPECT_EQ(box->property("ownHint").toString(), AllAccountTypesSupported());

  // Close keeps the box as it was.
  WhileShown(lookUp,
             [](TfmFiDir &d) { d.findChild<QPushButton *>(QStringLiteral("btClose"))->click(); });
  EXPECT_EQ(box->currentText(), QStringLiteral("3000"));
}

TEST_F(ConvertTest, NotFoundOffersToOpenADirectoryFileAndRemembersIt) {
  Start();
  auto *lookUp = Child<QPushButton>("btLookUpINTUBID");
  // This folder is not one of those SetUp gives to the lookup, so the file is found through the
  // open dialog alone.
  const QString copy = Path(QStringLiteral("copied/fidir.txt"));
  WriteBytes(copy, ReadBytes(FiDirSample()));
  // Two queues work together here: Open answers the "not found" message, then the open dialog
  // returns the copy, and the lookup goes on with it.
  FServices.Answers = {QMessageBox::Open};
  FServices.OpenAnswers = {copy};
  WhileShown(lookUp,
             [](TfmFiDir &d) { d.findChild<QPushButton *>(QStringLiteral("btCanada"))->click(); });
  EXPECT_EQ(Child<QComboBox>("cbINTUBID")->currentText(), QStringLiteral("2"));
  EXPECT_EQ(TfmFiDir::Instance().Directory().FileName(), QFileInfo(copy).absoluteFilePath());
  // The absolute path is stored, so it still holds when the program is started from another
  // folder.
  EXPECT_EQ(AppStorage().ReadString(QStringLiteral("fidirpath"), QString()),
            QFileInfo(copy).absoluteFilePath());
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_EQ(FServices.Buttons.first(), QMessageBox::Open | QMessageBox::Close);

  // Next time the remembered file is used without asking.
  WhileShown(lookUp,
             [](TfmFiDir &d) { d.findChild<QPushButton *>(QStringLiteral("btUS"))->click(); });
  // Still the one message from the first lookup, so the second did not ask again.
  EXPECT_EQ(FServices.Messages.size(), 1);
  EXPECT_EQ(Child<QComboBox>("cbINTUBID")->currentText(), QStringLiteral("3000"));
}

} // namespace
