// The Bank ID lookup dialog: the financial-institution directory as a
// searchable list, returning the chosen INTU.BID and what the institution
// supports. One dialog serves the whole process, so that the loaded
// directory and the last search text survive between lookups.
#pragma once

#include "infra/Translator.h"
#include "qfx/FiDirectory.h"

#include <QDialog>

#include <functional>

class IDesktopServices;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;
class TFiDirModel;

class TfmFiDir : public QDialog, public ITranslatable {
  Q_OBJECT

public:
  // The process's dialog, made on first use and destroyed with the
  // application object.
  static TfmFiDir &Instance();
  // Whether the dialog has been made.
  static bool Exists();
  ~TfmFiDir() override;

  // Finds the directory file (the remembered "fidirpath" first) and runs the
  // dialog on it. When no file is found, the message offers to open one; a
  // chosen file is remembered under "fidirpath". An empty id when nothing
  // was chosen.
  static TINTUBID LookupINTUBID(QWidget *parent, IDesktopServices &services);
  // Where the lookup searches; tests replace it.
  static void SetEnvironmentSource(std::function<TFiDirEnvironment(const QString &)> source);

  // Shows the dialog modally for the given directory file.
  TINTUBID SelectBankID(const QString &fileName);
  // Fills the list from fileName with the rows the filter keeps. Unless
  // forced, nothing happens when the file and the filter are those shown.
  void PopulateList(const QString &fileName, const QString &filter, bool force);
  // Asks for one rebuild with the current search text, 500 ms after the
  // last change.
  void ActivateRepopulation();
  // What the timer does when it fires: the pending rebuild, if any.
  void RunPendingSearch();

  // --- For tests and measurements -----------------------------------------
  QString SearchText() const { return FSearchText; }
  int RebuildCount() const { return FRebuildCount; }
  bool SearchPending() const;
  int RowCount() const;
  QString RowID(int row) const;
  const TFiDirectory &Directory() const { return FDirectory; }

  // --- ITranslatable ---------------------------------------------------------
  void Translate(quint16 iKey, const QString &value) override;
  QString GetTranslateSectionName() const override { return QStringLiteral("TfmFiDir"); }
  void PostTranslate() override {}

private:
  explicit TfmFiDir(QWidget *parent = nullptr);
  void SearchEdited(const QString &text);
  void CurrentRowChanged();
  void AcceptWith(const TINTUBID &fixed);
  void ApplyTexts();

  TFiDirectory FDirectory;
  TFiDirModel *FModel = nullptr;
  QString FAppliedFilter;
  bool FFiltered = false; // a filter has been applied to the loaded file
  QString FSearchText;
  bool FRepopulationNeeded = true;
  int FRebuildCount = 0;
  QString FSupports; // what the chosen row or fixed identifier supports
  QHash<int, QString> FTexts;

  QLineEdit *edSearch = nullptr;
  QLabel *laSearch = nullptr;
  QTreeView *lvFiDir = nullptr;
  QLabel *laNotListed = nullptr;
  QLabel *laDefault = nullptr;
  QPushButton *btUS = nullptr;
  QPushButton *btCanada = nullptr;
  QLabel *laINTUBID = nullptr;
  QLineEdit *edINTUBID = nullptr;
  QPushButton *btSelect = nullptr;
  QPushButton *btClose = nullptr;
  QTimer *FTimer = nullptr;
};
