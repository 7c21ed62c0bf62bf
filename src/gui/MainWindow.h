// The main window: the frame, its menus and the option panels around the
// conversion workflow. The window shows and edits `TConversionWorkflow` and
// its `TWorkflowOptions`; it adds no conversion logic of its own.
#pragma once

#include "app/Workflow.h"
#include "gui/OptionPanel.h"
#include "infra/Translator.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class IDesktopServices;
class TConvertCommand;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QListView;
class QTableView;
class QTableWidget;
class QUndoStack;
class QWidget;
class TParsedTransaction;
class TRawLinesModel;
class TDoubtsModel;
class TSourceTableModel;
class TTransactionModel;
class TAccountMappingPanel;
class TInputOptionsPanel;
class TOutputOptionsPanel;
class TRenameTablesPage;
class TfmTranslation;

class TfmMain : public QMainWindow, public ITranslatable {
  Q_OBJECT

public:
  // Opens the settings, starts the translator, reads every option into the
  // controls and writes the "installed" marker on the first start. Unless
  // LEDGRIX_NO_FIRST_IDLE=1, the first idle moment is scheduled.
  explicit TfmMain(IDesktopServices &services, QWidget *parent = nullptr);
  ~TfmMain() override;

  // --- ITranslatable ---------------------------------------------------------
  void Translate(quint16 iKey, const QString &value) override;
  QString GetTranslateSectionName() const override { return QStringLiteral("TfmMain"); }
  void PostTranslate() override;

  TConversionWorkflow &Workflow() { return FWorkflow; }
  // True when this start wrote the "installed" marker.
  bool IsFirstRun() const { return FFirstRun; }
  // The first idle moment: the first-run notice (first start only), then
  // Browse when nothing is loaded. Runs once.
  void FirstIdle();

  // Puts the hint for the name s in the help line (s itself when asIs) and
  // returns the hint text (empty when the name has none).
  QString SetHint(const QString &s, bool asIs = false);
  QString HelpLine() const;
  // The tooltip text of a control: its own hint, else the table's text for
  // the nearest named control that has one; empty for none.
  QString ToolTipFor(QWidget *w) const;
  // The name under which the hint table is asked for w (the nearest named
  // control with a hint), empty when none has one.
  QString HintNameFor(QWidget *w) const;

  // Shows the options in the controls, and reads the controls back.
  void ShowOptions(const TWorkflowOptions &o);
  // Selects the currency code in the currency box; a code the box does not
  // list is added as it is.
  void SelectCurrency(const QString &code);
  void ReadControls(TWorkflowOptions &o) const;
  // Writes the settings as closing does; false when they could not be
  // written (the user has then been told once, with the file's path).
  bool SaveSettings();

  // Controls in the order Tab visits them.
  const std::vector<QWidget *> &TabChain() const { return FTabChain; }

  // The language menu as it is built when opened.
  void BuildLanguageMenu();
  // "Add/Edit translation...": the translation editor, opened window-modal
  // (the open one when there is one).
  TfmTranslation *OpenTranslationEditor();
  // "Show translation file": the folder of the current language's file.
  void ShowTranslationFile();

  // Convert (button and File → Save...): true when a file was written.
  bool Convert();
  // Called with the write's progress dialog before each write of Convert
  // (the tests and the benchmark cancel or watch through it).
  void SetWriteStartedHook(std::function<void(QProgressDialog &)> hook) {
    FWriteStarted = std::move(hook);
  }
  // The longest time between two progress calls of the last write (ms).
  qint64 LongestWriteGap() const;
  // Convert's write to path as after the save dialog, with the options the
  // controls show (the window benchmark); true when the file was written.
  bool WriteTo(const QString &path);
  // The "Look up" button: the Bank ID lookup into the INTU.BID box.
  void LookUpINTUBID();
  // --- Loading and the transaction list ----------------------------------------
  // Browse, Enter and dropped files: reads every file, and when one was read
  // they replace what was loaded.
  void LoadFiles(const QStringList &files);
  // Paste: the clipboard's text replaces what was loaded.
  void PasteFromClipboard();
  // Parses every loaded source again (an option of the parse changed); with
  // reread, file sources are read from disk first (input encoding).
  void ReloadLoaded(bool reread = false);
  // The start with files and no output: selects the profile (empty for
  // none) and, once the window is shown, loads the files as Browse does.
  void StartWithFiles(const QString &profile, const QStringList &files);
  // True while a load or reload runs.
  bool IsBusy() const { return FBusy; }
  // The longest time between two progress calls of the last job (ms).
  qint64 LongestProgressGap() const { return FLongestProgressGap; }
  TTransactionModel *TransactionModel() const { return FListModel; }
  TSourceTableModel *SourceTableModel() const { return FTableModel; }
  TRawLinesModel *RawLinesModel() const { return FRawModel; }
  QTableView *TransactionView() const { return lvImport; }
  // The transactions of the selected rows, in the order shown.
  QList<TParsedTransaction *> SelectedTransactions() const;
  // Check, Uncheck and Change + / - on the selected rows.
  void CheckSelected(bool checked);
  void ChangeSignOfSelected();
  // Space: each selected row's check mark turns over.
  void ToggleSelectedChecks();
  // Copy: the selected rows as tab-separated lines.
  QString SelectedRowsText() const;
  void CopySelected();
  // Shows the account mapping and the rename tables as the last parse left
  // them (after every load and reload).
  void ShowMappingState();
  // Refills the profile box: "[auto]", then the saved profiles.
  void UpdateProfileList();
  // --- How the inputs were read, the doubts and the status bar --------------
  // Shows the read report of every input in the strip above the list, and
  // every doubt in the doubts list (after each load, reload and write).
  void ShowReadReports();
  TDoubtsModel *DoubtsModel() const { return FDoubtsModel; }
  QTableView *DoubtsView() const { return lvDoubts; }
  // A doubt of the list clicked: selects the transaction read at its first
  // line, or says in the help line that the row was left out.
  void ShowDoubtRow(int row);
  // The status bar: checked rows of the listed, money in and out and the
  // dates of the checked rows, and the last message kept until the next.
  void UpdateStatusBar();
  void SetStatusMessage(const QString &text);
  TAccountMappingPanel *AccountMappingPanel() const { return paAccountTable; }
  TRenameTablesPage *RenameTablesPage() const { return paRenameTables; }
  // --- Undo, recent files, columns and help ----------------------------------
  // Check marks, sign changes and the edits of the account and rename
  // tables; a new statement starts a new history.
  QUndoStack *UndoStack() const { return FUndoStack; }
  // The files loaded last, newest first (at most kMaxRecentFiles).
  const QStringList &RecentFiles() const { return FRecentFiles; }
  // A recent file chosen: loads it, or says that it is gone and takes it
  // off the list.
  void OpenRecentFile(const QString &path);
  void ClearRecentFiles();
  // The header's column chooser, filled for the columns as they are now.
  QMenu *ColumnChooser();
  // Shows or hides a column by the user's choice (stored in the settings);
  // a column that is empty for every row stays hidden until it holds
  // something.
  void SetColumnChosen(int column, bool shown);
  bool ColumnChosen(int column) const;
  // Help → User Guide: the README installed with the program.
  void OpenUserGuide();
  QLabel *DropHint() const { return laDropHint; }
  static constexpr int kMaxRecentFiles = 8;

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  // One translatable caption: its number, built-in text, current text and
  // how it reaches the control. Captions of one mnemonic scope share letters.
  struct TCaption {
    int Key;
    QString Current;
    int Scope; // no mnemonic when 0
    std::function<void(const QString &)> Apply;
  };

  IDesktopServices &FServices;
  TConversionWorkflow FWorkflow;
  QString FSharedFolder;
  bool FFirstRun = false;
  bool FFirstIdlePending = false;
  bool FSettingsFailureShown = false;
  bool FPainted = false;
  bool FShowingOptions = false;
  // The Input Dates box was changed by hand in this session.
  bool FDateOrderChosen = false;
  int FPayeeTableHeight = 135;
  int FCategoryTableHeight = 107;
  QString FLastHintName;
  std::vector<TCaption> FCaptions;
  std::vector<QWidget *> FTabChain;
  QHash<QString, QString> FTexts; // current texts by key, for messages
  std::unique_ptr<TConvertCommand> FConvert;
  QPointer<TfmTranslation> FTranslationEditor;
  QPushButton *btShowFolder = nullptr;

  // --- Menus ---
  QMenu *mnFile = nullptr;
  QAction *mnLoad = nullptr;
  QAction *mnSave = nullptr;
  QAction *mnOpenMappingFolder = nullptr;
  QAction *mnExit = nullptr;
  QMenu *mnLanguage = nullptr;
  QAction *mnAddEditTranslation = nullptr;
  QAction *mnShowTranslationFile = nullptr;
  QMenu *mnHelp = nullptr;
  QAction *mnOnlineHelp = nullptr;
  QAction *mnCheckForUpdates = nullptr;
  QAction *mnAbout = nullptr;
  QAction *mnUserGuide = nullptr;
  QMenu *mnRecent = nullptr;
  QStringList FRecentFiles;
  QUndoStack *FUndoStack = nullptr;
  QAction *mnUndo = nullptr;
  QAction *mnRedo = nullptr;
  QString FUndoCaption;
  QString FRedoCaption;
  QMenu *mnColumns = nullptr;
  std::vector<bool> FColumnChosen;
  QLabel *laDropHint = nullptr;

  // --- Top bar ---
  QLineEdit *edFileName = nullptr;
  QPushButton *btBrowse = nullptr;
  QPushButton *btPaste = nullptr;

  // --- The option panels (the window keeps the controls it connects) ---
  TInputOptionsPanel *paLeft = nullptr;
  QComboBox *cbProfile = nullptr;
  QPushButton *btReviewMapping = nullptr;
  QLabel *laHelp = nullptr;
  QPushButton *btHelp = nullptr;
  TOutputOptionsPanel *paRight = nullptr;
  TAccountMappingPanel *paAccountTable = nullptr;

  // --- Centre ---
  QTabWidget *pcMain = nullptr;
  QWidget *tsTransactions = nullptr;
  QTableView *lvImport = nullptr;
  TTransactionModel *FListModel = nullptr;
  TSourceTableModel *FTableModel = nullptr;
  TRawLinesModel *FRawModel = nullptr;
  QStringList FColumnCaptions;
  bool FBusy = false;
  bool FCloseRequested = false;
  qint64 FLongestProgressGap = 0;
  std::function<void(QProgressDialog &)> FWriteStarted;
  QStringList FStartFiles;
  QStringList FJobWarnings;
  QMenu *mnEdit = nullptr;
  QAction *mnSelectAll = nullptr;
  QAction *mnCheck = nullptr;
  QAction *mnUncheck = nullptr;
  QAction *mnChangeSign = nullptr;
  QAction *mnCopy = nullptr;
  QWidget *paSelection = nullptr;
  QLabel *laSelected = nullptr;
  QPushButton *btCheckAmountSign = nullptr;
  QPushButton *btUncheckAmountSign = nullptr;
  QPushButton *btChangeAmountSign = nullptr;
  QLabel *laShowDates = nullptr;
  QComboBox *cbShowDateFormat = nullptr;
  QPushButton *btConvert = nullptr;
  QWidget *tsSource = nullptr;
  QWidget *paReadStrip = nullptr;
  QLabel *laReadTitle = nullptr;
  QComboBox *cbReadInput = nullptr;
  QLabel *laReadFacts = nullptr;
  QWidget *paDoubts = nullptr;
  QLabel *laDoubts = nullptr;
  QTableView *lvDoubts = nullptr;
  TDoubtsModel *FDoubtsModel = nullptr;
  QStringList FDoubtCaptions;
  QLabel *laStatusMessage = nullptr;
  QLabel *laStatusRows = nullptr;
  QLabel *laStatusMoney = nullptr;
  QLabel *laStatusDates = nullptr;
  bool FStatusPending = false;
  // The progress dialog of the job that runs (null between jobs).
  QProgressDialog *FJobDialog = nullptr;
  QTabWidget *pcSource = nullptr;
  QTableView *tbTableView = nullptr;
  QListView *meRawView = nullptr;
  QWidget *tsMapping = nullptr;
  TRenameTablesPage *paRenameTables = nullptr;

  void BuildMenus();
  QWidget *BuildTopBar();
  QWidget *BuildLeftPanel();
  QWidget *BuildCentre();
  QWidget *BuildTransactionsTab();
  QWidget *BuildSelectionBar(QWidget *parent);
  QWidget *BuildSourceTab();
  QWidget *BuildMappingTab();
  void AddCentreCaptions();
  QWidget *BuildRightPanel();
  // How the panels hand their captions to the window.
  TCaptionSink CaptionSink();
  void BuildTabOrder();
  void GuardWheel(QWidget *panel);
  void ConnectOptionSignals();

  void AddCaption(int key, const QString &english, int scope,
                  std::function<void(const QString &)> apply);
  void ApplyCaptions();
  void FitPanels();
  QString Text(int key, const QString &english) const;

  void OpenSettings();
  void RestoreGeometry(const TWorkflowOptions &o);
  void OptionsChanged();
  void Browse();
  void ShowAbout();
  void BuildConvertCommand();
  // Built with the centre: the models, the Edit menu, the reload triggers.
  void SetUpLoading();
  void ConnectLoadSignals();
  // Runs a load or reload under the busy guard, then shows its result.
  // False when it could not start or was cancelled.
  bool RunJob(const std::function<void()> &job);
  // unchanged: the job cleared nothing, so the last parse is still shown.
  void ShowLoadResult(bool unchanged);
  void UpdateSelectionBar();
  // The strip, the doubts list and the status bar (built with the centre).
  QWidget *BuildReadStrip(QWidget *parent);
  QWidget *BuildDoubtsList(QWidget *parent);
  void BuildStatusBar();
  void ConnectReadViews();
  // The facts of the input chosen in the strip.
  void ShowReadFacts();
  // Recounts the status bar once the events of the moment are done.
  void ScheduleStatusUpdate();
  QString LeftOutReasonCaption(TLeftOutReason reason) const;
  void LoadStartFiles();
  // Undo, recent files, the column chooser and the drop hint (built with
  // the Edit menu), and the recent files and hidden columns from the settings.
  void SetUpEditing();
  void ReadEditingSettings();
  void UpdateUndoActions();
  // Makes a change of marks on the transactions undoable.
  void ChangeMarks(const QList<TParsedTransaction *> &list, const QString &caption,
                   const std::function<void()> &change);
  // signs: a sign was changed (a column may have filled or emptied).
  void MarksChanged(bool signs);
  void AddRecentFiles(const QStringList &files);
  void BuildRecentMenu();
  void ApplyColumnVisibility();
  // Row # wide enough for six digits beside its check box; the free-text
  // columns as wide as their cells within limits.
  void FitColumns();
  void UpdateDropHint();
  void ShowWorkflowMessage(TMessageKind kind, const QString &text);
};

// The desktop entry's and the icon theme's name of the program.
inline constexpr char kDesktopFileName[] = "com.quorvex.ledgrix";
// The themed program icon, else the icon compiled into the program.
QIcon ApplicationIcon();
// The window's interactive start: creates the application object and the
// window, and runs the message loop. argc and argv are the program's own.
int RunInteractive(int &argc, char **argv);
