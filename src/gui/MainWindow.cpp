#include "gui/MainWindow.h"

#include "app/AppTexts.h"
#include "app/CommandLine.h"
#include "app/WorkflowOptions.h"
#include "gui/AccountMappingPanel.h"
#include "gui/ConvertCommand.h"
#include "gui/DesktopServices.h"
#include "gui/FiDirDialog.h"
#include "gui/FirstNotice.h"
#include "gui/MainTexts.h"
#include "gui/MappingDialog.h"
#include "gui/MappingTexts.h"
#include "gui/Mnemonics.h"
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

// Mnemonic scopes: captions of one scope never share a letter.
enum : int {
  kNoMnemonic = 0,
  kScopeMenuBar = 1,
  kScopeFileMenu = 2,
  kScopeLanguageMenu = 3,
  kScopeHelpMenu = 4,
  kScopeWindow = 5,
};

// Bank IDs are nine-digit routing numbers; longer ones are shown as typed
// but flagged.
constexpr int kBankIDDigits = 9;

const QString kSupportsDefault =
    QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT");

// A combo box whose opened list is three times as wide as the box, for the
// currency names.
// A label that toggles its buddy check box when clicked, for captions that
// need to wrap.
class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void mousePressEvent(QMouseEvent *event) override {
    if (auto *box = qobject_cast<QCheckBox *>(buddy()); box && box->isEnabled()) {
      box->toggle();
      box->setFocus(Qt::MouseFocusReason);
    }
    QLabel::mousePressEvent(event);
  }
};

// A scrolling option panel: as wide as its content needs, so that only the
// vertical scroll bar is ever shown, and as high as the window allows.
class TOptionPanel : public QScrollArea {
public:
  TOptionPanel() {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  QSize minimumSizeHint() const override {
    const int w = widget() ? widget()->minimumSizeHint().width() : 0;
    return QSize(w + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                 QScrollArea::minimumSizeHint().height());
  }
  QSize sizeHint() const override {
    return QSize(minimumSizeHint().width(), QScrollArea::sizeHint().height());
  }

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    // The content's size changes with every translation.
    if (o == widget() && e->type() == QEvent::LayoutRequest)
      updateGeometry();
    return QScrollArea::eventFilter(o, e);
  }
};

// The currency box: its list is three times as wide as the box, and the
// closed box shortens a long name with an ellipsis where it would be cut
// (the code in front always shows; the open list names the whole entry).
class TWideListComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  void showPopup() override {
    view()->setMinimumWidth(width() * 3);
    QComboBox::showPopup();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

// A box at least as wide as its longest item in the window's language: the
// minimum follows the items when a language switch renames them (a plain
// box keeps the minimum of its first texts).
class TContentsComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  QSize minimumSizeHint() const override { return sizeHint(); }
};

QString HtmlEscapedToolTip(const QString &text) {
  // Rich text wraps; plain text would run across the screen.
  return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), "<br>") +
         QStringLiteral("</qt>");
}

bool FirstIdleSuppressed() {
  return qEnvironmentVariable("LEDGRIX_NO_FIRST_IDLE") == QLatin1String("1");
}

QRegularExpressionValidator *DigitsValidator(QObject *parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

void SelectText(QComboBox *box, const QString &text, int fallback = 0) {
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : fallback);
}

void SelectData(QComboBox *box, const QString &data, int fallback = 0) {
  const int i = box->findData(data);
  box->setCurrentIndex(i >= 0 ? i : fallback);
}

QStringList ComboItems(const QComboBox *box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  return items;
}

// Replaces the drop-down entries of an editable box, keeping its text.
void SetComboItems(QComboBox *box, const QStringList &items) {
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

QString FormatAmountText(double value) {
  return QString::number(value, 'f', 2);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TfmMain::TfmMain(IDesktopServices &services, QWidget *parent)
    : QMainWindow(parent), FServices(services) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QLatin1String(kProductName) + QStringLiteral(" (") + GetVersionText() +
                 QStringLiteral(")"));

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
  GuardWheel(paLeft);
  GuardWheel(paRight);

  SetUpLoading();
  OpenSettings();
  ReadEditingSettings();
  ConnectOptionSignals();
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
  if (!FirstIdleSuppressed())
    QTimer::singleShot(0, this, &TfmMain::FirstIdle);
}

TfmMain::~TfmMain() {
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

void TfmMain::AddCaption(int key, const QString &english, int scope,
                         std::function<void(const QString &)> apply) {
  FCaptions.push_back(TCaption{key, english, scope, std::move(apply)});
}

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
  connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::BuildLanguageMenu);
  BuildLanguageMenu();

  mnHelp = menuBar()->addMenu(QString());
  mnHelp->setObjectName(QStringLiteral("mnHelp"));
  mnOnlineHelp = mnHelp->addAction(QString());
  mnOnlineHelp->setObjectName(QStringLiteral("mnOnlineHelp"));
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
  mnLanguage->clear();
  for (const TLanguageMenuItem &item : Translator().GetLanguageMenuItems()) {
    QAction *a = mnLanguage->addAction(item.Caption);
    a->setObjectName(QStringLiteral("mnLanguage_") + item.Code);
    a->setCheckable(true);
    a->setChecked(item.Checked);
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
  if (!FTranslationEditor) {
    FTranslationEditor = new TfmTranslation(FServices, this);
    FTranslationEditor->setAttribute(Qt::WA_DeleteOnClose);
    // A language saved for the first time belongs in the menu at once.
    connect(FTranslationEditor, &TfmTranslation::LanguageSaved, this, &TfmMain::BuildLanguageMenu);
  }
  FTranslationEditor->open();
  FTranslationEditor->raise();
  FTranslationEditor->activateWindow();
  return FTranslationEditor;
}

void TfmMain::ShowTranslationFile() {
  if (Translator().GetTranslationType() != tlftFile)
    return;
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
  paLeft = new TOptionPanel;
  paLeft->setObjectName(QStringLiteral("paLeft"));
  auto *inner = new QWidget;
  inner->setObjectName(QStringLiteral("paLeftInner"));
  auto *col = new QVBoxLayout(inner);

  auto *gbProfile = new QGroupBox(inner);
  gbProfile->setObjectName(QStringLiteral("gbProfile"));
  auto *profileRow = new QVBoxLayout(gbProfile);
  cbProfile = new QComboBox(gbProfile);
  cbProfile->setObjectName(QStringLiteral("cbProfile"));
  btReviewMapping = new QPushButton(gbProfile);
  btReviewMapping->setObjectName(QStringLiteral("btReviewMapping"));
  btReviewMapping->setEnabled(false);
  profileRow->addWidget(cbProfile);
  profileRow->addWidget(btReviewMapping);
  col->addWidget(gbProfile);

  gbInputDateFormat = new QGroupBox(inner);
  gbInputDateFormat->setObjectName(QStringLiteral("gbInputDateFormat"));
  auto *dates = new QFormLayout(gbInputDateFormat);
  cbInputDateFormat = new QComboBox(gbInputDateFormat);
  cbInputDateFormat->setObjectName(QStringLiteral("cbInputDateFormat"));
  cbInputDateFormat->addItems(InputDateFormatChoices());
  laYear = new QLabel(gbInputDateFormat);
  laYear->setObjectName(QStringLiteral("laYear"));
  laYear->setWordWrap(true);
  seYear = new QSpinBox(gbInputDateFormat);
  seYear->setObjectName(QStringLiteral("seYear"));
  const int thisYear = QDate::currentDate().year();
  seYear->setRange(1900, thisYear + 100);
  seYear->setValue(thisYear);
  laYear->setBuddy(seYear);
  dates->addRow(cbInputDateFormat);
  dates->addRow(laYear);
  dates->addRow(seYear);
  col->addWidget(gbInputDateFormat);

  auto *gbInput = new QGroupBox(inner);
  gbInput->setObjectName(QStringLiteral("gbInput"));
  auto *input = new QVBoxLayout(gbInput);
  laInputEncoding = new QLabel(gbInput);
  laInputEncoding->setObjectName(QStringLiteral("laInputEncoding"));
  cbInputEncoding = new QComboBox(gbInput);
  cbInputEncoding->setObjectName(QStringLiteral("cbInputEncoding"));
  // The item data is the stored name of the encoding; the item text is shown
  // in the window's language.
  for (const QString &name : InputEncodingChoices())
    cbInputEncoding->addItem(name, name);
  laInputEncoding->setBuddy(cbInputEncoding);
  gbDetectCreditCard = new QGroupBox(gbInput);
  gbDetectCreditCard->setObjectName(QStringLiteral("gbDetectCreditCard"));
  auto *cc = new QVBoxLayout(gbDetectCreditCard);
  cbDetectCreditCard = new QComboBox(gbDetectCreditCard);
  cbDetectCreditCard->setObjectName(QStringLiteral("cbDetectCreditCard"));
  cbDetectCreditCard->addItems({QString(), QString()});
  cc->addWidget(cbDetectCreditCard);
  ckNoBodyDetection = new QCheckBox(gbInput);
  ckNoBodyDetection->setObjectName(QStringLiteral("ckNoBodyDetection"));
  gbFieldSeparator = new QGroupBox(gbInput);
  gbFieldSeparator->setObjectName(QStringLiteral("gbFieldSeparator"));
  auto *fs = new QVBoxLayout(gbFieldSeparator);
  cbFieldSeparator = new QComboBox(gbFieldSeparator);
  cbFieldSeparator->setObjectName(QStringLiteral("cbFieldSeparator"));
  cbFieldSeparator->addItems({QString(), QString(), QString(), QString()});
  fs->addWidget(cbFieldSeparator);
  input->addWidget(laInputEncoding);
  input->addWidget(cbInputEncoding);
  input->addWidget(gbDetectCreditCard);
  input->addWidget(ckNoBodyDetection);
  input->addWidget(gbFieldSeparator);
  col->addWidget(gbInput);

  auto *gbPayee = new QGroupBox(inner);
  gbPayee->setObjectName(QStringLiteral("gbPayeeMemo"));
  auto *payee = new QVBoxLayout(gbPayee);
  ckSwitchPayeeMemoDuplicate = new QCheckBox(gbPayee);
  ckSwitchPayeeMemoDuplicate->setObjectName(QStringLiteral("ckSwitchPayeeMemoDuplicate"));
  laSwitchPayeeMemoDuplicate = new TClickLabel(gbPayee);
  laSwitchPayeeMemoDuplicate->setObjectName(QStringLiteral("laSwitchPayeeMemoDuplicate"));
  laSwitchPayeeMemoDuplicate->setWordWrap(true);
  laSwitchPayeeMemoDuplicate->setBuddy(ckSwitchPayeeMemoDuplicate);
  {
    auto *row = new QHBoxLayout;
    row->addWidget(ckSwitchPayeeMemoDuplicate, 0, Qt::AlignTop);
    row->addWidget(laSwitchPayeeMemoDuplicate, 1);
    payee->addLayout(row);
  }
  col->addWidget(gbPayee);

  auto *paHelp = new QWidget(inner);
  paHelp->setObjectName(QStringLiteral("paHelp"));
  auto *help = new QVBoxLayout(paHelp);
  help->setContentsMargins(0, 0, 0, 0);
  laHelp = new QLabel(paHelp);
  laHelp->setObjectName(QStringLiteral("laHelp"));
  laHelp->setWordWrap(true);
  laHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  laHelp->setTextFormat(Qt::PlainText);
  laHelp->setFrameShape(QFrame::StyledPanel);
  laHelp->setMargin(4);
  laHelp->setMinimumHeight(laHelp->fontMetrics().lineSpacing() * 6);
  btHelp = new QPushButton(paHelp);
  btHelp->setObjectName(QStringLiteral("btHelp"));
  btHelp->setVisible(false);
  help->addWidget(laHelp);
  help->addWidget(btHelp, 0, Qt::AlignRight);
  col->addWidget(paHelp);
  col->addStretch(1);

  paLeft->setWidget(inner);
  inner->installEventFilter(paLeft);
  FTabChain.insert(FTabChain.end(), {cbProfile, btReviewMapping, cbInputDateFormat, seYear,
                                     cbInputEncoding, cbDetectCreditCard, ckNoBodyDetection,
                                     cbFieldSeparator, ckSwitchPayeeMemoDuplicate, btHelp});

  AddCaption(10421, QStringLiteral("auto"), kNoMnemonic, [this](const QString &t) {
    cbProfile->setItemText(0, QStringLiteral("[") + t + QStringLiteral("]"));
  });
  AddCaption(10207, QStringLiteral("Review Mapping"), kScopeWindow,
             [this](const QString &t) { btReviewMapping->setText(t); });
  AddCaption(10422, QStringLiteral("Input Dates:"), kNoMnemonic,
             [this](const QString &t) { gbInputDateFormat->setTitle(t); });
  AddCaption(10423, QStringLiteral("Set year if missing:"), kScopeWindow,
             [this](const QString &t) { laYear->setText(t); });
  AddCaption(kTextInputEncoding, QStringLiteral("Input encoding:"), kScopeWindow,
             [this](const QString &t) { laInputEncoding->setText(t); });
  // The first entry is "[auto]"; its word alone is in the language file, which
  // reads a line with a bracket as a section heading.
  for (int i = 0; i < cbInputEncoding->count(); ++i) {
    const QString name = cbInputEncoding->itemData(i).toString();
    const bool bracketed = name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'));
    AddCaption(kTextInputEncodingFirst + i, bracketed ? name.mid(1, name.size() - 2) : name,
               kNoMnemonic, [this, i, bracketed](const QString &t) {
                 cbInputEncoding->setItemText(i, bracketed ? QLatin1Char('[') + t + QLatin1Char(']')
                                                           : t);
               });
  }
  AddCaption(10402, QStringLiteral("Charges/Withdrawals"), kNoMnemonic,
             [this](const QString &t) { gbDetectCreditCard->setTitle(t); });
  AddCaption(10403, QStringLiteral("Negative"), kNoMnemonic,
             [this](const QString &t) { cbDetectCreditCard->setItemText(0, t); });
  AddCaption(10404, QStringLiteral("Positive"), kNoMnemonic,
             [this](const QString &t) { cbDetectCreditCard->setItemText(1, t); });
  AddCaption(10419, QStringLiteral("Parse as is"), kScopeWindow,
             [this](const QString &t) { ckNoBodyDetection->setText(t); });
  AddCaption(10405, QStringLiteral("Field separator"), kNoMnemonic,
             [this](const QString &t) { gbFieldSeparator->setTitle(t); });
  const char *const separators[] = {"Auto Detect", "Comma (,)", "Semicolon (;)", "Tab"};
  for (int i = 0; i < 4; ++i)
    AddCaption(10406 + i, QString::fromUtf8(separators[i]), kNoMnemonic,
               [this, i](const QString &t) { cbFieldSeparator->setItemText(i, t); });
  AddCaption(kTextSwitchPayeeMemo, QStringLiteral("Switch Payee and Memo"), kScopeWindow,
             [this](const QString &t) { laSwitchPayeeMemoDuplicate->setText(t); });
  AddCaption(10038, QStringLiteral("Help"), kScopeWindow,
             [this](const QString &t) { btHelp->setText(t); });
  connect(btHelp, &QPushButton::clicked, this, [this] {
    if (!btHelp->toolTip().isEmpty())
      FServices.OpenDocument(btHelp->toolTip());
  });
  return paLeft;
}

QWidget *TfmMain::BuildCentre() {
  pcMain = new QTabWidget;
  pcMain->setObjectName(QStringLiteral("pcMain"));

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
  listSplit->setStretchFactor(0, 3);
  listSplit->setStretchFactor(1, 1);
  tr->addWidget(listSplit, 1);
  paSelection = new QWidget(tsTransactions);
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
  tr->addWidget(paSelection);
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
  mnSave->setEnabled(false);
  bottom->addWidget(laShowDates);
  bottom->addWidget(cbShowDateFormat);
  bottom->addStretch(1);
  bottom->addWidget(btConvert);
  tr->addLayout(bottom);
  pcMain->addTab(tsTransactions, QString());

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
  pcMain->addTab(tsSource, QString());

  tsMapping = new QWidget;
  tsMapping->setObjectName(QStringLiteral("tsMapping"));
  auto *map = new QVBoxLayout(tsMapping);
  paRenameTables = new TRenameTablesPage(FWorkflow.renameTables, tsMapping);
  connect(paRenameTables, &TRenameTablesPage::HeightsChanged, this, [this] {
    FPayeeTableHeight = paRenameTables->PayeeHeight();
    FCategoryTableHeight = paRenameTables->CategoryHeight();
  });
  connect(paRenameTables, &TRenameTablesPage::RulesChanged, this, [this] {
    if (!FWorkflow.transactions.isEmpty())
      FWorkflow.RebuildTransactionList();
  });
  map->addWidget(paRenameTables);
  pcMain->addTab(tsMapping, QString());

  FTabChain.insert(FTabChain.end(),
                   {pcMain, cbReadInput, lvImport, lvDoubts, btCheckAmountSign, btUncheckAmountSign,
                    btChangeAmountSign, cbShowDateFormat, btConvert});
  for (QWidget *c : paRenameTables->TabOrder())
    FTabChain.push_back(c);

  AddCaption(10015, QStringLiteral("Transactions"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(0, t); });
  AddCaption(10016, QStringLiteral("Source"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(1, t); });
  AddCaption(10411, QStringLiteral("Payee and Category Mapping"), kNoMnemonic,
             [this](const QString &t) { pcMain->setTabText(2, t); });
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
               btConvert->setProperty(
                   "ownHint", Text(kTextConvertHint1, QStringLiteral("Please click this button to "
                                                                     "convert "))
                                      .trimmed() +
                                  QLatin1Char('\n') +
                                  Text(kTextConvertHint2, QStringLiteral("data you've just "
                                                                         "loaded")));
             });
  return pcMain;
}

QWidget *TfmMain::BuildRightPanel() {
  paRight = new TOptionPanel;
  paRight->setObjectName(QStringLiteral("paRight"));
  auto *inner = new QWidget;
  inner->setObjectName(QStringLiteral("paRightInner"));
  auto *col = new QVBoxLayout(inner);

  auto *targetRow = new QFormLayout;
  laTarget = new QLabel(inner);
  laTarget->setObjectName(QStringLiteral("laTarget"));
  cbTarget = new QComboBox(inner);
  cbTarget->setObjectName(QStringLiteral("cbTarget"));
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  cbTarget->addItems(targets);
  laTarget->setBuddy(cbTarget);
  targetRow->addRow(laTarget, cbTarget);
  col->addLayout(targetRow);

  paAccountMapping = new QWidget(inner);
  paAccountMapping->setObjectName(QStringLiteral("paAccountMapping"));
  auto *am = new QVBoxLayout(paAccountMapping);
  am->setContentsMargins(0, 0, 0, 0);
  laMapAccounts = new QLabel(paAccountMapping);
  laMapAccounts->setObjectName(QStringLiteral("laMapAccounts"));
  am->addWidget(laMapAccounts);
  paAccountTable = new TAccountMappingPanel(FWorkflow.accountMapping, paAccountMapping);
  am->addWidget(paAccountTable);
  // Keeping files apart or together reads the loaded work again.
  connect(paAccountTable, &TAccountMappingPanel::OneAccountPerFileChanged, this,
          [this] { ReloadLoaded(); });
  // The account rows appear here once a statement is loaded.
  paAccountMapping->setVisible(false);
  col->addWidget(paAccountMapping);

  gbDecimals = new QGroupBox(inner);
  gbDecimals->setObjectName(QStringLiteral("gbDecimals"));
  auto *dec = new QGridLayout(gbDecimals);
  rbDot = new QRadioButton(gbDecimals);
  rbDot->setObjectName(QStringLiteral("rbDot"));
  rbComma = new QRadioButton(gbDecimals);
  rbComma->setObjectName(QStringLiteral("rbComma"));
  rbDot->setChecked(true);
  laAmountDecimals = new QLabel(gbDecimals);
  laAmountDecimals->setObjectName(QStringLiteral("laAmountDecimals"));
  seAmountDecimals = new QSpinBox(gbDecimals);
  seAmountDecimals->setObjectName(QStringLiteral("seAmountDecimals"));
  seAmountDecimals->setRange(0, 6);
  seAmountDecimals->setValue(2);
  laAmountDecimals->setBuddy(seAmountDecimals);
  laShareDecimals = new QLabel(gbDecimals);
  laShareDecimals->setObjectName(QStringLiteral("laShareDecimals"));
  seShareDecimals = new QSpinBox(gbDecimals);
  seShareDecimals->setObjectName(QStringLiteral("seShareDecimals"));
  seShareDecimals->setRange(0, 10);
  seShareDecimals->setValue(6);
  laShareDecimals->setBuddy(seShareDecimals);
  dec->addWidget(rbDot, 0, 0);
  dec->addWidget(rbComma, 0, 1);
  dec->addWidget(laAmountDecimals, 1, 0);
  dec->addWidget(seAmountDecimals, 1, 1);
  dec->addWidget(laShareDecimals, 2, 0);
  dec->addWidget(seShareDecimals, 2, 1);
  col->addWidget(gbDecimals);

  gbINTUBID = new QGroupBox(inner);
  gbINTUBID->setObjectName(QStringLiteral("gbINTUBID"));
  auto *bid = new QGridLayout(gbINTUBID);
  cbINTUBID = new QComboBox(gbINTUBID);
  cbINTUBID->setObjectName(QStringLiteral("cbINTUBID"));
  cbINTUBID->setEditable(true);
  cbINTUBID->setInsertPolicy(QComboBox::NoInsert);
  cbINTUBID->lineEdit()->setValidator(DigitsValidator(cbINTUBID));
  btLookUpINTUBID = new QPushButton(gbINTUBID);
  btLookUpINTUBID->setObjectName(QStringLiteral("btLookUpINTUBID"));
  btUSINTUBID = new QPushButton(gbINTUBID);
  btUSINTUBID->setObjectName(QStringLiteral("btUSINTUBID"));
  btCanadaINTUBID = new QPushButton(gbINTUBID);
  btCanadaINTUBID->setObjectName(QStringLiteral("btCanadaINTUBID"));
  bid->addWidget(cbINTUBID, 0, 0, 1, 2);
  bid->addWidget(btLookUpINTUBID, 0, 2);
  bid->addWidget(btUSINTUBID, 1, 1);
  bid->addWidget(btCanadaINTUBID, 1, 2);
  bid->setColumnStretch(0, 1);
  col->addWidget(gbINTUBID);

  gbOutput = new QGroupBox(inner);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  auto *out = new QFormLayout(gbOutput);
  out->setRowWrapPolicy(QFormLayout::WrapLongRows);
  laCurrency = new QLabel(gbOutput);
  laCurrency->setObjectName(QStringLiteral("laCurrency"));
  cbCurrency = new TWideListComboBox(gbOutput);
  cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
  cbCurrency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbCurrency->setMinimumContentsLength(10);
  cbCurrency->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (const QString &code : TAmountHelper::ChoosableCurrencies()) {
    const QString description = TCurrencyList::GetDescription(code);
    cbCurrency->addItem(description.isEmpty() ? code : code + QStringLiteral(" - ") + description,
                        code);
  }
  cbCurrency->setCurrentIndex(0);
  laCurrency->setBuddy(cbCurrency);
  ckForceCurrency = new QCheckBox(gbOutput);
  ckForceCurrency->setObjectName(QStringLiteral("ckForceCurrency"));
  // The currency names are long in every language: the box takes the
  // group's whole width on a line of its own, under its label.
  auto *currencyRow = new QHBoxLayout;
  currencyRow->addWidget(cbCurrency, 1);
  currencyRow->addWidget(ckForceCurrency);
  out->addRow(laCurrency);
  out->addRow(currencyRow);
  laBalance = new QLabel(gbOutput);
  laBalance->setObjectName(QStringLiteral("laBalance"));
  edBalance = new QLineEdit(gbOutput);
  edBalance->setObjectName(QStringLiteral("edBalance"));
  edBalance->setText(FormatAmountText(0));
  edBalance->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("-?[0-9]{0,12}([.,][0-9]{0,6})?")), edBalance));
  laBalance->setBuddy(edBalance);
  out->addRow(laBalance, edBalance);
  laBankID = new QLabel(gbOutput);
  laBankID->setObjectName(QStringLiteral("laBankID"));
  cbBankID = new QComboBox(gbOutput);
  cbBankID->setObjectName(QStringLiteral("cbBankID"));
  cbBankID->setEditable(true);
  cbBankID->setInsertPolicy(QComboBox::NoInsert);
  cbBankID->lineEdit()->setValidator(DigitsValidator(cbBankID));
  laBankID->setBuddy(cbBankID);
  out->addRow(laBankID, cbBankID);
  laBranchID = new QLabel(gbOutput);
  laBranchID->setObjectName(QStringLiteral("laBranchID"));
  cbBranchID = new QComboBox(gbOutput);
  cbBranchID->setObjectName(QStringLiteral("cbBranchID"));
  cbBranchID->setEditable(true);
  cbBranchID->setInsertPolicy(QComboBox::NoInsert);
  cbBranchID->lineEdit()->setValidator(DigitsValidator(cbBranchID));
  laBranchID->setBuddy(cbBranchID);
  out->addRow(laBranchID, cbBranchID);
  laOutputEncoding = new QLabel(gbOutput);
  laOutputEncoding->setObjectName(QStringLiteral("laOutputEncoding"));
  cbOutputEncoding = new TContentsComboBox(gbOutput);
  cbOutputEncoding->setObjectName(QStringLiteral("cbOutputEncoding"));
  // As wide as its longest name in the window's language.
  cbOutputEncoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (const QString &name : OutputEncodingChoices())
    cbOutputEncoding->addItem(name, name);
  for (int i = 0; i < cbOutputEncoding->count(); ++i)
    AddCaption(kTextOutputEncodingFirst + i, cbOutputEncoding->itemData(i).toString(), kNoMnemonic,
               [this, i](const QString &t) { cbOutputEncoding->setItemText(i, t); });
  laOutputEncoding->setBuddy(cbOutputEncoding);
  out->addRow(laOutputEncoding, cbOutputEncoding);

  auto addCheck = [gbOutput = gbOutput, out](const QString &name) {
    auto *c = new QCheckBox(gbOutput);
    c->setObjectName(name);
    out->addRow(c);
    return c;
  };
  // The long caption wraps in a label beside the box; a click on it toggles
  // the box.
  ckDeterministicReference = new QCheckBox(gbOutput);
  ckDeterministicReference->setObjectName(QStringLiteral("ckDeterministicReference"));
  laDeterministicReference = new TClickLabel(gbOutput);
  laDeterministicReference->setObjectName(QStringLiteral("laDeterministicReference"));
  laDeterministicReference->setWordWrap(true);
  laDeterministicReference->setBuddy(ckDeterministicReference);
  {
    auto *row = new QHBoxLayout;
    row->addWidget(ckDeterministicReference, 0, Qt::AlignTop);
    row->addWidget(laDeterministicReference, 1);
    out->addRow(row);
  }
  ckMemoFromNameDuplicate = addCheck(QStringLiteral("ckMemoFromNameDuplicate"));
  ckAllowEmptyName = addCheck(QStringLiteral("ckAllowEmptyName"));
  ckUniqueDeterministicReference = addCheck(QStringLiteral("ckUniqueDeterministicReference"));
  col->addWidget(gbOutput);

  ckOpenAfterSave = new QCheckBox(inner);
  ckOpenAfterSave->setObjectName(QStringLiteral("ckOpenAfterSave"));
  col->addWidget(ckOpenAfterSave);
  col->addStretch(1);

  paRight->setWidget(inner);
  inner->installEventFilter(paRight);
  FTabChain.insert(FTabChain.end(), {cbTarget,
                                     paAccountTable->OneAccountPerFileBox(),
                                     rbDot,
                                     rbComma,
                                     seAmountDecimals,
                                     seShareDecimals,
                                     cbINTUBID,
                                     btLookUpINTUBID,
                                     btUSINTUBID,
                                     btCanadaINTUBID,
                                     cbCurrency,
                                     ckForceCurrency,
                                     edBalance,
                                     cbBankID,
                                     cbBranchID,
                                     cbOutputEncoding,
                                     ckDeterministicReference,
                                     ckMemoFromNameDuplicate,
                                     ckAllowEmptyName,
                                     ckUniqueDeterministicReference,
                                     ckOpenAfterSave});

  AddCaption(10412, QStringLiteral("Target:"), kScopeWindow,
             [this](const QString &t) { laTarget->setText(t); });
  AddCaption(
      kTextAccountIDColumn, QStringLiteral("Account ID"), kNoMnemonic,
      [this](const QString &t) { paAccountTable->Model()->setHeaderData(1, Qt::Horizontal, t); });
  AddCaption(10070, QStringLiteral("Account Type"), kNoMnemonic, [this](const QString &t) {
    paAccountTable->Model()->setHeaderData(2, Qt::Horizontal, t);
  });
  AddCaption(10772, QStringLiteral("Number from"), kNoMnemonic, [this](const QString &t) {
    paAccountTable->Model()->setHeaderData(TAccountMappingModel::kOriginColumn, Qt::Horizontal, t);
  });
  AddCaption(10770, QStringLiteral("One account per file"), kNoMnemonic, [this](const QString &t) {
    paAccountTable->SetOneAccountPerFileText(
        t, Text(10771, QStringLiteral("Files that name no account: one account for each file "
                                      "instead of one for all of them.")));
  });
  AddCaption(kTextMapAccounts, QStringLiteral("Map Accounts:"), kNoMnemonic,
             [this](const QString &t) { laMapAccounts->setText(t); });
  AddCaption(10414, QStringLiteral("Decimals"), kNoMnemonic,
             [this](const QString &t) { gbDecimals->setTitle(t); });
  AddCaption(10415, QStringLiteral("Dot"), kScopeWindow,
             [this](const QString &t) { rbDot->setText(t); });
  AddCaption(10416, QStringLiteral("Comma"), kScopeWindow,
             [this](const QString &t) { rbComma->setText(t); });
  AddCaption(10417, QStringLiteral("Amounts:"), kScopeWindow,
             [this](const QString &t) { laAmountDecimals->setText(t); });
  AddCaption(10418, QStringLiteral("Shares:"), kScopeWindow,
             [this](const QString &t) { laShareDecimals->setText(t); });
  AddCaption(kTextINTUBIDGroup, QStringLiteral("INTU.BID:"), kNoMnemonic,
             [this](const QString &t) { gbINTUBID->setTitle(t); });
  AddCaption(10413, QStringLiteral("Look up"), kScopeWindow,
             [this](const QString &t) { btLookUpINTUBID->setText(t); });
  AddCaption(kTextUS, QStringLiteral("US"), kScopeWindow,
             [this](const QString &t) { btUSINTUBID->setText(t); });
  AddCaption(kTextCanada, QStringLiteral("Canada"), kScopeWindow,
             [this](const QString &t) { btCanadaINTUBID->setText(t); });
  // US and Canada set the currency box as well as INTU.BID; their help says so.
  AddCaption(kTextUSHint,
             QStringLiteral("INTU.BID 3000 for US banks; also sets the currency box to USD and "
                            "turns Force on, so that every account is written in USD."),
             kNoMnemonic, [this](const QString &t) { btUSINTUBID->setProperty("ownHint", t); });
  AddCaption(kTextCanadaHint,
             QStringLiteral("INTU.BID 2 for Canadian banks; also sets the currency box to CAD: the "
                            "currency of files that state none (of every file while Force is "
                            "on)."),
             kNoMnemonic, [this](const QString &t) { btCanadaINTUBID->setProperty("ownHint", t); });
  AddCaption(10433, QStringLiteral("Currency:"), kScopeWindow,
             [this](const QString &t) { laCurrency->setText(t); });
  AddCaption(kTextForce, QStringLiteral("Force"), kScopeWindow,
             [this](const QString &t) { ckForceCurrency->setText(t); });
  AddCaption(10432, QStringLiteral("End balance:"), kScopeWindow,
             [this](const QString &t) { laBalance->setText(t); });
  AddCaption(10071, QStringLiteral("Bank ID"), kScopeWindow,
             [this](const QString &t) { laBankID->setText(t + QLatin1Char(':')); });
  AddCaption(10420, QStringLiteral("Branch ID:"), kScopeWindow,
             [this](const QString &t) { laBranchID->setText(t); });
  AddCaption(10438, QStringLiteral("Encoding:"), kScopeWindow,
             [this](const QString &t) { laOutputEncoding->setText(t); });
  AddCaption(10435, QStringLiteral("Generate the reference from date, amount, payee, check"),
             kScopeWindow, [this](const QString &t) { laDeterministicReference->setText(t); });
  AddCaption(kTextMemoFromName, QStringLiteral("Get Memo from Name"), kScopeWindow,
             [this](const QString &t) { ckMemoFromNameDuplicate->setText(t); });
  AddCaption(kTextAllowEmptyName, QStringLiteral("Allow empty name"), kScopeWindow,
             [this](const QString &t) { ckAllowEmptyName->setText(t); });
  AddCaption(kTextRegenerateReferences, QStringLiteral("Regenerate references"), kScopeWindow,
             [this](const QString &t) { ckUniqueDeterministicReference->setText(t); });
  AddCaption(10084, QStringLiteral("Open After Save"), kScopeWindow,
             [this](const QString &t) { ckOpenAfterSave->setText(t); });
  AddCaption(kTextBankIDHint,
             QStringLiteral("Try to enter bank id as 9 digits number (add leading zeros)"),
             kNoMnemonic, [this](const QString &t) { cbBankID->setProperty("ownHint", t); });
  AddCaption(kTextBranchIDHint, QStringLiteral("Leave empty unless your software needs it"),
             kNoMnemonic, [this](const QString &t) { cbBranchID->setProperty("ownHint", t); });

  connect(btUSINTUBID, &QPushButton::clicked, this, [this] {
    SelectData(cbCurrency, QStringLiteral("USD"), cbCurrency->currentIndex());
    cbINTUBID->setEditText(QStringLiteral("3000"));
    ckForceCurrency->setChecked(true);
    OptionsChanged();
  });
  connect(btCanadaINTUBID, &QPushButton::clicked, this, [this] {
    SelectData(cbCurrency, QStringLiteral("CAD"), cbCurrency->currentIndex());
    cbINTUBID->setEditText(QStringLiteral("2"));
    SetINTUBIDSupports(kSupportsDefault);
    OptionsChanged();
  });
  cbINTUBID->installEventFilter(this);
  connect(btLookUpINTUBID, &QPushButton::clicked, this, &TfmMain::LookUpINTUBID);
  return paRight;
}

void TfmMain::BuildTabOrder() {
  for (std::size_t i = 0; i + 1 < FTabChain.size(); ++i)
    QWidget::setTabOrder(FTabChain[i], FTabChain[i + 1]);
}

void TfmMain::GuardWheel(QWidget *panel) {
  // Boxes in the scrolling panels take the wheel only when focused; the
  // panel scrolls otherwise.
  const QList<QWidget *> widgets = panel->findChildren<QWidget *>();
  for (QWidget *w : widgets) {
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
      w->setFocusPolicy(Qt::StrongFocus);
      w->setProperty("wheelGuard", true);
    }
  }
}

// ---------------------------------------------------------------------------
// Settings

void TfmMain::OpenSettings() {
  OpenStorage(QLatin1String(kProductName));
  FSharedFolder = QFileInfo(SharedStorage().FileName()).absolutePath();

  SetTranslatorAppName(QLatin1String(kProductName));
  TPellowTranslator &translator = Translator();
  translator.AddPath(FSharedFolder);
  QString language = AppStorage().ReadString(QStringLiteral("language"), QString());
  if (language.isEmpty())
    language = translator.GetDefaultAvailableLanguage();
  if (language.compare(translator.Language(), Qt::CaseInsensitive) != 0)
    translator.SetLanguage(language);
  QString country = CountryOfLanguage(translator.Language());
  if (country.isEmpty())
    country = translator.GetDefaultCountry();

  const TStorageSettingsSource source(AppStorage());
  TWorkflowOptions o = ReadWorkflowOptions(source, country, true);
  o.Year = QDate::currentDate().year();
  TDateHelper::SetCurrentYear(o.Year);

  // The first interactive start leaves its mark; only its presence counts.
  if (AppStorage().ReadString(QStringLiteral("installed"), QString()).isEmpty()) {
    const long long day = static_cast<long long>(EncodeDate(QDate::currentDate()));
    AppStorage().WriteString(QStringLiteral("installed"), QString::number(day));
    AppStorage().Flush();
    FFirstRun = true;
  }

  // Built-in English first, then the current language over it.
  ApplyCaptions();
  translator.Translate(this);
  FitPanels();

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
  if (r.isValid()) {
    setGeometry(r);
    return;
  }
  // The designed size, centred on the primary screen.
  QRect designed(0, 0, 1000, 700);
  if (!screens.isEmpty()) {
    designed = ClampWindowRect(designed, {screens.first()});
    designed.moveCenter(screens.first().center());
  }
  setGeometry(designed);
}

void TfmMain::UpdateProfileList() {
  const QString current = cbProfile->count() > 0 ? cbProfile->itemText(0) : QString();
  QStringList names;
  const QDir dir(FWorkflow.ProfilesFolder);
  for (const QFileInfo &fi :
       dir.entryInfoList({QStringLiteral("*.csvmap")}, QDir::Files, QDir::Name))
    names.append(fi.completeBaseName());
  cbProfile->blockSignals(true);
  cbProfile->clear();
  cbProfile->addItem(current.isEmpty() ? QStringLiteral("[auto]") : current);
  cbProfile->addItems(names);
  cbProfile->blockSignals(false);
}

void TfmMain::SelectCurrency(const QString &code) {
  int i = cbCurrency->findData(code);
  // A stored code the list no longer offers (a withdrawn one) is shown and
  // kept as stored, at the end of the list: nothing rewrites the setting.
  if (i < 0 && !code.isEmpty()) {
    const QString description = TCurrencyList::GetDescription(code);
    cbCurrency->addItem(description.isEmpty() ? code : code + QStringLiteral(" - ") + description,
                        code);
    i = cbCurrency->count() - 1;
  }
  cbCurrency->setCurrentIndex(std::max(i, 0));
}

void TfmMain::ShowOptions(const TWorkflowOptions &o) {
  FShowingOptions = true;
  SelectText(cbInputDateFormat, o.InputDateFormat);
  seYear->setValue(o.Year > 0 ? o.Year : QDate::currentDate().year());
  SelectData(cbInputEncoding, o.InputEncoding);
  cbDetectCreditCard->setCurrentIndex(o.CreditCardSwitch == 1 ? 1 : 0);
  ckNoBodyDetection->setChecked(o.ParseAsIs);
  ckSwitchPayeeMemoDuplicate->setChecked(o.SwitchPayeeAndMemo);
  const int profile = o.CurrentProfile.isEmpty() ? -1 : cbProfile->findText(o.CurrentProfile);
  cbProfile->setCurrentIndex(profile > 0 ? profile : 0);

  cbTarget->setCurrentIndex(o.QFXTarget >= 0 && o.QFXTarget < cbTarget->count() ? o.QFXTarget : 0);
  (o.DecimalComma ? rbComma : rbDot)->setChecked(true);
  seAmountDecimals->setValue(o.OutputDecimals);
  seShareDecimals->setValue(o.OutputShareDecimals);
  cbINTUBID->setEditText(o.INTUBID);
  SetINTUBIDSupports(o.INTUBIDSupports);
  SelectCurrency(o.Currency);
  ckForceCurrency->setChecked(o.ForceCurrency);
  edBalance->setText(o.EndBalance.isEmpty() ? FormatAmountText(0) : o.EndBalance);
  SetComboItems(cbBankID, o.BankIDList);
  cbBankID->setEditText(o.BankID);
  SetComboItems(cbBranchID, o.BranchIDList);
  cbBranchID->setEditText(o.BranchID);
  SelectData(cbOutputEncoding, o.OutputEncoding);
  ckDeterministicReference->setChecked(o.DeterministicReference);
  ckUniqueDeterministicReference->setChecked(o.GenerateUniqueReferences);
  ckMemoFromNameDuplicate->setChecked(o.MemoFromName);
  ckAllowEmptyName->setChecked(o.AllowEmptyName);
  ckOpenAfterSave->setChecked(o.OpenAfterSave);
  SelectText(cbShowDateFormat, o.ShowDates);
  FWorkflow.accountMapping.OneAccountPerFile = o.OneAccountPerFile;

  FPayeeTableHeight = o.PayeeMappingHeight;
  FCategoryTableHeight = o.CategoryMappingHeight;
  paRenameTables->SetHeights(FPayeeTableHeight, FCategoryTableHeight);
  paRenameTables->Refresh();
  FShowingOptions = false;
  UpdateBankIDFlag();
  OptionsChanged();
}

void TfmMain::ReadControls(TWorkflowOptions &o) const {
  o.InputDateFormat = cbInputDateFormat->currentText();
  o.DateOrderGiven = FDateOrderChosen;
  o.Year = seYear->value();
  o.InputEncoding =
      cbInputEncoding->currentIndex() >= 0 ? cbInputEncoding->currentData().toString() : QString();
  o.CreditCardSwitch = cbDetectCreditCard->currentIndex() == 1 ? 1 : 0;
  o.ParseAsIs = ckNoBodyDetection->isChecked();
  o.FieldSeparator = std::max(0, cbFieldSeparator->currentIndex());
  o.SwitchPayeeAndMemo = ckSwitchPayeeMemoDuplicate->isChecked();
  o.CurrentProfile = cbProfile->currentIndex() > 0 ? cbProfile->currentText() : QString();
  // The stored load path only seeds the open dialog; the file-name box
  // replaces it once it names something.
  if (!edFileName->text().trimmed().isEmpty())
    o.LoadPath = edFileName->text().trimmed();

  o.QFXTarget = std::max(0, cbTarget->currentIndex());
  o.DecimalComma = rbComma->isChecked();
  o.OutputDecimals = seAmountDecimals->value();
  o.OutputShareDecimals = seShareDecimals->value();
  o.INTUBID = cbINTUBID->currentText();
  o.INTUBIDSupports = cbINTUBID->property("ownHint").toString();
  o.Currency = cbCurrency->currentData().toString();
  o.ForceCurrency = ckForceCurrency->isChecked();
  o.EndBalance = edBalance->text();
  o.BankID = cbBankID->currentText();
  o.BankIDList = ComboItems(cbBankID);
  o.BranchID = cbBranchID->currentText();
  o.BranchIDList = ComboItems(cbBranchID);
  o.OutputEncoding = cbOutputEncoding->currentData().toString();
  o.DeterministicReference = ckDeterministicReference->isChecked();
  o.GenerateUniqueReferences = ckUniqueDeterministicReference->isChecked();
  o.MemoFromName = ckMemoFromNameDuplicate->isChecked();
  o.AllowEmptyName = ckAllowEmptyName->isChecked();
  o.OpenAfterSave = ckOpenAfterSave->isChecked();
  o.ShowDates = cbShowDateFormat->currentText();
  o.OneAccountPerFile = FWorkflow.accountMapping.OneAccountPerFile;
  o.PayeeMappingHeight = FPayeeTableHeight;
  o.CategoryMappingHeight = FCategoryTableHeight;
}

void TfmMain::OptionsChanged() {
  if (FShowingOptions)
    return;
  ReadControls(FWorkflow.options);
  FWorkflow.SelectedProfile = FWorkflow.options.CurrentProfile;
  TDateHelper::SetCurrentYear(FWorkflow.options.Year);
}

void TfmMain::ConnectOptionSignals() {
  const auto changed = [this] { OptionsChanged(); };
  for (QComboBox *c : {cbProfile, cbInputDateFormat, cbInputEncoding, cbDetectCreditCard,
                       cbFieldSeparator, cbTarget, cbCurrency, cbOutputEncoding, cbShowDateFormat})
    connect(c, &QComboBox::currentIndexChanged, this, changed);
  for (QComboBox *c : {cbINTUBID, cbBankID, cbBranchID})
    connect(c, &QComboBox::currentTextChanged, this, changed);
  connect(cbBankID, &QComboBox::currentTextChanged, this, [this] { UpdateBankIDFlag(); });
  for (QSpinBox *s : {seYear, seAmountDecimals, seShareDecimals})
    connect(s, &QSpinBox::valueChanged, this, changed);
  for (QCheckBox *c :
       {ckNoBodyDetection, ckSwitchPayeeMemoDuplicate, ckForceCurrency, ckDeterministicReference,
        ckUniqueDeterministicReference, ckMemoFromNameDuplicate, ckAllowEmptyName, ckOpenAfterSave})
    connect(c, &QCheckBox::toggled, this, changed);
  connect(rbComma, &QRadioButton::toggled, this, changed);
  connect(edBalance, &QLineEdit::textChanged, this, changed);
  connect(edFileName, &QLineEdit::textChanged, this, changed);

  // The payee and memo options settle every listed transaction again;
  // check marks stay.
  for (QCheckBox *c : {ckSwitchPayeeMemoDuplicate, ckMemoFromNameDuplicate, ckAllowEmptyName,
                       ckUniqueDeterministicReference})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (FShowingOptions || FWorkflow.transactions.isEmpty())
        return;
      FWorkflow.RebuildTransactionList();
      FListModel->CellsChanged();
      ShowMappingState();
    });

  connect(btReviewMapping, &QPushButton::clicked, this, [this] {
    if (FBusy)
      return;
    OptionsChanged();
    // The reload runs as a job: the list, the table view and the read report
    // show what the saved mapping parsed, which is what Convert writes.
    if (!ReviewMapping(this, FServices, FWorkflow, cbBankID->lineEdit()->validator(),
                       cbBranchID->lineEdit()->validator(),
                       [this](const std::function<void()> &apply) { RunJob(apply); }))
      return;
    UpdateProfileList();
    const int at = cbProfile->findText(FWorkflow.SelectedProfileName());
    const QSignalBlocker blocker(cbProfile);
    if (at > 0)
      cbProfile->setCurrentIndex(at);
    if (!FWorkflow.conf.OutputBankID.isEmpty())
      cbBankID->setCurrentText(FWorkflow.conf.OutputBankID);
    if (!FWorkflow.conf.OutputBranchID.isEmpty())
      cbBranchID->setCurrentText(FWorkflow.conf.OutputBranchID);
    if (!FWorkflow.conf.OutputCurrency.isEmpty())
      SelectCurrency(FWorkflow.conf.OutputCurrency);
    ShowMappingState();
  });
}

void TfmMain::ShowMappingState() {
  btReviewMapping->setEnabled(!FWorkflow.LoadList.isEmpty());
  paAccountTable->Refresh();
  paAccountMapping->setVisible(!FWorkflow.accountMapping.Groups().isEmpty());
  paRenameTables->Refresh();
}

void TfmMain::SetINTUBIDSupports(const QString &supports) {
  cbINTUBID->setProperty("ownHint", supports);
}

void TfmMain::UpdateBankIDFlag() {
  // A longer Bank ID is kept as typed; the box shows that it is unusual.
  const bool tooLong = cbBankID->currentText().trimmed().size() > kBankIDDigits;
  if (cbBankID->property("tooLong").toBool() == tooLong)
    return;
  cbBankID->setProperty("tooLong", tooLong);
  QPalette p = cbBankID->lineEdit()->palette();
  p.setColor(QPalette::Text, tooLong ? QColor(Qt::red) : palette().color(QPalette::Text));
  cbBankID->lineEdit()->setPalette(p);
  cbBankID->setStatusTip(
      tooLong ? Text(kTextBankIDTooLong, QStringLiteral("A Bank ID has at most 9 digits"))
              : QString());
}

void TfmMain::AddINTUBIDHistory() {
  QStringList items = ComboItems(cbINTUBID);
  if (AddRecentValue(items, cbINTUBID->currentText()))
    SetComboItems(cbINTUBID, items);
}

bool TfmMain::SaveSettings() {
  OptionsChanged();
  FWorkflow.CollectOptions();
  // Collecting removed the incomplete rules.
  paRenameTables->Refresh();
  TWorkflowOptions o = FWorkflow.options;
  const QRect g = normalGeometry();
  o.FormLeft = g.left();
  o.FormTop = g.top();
  o.FormWidth = g.width();
  o.FormHeight = g.height();
  const bool ok = WriteWorkflowOptions(AppStorage(), o);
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
  QHash<int, QStringList> scopes;
  for (const TCaption &c : FCaptions)
    if (c.Scope != kNoMnemonic)
      scopes[c.Scope].append(c.Current);
  QHash<int, QStringList> marked;
  for (auto it = scopes.cbegin(); it != scopes.cend(); ++it)
    marked.insert(it.key(), AssignMnemonics(it.value()));
  QHash<int, int> next;
  for (const TCaption &c : FCaptions) {
    FTexts.insert(QString::number(c.Key), c.Current);
    if (c.Scope == kNoMnemonic)
      c.Apply(c.Current);
    else
      c.Apply(marked[c.Scope].value(next[c.Scope]++));
  }
}

void TfmMain::FitPanels() {
  for (QScrollArea *panel : {paLeft, paRight})
    panel->updateGeometry();
}

void TfmMain::Translate(quint16 iKey, const QString &value) {
  if (value.isEmpty())
    return;
  FTexts.insert(QString::number(iKey), value);
  for (TCaption &c : FCaptions)
    if (c.Key == iKey)
      c.Current = value;
}

void TfmMain::PostTranslate() {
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
  if (asIs) {
    laHelp->setText(s);
    btHelp->setVisible(false);
    return s;
  }
  FLastHintName = s;
  const THintPackage package = THintHelper::GetHint(s, QLatin1String(kProductName));
  laHelp->setText(package.Hint.isEmpty() ? THintHelper::GeneralText() : package.Hint);
  btHelp->setToolTip(package.ButtonURL);
  btHelp->setVisible(!package.ButtonURL.isEmpty());
  return package.Hint;
}

QString TfmMain::HelpLine() const {
  return laHelp->text();
}

QString TfmMain::HintNameFor(QWidget *w) const {
  for (QWidget *p = w; p && p != this; p = p->parentWidget()) {
    if (p->objectName().isEmpty())
      continue;
    if (!THintHelper::GetHint(p->objectName()).Hint.isEmpty())
      return p->objectName();
  }
  return QString();
}

QString TfmMain::ToolTipFor(QWidget *w) const {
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
  if (!w || w->window() != this)
    return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::Wheel:
    if (w->property("wheelGuard").toBool() && !w->hasFocus()) {
      // The panel around the box scrolls instead.
      for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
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
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), HtmlEscapedToolTip(text), w, QRect(), 10000);
    return true;
  }
  case QEvent::FocusOut:
    if (watched == cbINTUBID)
      AddINTUBIDHistory();
    break;
  default:
    break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commands

void TfmMain::FirstIdle() {
  if (!FFirstIdlePending)
    return;
  FFirstIdlePending = false;
  if (FFirstRun)
    FServices.ShowFirstRunNotice(this);
  if (FStartFiles.isEmpty() && FWorkflow.Sources.isEmpty() && !FBusy &&
      edFileName->text().trimmed().isEmpty())
    Browse();
}

void TfmMain::Browse() {
  if (FBusy)
    return;
  QString start = FWorkflow.options.LoadPath;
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
  FPainted = true;
  // For the start-up timing script: the moment of the first paint, then end.
  if (qEnvironmentVariable("LEDGRIX_EXIT_AFTER_FIRST_PAINT") == QLatin1String("1")) {
    std::printf("first-paint-ms %lld\n",
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
}

// ---------------------------------------------------------------------------

QIcon ApplicationIcon() {
  QIcon fallback;
  for (const QFileInfo &size :
       QDir(QStringLiteral(":/icons/hicolor")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    fallback.addFile(size.filePath() + QStringLiteral("/apps/com.quorvex.ledgrix.png"));
  return QIcon::fromTheme(QLatin1String(kDesktopFileName), fallback);
}

int RunInteractive(int &argc, char **argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kProductName));
  QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRIX_VERSION));
  // The desktop entry ties the window to its launcher and the taskbar icon
  // (Wayland matches windows by this name).
  QGuiApplication::setDesktopFileName(QLatin1String(kDesktopFileName));
  QApplication::setWindowIcon(ApplicationIcon());
  TDesktopServices services;
  TfmMain window(services);
  // Files without an output open the window and are loaded once it shows.
  const TCommandLine commandLine = ParseCommandLine(
      PositionalArguments(QCoreApplication::arguments().mid(1)), window.Workflow().ProfilesFolder);
  if (!commandLine.Inputs.isEmpty())
    window.StartWithFiles(commandLine.Profile, commandLine.Inputs);
  window.show();
  const int status = app.exec();
  CloseStorage();
  return status;
}

// ---------------------------------------------------------------------------
// Convert and the Bank ID lookup

bool TfmMain::WriteTo(const QString &path) {
  OptionsChanged();
  return FConvert->Write(path);
}

void TfmMain::BuildConvertCommand() {
  TConvertCommand::TWindowHooks hooks;
  hooks.EnsureINTUBID = [this] {
    if (cbINTUBID->currentText().trimmed().isEmpty())
      LookUpINTUBID();
    OptionsChanged();
    return cbINTUBID->currentText();
  };
  hooks.FileNameBox = [this] { return edFileName->text().trimmed(); };
  hooks.ShowHelp = [this](const QString &text) { SetHint(text, true); };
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
  if (auto *help = qobject_cast<QBoxLayout *>(laHelp->parentWidget()->layout()))
    help->insertWidget(help->indexOf(laHelp) + 1, btShowFolder, 0, Qt::AlignRight);
  FConvert->SetShowFolderButton(btShowFolder);
  // The button is made after the first translation; it follows every later
  // switch of the language as the other captions do.
  AddCaption(kTextShowFolderButton, QStringLiteral("Show folder"), kNoMnemonic,
             [this](const QString &t) { btShowFolder->setText(t); });
  FTabChain.insert(std::find(FTabChain.begin(), FTabChain.end(), btHelp), btShowFolder);
  BuildTabOrder();
  connect(btConvert, &QPushButton::clicked, this, &TfmMain::Convert);
}

bool TfmMain::Convert() {
  if (FBusy)
    return false;
  OptionsChanged();
  return FConvert->Run();
}

qint64 TfmMain::LongestWriteGap() const {
  return FConvert ? FConvert->LongestWriteGap() : 0;
}

void TfmMain::LookUpINTUBID() {
  const TINTUBID result = TfmFiDir::LookupINTUBID(this, FServices);
  if (result.id.isEmpty())
    return;
  cbINTUBID->setEditText(result.id);
  SetINTUBIDSupports(result.supports);
  OptionsChanged();
}
