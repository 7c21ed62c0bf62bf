/*
 * Drives the main window through its named child widgets and checks what it shows, stores and asks
 * the desktop for. The fixture gives each test its own settings folder and a fake for the dialogs.
 * A typical test writes an ini file, starts the window, acts on controls, closes it so that the
 * settings are written, then reads the file or starts again to see what comes back. Cases that
 * differ only in control, key or value sit in parameter tables. The translator and the settings
 * store outlive a window, so the fixture resets the one and closes the other between tests.
 */
#include "gui/DesktopServices.h"
#include "gui/FirstNotice.h"
#include "gui/MainWindow.h"
#include "gui/Mnemonics.h"

#include "app/AppTexts.h"
#include "app/WorkflowOptions.h"
#include "import/HintHelper.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "infra/Utils.h"
#include "qfx/OFXParser.h"

#include "TestUtil.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QValidator>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

// Answers the dialogs and records what the window asked for.
class TFakeServices : public IDesktopServices {
public:
  // The records add up over a whole test, restarts included, because the fixture hands this same
  // object to each window it starts. A second Browse dialog therefore shows as a total of 2, not
  // as a new 1.
  QStringList Messages;
  int Notices = 0;
  int OpenDialogs = 0;
  int AboutBoxes = 0;
  QString AboutText;
  QStringList Opened;

  // Returns at once, so no message can block a test that nobody is watching. The answer is Ok
  // whichever buttons were offered, and of the arguments just the text is kept.
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    Messages.append(text);
    return QMessageBox::Ok;
  }
  void ShowAbout(QWidget *, const QString &, const QString &text) override {
    ++AboutBoxes;
    AboutText = text;
  }
  // An empty list is also what a cancelled file dialog gives, so the request can be counted
  // without any file name reaching the window.
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    ++OpenDialogs;
    return {};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return {};
  }
  // Reports success without starting another program; the path is kept so that a test can check
  // which folder was asked for.
  bool OpenDocument(const QString &path) override {
    Opened.append(path);
    return true;
  }
  void ShowFirstRunNotice(QWidget *) override { ++Notices; }
};

// Every test starts with an empty settings folder and the built-in texts.
class WindowTest : public ::testing::Test {
protected:
  // Replaces the settings folder set in main with one for this test alone, before any window
  // exists. If the folder could not be made, the fatal assertion keeps the test body from running,
  // so nothing is written elsewhere.
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
  }
  // The window is destroyed first, then the store is closed, and the temporary folder goes last,
  // when the fixture itself is destroyed. The language is reset as well because the translator
  // would otherwise stay in German or Russian for whatever runs next.
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
    Translator().SetLanguage(QStringLiteral("default"));
  }

  // Has to match the place where the program looks below XDG_CONFIG_HOME. If the two differed,
  // WriteSettings and Stored would work on a file that the window does not use.
  QString SettingsFile() const { return FConfig.path() + QStringLiteral("/Quorvex/Ledgrix.ini"); }
  // Settings as a user would have left them, before the window starts.
  void WriteSettings(const QString &text) {
    // The open store would write its own copy back over the file.
    FWindow.reset();
    // Comes before the file is opened, so that anything the store still writes is replaced by the
    // new text and the next window has to load from disk.
    CloseStorage();
    // A fresh temporary folder has no subfolder yet, and QFile creates files but not folders.
    QDir().mkpath(FConfig.path() + QStringLiteral("/Quorvex"));
    // Opening for writing empties an existing file, so keys from an earlier call in the same test
    // are gone. The text is on disk once f goes out of scope, before the caller can start a
    // window.
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  // Loads the file anew on each call, so it sees what has reached the disk and not what the window
  // holds in memory. The fallback word in angle brackets tells a key that was not written from one
  // stored with an empty value.
  QString Stored(const QString &key) {
    TReadOnlySettingsSource s;
    s.LoadFile(SettingsFile());
    return s.ReadString(key, QStringLiteral("<missing>"));
  }

  // The reset is needed because make_unique builds the new window before the assignment drops the
  // old one; without it two windows would exist at once over the same settings. A reference
  // returned earlier dangles after this call.
  TfmMain &Start() {
    FWindow.reset();
    FWindow = std::make_unique<TfmMain>(FServices);
    return *FWindow;
  }
  // Closes the window (writing the settings) and starts a new one.
  TfmMain &Restart() {
    // Needs a window from an earlier Start, as FWindow is dereferenced unchecked. Widget pointers
    // taken from the old window are invalid afterwards, so tests look them up again in the
    // returned one.
    FWindow->close();
    return Start();
  }
  // The type takes part in the search: a control of the right name but another class is not found.
  // A failed search is reported with the name, yet the test runs on and the caller gets null.
  template <class T> T *Child(const char *name) {
    T *w = FWindow->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // The declaration order matters: members are destroyed in reverse, so the window would go before
  // the services it calls, and both before the folder is deleted.
  QTemporaryDir FConfig;
  TFakeServices FServices;
  std::unique_ptr<TfmMain> FWindow;
};

// --- Settings round trip ---------------------------------------------------

struct RoundTripCase {
  const char *name;
  std::function<void(TfmMain &)> action;  // what the user does
  const char *key;                        // the setting written on close
  // Compared as text, exactly as it stands in the file: a ticked box is 1, a cleared one 0.
  QString stored;                         // its stored text
  std::function<bool(TfmMain &)> restart; // what the next start shows
};

// Works without the fixture, so the lambdas in the case tables can use it on the window they are
// given. Unlike Child it reports nothing when the search fails and simply returns null.
template <class T> T *Find(TfmMain &w, const char *name) {
  return w.findChild<T *>(QLatin1String(name));
}

QString ComboText(TfmMain &w, const char *name) {
  return Find<QComboBox>(w, name)->currentText();
}
// QAbstractButton is the common base of check boxes and radio buttons, so the same helper reads
// ckNoBodyDetection and rbComma.
bool Checked(TfmMain &w, const char *name) {
  return Find<QAbstractButton>(w, name)->isChecked();
}
void SetChecked(TfmMain &w, const char *name, bool on) {
  Find<QAbstractButton>(w, name)->setChecked(on);
}
// An editable box takes any text, as if the user had typed it; the others take an existing item.
// For a text that is not in the list findText gives -1, which leaves the box with no selection.
void SelectCombo(TfmMain &w, const char *name, const QString &text) {
  auto *c = Find<QComboBox>(w, name);
  if (c->isEditable())
    c->setEditText(text);
  else
    c->setCurrentIndex(c->findText(text));
}

// Takes the expected text from the parser's own list, so the case need not repeat a target name.
// It relies on cbTarget having the same order. An index past the end gives an empty string, since
// value checks the range.
QString Target(int index) {
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  return targets.value(index);
}

// WithParamInterface adds the parameter alone. TestWithParam would bring a second Test base class
// next to the one that WindowTest already has.
class RoundTripTest : public WindowTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Checks both halves of the cycle, file and restart. The restart alone would also pass if a value
// were written and read under the same wrong key, and the file alone would not show that the next
// window uses it. The second Start replaces the window, so no old widget can supply the answer.
TEST_P(RoundTripTest, ControlToSettingAndBack) {
  const RoundTripCase &c = GetParam();
  c.action(Start());
  FWindow->close();
  EXPECT_EQ(Stored(QLatin1String(c.key)), c.stored);
  EXPECT_TRUE(c.restart(Start()));
}

// Where possible a case moves away from the default: MemoFromNameOff clears a box that is ticked
// in a new window, so a start that ignored the file would show it ticked and fail. The last case
// turns the pattern round: its key must be absent from the file, and the box must be clear again
// after the restart.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"InputDates",
                      [](TfmMain &w) { SelectCombo(w, "cbInputDateFormat", "D/M/Y"); },
                      "inputdateformat", "D/M/Y",
                      [](TfmMain &w) { return ComboText(w, "cbInputDateFormat") == "D/M/Y"; }},
        RoundTripCase{
            "ChargesPositive",
            [](TfmMain &w) { Find<QComboBox>(w, "cbDetectCreditCard")->setCurrentIndex(1); },
            "creditcardswitch", "1",
            [](TfmMain &w) {
              return Find<QComboBox>(w, "cbDetectCreditCard")->currentIndex() == 1;
            }},
        RoundTripCase{"ParseAsIs", [](TfmMain &w) { SetChecked(w, "ckNoBodyDetection", true); },
                      "nobodydetection", "1",
                      [](TfmMain &w) { return Checked(w, "ckNoBodyDetection"); }},
        RoundTripCase{"InputEncoding",
                      [](TfmMain &w) { SelectCombo(w, "cbInputEncoding", "UTF8"); },
                      "inputencoding", "UTF8",
                      [](TfmMain &w) { return ComboText(w, "cbInputEncoding") == "UTF8"; }},
        RoundTripCase{
            "Target", [](TfmMain &w) { Find<QComboBox>(w, "cbTarget")->setCurrentIndex(2); },
            "qfxversion", Target(2),
            [](TfmMain &w) { return Find<QComboBox>(w, "cbTarget")->currentIndex() == 2; }},
        RoundTripCase{"DecimalComma", [](TfmMain &w) { SetChecked(w, "rbComma", true); },
                      "outputdecimalseparator", "1",
                      [](TfmMain &w) { return Checked(w, "rbComma"); }},
        RoundTripCase{
            "AmountDecimals",
            [](TfmMain &w) { Find<QSpinBox>(w, "seAmountDecimals")->setValue(4); },
            "outputdecimals", "4",
            [](TfmMain &w) { return Find<QSpinBox>(w, "seAmountDecimals")->value() == 4; }},
        RoundTripCase{
            "ShareDecimals", [](TfmMain &w) { Find<QSpinBox>(w, "seShareDecimals")->setValue(9); },
            "outputsharedecimals", "9",
            [](TfmMain &w) { return Find<QSpinBox>(w, "seShareDecimals")->value() == 9; }},
        RoundTripCase{"INTUBID", [](TfmMain &w) { SelectCombo(w, "cbINTUBID", "12345"); },
                      "INTUBID", "12345",
                      [](TfmMain &w) { return ComboText(w, "cbINTUBID") == "12345"; }},
        RoundTripCase{"CanadaButton",
                      [](TfmMain &w) { Find<QPushButton>(w, "btCanadaINTUBID")->click(); },
                      "DefaultCurrency", "CAD",
                      [](TfmMain &w) {
                        // One click changes two settings, but a case names a single key. The file
                        // check covers the currency, and this one covers the ID as well. The
                        // currency box shows more than the bare code, hence startsWith.
                        return ComboText(w, "cbINTUBID") == "2" &&
                               ComboText(w, "cbCurrency").startsWith("CAD");
                      }},
        RoundTripCase{"Currency",
                      [](TfmMain &w) {
                        // Selected by item data, which holds the bare code, because the visible
                        // text is longer than that.
                        auto *c = Find<QComboBox>(w, "cbCurrency");
                        c->setCurrentIndex(c->findData(QStringLiteral("EUR")));
                      },
                      "DefaultCurrency", "EUR",
                      [](TfmMain &w) {
                        return Find<QComboBox>(w, "cbCurrency")->currentData().toString() == "EUR";
                      }},
        RoundTripCase{"ForceOff", [](TfmMain &w) { SetChecked(w, "ckForceCurrency", false); },
                      "ForceCurrency", "0",
                      [](TfmMain &w) { return !Checked(w, "ckForceCurrency"); }},
        RoundTripCase{"BankID", [](TfmMain &w) { SelectCombo(w, "cbBankID", "123456789"); },
                      "DefaultBankID", "123456789",
                      [](TfmMain &w) { return ComboText(w, "cbBankID") == "123456789"; }},
        RoundTripCase{"BranchID", [](TfmMain &w) { SelectCombo(w, "cbBranchID", "42"); },
                      "BranchNumber", "42",
                      [](TfmMain &w) { return ComboText(w, "cbBranchID") == "42"; }},
        RoundTripCase{"OutputEncoding",
                      [](TfmMain &w) { SelectCombo(w, "cbOutputEncoding", "Hebrew"); },
                      "ofxoutputencoding", "Hebrew",
                      [](TfmMain &w) { return ComboText(w, "cbOutputEncoding") == "Hebrew"; }},
        RoundTripCase{"DeterministicReference",
                      [](TfmMain &w) { SetChecked(w, "ckDeterministicReference", true); },
                      "deterministicreference", "1",
                      [](TfmMain &w) { return Checked(w, "ckDeterministicReference"); }},
        RoundTripCase{"RegenerateReferences",
                      [](TfmMain &w) { SetChecked(w, "ckUniqueDeterministicReference", true); },
                      "generateuniquereferences", "1",
                      [](TfmMain &w) { return Checked(w, "ckUniqueDeterministicReference"); }},
        RoundTripCase{"MemoFromNameOff",
                      [](TfmMain &w) { SetChecked(w, "ckMemoFromNameDuplicate", false); },
                      "memopayeeduplicate", "0",
                      [](TfmMain &w) { return !Checked(w, "ckMemoFromNameDuplicate"); }},
        RoundTripCase{"AllowEmptyName", [](TfmMain &w) { SetChecked(w, "ckAllowEmptyName", true); },
                      "allowemptyname", "1",
                      [](TfmMain &w) { return Checked(w, "ckAllowEmptyName"); }},
        RoundTripCase{"OpenAfterSave", [](TfmMain &w) { SetChecked(w, "ckOpenAfterSave", true); },
                      "OpenAfterSave", "1",
                      [](TfmMain &w) { return Checked(w, "ckOpenAfterSave"); }},
        RoundTripCase{"ShowDates",
                      [](TfmMain &w) { SelectCombo(w, "cbShowDateFormat", "YYYY-MM-DD"); },
                      "showdates", "YYYY-MM-DD",
                      [](TfmMain &w) { return ComboText(w, "cbShowDateFormat") == "YYYY-MM-DD"; }},
        RoundTripCase{"LoadPath",
                      [](TfmMain &w) {
                        Find<QLineEdit>(w, "edFileName")
                            ->setText(
                                QStringLiteral(LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls"));
                      },
                      "loadpath", LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls",
                      // It seeds the open dialog; the file-name box starts empty.
                      [](TfmMain &w) {
                        // Both conditions count: the path has to survive in the options, while the
                        // box must stay empty so that the new window does not look as if a file
                        // had been chosen.
                        return w.Workflow().options.LoadPath.endsWith("statement.xls") &&
                               Find<QLineEdit>(w, "edFileName")->text().isEmpty();
                      }},
        RoundTripCase{"SwitchPayeeMemoNotRemembered",
                      [](TfmMain &w) { SetChecked(w, "ckSwitchPayeeMemoDuplicate", true); },
                      "switchpayeememo", "<missing>",
                      [](TfmMain &w) { return !Checked(w, "ckSwitchPayeeMemoDuplicate"); }}),
    CaseName());

// --- Stored values the lists do not hold fall back --------------------------

struct FallbackCase {
  const char *name;
  // Appended directly behind the main section header and installed=1, so its lines belong to that
  // section until it opens one of its own, as the BankIDList case does.
  QString ini;
  std::function<bool(TfmMain &)> check;
};

class FallbackTest : public WindowTest, public ::testing::WithParamInterface<FallbackCase> {};

// The installed key makes the file look like one left by an earlier run, so the window does not
// treat this as a first start.
TEST_P(FallbackTest, UnlistedValueFallsBack) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\n") + GetParam().ini);
  EXPECT_TRUE(GetParam().check(Start()));
}

// An unlisted text gives way to a listed one: X/Y/Z becomes M/D/Y. Free-text boxes differ, as they
// keep what was stored. The BankIDList case shows how lists are laid out: the key in main holds
// the number of entries, here 2, and a section named after it holds them, numbered from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackTest,
    ::testing::Values(
        FallbackCase{"InputDates", "inputdateformat=X/Y/Z\n",
                     [](TfmMain &w) { return ComboText(w, "cbInputDateFormat") == "M/D/Y"; }},
        FallbackCase{"OutputEncoding", "ofxoutputencoding=Klingon\n",
                     [](TfmMain &w) { return ComboText(w, "cbOutputEncoding") == "Western"; }},
        FallbackCase{"ShowDates", "showdates=YY\n",
                     [](TfmMain &w) { return ComboText(w, "cbShowDateFormat") == "MM/DD/YYYY"; }},
        FallbackCase{"InputEncoding", "inputencoding=EBCDIC\n",
                     [](TfmMain &w) { return ComboText(w, "cbInputEncoding") == "[auto]"; }},
        FallbackCase{
            "Target", "qfxversion=Nothing\n",
            [](TfmMain &w) { return Find<QComboBox>(w, "cbTarget")->currentIndex() == 0; }},
        FallbackCase{
            "Currency", "DefaultCurrency=ZZZ\n",
            [](TfmMain &w) { return Find<QComboBox>(w, "cbCurrency")->currentIndex() == 0; }},
        FallbackCase{"Decimals", "outputdecimals=99\noutputsharedecimals=-3\n",
                     [](TfmMain &w) {
                       // Numbers out of range move to the nearest limit: 99 becomes 6 and -3
                       // becomes 0. A new window shows 2 amount decimals, so the 6 cannot come
                       // from the default.
                       return Find<QSpinBox>(w, "seAmountDecimals")->value() == 6 &&
                              Find<QSpinBox>(w, "seShareDecimals")->value() == 0;
                     }},
        FallbackCase{"ChargesSwitch", "creditcardswitch=7\n",
                     [](TfmMain &w) {
                       return Find<QComboBox>(w, "cbDetectCreditCard")->currentIndex() == 0;
                     }},
        // A stored value the validator would refuse is shown as it is.
        FallbackCase{"BankIDNotDigits", "DefaultBankID=AB12\n",
                     [](TfmMain &w) { return ComboText(w, "cbBankID") == "AB12"; }},
        FallbackCase{"BankIDList", "BankIDList=2\n[main_BankIDList]\n0=111\n1=222\n",
                     [](TfmMain &w) { return Find<QComboBox>(w, "cbBankID")->count() == 2; }}),
    CaseName());

// No settings file exists at this point, so the values come from the program itself. The ID 3000
// and USD form the American pair; CanadianDefaults expects 2 and CAD in their place. The mapping
// button is disabled because nothing has been loaded.
TEST_F(WindowTest, DefaultsWithoutSettings) {
  TfmMain &w = Start();
  EXPECT_EQ(ComboText(w, "cbINTUBID"), QStringLiteral("3000"));
  EXPECT_EQ(Find<QComboBox>(w, "cbCurrency")->currentData().toString(), QStringLiteral("USD"));
  EXPECT_FALSE(Checked(w, "ckForceCurrency"));
  EXPECT_TRUE(Checked(w, "ckMemoFromNameDuplicate"));
  EXPECT_EQ(Find<QLineEdit>(w, "edBalance")->text(), QStringLiteral("0.00"));
  EXPECT_FALSE(Find<QPushButton>(w, "btReviewMapping")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(w, "edFileName")->text().isEmpty());
  EXPECT_FALSE(Find<QLineEdit>(w, "edFileName")->placeholderText().isEmpty());
}

// The language alone selects the country's pair here, as the file holds neither an ID nor a
// currency. Choosing a pair this way leaves the force box clear, unlike a click on a country
// button.
TEST_F(WindowTest, CanadianDefaults) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nlanguage=en-ca\n"));
  TfmMain &w = Start();
  EXPECT_EQ(Translator().Language(), QStringLiteral("en-ca"));
  EXPECT_EQ(ComboText(w, "cbINTUBID"), QStringLiteral("2"));
  EXPECT_EQ(Find<QComboBox>(w, "cbCurrency")->currentData().toString(), QStringLiteral("CAD"));
  EXPECT_FALSE(Checked(w, "ckForceCurrency"));
  // Saved values still win over the country's defaults.
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nlanguage=en-ca\nINTUBID=777\n"));
  // WriteSettings has destroyed the window behind w, so the check has to use the reference that
  // this Start returns.
  EXPECT_EQ(ComboText(Start(), "cbINTUBID"), QStringLiteral("777"));
}

// Begins with the Canadian pair so that the click has to change both values. It also ticks the
// force box, and the workflow options follow at once, without waiting for the window to close.
TEST_F(WindowTest, USButton) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nlanguage=en-ca\n"));
  TfmMain &w = Start();
  Find<QPushButton>(w, "btUSINTUBID")->click();
  EXPECT_EQ(ComboText(w, "cbINTUBID"), QStringLiteral("3000"));
  EXPECT_EQ(Find<QComboBox>(w, "cbCurrency")->currentData().toString(), QStringLiteral("USD"));
  EXPECT_TRUE(Checked(w, "ckForceCurrency"));
  EXPECT_EQ(w.Workflow().options.INTUBID, QStringLiteral("3000"));
}

// Nothing touches the tables between start and close, and the window is not shown. The stored
// heights must therefore pass through unchanged and not be replaced by whatever size an unshown
// table has.
TEST_F(WindowTest, TableHeightsRoundTrip) {
  WriteSettings(
      QStringLiteral("[main]\ninstalled=1\nPayeeMapping.height=150\nCategoryMapping.height=90\n"));
  Start();
  FWindow->close();
  EXPECT_EQ(Stored(QStringLiteral("PayeeMapping.height")), QStringLiteral("150"));
  EXPECT_EQ(Stored(QStringLiteral("CategoryMapping.height")), QStringLiteral("90"));
}

// The values compared are the entry counts kept under main; the entries themselves sit in their
// own sections. A start and close with no file loaded must not empty either list.
TEST_F(WindowTest, RenameTablesAndAccountsKept) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\npayeemapping=1\nmemorizedaccountids=1\n"
                               "[main_payeemapping]\n0=SHELL 123=Shell\n"
                               "[main_memorizedaccountids]\n0=CHECKING|1234\n"));
  Start();
  FWindow->close();
  EXPECT_EQ(Stored(QStringLiteral("payeemapping")), QStringLiteral("1"));
  EXPECT_EQ(Stored(QStringLiteral("memorizedaccountids")), QStringLiteral("1"));
}

// --- First start -------------------------------------------------------------

TEST_F(WindowTest, InstalledWrittenOnceAndNoticeShownThen) {
  TfmMain &first = Start();
  EXPECT_TRUE(first.IsFirstRun());
  // Read while the first window is still open, so the key has to reach the file at start and not
  // on closing. The value is kept for the last check, where a second start must have left it as it
  // was.
  const QString installed = Stored(QStringLiteral("installed"));
  EXPECT_NE(installed, QStringLiteral("<missing>"));
  first.FirstIdle();
  first.FirstIdle(); // runs once
  EXPECT_EQ(FServices.Notices, 1);
  // Nothing loaded: Browse follows the notice.
  EXPECT_EQ(FServices.OpenDialogs, 1);

  // FServices keeps its totals over the restart. The notice stays at 1 because this is no longer a
  // first run, while Browse opens once per window and so reaches 2.
  TfmMain &second = Restart();
  EXPECT_FALSE(second.IsFirstRun());
  second.FirstIdle();
  EXPECT_EQ(FServices.Notices, 1);
  EXPECT_EQ(FServices.OpenDialogs, 2);
  EXPECT_EQ(Stored(QStringLiteral("installed")), installed);
}

// The counterpart of the test above: there an empty file-name box leads to the open dialog, here a
// name already in the box holds it back. The installed key keeps the first-run notice out of the
// picture.
TEST_F(WindowTest, FirstIdleWithAFileNameOpensNoDialog) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\n"));
  TfmMain &w = Start();
  Child<QLineEdit>("edFileName")->setText(QStringLiteral("statement.csv"));
  w.FirstIdle();
  EXPECT_EQ(FServices.Notices, 0);
  EXPECT_EQ(FServices.OpenDialogs, 0);
}

// --- Unwritable settings -------------------------------------------------------

TEST_F(WindowTest, UnwritableSettingsReportedOnceWithPath) {
  // A folder in place of the settings file: nothing can be written.
  ASSERT_TRUE(QDir().mkpath(SettingsFile()));
  // The folder blocks writing even when the tests run as root, whom a read-only permission on the
  // file would not stop.
  TfmMain &w = Start();
  w.close();
  // One message for start and close together. The fatal form is needed because first must not be
  // called on an empty list.
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QStringLiteral("Ledgrix.ini")))
      << FServices.Messages.first().toStdString();
  // A further failed save still returns false, so the caller learns of it, but the user is not
  // told a second time.
  EXPECT_FALSE(w.SaveSettings());
  EXPECT_EQ(FServices.Messages.size(), 1);
}

// --- Hints -----------------------------------------------------------------------

struct HintNameCase {
  const char *name;
  const char *control;
  // Rows count from 0 and are given by position, so a row inserted in the hint table shifts the
  // numbers of the cases behind it.
  int row; // hint table row
};

class HintNameTest : public WindowTest, public ::testing::WithParamInterface<HintNameCase> {};

// Follows the way from widget to text in three steps: the name the window uses for the control,
// the helper's lookup by that name, and the help line after the pointer enters. A failure thus
// shows which step went wrong.
TEST_P(HintNameTest, ControlReachesItsRow) {
  TfmMain &w = Start();
  auto *control = w.findChild<QWidget *>(QLatin1String(GetParam().control));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(w.HintNameFor(control), QLatin1String(GetParam().control));
  EXPECT_EQ(THintHelper::GetHint(control->objectName()).Hint, THintHelper::RowText(GetParam().row));
  // The help line follows the pointer.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // sendEvent returns after the event has been handled, so the help line can be read straight
  // away, with no pointer and no visible window.
  QApplication::sendEvent(control, &enter);
  EXPECT_EQ(w.HelpLine(), THintHelper::RowText(GetParam().row));
}

// Related controls share a row: 15 serves the ID box and its three buttons, and 0 the three amount
// sign buttons.
INSTANTIATE_TEST_SUITE_P(
    Cases, HintNameTest,
    ::testing::Values(
        HintNameCase{"Check", "btCheckAmountSign", 0},
        HintNameCase{"Uncheck", "btUncheckAmountSign", 0},
        HintNameCase{"ChangeSign", "btChangeAmountSign", 0},
        HintNameCase{"EndBalance", "edBalance", 4}, HintNameCase{"BankID", "cbBankID", 5},
        HintNameCase{"BranchID", "cbBranchID", 6}, HintNameCase{"Currency", "cbCurrency", 7},
        HintNameCase{"Force", "ckForceCurrency", 7},
        HintNameCase{"InputDates", "cbInputDateFormat", 9},
        HintNameCase{"ShowDates", "cbShowDateFormat", 9},
        HintNameCase{"Reference", "ckDeterministicReference", 10},
        HintNameCase{"Regenerate", "ckUniqueDeterministicReference", 10},
        HintNameCase{"Charges", "cbDetectCreditCard", 11},
        HintNameCase{"MemoFromName", "ckMemoFromNameDuplicate", 12},
        HintNameCase{"SwitchPayeeMemo", "ckSwitchPayeeMemoDuplicate", 12},
        HintNameCase{"InputEncoding", "cbInputEncoding", 13},
        HintNameCase{"OutputEncoding", "cbOutputEncoding", 13},
        HintNameCase{"FieldSeparator", "cbFieldSeparator", 14},
        HintNameCase{"INTUBIDBox", "cbINTUBID", 15}, HintNameCase{"LookUp", "btLookUpINTUBID", 15},
        HintNameCase{"US", "btUSINTUBID", 15}, HintNameCase{"Canada", "btCanadaINTUBID", 15},
        HintNameCase{"ParseAsIs", "ckNoBodyDetection", 17},
        HintNameCase{"OpenAfterSave", "ckOpenAfterSave", 18},
        HintNameCase{"AllowEmptyName", "ckAllowEmptyName", 20},
        HintNameCase{"Target", "cbTarget", 22}),
    CaseName());

// Three levels are covered. cbBankID has row 5 in the table, yet its tooltip is a text of its own;
// cbTarget takes its tooltip from row 22; edFileName has neither, so its tooltip is empty and the
// help line shows the general text.
TEST_F(WindowTest, ToolTipsOwnHintElseTable) {
  TfmMain &w = Start();
  EXPECT_EQ(w.ToolTipFor(Child<QWidget>("cbBankID")),
            QStringLiteral("Try to enter bank id as 9 digits number (add leading zeros)"));
  EXPECT_EQ(w.ToolTipFor(Child<QWidget>("cbBranchID")),
            QStringLiteral("Leave empty unless your software needs it"));
  EXPECT_EQ(w.ToolTipFor(Child<QWidget>("cbINTUBID")),
            QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT"));
  EXPECT_EQ(w.ToolTipFor(Child<QWidget>("btConvert")),
            QStringLiteral("Please click this button to convert\ndata you've just loaded"));
  EXPECT_EQ(w.ToolTipFor(Child<QWidget>("cbTarget")), THintHelper::RowText(22));
  // A control without a hint shows no tooltip and leaves the general text.
  EXPECT_TRUE(w.ToolTipFor(Child<QWidget>("edFileName")).isEmpty());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(Child<QWidget>("edFileName"), &enter);
  EXPECT_EQ(w.HelpLine(), THintHelper::GeneralText());
}

// --- Languages -------------------------------------------------------------------

TEST_F(WindowTest, LanguageSwitchRetranslatesAndIsStored) {
  TfmMain &w = Start();
  // Fetched once and read again after the switch: the widget stays and just its caption changes,
  // so the pointer holds until Restart destroys the window.
  auto *browse = Child<QPushButton>("btBrowse");
  // Compared without the mnemonic mark, because the marked letter depends on the neighbouring
  // captions and can fall elsewhere in each language.
  EXPECT_EQ(StripMnemonic(browse->text()), QStringLiteral("Browse"));
  w.BuildLanguageMenu();
  auto *german = w.findChild<QAction *>(QStringLiteral("mnLanguage_de"));
  ASSERT_NE(german, nullptr);
  EXPECT_FALSE(german->isChecked());
  // The built-in English is the language in use at start.
  EXPECT_TRUE(w.findChild<QAction *>(QStringLiteral("mnLanguage_en"))->isChecked());
  german->trigger();
  EXPECT_EQ(StripMnemonic(browse->text()), QStringLiteral("Durchsuchen"));
  EXPECT_EQ(StripMnemonic(Child<QMenu>("mnFile")->title()), QStringLiteral("Datei"));
  EXPECT_EQ(StripMnemonic(Child<QCheckBox>("ckForceCurrency")->text()),
            QStringLiteral("Erzwingen"));
  EXPECT_TRUE(w.HelpLine().startsWith(QStringLiteral("Fahren Sie")));
  // The window is still open, so the choice must be written at the moment of the switch and not on
  // closing.
  EXPECT_EQ(Stored(QStringLiteral("language")), QStringLiteral("de"));
  // Built again before the tick is read, and the action is looked up anew instead of through the
  // pointer from the first build.
  w.BuildLanguageMenu();
  EXPECT_TRUE(w.findChild<QAction *>(QStringLiteral("mnLanguage_de"))->isChecked());

  // The next start comes up in German.
  TfmMain &again = Restart();
  EXPECT_EQ(StripMnemonic(again.findChild<QPushButton *>("btBrowse")->text()),
            QStringLiteral("Durchsuchen"));
  // Goes to the translator directly, past the menu. The captions still change, so retranslation
  // must not depend on the menu action's handler.
  Translator().ChooseLanguage(QStringLiteral("ru"));
  EXPECT_EQ(StripMnemonic(again.findChild<QPushButton *>("btUSINTUBID")->text()),
            QStringLiteral("США"));
}

// A saved language is ticked at start, without the menu being used first.
TEST_F(WindowTest, SavedLanguageTickedAtStart) {
  WriteSettings(QStringLiteral("[main]\ninstalled=1\nlanguage=ru\n"));
  TfmMain &w = Start();
  w.BuildLanguageMenu();
  // Collects each ticked entry instead of asking about Russian alone, so a second tick left on
  // another language fails as well.
  QStringList ticked;
  for (QAction *a : Child<QMenu>("mnLanguage")->actions())
    if (a->isChecked())
      ticked.append(a->objectName());
  EXPECT_EQ(ticked, QStringList{"mnLanguage_ru"});
}

// Captions set before a switch of the language follow it: the Show folder
// button is made after the window's first translation.
TEST_F(WindowTest, LaterCaptionsAndHelpFollowTheLanguage) {
  TfmMain &w = Start();
  auto *showFolder = Child<QPushButton>("btShowFolder");
  EXPECT_EQ(StripMnemonic(showFolder->text()), QStringLiteral("Show folder"));
  // Each selection button has its own help; US and Canada say that they set
  // the currency box.
  const QString check = w.ToolTipFor(Child<QWidget>("btCheckAmountSign"));
  // The three amount sign buttons share row 0 of the hint table, so texts that differ between them
  // have to come from hints of their own.
  const QString uncheck = w.ToolTipFor(Child<QWidget>("btUncheckAmountSign"));
  const QString change = w.ToolTipFor(Child<QWidget>("btChangeAmountSign"));
  EXPECT_TRUE(check.startsWith(QLatin1String("Checks the selected rows"))) << check.toStdString();
  EXPECT_TRUE(uncheck.startsWith(QLatin1String("Unchecks the selected rows")))
      << uncheck.toStdString();
  EXPECT_TRUE(change.contains(QLatin1String("selected rows"))) << change.toStdString();
  EXPECT_FALSE(change.contains(QLatin1String("once for whole file")));
  EXPECT_TRUE(w.ToolTipFor(Child<QWidget>("btUSINTUBID")).contains(QLatin1String("USD")));
  EXPECT_TRUE(w.ToolTipFor(Child<QWidget>("btCanadaINTUBID")).contains(QLatin1String("CAD")));
  Translator().ChooseLanguage(QStringLiteral("de"));
  EXPECT_NE(StripMnemonic(showFolder->text()), QStringLiteral("Show folder"));
  // Compares with the text looked up by number, so the German wording need not be repeated here.
  // The line before is needed too: if neither side were translated, this one could still agree.
  EXPECT_EQ(StripMnemonic(showFolder->text()), MainText(10604, QString()));
  EXPECT_TRUE(w.ToolTipFor(Child<QWidget>("btUncheckAmountSign"))
                  .startsWith(QLatin1String("Hebt die Markierung")));
  Translator().ChooseLanguage(QStringLiteral("ru"));
  EXPECT_TRUE(
      w.ToolTipFor(Child<QWidget>("btCheckAmountSign")).startsWith(QStringLiteral("Отмечает")));
}

// The US and Canada help and the account table's headings are in every
// language the program brings, and still name the currency they set.
TEST_F(WindowTest, AccountHeadingsAndCountryHelpInEveryLanguage) {
  TfmMain &w = Start();
  const QAbstractItemModel *accounts = Child<QTableView>("tvAccountMapping")->model();
  // Reads the live widgets on each call, so one lambda serves English and the eight other
  // languages. The order is fixed: the US help at 0, the Canadian at 1, then the headings from
  // column 1 on and the check box caption. The checks on shown[0] and shown[1] rely on it.
  const auto texts = [&] {
    QStringList out{w.ToolTipFor(Child<QWidget>("btUSINTUBID")),
                    w.ToolTipFor(Child<QWidget>("btCanadaINTUBID"))};
    for (int c = 1; c < accounts->columnCount(); ++c)
      out << accounts->headerData(c, Qt::Horizontal).toString();
    out << Child<QCheckBox>("ckOneAccountPerFile")->text();
    return out;
  };
  // Has to be taken before the first switch, as it is the reference for each language that
  // follows.
  const QStringList english = texts();
  for (const char *code : {"de", "ru", "es", "fr", "it", "pl", "pt", "uk"}) {
    Translator().ChooseLanguage(QString::fromLatin1(code));
    const QStringList shown = texts();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), english.size());
    // A text that falls back to English is caught by being equal to it. A correct translation that
    // happens to be spelt like the English would fail too, so such a word needs a different check.
    for (qsizetype i = 0; i < shown.size(); ++i)
      EXPECT_NE(shown[i], english[i]) << code << ": " << shown[i].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("USD"))) << code;
    EXPECT_TRUE(shown[1].contains(QLatin1String("CAD"))) << code;
  }
}

// The encoding lists show their items in the window's
// language; the settings keep the English names.
TEST_F(WindowTest, ListsFollowTheLanguageAndStoreTheirNames) {
  Start();
  auto *input = Child<QComboBox>("cbInputEncoding");
  auto *output = Child<QComboBox>("cbOutputEncoding");
  // Found by item data, the English name, which does not change with the language. The visible
  // text would stop matching after the switch below.
  input->setCurrentIndex(input->findData(QStringLiteral("Western (ANSI)")));
  output->setCurrentIndex(output->findData(QStringLiteral("Hebrew")));
  Translator().ChooseLanguage(QStringLiteral("de"));
  EXPECT_EQ(input->currentText(), QStringLiteral("Westeuropäisch (ANSI)"));
  EXPECT_EQ(input->itemText(0), QStringLiteral("[automatisch]"));
  EXPECT_EQ(output->itemText(0), QStringLiteral("Westeuropäisch"));
  EXPECT_EQ(output->currentText(), QStringLiteral("Hebräisch"));
  TfmMain &again = Restart();
  // The window was in German when Restart closed it, yet the file must hold the English names. A
  // German name on disk could not be matched by a window started in another language.
  EXPECT_EQ(Stored(QStringLiteral("inputencoding")), QStringLiteral("Western (ANSI)"));
  EXPECT_EQ(Stored(QStringLiteral("ofxoutputencoding")), QStringLiteral("Hebrew"));
  EXPECT_EQ(Find<QComboBox>(again, "cbOutputEncoding")->currentText(), QStringLiteral("Hebräisch"));
  EXPECT_EQ(Find<QComboBox>(again, "cbInputEncoding")->currentData().toString(),
            QStringLiteral("Western (ANSI)"));
}

// The currency box lists each code once and no withdrawn one; a withdrawn
// code saved earlier stays selected and is written back unchanged.
TEST_F(WindowTest, CurrencyListAndStoredWithdrawnCode) {
  Start();
  auto *box = Child<QComboBox>("cbCurrency");
  QStringList codes;
  for (int i = 0; i < box->count(); ++i)
    codes.append(box->itemData(i).toString());
  // A set drops repeats, so equal sizes mean that no code occurs twice.
  EXPECT_EQ(codes.size(), QSet<QString>(codes.begin(), codes.end()).size());
  for (const char *code : {"AUD", "BRL", "CAD", "USD"})
    EXPECT_EQ(codes.count(QLatin1String(code)), 1) << code;
  for (const char *code : {"BYR", "LTL", "VEF"})
    EXPECT_FALSE(codes.contains(QLatin1String(code))) << code;

  WriteSettings(QStringLiteral("[main]\ninstalled=1\nDefaultCurrency=BYR\n"));
  TfmMain &again = Start();
  auto *stored = again.findChild<QComboBox *>(QStringLiteral("cbCurrency"));
  // BYR is missing from the list of a new window but must appear once it has been saved. This
  // differs from the unknown code ZZZ in the fallback cases, which gives way to the first entry.
  EXPECT_EQ(stored->currentData().toString(), QStringLiteral("BYR"));
  EXPECT_TRUE(stored->currentText().startsWith(QLatin1String("BYR")))
      << stored->currentText().toStdString();
  again.close();
  EXPECT_EQ(Stored(QStringLiteral("DefaultCurrency")), QStringLiteral("BYR"));
}

TEST_F(WindowTest, HiddenMenuItemsAndAbout) {
  TfmMain &w = Start();
  // Built-in languages have no file to show.
  EXPECT_TRUE(Child<QAction>("mnShowTranslationFile")->isVisible());
  EXPECT_FALSE(Child<QAction>("mnShowTranslationFile")->isEnabled());
  EXPECT_TRUE(Child<QAction>("mnAddEditTranslation")->isEnabled());
  EXPECT_FALSE(Child<QAction>("mnCheckForUpdates")->isVisible());
  EXPECT_FALSE(Child<QAction>("mnOnlineHelp")->isVisible());
  EXPECT_TRUE(Child<QAction>("mnAbout")->isVisible());
  // trigger runs the action's handler directly, so no menu has to be opened. A disabled action
  // would ignore the call.
  Child<QAction>("mnAbout")->trigger();
  EXPECT_EQ(FServices.AboutBoxes, 1);
  EXPECT_TRUE(FServices.AboutText.contains(QStringLiteral("Ledgrix")));
  EXPECT_TRUE(FServices.AboutText.contains(QStringLiteral(LEDGRIX_VERSION)));
  // qVersion names the Qt library loaded at run time, which can differ from the version the
  // program was compiled against, so the about text must show the former.
  EXPECT_TRUE(FServices.AboutText.contains(QString::fromLatin1(qVersion())));
  Child<QAction>("mnOpenMappingFolder")->trigger();
  ASSERT_EQ(FServices.Opened.size(), 1);
  EXPECT_TRUE(FServices.Opened.first().endsWith(QStringLiteral("CSV Mappings/")));
  (void)w;
}

TEST_F(WindowTest, ProgramIconBuiltInWhenNoThemeHasIt) {
  // The test machine has no installed icon: the built-in bitmaps answer.
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  // Counts the sizes of the built-in bitmaps. An icon from an installed theme would bring its own
  // sizes, so the number holds just where no theme answers.
  EXPECT_EQ(icon.availableSizes().size(), 8);
  EXPECT_FALSE(icon.pixmap(QSize(32, 32)).isNull());
}

TEST_F(WindowTest, CaptionShortcutsAndMnemonics) {
  TfmMain &w = Start();
  // The expected title takes the version from GetVersionText, so a new version needs no change
  // here.
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Ledgrix (") + GetVersionText() + QLatin1Char(')'));
  EXPECT_EQ(Child<QAction>("mnLoad")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(Child<QAction>("mnSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(Child<QAction>("mnExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Ctrl+V belongs to the edit boxes: no command takes it.
  for (QAction *a : w.findChildren<QAction *>())
    EXPECT_NE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V)) << a->objectName().toStdString();
  for (const char *menu : {"mnFile", "mnLanguage", "mnHelp"})
    EXPECT_TRUE(Child<QMenu>(menu)->title().contains(QLatin1Char('&'))) << menu;
  for (const char *button : {"btBrowse", "btPaste", "btConvert", "btReviewMapping"})
    EXPECT_TRUE(Child<QPushButton>(button)->text().contains(QLatin1Char('&'))) << button;
}

TEST_F(WindowTest, TabReachesEveryControlInReadingOrder) {
  TfmMain &w = Start();
  const std::vector<QWidget *> &chain = w.TabChain();
  const QSet<QWidget *> members(chain.begin(), chain.end());
  // Written as i + 1 < size because size is unsigned: for an empty chain size - 1 would wrap to a
  // huge number. The last control has no successor to compare and is left out.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    // Qt links the widgets of a window in a ring that also holds labels and containers. The walk
    // skips those until it meets a member of the tab chain. Coming back to the start ends the loop
    // when there is no other member, and the comparison then fails.
    QWidget *next = chain[i]->nextInFocusChain();
    while (next != chain[i] && !members.contains(next))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, chain[i + 1]) << chain[i]->objectName().toStdString();
  }
  // Every named control is in the chain.
  const QStringList prefixes = {"ed", "cb", "bt", "ck", "rb", "se"};
  for (QWidget *c : w.findChildren<QWidget *>()) {
    const QString name = c->objectName();
    // A control's name is a known prefix followed by a capital, such as edBalance. The length test
    // has to come before at(2), which must not be called on a shorter name.
    if (!prefixes.contains(name.left(2)) || name.size() < 3 || !name.at(2).isUpper())
      continue;
    // Drops widgets that fit the naming pattern but are not input controls, as they need no place
    // in the tab order.
    if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QComboBox *>(c) &&
        !qobject_cast<QLineEdit *>(c) && !qobject_cast<QAbstractSpinBox *>(c))
      continue;
    EXPECT_TRUE(members.contains(c)) << name.toStdString();
    // The policy is a set of flags, and StrongFocus contains TabFocus, so the bit is tested
    // instead of comparing the whole value.
    EXPECT_TRUE(c->focusPolicy() & Qt::TabFocus) << name.toStdString();
  }
}

// --- Wheel guard and validators --------------------------------------------------

TEST_F(WindowTest, WheelChangesOptionBoxesOnlyWhenFocused) {
  TfmMain &w = Start();
  w.show();
  // Keyboard focus exists only in the active window; without this the hasFocus check below could
  // not hold.
  QApplication::setActiveWindow(&w);
  for (const char *name : {"cbInputDateFormat", "cbDetectCreditCard"}) {
    auto *box = Child<QComboBox>(name);
    box->setCurrentIndex(0);
    // StrongFocus leaves out focus by wheel. With WheelFocus, turning the wheel over the box would
    // itself give it the focus and so defeat the rule tested here.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    // A delta of -120 is one notch down, which moves a combo box on by one item, here from 0 to 1
    // once it has the focus.
    QWheelEvent down(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Needed in the second round too, where the focus is still in the box from the first.
    w.setFocus();
    QApplication::sendEvent(box, &down);
    EXPECT_EQ(box->currentIndex(), 0) << name;
    box->setFocus();
    ASSERT_TRUE(box->hasFocus()) << name;
    // A new event is made because the first one carries the accepted state left by its delivery.
    QWheelEvent again(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &again);
    EXPECT_EQ(box->currentIndex(), 1) << name;
  }
  auto *amounts = Child<QSpinBox>("seAmountDecimals");
  w.setFocus();
  QWheelEvent up(QPointF(5, 5), amounts->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(amounts, &up);
  // The spin box starts at 2, and one notch up would have made it 3.
  EXPECT_EQ(amounts->value(), 2);
}

TEST_F(WindowTest, WheelOverAnUnfocusedBoxScrollsThePanel) {
  TfmMain &w = Start();
  w.resize(900, 380);
  w.show();
  QApplication::setActiveWindow(&w);
  // Lets the pending resize and layout take effect, as the scroll range is not settled before
  // that.
  QApplication::processEvents();
  auto *panel = Child<QScrollArea>("paRight");
  // The low window height is there to make the panel overflow. Without a range to scroll the last
  // check could not succeed, so the test stops here.
  ASSERT_GT(panel->verticalScrollBar()->maximum(), 0);
  panel->verticalScrollBar()->setValue(0);
  auto *box = Child<QComboBox>("cbTarget");
  const int index = box->currentIndex();
  w.setFocus();
  QWheelEvent down(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // Sent to the box and not to the panel, so the panel can move only if the box hands the wheel
  // on.
  QApplication::sendEvent(box, &down);
  EXPECT_EQ(box->currentIndex(), index);
  EXPECT_GT(panel->verticalScrollBar()->value(), 0);
}

struct ValidatorCase {
  const char *name;
  const char *control;
  QString text;
  bool accepted;
};

class ValidatorTest : public WindowTest, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(ValidatorTest, DigitsOnlyWhereTyped) {
  Start();
  auto *box = Child<QComboBox>(GetParam().control);
  // The validator belongs to the line edit inside the box, which exists only while the box is
  // editable.
  const QValidator *v = box->lineEdit()->validator();
  ASSERT_NE(v, nullptr);
  // validate takes the text and the position by reference and may change them, so it gets local
  // copies.
  QString text = GetParam().text;
  int pos = static_cast<int>(text.size());
  // Invalid is the state that refuses typing. Intermediate also lets the text stand, so it counts
  // as accepted here.
  EXPECT_EQ(v->validate(text, pos) != QValidator::Invalid, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorTest,
    ::testing::Values(ValidatorCase{"INTUBIDDigits", "cbINTUBID", "3000", true},
                      ValidatorCase{"INTUBIDMarkup", "cbINTUBID", "30<X>00", false},
                      ValidatorCase{"INTUBIDLetters", "cbINTUBID", "30a", false},
                      ValidatorCase{"BankIDDigits", "cbBankID", "012345678", true},
                      ValidatorCase{"BankIDLong", "cbBankID", "01234567890123", true},
                      ValidatorCase{"BankIDSpace", "cbBankID", "0123 45", false},
                      ValidatorCase{"BranchIDDigits", "cbBranchID", "42", true},
                      ValidatorCase{"BranchIDDash", "cbBranchID", "4-2", false}),
    CaseName());

// Nine digits are still in order and the tenth sets the mark. The text is not shortened in the box
// or in the options, and the validator lets it pass as well, so the property is what tells the
// user.
TEST_F(WindowTest, LongBankIDFlaggedNotCut) {
  Start();
  auto *box = Child<QComboBox>("cbBankID");
  box->setEditText(QStringLiteral("123456789"));
  EXPECT_FALSE(box->property("tooLong").toBool());
  box->setEditText(QStringLiteral("1234567890"));
  EXPECT_TRUE(box->property("tooLong").toBool());
  EXPECT_EQ(box->currentText(), QStringLiteral("1234567890"));
  EXPECT_EQ(FWindow->Workflow().options.BankID, QStringLiteral("1234567890"));
}

// Leaving the box puts its text at the top of the history. Twelve values from 100 to 111 go in and
// the list holds ten, so the last one stands first and older ones have dropped out.
TEST_F(WindowTest, INTUBIDHistoryOnLeaving) {
  Start();
  auto *box = Child<QComboBox>("cbINTUBID");
  for (int i = 0; i < 12; ++i) {
    box->setEditText(QString::number(100 + i));
    // Sent by hand, so the window need not be shown and no other control has to take the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
  }
  EXPECT_EQ(box->count(), 10);
  EXPECT_EQ(box->itemText(0), QStringLiteral("111"));
  EXPECT_EQ(box->currentText(), QStringLiteral("111"));
}

// --- Geometry --------------------------------------------------------------------

TEST_F(WindowTest, StoredGeometryClampedToAScreen) {
  WriteSettings(QStringLiteral(
      "[main]\ninstalled=1\nformleft=90000\nformtop=-5000\nformwidth=50000\nformheight=300\n"));
  TfmMain &w = Start();
  // Starts as a null rectangle; united then returns the other operand, so the first screen needs
  // no special case.
  QRect screens;
  for (QScreen *s : QGuiApplication::screens())
    screens = screens.united(s->availableGeometry());
  EXPECT_TRUE(screens.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
}

} // namespace

namespace {

// Runs outside the fixture, so it has to set the built-in language itself before reading and put
// it back at the end. The lines follow the language in use at the time of the call, with no window
// involved.
TEST(FirstNoticeTest, ThirteenLinesInTheCurrentLanguage) {
  Translator().SetLanguage(QStringLiteral("default"));
  const QStringList english = TConverterFirstNotice::Lines();
  ASSERT_EQ(english.size(), 13);
  EXPECT_EQ(english.first(), QStringLiteral("IMPORTANT! Please read below."));
  // The stray list-end tag of the bank ID line is gone.
  EXPECT_FALSE(TConverterFirstNotice::Html().contains(QStringLiteral("</li>")));
  Translator().SetLanguage(QStringLiteral("de"));
  const QStringList german = TConverterFirstNotice::Lines();
  // Fatal, because first and at(1) below need a filled list.
  ASSERT_EQ(german.size(), 13);
  EXPECT_EQ(german.first(), QStringLiteral("WICHTIG! Bitte lesen Sie Folgendes."));
  EXPECT_TRUE(german.at(1).startsWith(QStringLiteral("<br>")));
  Translator().SetLanguage(QStringLiteral("default"));
}

} // namespace
