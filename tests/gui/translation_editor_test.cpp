/*
 * Drives the translation editor through a real main window and checks what reaches the grid, the
 * language file, the menu and the button texts. The fixture points the settings at a temporary
 * folder, opens window and editor, and swaps message boxes for recorded questions and warnings, so
 * a test sets the answer first and counts the questions afterwards. Most tests edit a new language
 * "eo" over an English base, then save, filter, close or switch language. The translator is shared
 * by the whole process, so each test ends by putting it back to "default".
 */
#include "gui/DesktopServices.h"
#include "gui/MainWindow.h"
#include "gui/Mnemonics.h"
#include "gui/QtTranslations.h"
#include "gui/TranslationEditor.h"

#include "infra/LanguageFileWriter.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"

#include "TestUtil.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// Answers the editor's questions with a set button and records them.
class TEditorServices : public IDesktopServices {
public:
  // Stays Cancel unless a test sets it, so an unexpected question leaves the edits alone and still
  // shows up in Questions.
  QMessageBox::StandardButton Answer = QMessageBox::Cancel;
  QStringList Questions;
  QStringList Warnings;
  QStringList Opened;

  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    if (icon == QMessageBox::Question) {
      Questions.append(text);
      return Answer;
    }
    // Any icon other than Question lands here, so an empty Warnings list means that no information
    // or error box was shown either.
    Warnings.append(text);
    return QMessageBox::Ok;
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return {};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return {};
  }
  // Records the path and reports success without starting a program; the menu test compares the
  // recorded path.
  bool OpenDocument(const QString &path) override {
    Opened.append(path);
    return true;
  }
  void ShowFirstRunNotice(QWidget *) override {}
};

class TranslationEditorTest : public ::testing::Test {
protected:
  // ASSERT_TRUE leaves SetUp at once on failure, and GoogleTest then skips the test body but still
  // runs TearDown, which therefore has to cope with a null FEditor and FWindow.
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    // Set before the window is built, so that settings and language files resolve to the temporary
    // folder rather than to the user's own.
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    FWindow = std::make_unique<TfmMain>(FServices);
    FEditor = FWindow->OpenTranslationEditor();
    ASSERT_TRUE(FEditor);
  }
  void TearDown() override {
    // The editor goes before the window that opened it. If it is already gone, the QPointer is
    // null and delete does nothing.
    delete FEditor.data();
    FWindow.reset();
    CloseStorage();
    // Language and Qt translators outlive the fixture; without these two resets the next test
    // would start in the language this one chose.
    Translator().SetLanguage(QStringLiteral("default"));
    UseQtTranslations(QStringLiteral("default"));
  }
  // A language no file or built-in language has yet, with English as base.
  void EditNewLanguage() {
    ASSERT_TRUE(FEditor->SelectLanguage(QStringLiteral("eo")));
    FEditor->SelectBaseLanguage(QStringLiteral("en"));
    ASSERT_FALSE(FEditor->IsModified());
  }
  // Asks the translator for the folder on each call, so the path follows the current settings
  // folder.
  QString WrittenFile() const { return Translator().GetPathToWrite() + QStringLiteral("eo.lng"); }

  QTemporaryDir FConfig;
  // Declared before FWindow, which is built with it: members are destroyed in reverse order, so
  // the services outlive the window.
  TEditorServices FServices;
  std::unique_ptr<TfmMain> FWindow;
  // Becomes null by itself when the dialog is destroyed, which lets tests ask whether closing
  // deleted it.
  QPointer<TfmTranslation> FEditor;
};

} // namespace

TEST_F(TranslationEditorTest, SavedLanguageAppearsInTheMenuAtOnce) {
  FWindow->BuildLanguageMenu();
  EXPECT_EQ(FWindow->findChild<QAction *>(QStringLiteral("mnLanguage_eo")), nullptr);
  EXPECT_FALSE(FWindow->findChild<QAction *>(QStringLiteral("mnShowTranslationFile"))->isEnabled());

  EditNewLanguage();
  // The file goes where the translator looks first: the shared settings folder.
  EXPECT_EQ(FEditor->FileName(), WrittenFile());
  EXPECT_TRUE(WrittenFile().startsWith(FConfig.path()));
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  // The value holds an equals sign itself. It is written unescaped as "1=Ana = Ejo", so the first
  // equals sign on a line is the one that separates number and text.
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("credits"), 1, QStringLiteral("Ana = Ejo")));
  EXPECT_TRUE(FEditor->IsModified());
  ASSERT_TRUE(FEditor->Save());
  EXPECT_FALSE(FEditor->IsModified());
  EXPECT_TRUE(FServices.Warnings.isEmpty()) << FServices.Warnings.join('\n').toStdString();

  QFile f(WrittenFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compares exact bytes. The credits section comes first although it was edited second, and the
  // untranslated entries are left out.
  EXPECT_EQ(f.readAll(), QByteArray("[credits]\n1=Ana = Ejo\n\n[TfmMain]\n10003=Foliumi\n"));

  auto *esperanto = FWindow->findChild<QAction *>(QStringLiteral("mnLanguage_eo"));
  ASSERT_NE(esperanto, nullptr);
  esperanto->trigger();
  EXPECT_EQ(Translator().Language(), QStringLiteral("eo"));
  // The label may carry a mnemonic marker, so it is stripped before comparing.
  EXPECT_EQ(StripMnemonic(FWindow->findChild<QPushButton *>(QStringLiteral("btBrowse"))->text()),
            QStringLiteral("Foliumi"));

  // "Show translation file" opens the folder of the current language's file.
  FWindow->BuildLanguageMenu();
  auto *show = FWindow->findChild<QAction *>(QStringLiteral("mnShowTranslationFile"));
  ASSERT_TRUE(show->isEnabled());
  show->trigger();
  EXPECT_EQ(FServices.Opened, QStringList{QFileInfo(WrittenFile()).absolutePath()});
}

TEST_F(TranslationEditorTest, SavingTheCurrentLanguageShowsTheEditsAtOnce) {
  Translator().ChooseLanguage(QStringLiteral("de"));
  // The editor from SetUp was opened under "default"; a fresh one is needed to see it start on the
  // current language.
  delete FEditor.data();
  FEditor = FWindow->OpenTranslationEditor();
  EXPECT_EQ(FEditor->LanguageCode(), QStringLiteral("de"));
  // The built-in German is the starting point.
  EXPECT_EQ(FEditor->TranslationOf(QStringLiteral("TfmMain"), 10003),
            QStringLiteral("Durchsuchen"));
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Suchen")));
  ASSERT_TRUE(FEditor->Save());
  // Once saved, the file takes the place of the built-in German as the source of "de".
  EXPECT_EQ(Translator().GetTranslationType(QStringLiteral("de")), tlftFile);
  EXPECT_EQ(StripMnemonic(FWindow->findChild<QPushButton *>(QStringLiteral("btBrowse"))->text()),
            QStringLiteral("Suchen"));
  QFile::remove(Translator().GetFileName(QStringLiteral("de")));
}

TEST_F(TranslationEditorTest, FilterAndUntranslatedOnly) {
  EditNewLanguage();
  const int all = static_cast<int>(FEditor->VisibleRows().size());
  EXPECT_GT(all, 200);

  FEditor->SetFilter(QStringLiteral("browse"), false);
  const QStringList browse = FEditor->VisibleRows();
  // A visible row reads section|number|base|translation; the closing bar with nothing after it
  // means not translated yet.
  EXPECT_TRUE(browse.contains(QStringLiteral("TfmMain|10003|Browse|")));
  for (const QString &row : browse)
    EXPECT_TRUE(row.contains(QStringLiteral("browse"), Qt::CaseInsensitive)) << row.toStdString();
  EXPECT_LT(browse.size(), 10);

  // The filter also matches the entry number, not just the texts.
  FEditor->SetFilter(QStringLiteral("17018"), false);
  EXPECT_EQ(FEditor->VisibleRows(),
            QStringList{QStringLiteral("TfmFiDir|17018|Open directory file...|")});

  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  // The second argument keeps the untranslated rows only. With one entry translated, one row fewer
  // than the full count is left.
  FEditor->SetFilter(QString(), true);
  EXPECT_EQ(FEditor->VisibleRows().size(), all - 1);
  EXPECT_FALSE(FEditor->VisibleRows().contains(QStringLiteral("TfmMain|10003|Browse|Foliumi")));
  // A row translated while it is shown stays until the filter is applied again.
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10029, QStringLiteral("Dosiero")));
  EXPECT_TRUE(FEditor->VisibleRows().contains(QStringLiteral("TfmMain|10029|File|Dosiero")));
  FEditor->SetFilter(QString(), true);
  EXPECT_EQ(FEditor->VisibleRows().size(), all - 2);
  // Here the match is in the translation column and ignores case: "dosiero" finds "Dosiero".
  FEditor->SetFilter(QStringLiteral("dosiero"), false);
  EXPECT_EQ(FEditor->VisibleRows(), QStringList{QStringLiteral("TfmMain|10029|File|Dosiero")});
}

TEST_F(TranslationEditorTest, AnotherBaseKeepsTheEdits) {
  EditNewLanguage();
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  FEditor->SelectBaseLanguage(QStringLiteral("de"));
  EXPECT_EQ(FEditor->BaseLanguageCode(), QStringLiteral("de"));
  FEditor->SetFilter(QStringLiteral("10003"), false);
  // The base column has turned German while the translation typed against the English base stays.
  EXPECT_EQ(FEditor->VisibleRows(),
            QStringList{QStringLiteral("TfmMain|10003|Durchsuchen|Foliumi")});
  EXPECT_TRUE(FEditor->IsModified());
}

// One answer to the question about unsaved edits: whether the editor then closes, and whether the
// language file exists afterwards.
struct UnsavedCase {
  const char *name;
  QMessageBox::StandardButton answer;
  bool closes;
  bool written;
};

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class UnsavedEditsTest : public TranslationEditorTest,
                         public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedEditsTest, ClosingAsksFirst) {
  EditNewLanguage();
  // Closing without edits asks nothing.
  FEditor->reject();
  EXPECT_TRUE(FServices.Questions.isEmpty());
  FEditor = FWindow->OpenTranslationEditor();
  EditNewLanguage();

  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  FServices.Answer = GetParam().answer;
  ASSERT_TRUE(FEditor->isVisible());
  FEditor->reject();
  // Exactly one question over both closings, the one with edits.
  EXPECT_EQ(FServices.Questions.size(), 1);
  // Closing may delete the dialog or just hide it, and both count as closed. The null test comes
  // first so that a deleted dialog is not dereferenced.
  EXPECT_EQ(FEditor.isNull() || !FEditor->isVisible(), GetParam().closes);
  EXPECT_EQ(QFileInfo::exists(WrittenFile()), GetParam().written);
  QFile::remove(WrittenFile());
}

// Cancel keeps the editor open and writes nothing, Discard closes without a file, Save writes the
// file and closes.
INSTANTIATE_TEST_SUITE_P(Cases, UnsavedEditsTest,
                         ::testing::Values(UnsavedCase{"Cancel", QMessageBox::Cancel, false, false},
                                           UnsavedCase{"Discard", QMessageBox::Discard, true,
                                                       false},
                                           UnsavedCase{"Save", QMessageBox::Save, true, true}),
                         CaseName());

TEST_F(TranslationEditorTest, SwitchingLanguageWithEditsAsksFirst) {
  EditNewLanguage();
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  FServices.Answer = QMessageBox::Cancel;
  // Cancel makes SelectLanguage return false and leaves language and edit as they were; Discard
  // below lets the same call through and drops the edit, so the built-in French text shows.
  EXPECT_FALSE(FEditor->SelectLanguage(QStringLiteral("fr")));
  EXPECT_EQ(FEditor->LanguageCode(), QStringLiteral("eo"));
  EXPECT_EQ(FEditor->TranslationOf(QStringLiteral("TfmMain"), 10003), QStringLiteral("Foliumi"));
  FServices.Answer = QMessageBox::Discard;
  EXPECT_TRUE(FEditor->SelectLanguage(QStringLiteral("fr")));
  EXPECT_EQ(FServices.Questions.size(), 2);
  EXPECT_EQ(FEditor->TranslationOf(QStringLiteral("TfmMain"), 10003), QStringLiteral("Parcourir"));
  EXPECT_FALSE(FEditor->IsModified());
}

TEST_F(TranslationEditorTest, RefusedEntryIsNamedAndNothingIsWritten) {
  EditNewLanguage();
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("Foliumi")));
  // Text number 10525, "The settings could not be saved to %s".
  ASSERT_TRUE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 10525,
                                      QStringLiteral("La agordoj ne konserviĝis")));
  // Hides entry 10525, so Save has to clear the filter before it can make that row current.
  FEditor->SetFilter(QStringLiteral("Foliumi"), false);
  EXPECT_FALSE(FEditor->Save());
  ASSERT_EQ(FServices.Warnings.size(), 1);
  EXPECT_EQ(FServices.Warnings.first(),
            QStringLiteral("TfmMain, entry 10525: The translation drops %s of the base text."));
  // One refused entry stops the whole save: the valid edit of 10003 is not written either, and
  // both stay pending.
  EXPECT_FALSE(QFileInfo::exists(WrittenFile()));
  EXPECT_TRUE(FEditor->IsModified());
  // The refused row is shown and current, the filter cleared to show it.
  const QModelIndex current = FEditor->Grid()->currentIndex();
  ASSERT_TRUE(current.isValid());
  // Column 1 of the grid holds the entry number.
  EXPECT_EQ(current.sibling(current.row(), 1).data().toInt(), 10525);
  EXPECT_EQ(FEditor->ProblemText(CheckTranslation(QStringLiteral("a"), QStringLiteral("b [c]"))),
            QStringLiteral("A text cannot hold an opening square bracket: the line would start a "
                           "new section."));
}

TEST_F(TranslationEditorTest, GridEditsAreTrimmed) {
  EditNewLanguage();
  ASSERT_TRUE(
      FEditor->SetTranslation(QStringLiteral("TfmMain"), 10003, QStringLiteral("  Foliumi ")));
  EXPECT_EQ(FEditor->TranslationOf(QStringLiteral("TfmMain"), 10003), QStringLiteral("Foliumi"));
  // Number 1 is accepted under "credits" in another test but not here: section and number together
  // name an entry.
  EXPECT_FALSE(FEditor->SetTranslation(QStringLiteral("TfmMain"), 1, QStringLiteral("x")));
}

TEST_F(TranslationEditorTest, QtTextsFollowTheLanguage) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The German texts below come from Qt's own catalogue, which may not be installed; the test is
  // then skipped rather than failed.
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
    GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
  Translator().ChooseLanguage(QStringLiteral("de"));
  EXPECT_EQ(QtTranslationsLanguage(), QStringLiteral("de"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  Translator().ChooseLanguage(QStringLiteral("en"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  Translator().ChooseLanguage(QStringLiteral("default"));
  EXPECT_EQ(QtTranslationsLanguage(), QString());
}
