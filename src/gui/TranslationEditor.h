// The translation editor: creates or edits a language file entry by entry
// beside the texts of a base language, and saves it as "<code>.lng" in the
// folder where the translator looks first for language files.
#pragma once

#include "infra/LanguageFileWriter.h"
#include "infra/Translator.h"

#include <QDialog>
#include <QHash>

class IDesktopServices;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TTranslationFilter;
class TTranslationModel;

// Language-file numbers of the editor's texts (section "TfmTranslation").
enum TTranslationTextKey : int {
  kTrTitle = 18001,
  kTrLanguage = 18002,
  kTrBaseLanguage = 18003,
  kTrFilter = 18004,
  kTrFilterPlaceholder = 18005,
  kTrUntranslatedOnly = 18006,
  kTrSectionColumn = 18007,
  kTrNumberColumn = 18008,
  kTrBaseColumn = 18009,
  kTrTranslationColumn = 18010,
  kTrSave = 18011,
  kTrClose = 18012,
  kTrCount = 18013,
  kTrUnsavedQuestion = 18014,
  kTrSaved = 18015,
  kTrSaveFailed = 18016,
  kTrLineBreak = 18017,
  kTrSectionBracket = 18018,
  kTrSurroundingBlanks = 18019,
  kTrPlaceholderDropped = 18020,
  kTrPlaceholderAdded = 18021,
  kTrRefusedEntry = 18022,
  kTrFileLanguage = 18023,
  kTrBuiltInLanguage = 18024,
  kTrNoFolder = 18025,
};

// The menu caption of a language code ("de - Deutsch", "en-ca - English
// ( Canada )"); the code itself when the system does not know it.
QString LanguageCodeCaption(const QString &code);

class TfmTranslation : public QDialog, public ITranslatable {
  Q_OBJECT

public:
  // Opens on the current language (English when none is chosen) with
  // English as the base.
  explicit TfmTranslation(IDesktopServices &services, QWidget *parent = nullptr);
  ~TfmTranslation() override;

  // --- ITranslatable ---------------------------------------------------------
  void Translate(quint16 iKey, const QString &value) override;
  QString GetTranslateSectionName() const override { return QStringLiteral("TfmTranslation"); }
  void PostTranslate() override {}

  // Opens the language for editing; with unsaved edits the user is asked
  // first. False when the edited language stays.
  bool SelectLanguage(const QString &code);
  // Shows the texts of another base language beside the edits.
  void SelectBaseLanguage(const QString &code);
  QString LanguageCode() const { return FCode; }
  QString BaseLanguageCode() const { return FBaseCode; }
  // The grid's filter: rows whose section, number or texts contain the text
  // (letter case ignored), and only untranslated rows when asked.
  void SetFilter(const QString &text, bool untranslatedOnly);
  // What a grid edit does: sets the translation of one entry (trimmed).
  // False when the grid has no such entry.
  bool SetTranslation(const QString &section, quint16 number, const QString &text);
  QString TranslationOf(const QString &section, quint16 number) const;
  bool IsModified() const { return FModified; }
  // Where Save writes.
  QString FileName() const;
  // Checks every entry and writes the file; the user is told why when an
  // entry is refused or the file cannot be written. True when written.
  bool Save();
  // The rows the grid shows, as "section|number|base|translation".
  QStringList VisibleRows() const;
  QTableView *Grid() const { return tvEntries; }
  // The text of a check's problem in the current language.
  QString ProblemText(const TLanguageTextCheck &check) const;

signals:
  // A language file was written.
  void LanguageSaved(const QString &code);

public slots:
  // Close, Escape and the window's close box: with unsaved edits the user
  // is asked first.
  void reject() override;

private:
  IDesktopServices &FServices;
  TTranslationModel *FModel = nullptr;
  TTranslationFilter *FFilter = nullptr;
  QString FCode;
  QString FBaseCode;
  bool FModified = false;
  QHash<int, QString> FTexts;

  QLabel *laLanguage = nullptr;
  QComboBox *cbLanguage = nullptr;
  QLabel *laBaseLanguage = nullptr;
  QComboBox *cbBaseLanguage = nullptr;
  QLabel *laFilter = nullptr;
  QLineEdit *edFilter = nullptr;
  QCheckBox *ckUntranslatedOnly = nullptr;
  QTableView *tvEntries = nullptr;
  QLabel *laStatus = nullptr;
  QLabel *laProblem = nullptr;
  QPushButton *btSave = nullptr;
  QPushButton *btClose = nullptr;

  QString Text(int key) const;
  void ApplyTexts();
  void FillLanguageBoxes();
  void LoadLanguage(const QString &code);
  void UpdateStatus();
  void ShowCurrentProblem();
  // True when the edits may be left: none, saved, or discarded.
  bool MayLeaveEdits();
  void ApplyFilter();
};
