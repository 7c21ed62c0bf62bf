/*
 * Runs the main window: it builds the menus, panels and tabs, keeps their captions in the chosen
 * language, moves option values between the controls and the shared FWorkflow, and starts loads
 * and writes. Builders register captions through AddCaption and append their controls to
 * FTabChain; ApplyCaptions and BuildTabOrder use both lists later. Option edits arrive in
 * OptionsChanged, which reads the controls into FWorkflow.options, and a review, a save or a
 * conversion calls it first. FShowingOptions mutes that path while controls are being filled, and
 * FBusy keeps commands out while a job runs. The controls must exist before the settings are shown
 * in them, and the settings come before the option signals are connected.
 */
#include "gui/MainWindow.h"

#include "app/AppTexts.h"
#include "app/CommandLine.h"
#include "app/WorkflowOptions.h"
#include "gui/AccountMappingPanel.h"
#include "gui/ConvertCommand.h"
#include "gui/DesktopServices.h"
#include "gui/FiDirDialog.h"
#include "gui/FirstNotice.h"
#include "gui/InputOptionsPanel.h"
#include "gui/MainTexts.h"
#include "gui/MappingDialog.h"
#include "gui/MappingTexts.h"
#include "gui/Mnemonics.h"
#include "gui/OutputOptionsPanel.h"
#include "gui/QtTranslations.h"
#include "gui/RenameTablesPage.h"
#include "gui/TransactionModel.h"
#include "gui/TranslationEditor.h"
#include "gui/WindowGeometry.h"
#include "import/CSVConfig.h"
#include "import/HintHelper.h"
#include "infra/Progress.h"
#include "infra/SettingsHelper.h"
#include "infra/Types.h"
#include "infra/Utils.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"
#include "recognition/DateHelper.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Escaping runs before the line breaks are put in, so a "<" in the hint shows as text while the
// inserted <br> tags still work: "a<b\nc" becomes "a&lt;b<br>c" between the <qt> tags.
QString HtmlEscapedToolTip(const QString &text) {
  // Rich text wraps; plain text would run across the screen.
  return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), "<br>") +
         QStringLiteral("</qt>");
}

// Just the exact value "1" suppresses the first idle step; an unset variable, "0" or "true" leaves
// it on.
bool FirstIdleSuppressed() {
  return qEnvironmentVariable("LEDGRIX_NO_FIRST_IDLE") == QLatin1String("1");
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TfmMain::TfmMain(IDesktopServices &services, QWidget *parent)
    : QMainWindow(parent), FServices(services) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QLatin1String(kProductName) + QStringLiteral(" (") + GetVersionText() +
                 QStringLiteral(")"));

  // The menus come first because BuildTransactionsTab disables mnSave together with the Convert
  // button, so the action must already exist. The top bar, left panel, centre and right panel are
  // then built in the order in which Tab is to visit them, since each appends to FTabChain.
  BuildMenus();
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("paClient"));
  auto *outer = new QVBoxLayout(central);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(BuildTopBar());
  auto *splitter = new QSplitter(Qt::Horizontal, central);
  splitter->setObjectName(QStringLiteral("spMain"));
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(BuildLeftPanel());
  splitter->addWidget(BuildCentre());
  splitter->addWidget(BuildRightPanel());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  outer->addWidget(splitter, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildTabOrder();
  // The guard marks the boxes it finds at this moment, so both panels must be complete by now; a
  // box added to them later would take the wheel without focus.
  GuardWheel(paLeft);
  GuardWheel(paRight);

  SetUpLoading();
  // Settings are shown before ConnectOptionSignals, so filling the controls reaches no option
  // handler of this window. ShowOptions ends with its own call of OptionsChanged, which brings the
  // workflow in line with the controls.
  OpenSettings();
  ReadEditingSettings();
  ConnectOptionSignals();
  // The command needs the finished window: it places a button beside laHelp, looks up btHelp in
  // the tab chain and connects btConvert.
  BuildConvertCommand();
  ConnectLoadSignals();

  // Tooltips and the help line of every control of this window.
  qApp->installEventFilter(this);
  pcMain->setCurrentIndex(0);
  pcSource->setCurrentIndex(0);
  paLeft->verticalScrollBar()->setValue(0);
  paRight->verticalScrollBar()->setValue(0);
  SetHint(QString());

  FFirstIdlePending = true;
  // A zero timer fires once the event loop runs, so the notice and the file dialog of FirstIdle do
  // not hold up the constructor. The pending flag is set even when the timer is suppressed, so a
  // direct call of FirstIdle still does its work once.
  if (!FirstIdleSuppressed())
    QTimer::singleShot(0, this, &TfmMain::FirstIdle);
}

TfmMain::~TfmMain() {
  // The application and the translator outlive the window and both know it, so it leaves them
  // before anything is torn down; otherwise an event sent during destruction would still go
  // through this window's filter.
  qApp->removeEventFilter(this);
  Translator().RemoveForm(this);
  // The undo stack signals as it clears itself: let it go while the window
  // is still whole, not among the children QWidget deletes afterwards.
  if (FUndoStack) {
    FUndoStack->disconnect(this);
    delete FUndoStack;
    FUndoStack = nullptr;
  }
}

// Registers a text without showing it: the English is the starting value, Translate may replace
// it, and ApplyCaptions hands the result to apply. The callback is kept for the life of the window
// and runs again at each language change, so whatever it captures must live as long.
void TfmMain::AddCaption(int key, const QString &english, int scope,
                         std::function<void(const QString &)> apply) {
  FCaptions.push_back(TCaption{key, english, scope, std::move(apply)});
}

// Looks the number up among the texts gathered so far and falls back to the English given by the
// caller, so a number that is missing or has an empty text still yields something readable.
QString TfmMain::Text(int key, const QString &english) const {
  const QString t = FTexts.value(QString::number(key));
  return t.isEmpty() ? english : t;
}

void TfmMain::BuildMenus() {
  mnFile = menuBar()->addMenu(QString());
  mnFile->setObjectName(QStringLiteral("mnFile"));
  mnLoad = mnFile->addAction(QString());
  mnLoad->setObjectName(QStringLiteral("mnLoad"));
  mnLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  mnSave = mnFile->addAction(QString());
  mnSave->setObjectName(QStringLiteral("mnSave"));
  mnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnOpenMappingFolder = mnFile->addAction(QString());
  mnOpenMappingFolder->setObjectName(QStringLiteral("mnOpenMappingFolder"));
  mnFile->addSeparator();
  mnExit = mnFile->addAction(QString());
  mnExit->setObjectName(QStringLiteral("mnExit"));
  mnExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  mnLanguage = menuBar()->addMenu(QString());
  mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
  mnAddEditTranslation = new QAction(this);
  mnAddEditTranslation->setObjectName(QStringLiteral("mnAddEditTranslation"));
  // There is no server to send translations to: the entry shows the file
  // instead, so that the user can pass it on.
  mnShowTranslationFile = new QAction(this);
  mnShowTranslationFile->setObjectName(QStringLiteral("mnShowTranslationFile"));
  // Rebuilding whenever the menu opens keeps the check mark and the state of the translation-file
  // entry in step with the current language.
  connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::BuildLanguageMenu);
  BuildLanguageMenu();

  mnHelp = menuBar()->addMenu(QString());
  mnHelp->setObjectName(QStringLiteral("mnHelp"));
  mnOnlineHelp = mnHelp->addAction(QString());
  mnOnlineHelp->setObjectName(QStringLiteral("mnOnlineHelp"));
  // Without a guide address the entry stays hidden, as it would have nothing to open.
  mnOnlineHelp->setVisible(QString::fromUtf8(kOnlineGuideAddress).size() > 0);
  // No update server exists for this platform.
  mnCheckForUpdates = mnHelp->addAction(QString());
  mnCheckForUpdates->setObjectName(QStringLiteral("mnCheckForUpdates"));
  mnCheckForUpdates->setVisible(false);
  mnAbout = mnHelp->addAction(QString());
  mnAbout->setObjectName(QStringLiteral("mnAbout"));

  AddCaption(10029, QStringLiteral("File"), kScopeMenuBar,
             [this](const QString &t) { mnFile->setTitle(t); });
  AddCaption(10036, QStringLiteral("Language"), kScopeMenuBar,
             [this](const QString &t) { mnLanguage->setTitle(t); });
  AddCaption(10038, QStringLiteral("Help"), kScopeMenuBar,
             [this](const QString &t) { mnHelp->setTitle(t); });
  AddCaption(10030, QStringLiteral("Load..."), kScopeFileMenu,
             [this](const QString &t) { mnLoad->setText(t); });
  AddCaption(10031, QStringLiteral("Save..."), kScopeFileMenu,
             [this](const QString &t) { mnSave->setText(t); });
  AddCaption(10437, QStringLiteral("Open Mapping Folder"), kScopeFileMenu,
             [this](const QString &t) { mnOpenMappingFolder->setText(t); });
  AddCaption(10032, QStringLiteral("Exit"), kScopeFileMenu,
             [this](const QString &t) { mnExit->setText(t); });
  AddCaption(10037, QStringLiteral("Add/Edit translation..."), kScopeLanguageMenu,
             [this](const QString &t) { mnAddEditTranslation->setText(t); });
  AddCaption(kTextShowTranslationFile, QStringLiteral("Show translation file"), kScopeLanguageMenu,
             [this](const QString &t) { mnShowTranslationFile->setText(t); });
  AddCaption(10040, QStringLiteral("Online Help"), kScopeHelpMenu,
             [this](const QString &t) { mnOnlineHelp->setText(t); });
  AddCaption(10046, QStringLiteral("Check For Updates..."), kScopeHelpMenu,
             [this](const QString &t) { mnCheckForUpdates->setText(t); });
  AddCaption(10039, QStringLiteral("About"), kScopeHelpMenu,
             [this](const QString &t) { mnAbout->setText(t); });

  connect(mnLoad, &QAction::triggered, this, &TfmMain::Browse);
  connect(mnExit, &QAction::triggered, this, &QWidget::close);
  // The folder is read when the entry is chosen, not now: the menus are built before OpenSettings
  // fills ProfilesFolder, so a copy taken here would be empty.
  connect(mnOpenMappingFolder, &QAction::triggered, this,
          [this] { FServices.OpenDocument(FWorkflow.ProfilesFolder); });
  connect(mnOnlineHelp, &QAction::triggered, this,
          [this] { FServices.OpenDocument(QString::fromUtf8(kOnlineGuideAddress)); });
  connect(mnAbout, &QAction::triggered, this, &TfmMain::ShowAbout);
  connect(mnAddEditTranslation, &QAction::triggered, this, &TfmMain::OpenTranslationEditor);
  connect(mnShowTranslationFile, &QAction::triggered, this, &TfmMain::ShowTranslationFile);
  connect(mnSave, &QAction::triggered, this, &TfmMain::Convert);
}

void TfmMain::BuildLanguageMenu() {
  // Clearing deletes the language actions, which the menu owns, but merely takes out the two
  // translation entries. Those belong to the window, so they survive and can be added again at the
  // end.
  mnLanguage->clear();
  for (const TLanguageMenuItem &item : Translator().GetLanguageMenuItems()) {
    QAction *a = mnLanguage->addAction(item.Caption);
    a->setObjectName(QStringLiteral("mnLanguage_") + item.Code);
    a->setCheckable(true);
    a->setChecked(item.Checked);
    // The lambda takes its own copy of the code, because item refers to an element of a list that
    // is gone after the loop.
    const QString code = item.Code;
    connect(a, &QAction::triggered, this, [code] { Translator().ChooseLanguage(code); });
  }
  mnLanguage->addSeparator();
  mnLanguage->addAction(mnAddEditTranslation);
  mnLanguage->addAction(mnShowTranslationFile);
  mnShowTranslationFile->setEnabled(Translator().GetTranslationType() == tlftFile);
}

TfmTranslation *TfmMain::OpenTranslationEditor() {
  // A closed editor is on its way out (deleted on close); a new one starts.
  if (FTranslationEditor && !FTranslationEditor->isVisible())
    delete FTranslationEditor.data();
  // The pointer clears itself when its editor is deleted, here or on close, so this one test
  // covers the first call, a closed editor and one just deleted above. An editor still visible is
  // kept and brought to the front, with its unsaved state.
  if (!FTranslationEditor) {
    FTranslationEditor = new TfmTranslation(FServices, this);
    FTranslationEditor->setAttribute(Qt::WA_DeleteOnClose);
    // A language saved for the first time belongs in the menu at once.
    connect(FTranslationEditor, &TfmTranslation::LanguageSaved, this, &TfmMain::BuildLanguageMenu);
  }
  // open() shows the dialog as window-modal and returns at once, so the caller gets a live editor
  // and must not expect the user to have finished.
  FTranslationEditor->open();
  FTranslationEditor->raise();
  FTranslationEditor->activateWindow();
  return FTranslationEditor;
}

void TfmMain::ShowTranslationFile() {
  if (Translator().GetTranslationType() != tlftFile)
    return;
  // The folder is opened rather than the file itself. The check above keeps this to translations
  // that come from a file, the same condition that enables the menu entry.
  const QString folder =
      QFileInfo(Translator().GetFileName(Translator().Language())).absolutePath();
  if (!FServices.OpenDocument(folder))
    FServices.ShowMessage(
        this, QMessageBox::Warning,
        FormatText(
            Text(kTextTranslationFolderFailed,
                 QStringLiteral("The folder of the translation file could not be opened: %s")),
            QDir::toNativeSeparators(folder)),
        QMessageBox::Ok);
}

QWidget *TfmMain::BuildTopBar() {
  auto *bar = new QWidget;
  bar->setObjectName(QStringLiteral("paTop"));
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  edFileName = new QLineEdit(bar);
  edFileName->setObjectName(QStringLiteral("edFileName"));
  btBrowse = new QPushButton(bar);
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btPaste = new QPushButton(bar);
  btPaste->setObjectName(QStringLiteral("btPaste"));
  row->addWidget(edFileName, 1);
  row->addWidget(btBrowse);
  row->addWidget(btPaste);
  // Widgets join the chain in visiting order; BuildTabOrder links neighbours once all parts of the
  // window are built.
  FTabChain.insert(FTabChain.end(), {edFileName, btBrowse, btPaste});
  AddCaption(10211, QStringLiteral("Type a file name here or browse and load..."), kNoMnemonic,
             [this](const QString &t) { edFileName->setPlaceholderText(t); });
  AddCaption(10003, QStringLiteral("Browse"), kScopeWindow,
             [this](const QString &t) { btBrowse->setText(t); });
  AddCaption(10208, QStringLiteral("Paste"), kScopeWindow,
             [this](const QString &t) { btPaste->setText(t); });
  return bar;
}

QWidget *TfmMain::BuildLeftPanel() {
  paLeft = new TInputOptionsPanel(CaptionSink());
  cbProfile = paLeft->Profile();
  btReviewMapping = paLeft->ReviewMappingButton();
  laHelp = paLeft->HelpLabel();
  btHelp = paLeft->HelpButton();
  const QList<QWidget *> chain = paLeft->TabChain();
  FTabChain.insert(FTabChain.end(), chain.begin(), chain.end());
  // The button's tooltip doubles as the store of its address: SetHint writes the address there and
  // the click reads it back, so the button opens the page of the hint shown last. Giving btHelp an
  // ordinary tooltip would make the click open that text.
  connect(btHelp, &QPushButton::clicked, this, [this] {
    if (!btHelp->toolTip().isEmpty())
      FServices.OpenDocument(btHelp->toolTip());
  });
  return paLeft;
}

QWidget *TfmMain::BuildCentre() {
  pcMain = new QTabWidget;
  pcMain->setObjectName(QStringLiteral("pcMain"));
  pcMain->addTab(BuildTransactionsTab(), QString());
  pcMain->addTab(BuildSourceTab(), QString());
  pcMain->addTab(BuildMappingTab(), QString());
  // The chain holds pointers, so the three tabs above must be built before this line; the rename
  // page adds its own controls after Convert, in its own order.
  FTabChain.insert(FTabChain.end(),
                   {pcMain, cbReadInput, lvImport, lvDoubts, btCheckAmountSign, btUncheckAmountSign,
                    btChangeAmountSign, cbShowDateFormat, btConvert});
  for (QWidget *c : paRenameTables->TabOrder())
    FTabChain.push_back(c);

  AddCentreCaptions();
  return pcMain;
}

// The list with the read strip above and the doubts below, the selection
// bar, the date display and Convert.
QWidget *TfmMain::BuildTransactionsTab() {
  tsTransactions = new QWidget;
  tsTransactions->setObjectName(QStringLiteral("tsTransactions"));
  auto *tr = new QVBoxLayout(tsTransactions);
  lvImport = new QTableView(tsTransactions);
  lvImport->setObjectName(QStringLiteral("lvImport"));
  lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvImport->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvImport->setSortingEnabled(false);
  lvImport->verticalHeader()->setVisible(false);
  lvImport->horizontalHeader()->setSortIndicatorShown(true);
  lvImport->horizontalHeader()->setSectionsClickable(true);
  lvImport->setWordWrap(false);
  tr->addWidget(BuildReadStrip(tsTransactions));
  // The doubts under the list, which keeps most of the height.
  auto *listSplit = new QSplitter(Qt::Vertical, tsTransactions);
  listSplit->setObjectName(QStringLiteral("spList"));
  listSplit->setChildrenCollapsible(false);
  listSplit->addWidget(lvImport);
  listSplit->addWidget(BuildDoubtsList(listSplit));
  // The stretch factors share spare height three to one: of 400 extra pixels about 300 go to the
  // transactions and 100 to the doubts, within the size limits of both.
  listSplit->setStretchFactor(0, 3);
  listSplit->setStretchFactor(1, 1);
  tr->addWidget(listSplit, 1);
  tr->addWidget(BuildSelectionBar(tsTransactions));
  auto *bottom = new QHBoxLayout;
  laShowDates = new QLabel(tsTransactions);
  laShowDates->setObjectName(QStringLiteral("laShowDates"));
  cbShowDateFormat = new QComboBox(tsTransactions);
  cbShowDateFormat->setObjectName(QStringLiteral("cbShowDateFormat"));
  cbShowDateFormat->addItems(ShowDatesChoices());
  laShowDates->setBuddy(cbShowDateFormat);
  btConvert = new QPushButton(tsTransactions);
  btConvert->setObjectName(QStringLiteral("btConvert"));
  // Convert writes the loaded transactions; nothing is loaded yet.
  btConvert->setEnabled(false);
  // The menu entry and the button run the same Convert, so they are disabled together.
  mnSave->setEnabled(false);
  bottom->addWidget(laShowDates);
  bottom->addWidget(cbShowDateFormat);
  bottom->addStretch(1);
  bottom->addWidget(btConvert);
  tr->addLayout(bottom);
  return tsTransactions;
}

// Check, Uncheck and Change + / - for the selected rows.
QWidget *TfmMain::BuildSelectionBar(QWidget *parent) {
  paSelection = new QWidget(parent);
  paSelection->setObjectName(QStringLiteral("paSelection"));
  auto *sel = new QHBoxLayout(paSelection);
  sel->setContentsMargins(0, 0, 0, 0);
  laSelected = new QLabel(paSelection);
  laSelected->setObjectName(QStringLiteral("laSelected"));
  btCheckAmountSign = new QPushButton(paSelection);
  btCheckAmountSign->setObjectName(QStringLiteral("btCheckAmountSign"));
  btUncheckAmountSign = new QPushButton(paSelection);
  btUncheckAmountSign->setObjectName(QStringLiteral("btUncheckAmountSign"));
  btChangeAmountSign = new QPushButton(paSelection);
  btChangeAmountSign->setObjectName(QStringLiteral("btChangeAmountSign"));
  sel->addWidget(laSelected);
  sel->addWidget(btCheckAmountSign);
  sel->addWidget(btUncheckAmountSign);
  sel->addWidget(btChangeAmountSign);
  sel->addStretch(1);
  // The bar stays in place; its buttons work on the selected rows.
  for (QPushButton *b : {btCheckAmountSign, btUncheckAmountSign, btChangeAmountSign})
    b->setEnabled(false);
  return paSelection;
}

// The statement as a table and as its raw lines.
QWidget *TfmMain::BuildSourceTab() {
  tsSource = new QWidget;
  tsSource->setObjectName(QStringLiteral("tsSource"));
  auto *src = new QVBoxLayout(tsSource);
  pcSource = new QTabWidget(tsSource);
  pcSource->setObjectName(QStringLiteral("pcSource"));
  tbTableView = new QTableView(pcSource);
  tbTableView->setObjectName(QStringLiteral("tbTableView"));
  tbTableView->setWordWrap(false);
  meRawView = new QListView(pcSource);
  meRawView->setObjectName(QStringLiteral("meRawView"));
  meRawView->setUniformItemSizes(true);
  meRawView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  pcSource->addTab(tbTableView, QString());
  pcSource->addTab(meRawView, QString());
  src->addWidget(pcSource);
  return tsSource;
}

// The payee and category rename tables.
QWidget *TfmMain::BuildMappingTab() {
  tsMapping = new QWidget;
  tsMapping->setObjectName(QStringLiteral("tsMapping"));
  auto *map = new QVBoxLayout(tsMapping);
  paRenameTables = new TRenameTablesPage(FWorkflow.renameTables, tsMapping);
  // The heights are copied into the window's own fields because ReadControls takes them from there
  // when the options are gathered; without this a resized table would return to its old height at
  // the next start.
  connect(paRenameTables, &TRenameTablesPage::HeightsChanged, this, [this] {
    FPayeeTableHeight = paRenameTables->PayeeHeight();
    FCategoryTableHeight = paRenameTables->CategoryHeight();
  });
  // A changed rename rule affects transactions already listed, so they are rebuilt; with nothing
  // loaded there is nothing to redo.
  connect(paRenameTables, &TRenameTablesPage::RulesChanged, this, [this] {
    if (!FWorkflow.transactions.isEmpty())
      FWorkflow.RebuildTransactionList();
  });
  map->addWidget(paRenameTables);
  return tsMapping;
}

void TfmMain::AddCentreCaptions() {
  AddCaption(10015, QStringLiteral("Transactions"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(0, t); });
  AddCaption(10016, QStringLiteral("Source"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(1, t); });
  AddCaption(10411, QStringLiteral("Payee and Category Mapping"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(2, t); });
  // The order is a contract: entry i gets the number kTextRenameFirst + i and goes to SetText(i).
  // "Input Payee" is 0 and the long instruction is 7. Inserting a text in the middle would shift
  // the numbers of those after it away from the language files, and the loop bound must follow the
  // size of the array.
  static const char *const kRenameTexts[] = {
      "Input Payee",
      "Output Payee",
      "Output Category",
      "Input Category",
      "Add",
      "Remove",
      "Filter",
      "Press Insert or Down Arrow button to add a line. Supported forms for \"Input\": Payee, "
      "Payee*, *Payee, *Payee*"};
  for (int i = 0; i < 8; ++i)
    AddCaption(kTextRenameFirst + i, QString::fromUtf8(kRenameTexts[i]), kNoMnemonic,
               [this, i](const QString &t) { paRenameTables->SetText(i, t); });
  AddCaption(10100, QStringLiteral("Table View"), kNoMnemonic,
             [this](const QString &t) { pcSource->setTabText(0, t); });
  AddCaption(10101, QStringLiteral("Raw View"), kNoMnemonic,
             [this](const QString &t) { pcSource->setTabText(1, t); });
  AddCaption(kTextSelected, QStringLiteral("Selected:"), kNoMnemonic,
             [this](const QString &t) { laSelected->setText(t); });
  AddCaption(kTextCheck, QStringLiteral("Check"), kScopeWindow,
             [this](const QString &t) { btCheckAmountSign->setText(t); });
  AddCaption(kTextUncheck, QStringLiteral("Uncheck"), kScopeWindow,
             [this](const QString &t) { btUncheckAmountSign->setText(t); });
  AddCaption(10205, QStringLiteral("Change + / -"), kScopeWindow,
             [this](const QString &t) { btChangeAmountSign->setText(t); });
  AddCaption(kTextShowDates, QStringLiteral("Show Dates:"), kScopeWindow,
             [this](const QString &t) { laShowDates->setText(t); });
  AddCaption(10436, QStringLiteral("Convert"), kScopeWindow,
             [this](const QString &t) { btConvert->setText(t); });
  // Each of the three buttons says what it does to the selected rows.
  AddCaption(kTextAmountSignHint,
             QStringLiteral("Useful for credit card files that show expenses as positive numbers. "
                            "Reverses the signs of the selected rows; Ctrl+A selects the whole "
                            "file."),
             kNoMnemonic,
             [this](const QString &t) { btChangeAmountSign->setProperty("ownHint", t); });
  AddCaption(kTextCheckHint,
             QStringLiteral("Checks the selected rows: checked rows are written to the QFX file."),
             kNoMnemonic,
             [this](const QString &t) { btCheckAmountSign->setProperty("ownHint", t); });
  AddCaption(
      kTextUncheckHint,
      QStringLiteral("Unchecks the selected rows: unchecked rows are left out of the QFX file."),
      kNoMnemonic, [this](const QString &t) { btUncheckAmountSign->setProperty("ownHint", t); });
  AddCaption(kTextConvertHint1, QStringLiteral("Please click this button to convert "), kNoMnemonic,
             [this](const QString &) {
               // The hint is made of two language entries but is registered under the first, so
               // the callback ignores its argument and fetches both through Text. Trimming drops
               // the trailing blank of the first part before the line break: "Please click this
               // button to convert", then "data you've just loaded".
               btConvert->setProperty(
                   "ownHint", Text(kTextConvertHint1, QStringLiteral("Please click this button to "
                                                                     "convert "))
                                      .trimmed() +
                                  QLatin1Char('\n') +
                                  Text(kTextConvertHint2, QStringLiteral("data you've just "
                                                                         "loaded")));
             });
}

QWidget *TfmMain::BuildRightPanel() {
  paRight = new TOutputOptionsPanel(CaptionSink(), FWorkflow.accountMapping);
  paAccountTable = paRight->AccountTable();
  // Keeping files apart or together reads the loaded work again.
  connect(paAccountTable, &TAccountMappingPanel::OneAccountPerFileChanged, this,
          [this] { ReloadLoaded(); });
  connect(paRight, &TOutputOptionsPanel::LookUpRequested, this, &TfmMain::LookUpINTUBID);
  const QList<QWidget *> chain = paRight->TabChain();
  FTabChain.insert(FTabChain.end(), chain.begin(), chain.end());
  return paRight;
}

TCaptionSink TfmMain::CaptionSink() {
  // The panels get two callbacks instead of the window itself: the first registers a caption in
  // the window's list, the second looks up a text in the current language. Both capture this, so a
  // panel must not use them after the window is gone.
  return {[this](int key, const QString &english, int scope,
                 std::function<void(const QString &)> apply) {
            AddCaption(key, english, scope, std::move(apply));
          },
          [this](int key, const QString &english) { return Text(key, english); }};
}

void TfmMain::BuildTabOrder() {
  // Writing i + 1 < size() keeps an empty chain out of the loop; size() - 1 would wrap round to a
  // huge unsigned number. A chain of n controls gives n - 1 links. The function can be run again
  // after the chain grows.
  for (std::size_t i = 0; i + 1 < FTabChain.size(); ++i)
    QWidget::setTabOrder(FTabChain[i], FTabChain[i + 1]);
}

void TfmMain::GuardWheel(QWidget *panel) {
  // Boxes in the scrolling panels take the wheel only when focused; the
  // panel scrolls otherwise.
  const QList<QWidget *> widgets = panel->findChildren<QWidget *>();
  for (QWidget *w : widgets) {
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
      // StrongFocus accepts Tab and click but not the wheel, so scrolling across a box cannot
      // focus it. The property is what eventFilter tests; both are needed, since the policy alone
      // does not stop an unfocused box from changing its value.
      w->setFocusPolicy(Qt::StrongFocus);
      w->setProperty("wheelGuard", true);
    }
  }
}

// ---------------------------------------------------------------------------
// Settings

void TfmMain::OpenSettings() {
  // The order below matters: storage gives the shared folder, the folder gives the translator its
  // search path, the language gives the country, and the country goes into the reading of the
  // options. Texts, the profile list and the controls follow from those.
  OpenStorage(QLatin1String(kProductName));
  FSharedFolder = QFileInfo(SharedStorage().FileName()).absolutePath();

  SetTranslatorAppName(QLatin1String(kProductName));
  TPellowTranslator &translator = Translator();
  translator.AddPath(FSharedFolder);
  QString language = AppStorage().ReadString(QStringLiteral("language"), QString());
  if (language.isEmpty())
    language = translator.GetDefaultAvailableLanguage();
  // A language equal to the current one apart from case, such as "EN" and "en", is not set a
  // second time.
  if (language.compare(translator.Language(), Qt::CaseInsensitive) != 0)
    translator.SetLanguage(language);
  QString country = CountryOfLanguage(translator.Language());
  if (country.isEmpty())
    country = translator.GetDefaultCountry();

  const TStorageSettingsSource source(AppStorage());
  TWorkflowOptions o = ReadWorkflowOptions(source, country, true);
  // The year starts as the current one at every launch, whatever was read from the settings; the
  // user can change it for the session.
  o.Year = QDate::currentDate().year();
  {
    // The context is bound for this block, so the year is set while the workflow's own conversion
    // context is in force; OptionsChanged does the same after an edit.
    const TConversionScope bound(FWorkflow.Context());
    TDateHelper::SetCurrentYear(o.Year);
  }

  // The first interactive start leaves its mark; only its presence counts.
  if (AppStorage().ReadString(QStringLiteral("installed"), QString()).isEmpty()) {
    const long long day = static_cast<long long>(EncodeDate(QDate::currentDate()));
    AppStorage().WriteString(QStringLiteral("installed"), QString::number(day));
    // Flushing at once keeps the mark even if the program ends without saving its settings;
    // otherwise the next start would count as the first again. FFirstRun makes FirstIdle show the
    // notice in this session.
    AppStorage().Flush();
    FFirstRun = true;
  }

  // Built-in English first, then the current language over it.
  ApplyCaptions();
  translator.Translate(this);
  FitPanels();

  // The folder must be known before the profile list is read from it and before the stored profile
  // is looked for. A stored name without a profile there is not taken as the selected one.
  FWorkflow.ProfilesFolder = GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), FSharedFolder);
  UpdateProfileList();
  if (!o.CurrentProfile.isEmpty() && CSVProfileExists(FWorkflow.ProfilesFolder, o.CurrentProfile))
    FWorkflow.SelectedProfile = o.CurrentProfile;

  FWorkflow.ApplyOptions(o);
  ShowOptions(o);
  RestoreGeometry(o);
}

void TfmMain::RestoreGeometry(const TWorkflowOptions &o) {
  QList<QRect> screens;
  for (QScreen *s : QGuiApplication::screens())
    screens.append(s->availableGeometry());
  const QRect stored(o.FormLeft, o.FormTop, o.FormWidth, o.FormHeight);
  const QRect r = ClampWindowRect(stored, screens);
  // The stored rectangle is fitted to the screens attached now, as the window may last have stood
  // on one that is gone. When no valid rectangle comes back, the designed size is used instead.
  if (r.isValid()) {
    setGeometry(r);
    return;
  }
  // The designed size, centred on the primary screen.
  QRect designed(0, 0, 1000, 700);
  if (!screens.isEmpty()) {
    // The size is fitted first and centred afterwards; centring first could be undone by the
    // fitting. Without a known screen the plain 1000 by 700 rectangle is used.
    designed = ClampWindowRect(designed, {screens.first()});
    designed.moveCenter(screens.first().center());
  }
  setGeometry(designed);
}

void TfmMain::UpdateProfileList() {
  QStringList names;
  const QDir dir(FWorkflow.ProfilesFolder);
  // The complete base name drops just the last suffix, so "my.bank.csvmap" is listed as "my.bank";
  // the short base name would cut it to "my" and no longer match the file.
  for (const QFileInfo &fi :
       dir.entryInfoList({QStringLiteral("*.csvmap")}, QDir::Files, QDir::Name))
    names.append(fi.completeBaseName());
  paLeft->SetProfiles(names);
}

void TfmMain::SelectCurrency(const QString &code) {
  paRight->SelectCurrency(code);
}

void TfmMain::ShowOptions(const TWorkflowOptions &o) {
  // While the flag is set, change signals from half-filled controls are ignored. Without it the
  // first control filled would copy the old values of the others into the workflow options. The
  // flag is cleared before the closing OptionsChanged, which would otherwise return at once.
  FShowingOptions = true;
  paLeft->ShowOptions(o);
  paRight->ShowOptions(o);
  SelectText(cbShowDateFormat, o.ShowDates);
  FWorkflow.accountMapping.OneAccountPerFile = o.OneAccountPerFile;

  FPayeeTableHeight = o.PayeeMappingHeight;
  FCategoryTableHeight = o.CategoryMappingHeight;
  paRenameTables->SetHeights(FPayeeTableHeight, FCategoryTableHeight);
  paRenameTables->Refresh();
  FShowingOptions = false;
  OptionsChanged();
}

void TfmMain::ReadControls(TWorkflowOptions &o) const {
  // Overwrites the fields that have a control or a window field and leaves the rest of o as it
  // was, so callers pass the current options rather than a fresh set. The account grouping is the
  // exception in its source: it is read from the workflow's account mapping, not from a control.
  paLeft->ReadOptions(o);
  o.DateOrderGiven = FDateOrderChosen;
  // The stored load path only seeds the open dialog; the file-name box
  // replaces it once it names something.
  if (!edFileName->text().trimmed().isEmpty())
    o.LoadPath = edFileName->text().trimmed();
  paRight->ReadOptions(o);
  o.ShowDates = cbShowDateFormat->currentText();
  o.OneAccountPerFile = FWorkflow.accountMapping.OneAccountPerFile;
  o.PayeeMappingHeight = FPayeeTableHeight;
  o.CategoryMappingHeight = FCategoryTableHeight;
}

void TfmMain::OptionsChanged() {
  if (FShowingOptions)
    return;
  // Controls are the source and the workflow options the copy. Code that changes a control and
  // needs the new value straight away must come through here, as the signals may be blocked or the
  // flag set.
  ReadControls(FWorkflow.options);
  FWorkflow.SelectedProfile = FWorkflow.options.CurrentProfile;
  const TConversionScope bound(FWorkflow.Context());
  TDateHelper::SetCurrentYear(FWorkflow.options.Year);
}

void TfmMain::ConnectOptionSignals() {
  const auto changed = [this] { OptionsChanged(); };
  connect(paLeft, &TInputOptionsPanel::Edited, this, changed);
  connect(paRight, &TOutputOptionsPanel::Edited, this, changed);
  connect(cbShowDateFormat, &QComboBox::currentIndexChanged, this, changed);
  connect(edFileName, &QLineEdit::textChanged, this, changed);

  // The payee and memo options settle every listed transaction again;
  // check marks stay.
  const auto payee = [this] {
    // Showing stored options also sets the payee controls; the flag keeps that from rebuilding the
    // list.
    if (FShowingOptions || FWorkflow.transactions.isEmpty())
      return;
    FWorkflow.RebuildTransactionList();
    FListModel->CellsChanged();
    ShowMappingState();
  };
  connect(paLeft, &TInputOptionsPanel::PayeeOptionEdited, this, payee);
  connect(paRight, &TOutputOptionsPanel::PayeeOptionEdited, this, payee);

  connect(btReviewMapping, &QPushButton::clicked, this, [this] {
    if (FBusy)
      return;
    // The dialog works on the workflow, so the latest control values must be in it before it
    // opens.
    OptionsChanged();
    // The reload runs as a job: the list, the table view and the read report
    // show what the saved mapping parsed, which is what Convert writes.
    QComboBox *bankID = paRight->BankID();
    QComboBox *branchID = paRight->BranchID();
    // The last argument lets the review run its reload through RunJob. A false result ends the
    // handler here, before the profile list or the output boxes are touched.
    if (!ReviewMapping(this, FServices, FWorkflow, bankID->lineEdit()->validator(),
                       branchID->lineEdit()->validator(),
                       [this](const std::function<void()> &apply) { RunJob(apply); }))
      return;
    UpdateProfileList();
    const int at = cbProfile->findText(FWorkflow.SelectedProfileName());
    // The list was refilled, so the reviewed profile has to be selected again. The blocker keeps
    // that from counting as a user edit. Index 0 is "[auto]" and -1 means not found; neither needs
    // setting, hence the test for above 0.
    const QSignalBlocker blocker(cbProfile);
    if (at > 0)
      cbProfile->setCurrentIndex(at);
    // Values saved with the mapping replace those in the boxes only where the mapping has one; an
    // empty field leaves what the user entered. These lines run outside the blocker's reach, as it
    // covers just the profile box, so they count as edits.
    if (!FWorkflow.conf.OutputBankID.isEmpty())
      bankID->setCurrentText(FWorkflow.conf.OutputBankID);
    if (!FWorkflow.conf.OutputBranchID.isEmpty())
      branchID->setCurrentText(FWorkflow.conf.OutputBranchID);
    if (!FWorkflow.conf.OutputCurrency.isEmpty())
      SelectCurrency(FWorkflow.conf.OutputCurrency);
    ShowMappingState();
  });
}

void TfmMain::ShowMappingState() {
  // Brings the controls that depend on loaded data in line with the workflow: review needs at
  // least one loaded item, and the account part of the right panel is shown when the mapping has
  // groups.
  btReviewMapping->setEnabled(!FWorkflow.LoadList.isEmpty());
  paAccountTable->Refresh();
  paRight->ShowAccounts(!FWorkflow.accountMapping.Groups().isEmpty());
  paRenameTables->Refresh();
}

bool TfmMain::SaveSettings() {
  // The controls are read first and the rules collected second, so the copy taken below holds
  // both. The window position goes into that copy alone and leaves the live options untouched.
  OptionsChanged();
  FWorkflow.CollectOptions();
  // Collecting removed the incomplete rules.
  paRenameTables->Refresh();
  TWorkflowOptions o = FWorkflow.options;
  // The normal geometry is the one the window has when neither maximised nor full screen, so
  // closing it maximised does not store the screen size as its own.
  const QRect g = normalGeometry();
  o.FormLeft = g.left();
  o.FormTop = g.top();
  o.FormWidth = g.width();
  o.FormHeight = g.height();
  const bool ok = WriteWorkflowOptions(AppStorage(), o);
  // The warning appears once per window; later failures are still reported through the return
  // value.
  if (!ok && !FSettingsFailureShown) {
    FSettingsFailureShown = true;
    FServices.ShowMessage(this, QMessageBox::Warning,
                          FormatText(Text(kTextSettingsNotSaved,
                                          QStringLiteral("The settings could not be saved to %s")),
                                     QDir::toNativeSeparators(AppStorage().FileName())));
  }
  return ok;
}

void TfmMain::closeEvent(QCloseEvent *event) {
  // A running load is cancelled first; the window closes when it has
  // stopped. Closing is never refused.
  if (FBusy) {
    // The wish to close is remembered and the event refused for now. When a write ends, the Busy
    // hook sees the flag and closes the window again, this time with FBusy cleared, so the
    // settings are saved below. A failed save does not keep the window open.
    FCloseRequested = true;
    TProgress::CancelCurrent();
    event->ignore();
    return;
  }
  SaveSettings();
  event->accept();
}

// ---------------------------------------------------------------------------
// Texts

void TfmMain::ApplyCaptions() {
  // Works in two passes, because a mnemonic can be chosen only with all captions of its scope in
  // view. The first pass gathers the texts per scope, the second hands each marked text to its
  // control.
  QHash<int, QStringList> scopes;
  for (const TCaption &c : FCaptions)
    if (c.Scope != kNoMnemonic)
      scopes[c.Scope].append(c.Current);
  QHash<int, QStringList> marked;
  for (auto it = scopes.cbegin(); it != scopes.cend(); ++it)
    marked.insert(it.key(), AssignMnemonics(it.value()));
  // Counts how far each scope has been handed out, starting from 0. In the File menu Load, Save,
  // Open Mapping Folder and Exit were registered in that order and take entries 0, 1, 2 and 3.
  // Both passes walk FCaptions in the same order; filtering one differently would give controls
  // each other's texts.
  QHash<int, int> next;
  for (const TCaption &c : FCaptions) {
    // The text is stored before the callback runs, since a callback may look it up through Text,
    // as the one for the Convert hint does.
    FTexts.insert(QString::number(c.Key), c.Current);
    if (c.Scope == kNoMnemonic)
      c.Apply(c.Current);
    else
      c.Apply(marked[c.Scope].value(next[c.Scope]++));
  }
}

void TfmMain::FitPanels() {
  for (QScrollArea *panel : std::initializer_list<QScrollArea *>{paLeft, paRight})
    panel->updateGeometry();
}

void TfmMain::Translate(quint16 iKey, const QString &value) {
  // An empty translation leaves the present text in place, so no control loses its caption.
  // Nothing is shown yet: the value waits in FTexts and FCaptions until ApplyCaptions runs. The
  // loop does not stop at the first match, as several controls may share a number.
  if (value.isEmpty())
    return;
  FTexts.insert(QString::number(iKey), value);
  for (TCaption &c : FCaptions)
    if (c.Key == iKey)
      c.Current = value;
}

void TfmMain::PostTranslate() {
  // Runs once the new texts are in. Captions go first, because the panel sizes and column widths
  // depend on their length; the reports, status bar and help line are then written again in the
  // new language.
  UseQtTranslations(Translator().Language());
  ApplyCaptions();
  FitPanels();
  // The list's headings changed length with the language.
  if (FListModel && FListModel->rowCount() > 0)
    FitColumns();
  ShowReadReports();
  UpdateStatusBar();
  // The help line shows the general text in the new language.
  if (FLastHintName.isEmpty())
    SetHint(QString());
  else
    SetHint(FLastHintName);
}

// ---------------------------------------------------------------------------
// Hints and tooltips

QString TfmMain::SetHint(const QString &s, bool asIs) {
  // A text given as is does not touch FLastHintName, so it lasts until the pointer enters another
  // control or the language changes; PostTranslate then brings back the hint remembered before it.
  if (asIs) {
    laHelp->setText(s);
    btHelp->setVisible(false);
    return s;
  }
  FLastHintName = s;
  const THintPackage package = THintHelper::GetHint(s, QLatin1String(kProductName));
  // The help line falls back to the general text, but the return value does not: a caller gets an
  // empty string when the name has no hint of its own.
  laHelp->setText(package.Hint.isEmpty() ? THintHelper::GeneralText() : package.Hint);
  btHelp->setToolTip(package.ButtonURL);
  btHelp->setVisible(!package.ButtonURL.isEmpty());
  return package.Hint;
}

QString TfmMain::HelpLine() const {
  return laHelp->text();
}

QString TfmMain::HintNameFor(QWidget *w) const {
  // Climbs from the widget under the pointer towards the window and takes the first named one that
  // has a hint. The unnamed inner parts of a box therefore answer with the hint of the box, and
  // the window itself is not asked.
  for (QWidget *p = w; p && p != this; p = p->parentWidget()) {
    if (p->objectName().isEmpty())
      continue;
    if (!THintHelper::GetHint(p->objectName()).Hint.isEmpty())
      return p->objectName();
  }
  return QString();
}

QString TfmMain::ToolTipFor(QWidget *w) const {
  // The nearest widget wins, and on one widget its own hint goes before the hint table. A button
  // with "ownHint" shows that text even if the table knows its name, while a child with a table
  // hint hides the "ownHint" of its parent.
  for (QWidget *p = w; p && p != this; p = p->parentWidget()) {
    const QString own = p->property("ownHint").toString();
    if (!own.isEmpty())
      return own;
    if (!p->objectName().isEmpty()) {
      const QString hint = THintHelper::GetHint(p->objectName()).Hint;
      if (!hint.isEmpty())
        return hint;
    }
  }
  return QString();
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event) {
  auto *w = qobject_cast<QWidget *>(watched);
  // The filter sits on the application and sees the events of all its objects, so anything that is
  // not a widget of this window, such as a control in a dialog, goes on unchanged.
  if (!w || w->window() != this)
    return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::Wheel:
    if (w->property("wheelGuard").toBool() && !w->hasFocus()) {
      // The panel around the box scrolls instead.
      for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
          // The wheel goes to the viewport of the nearest scroll area above the box, and the
          // search stops there so that one turn does not scroll several areas. Returning true
          // afterwards keeps the event from the box, whose value would change otherwise.
          QCoreApplication::sendEvent(area->viewport(), event);
          break;
        }
      }
      return true;
    }
    break;
  case QEvent::Enter:
    SetHint(HintNameFor(w));
    break;
  case QEvent::ToolTip: {
    const QString text = ToolTipFor(w);
    SetHint(HintNameFor(w));
    auto *help = static_cast<QHelpEvent *>(event);
    // The event is consumed in both cases, so Qt does not show the widget's own tooltip; for
    // btHelp that would be the raw address kept there. The text stays up for at most ten seconds
    // (10000 ms).
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), HtmlEscapedToolTip(text), w, QRect(), 10000);
    return true;
  }
  default:
    break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commands

void TfmMain::FirstIdle() {
  // The flag is cleared before any dialog opens, so a second call, even one made while a dialog is
  // still up, does nothing.
  if (!FFirstIdlePending)
    return;
  FFirstIdlePending = false;
  if (FFirstRun)
    FServices.ShowFirstRunNotice(this);
  // The open dialog appears by itself only in an idle, empty window: no start files, no sources,
  // no job and nothing typed. This is tested after the notice, so it reflects the state once that
  // call has returned.
  if (FStartFiles.isEmpty() && FWorkflow.Sources.isEmpty() && !FBusy &&
      edFileName->text().trimmed().isEmpty())
    Browse();
}

void TfmMain::Browse() {
  if (FBusy)
    return;
  QString start = FWorkflow.options.LoadPath;
  // The stored path may name a file or folder that has since been removed; the downloads folder
  // then takes its place, so the dialog starts somewhere that can be shown.
  if (start.isEmpty() || !QFileInfo::exists(start))
    start = GetDownloadsFolder();
  const QString filter =
      QStringLiteral("CSV, TXT, Excel (*.csv *.CSV *.txt *.TXT *.xls *.XLS *.xlsx *.XLSX *.htm "
                     "*.html *.tab *.TAB);;") +
      Text(10066, QStringLiteral("All Files")) + QStringLiteral(" (*)");
  const QStringList files = FServices.GetOpenFileNames(
      this, Text(10043, QStringLiteral("Select a transaction file(s)")), start, filter);
  if (files.isEmpty())
    return;
  LoadFiles(files);
}

void TfmMain::ShowAbout() {
  QString text = QStringLiteral("<b>") + QLatin1String(kProductName) + QStringLiteral("</b><br>") +
                 Text(kTextAboutVersion, QStringLiteral("Version:")) + QLatin1Char(' ') +
                 GetVersionText().toHtmlEscaped() + QStringLiteral("<br>") +
                 Text(kTextAboutQt, QStringLiteral("Qt version:")) + QLatin1Char(' ') +
                 QString::fromLatin1(qVersion()) + QStringLiteral("<br><br>") +
                 Text(kTextAboutLicence, QStringLiteral("Licence:")) +
                 QStringLiteral(" MIT License<br>") +
                 QStringLiteral("Copyright &copy; 2026 The Ledgrix developers");
  // The single argument fills both %1 places, the link target and the visible text. It applies to
  // that last literal alone, so a percent sign in the translated label is left untouched.
  const QString home = HomePageAddress();
  if (!home.isEmpty())
    text += QStringLiteral("<br>") + Text(kTextAboutHomePage, QStringLiteral("Home page:")) +
            QStringLiteral(" <a href=\"%1\">%1</a>").arg(home.toHtmlEscaped());
  FServices.ShowAbout(this, StripMnemonic(mnAbout->text()), text);
}

void TfmMain::paintEvent(QPaintEvent *event) {
  QMainWindow::paintEvent(event);
  if (FPainted)
    return;
  // Later paints end at the check above, so the time is printed once per window.
  FPainted = true;
  // For the start-up timing script: the moment of the first paint, then end.
  if (qEnvironmentVariable("LEDGRIX_EXIT_AFTER_FIRST_PAINT") == QLatin1String("1")) {
    // The value is wall-clock time since the epoch, not a duration; the script subtracts its own
    // start time. Flushing matters because output to a pipe is buffered.
    std::printf("first-paint-ms %lld\n",
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    // Quitting is queued so that this paint event can finish first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
}

// ---------------------------------------------------------------------------

QIcon ApplicationIcon() {
  // The fallback collects one image for each size directory in the built-in resources; fromTheme
  // uses it when the desktop's icon theme has no icon of this name. A new size needs just its
  // directory, no change here.
  QIcon fallback;
  for (const QFileInfo &size :
       QDir(QStringLiteral(":/icons/hicolor")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    fallback.addFile(size.filePath() + QStringLiteral("/apps/com.quorvex.ledgrix.png"));
  return QIcon::fromTheme(QLatin1String(kDesktopFileName), fallback);
}

int RunInteractive(int &argc, char **argv) {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, which is why
  // argc is passed on by reference and not as a copy.
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kProductName));
  QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRIX_VERSION));
  // The desktop entry ties the window to its launcher and the taskbar icon
  // (Wayland matches windows by this name).
  QGuiApplication::setDesktopFileName(QLatin1String(kDesktopFileName));
  QApplication::setWindowIcon(ApplicationIcon());
  // The window keeps a reference to the services, so they are declared before it: locals are
  // destroyed in reverse order, and the window goes first, then the services, then the
  // application.
  TDesktopServices services;
  TfmMain window(services);
  // Files without an output open the window and are loaded once it shows.
  const TCommandLine commandLine = ParseCommandLine(
      PositionalArguments(QCoreApplication::arguments().mid(1)), window.Workflow().ProfilesFolder);
  if (!commandLine.Inputs.isEmpty())
    window.StartWithFiles(commandLine.Profile, commandLine.Inputs);
  window.show();
  const int status = app.exec();
  // Storage is closed after the event loop, by which time closeEvent has written the settings. The
  // window object still exists at this point and is destroyed on return, so its destructor must
  // not write settings.
  CloseStorage();
  return status;
}

// ---------------------------------------------------------------------------
// Convert and the Bank ID lookup

bool TfmMain::WriteTo(const QString &path) {
  // Writes to a path given by the caller, after the same refresh of the options that Convert makes
  // before it runs the command.
  OptionsChanged();
  return FConvert->Write(path);
}

void TfmMain::BuildConvertCommand() {
  TConvertCommand::TWindowHooks hooks;
  // Opens the lookup when the box is empty or holds just blanks, then reads the controls again so
  // that the workflow has the chosen value. The result can still be empty if the lookup returned
  // nothing, so the command has to handle that.
  hooks.EnsureINTUBID = [this] {
    if (paRight->INTUBID()->currentText().trimmed().isEmpty())
      LookUpINTUBID();
    OptionsChanged();
    return paRight->INTUBID()->currentText();
  };
  hooks.FileNameBox = [this] { return edFileName->text().trimmed(); };
  hooks.ShowHelp = [this](const QString &text) { SetHint(text, true); };
  // This ties writing to the window's one busy flag, which holds back Browse, Convert and the
  // mapping review. The close is queued rather than called here, so the command can return before
  // the window goes away.
  hooks.Busy = [this](bool busy) {
    FBusy = busy;
    // A close asked for during the write closes the window once it is done.
    if (!busy && FCloseRequested)
      QTimer::singleShot(0, this, &QWidget::close);
  };
  hooks.ShowStatus = [this](const QString &text) { SetStatusMessage(text); };
  hooks.Written = [this] {
    ShowReadReports();
    ScheduleStatusUpdate();
  };
  hooks.WriteStarted = [this](QProgressDialog &dialog) {
    if (FWriteStarted)
      FWriteStarted(dialog);
  };
  FConvert = std::make_unique<TConvertCommand>(FWorkflow, FServices, this, std::move(hooks));

  // The folder of the file last written, beside the help line.
  btShowFolder = new QPushButton(laHelp->parentWidget());
  btShowFolder->setObjectName(QStringLiteral("btShowFolder"));
  // The button goes directly after the help line, at index + 1. The insertion relies on that line
  // sitting in a box layout; with another kind of layout the button would exist but have no place
  // in it.
  if (auto *help = qobject_cast<QBoxLayout *>(laHelp->parentWidget()->layout()))
    help->insertWidget(help->indexOf(laHelp) + 1, btShowFolder, 0, Qt::AlignRight);
  FConvert->SetShowFolderButton(btShowFolder);
  // The button is made after the first translation; it follows every later
  // switch of the language as the other captions do.
  AddCaption(kTextShowFolderButton, QStringLiteral("Show folder"), kNoMnemonic,
             [this](const QString &t) { btShowFolder->setText(t); });
  // The button joins the chain just before btHelp, or at the end if that is not found. The chain
  // was linked once in the constructor, before this button existed, so it is linked again.
  FTabChain.insert(std::find(FTabChain.begin(), FTabChain.end(), btHelp), btShowFolder);
  BuildTabOrder();
  connect(btConvert, &QPushButton::clicked, this, &TfmMain::Convert);
}

bool TfmMain::Convert() {
  // Refuses while a job runs and reports false, just as for a conversion that did not succeed. The
  // options are read again first, so the file is written with what the controls show now.
  if (FBusy)
    return false;
  OptionsChanged();
  return FConvert->Run();
}

qint64 TfmMain::LongestWriteGap() const {
  // Reads 0 before the command has been created.
  return FConvert ? FConvert->LongestWriteGap() : 0;
}

void TfmMain::LookUpINTUBID() {
  const TINTUBID result = TfmFiDir::LookupINTUBID(this, FServices);
  // An empty id means no choice was made, and the present values stay as they are.
  if (result.id.isEmpty())
    return;
  // The id is set together with what it supports, so the two cannot drift apart; the explicit call
  // then copies them into the workflow without relying on a signal from the panel.
  paRight->SetINTUBID(result.id, result.supports);
  OptionsChanged();
}
