/*
 * Lets the user assign the columns of a CSV file to transaction roles, set the output account's
 * details and save the result as a named profile. ReviewMapping takes a draft from the workflow
 * and opens the dialog through DoCSVMapping; after Save it hands the edited configuration back to
 * the workflow. Inside the dialog the starting selections are turned into boxes and fields, and
 * Selections reads them back in the same order. The table beside them previews the body rows under
 * the column captions. The configuration changes only after the dialog is accepted, so Cancel
 * leaves it as it was.
 */
#include "gui/MappingDialog.h"

#include "app/AppTexts.h"
#include "app/Workflow.h"
#include "gui/AccountMappingPanel.h"
#include "gui/ComboBoxes.h"
#include "gui/DesktopServices.h"
#include "gui/MainTexts.h"
#include "import/CSVParser.h"
#include "infra/StrUtils.h"
#include "infra/Translator.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {

// The dialog's texts (language section "TfmCSVMapper").
enum {
  // The numbers are the keys under which the translations are looked up, so changing one would
  // fetch another text or none.
  kTextCaption = 12001,
  kTextDoNotUse = 12002,
  kTextEnterProfileName = 12003,
  kTextOutputAccountType = 12004,
  kTextOutputAccountID = 12005,
  kTextOutputBankID = 12006,
  kTextOutputBranchID = 12007,
  kTextOutputCurrency = 12008,
  kTextSave = 12009,
  kTextCancel = 12010,
  kTextAsDetected = 12011,
  kTextMissingColumn = 12012,
  kTextNameEmpty = 12013,
  kTextNameInvalid = 12014,
  kTextReplaceProfile = 12015,
  kTextRoleCurrency = 10800,
  kTextRoleCategory = 10801,
  kTextColumnAt = 10802,
};

// The body rows of the last parse, split when a cell is asked for (painting
// asks only for the visible rows). The line just split is kept, since a
// painted row asks for each of its cells in turn.
class TCSVPreviewModel : public QAbstractTableModel {
public:
  // Takes over its own copies of the lines and names, so the preview does not depend on how long
  // the caller's lists live. The body lines are indexes into the lines, counted from 0.
  TCSVPreviewModel(QStringList lines, QList<int> bodyLines, QStringList names, QChar separator,
                   QObject *parent)
      : QAbstractTableModel(parent), FLines(std::move(lines)), FBodyLines(std::move(bodyLines)),
        FNames(std::move(names)), FSeparator(separator) {}

  // A table has no child rows; a valid parent must give 0, or a view could take each cell for a
  // branch.
  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(FBodyLines.size());
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(FNames.size());
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid())
      return {};
    const QStringList &cells = Cells(index.row());
    // A line with fewer cells than there are columns shows blanks at its end. Cells beyond the
    // last column are not asked for, since the column count comes from the names.
    return index.column() < cells.size() ? cells[index.column()] : QString();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    if (orientation == Qt::Horizontal)
      return section < FNames.size() ? FNames[section] : QString();
    // Counts the body rows from 1; it is not the line number in the file, which may have a heading
    // or other lines before them.
    return section + 1;
  }

private:
  // Splits the row's line unless it was the last one split. The reference points into the cache
  // and holds only until another row is asked for, so a caller must not keep it across calls.
  const QStringList &Cells(int row) const {
    if (row != FCachedRow) {
      // Emptied first, so that a body line outside the file's lines gives an empty row and not the
      // cells of the row before.
      FCachedCells.clear();
      const int line = FBodyLines[row];
      if (line >= 0 && line < FLines.size())
        SplitCSVLine(FLines[line], FCachedCells, FSeparator);
      FCachedRow = row;
    }
    return FCachedCells;
  }

  QStringList FLines;
  QList<int> FBodyLines;
  QStringList FNames;
  QChar FSeparator;
  // -1 matches no row, so the first request splits its line. Both cache fields are mutable because
  // data() is const.
  mutable int FCachedRow = -1;
  mutable QStringList FCachedCells;
};

// The caption of a role's row: the main window's column caption, the
// dialog's own for currency and category, the profile's key for the rarer
// roles a mapping may name.
QString RoleCaption(TColumnRole role) {
  // A key above 0 means that the main window has a column for the role, and its caption wins. The
  // cases below are reached only by roles without one.
  if (const int key = ColumnRoleCaptionKey(role); key > 0)
    return MainText(key, ColumnRoleCaption(role));
  switch (role) {
  case TColumnRole::Currency:
    return SectionText(QStringLiteral("TfmCSVMapper"), kTextRoleCurrency,
                       QStringLiteral("Currency"));
  case TColumnRole::Category:
    return SectionText(QStringLiteral("TfmCSVMapper"), kTextRoleCategory,
                       QStringLiteral("Category"));
  case TColumnRole::AmountIn:
    return MainText(kTextRoleCredit, ColumnRoleCaption(role));
  case TColumnRole::AmountOut:
    return MainText(kTextRoleDebit, ColumnRoleCaption(role));
  default:
    return ColumnRoleProfileKey(role);
  }
}

// The columns as the user sees them: a heading the file repeats is shown as
// it is in the file, with its position ("Amount (column 5)"); the mapping
// keeps the numbered name it is saved under.
QStringList ColumnCaptions(const QStringList &lines, const TCSVConfig &config,
                           const QStringList &names) {
  QStringList captions = names;
  // Without a heading line there is nothing to repeat. StartLine counts from 1, so 0 or a number
  // past the end leaves the names as they are.
  if (!config.CHasHeader || config.StartLine <= 0 || config.StartLine > lines.size())
    return captions;
  QStringList cells;
  SplitCSVLine(lines[config.StartLine - 1], cells, config.CFieldSeparator);
  QHash<QString, int> count;
  for (const QString &cell : std::as_const(cells))
    ++count[Trim(cell).toUpper()];
  const QString format =
      SectionText(QStringLiteral("TfmCSVMapper"), kTextColumnAt, QStringLiteral("%1 (column %2)"));
  // The headings Date, Amount, Amount give "Date", "Amount (column 2)" and "Amount (column 3)".
  // Blank and single headings keep the name from the mapping. Both lengths are checked, since the
  // heading line and the list of names may differ in length.
  for (qsizetype i = 0; i < cells.size() && i < captions.size(); ++i)
    if (!Trim(cells[i]).isEmpty() && count.value(Trim(cells[i]).toUpper()) > 1)
      captions[i] = format.arg(cells[i]).arg(i + 1);
  return captions;
}

QComboBox *NewList(QWidget *parent, const QString &name) {
  // A long column name is shortened with an ellipsis, not cut.
  auto *box = new TElidedComboBox(parent);
  box->setObjectName(name);
  // The width follows the minimum length below and not the longest item, so one long heading
  // cannot push the form wide.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(8);
  return box;
}

} // namespace

QString MapperText(int key, const QString &english) {
  return SectionText(QStringLiteral("TfmCSVMapper"), key, english);
}

// Builds the whole dialog from the configuration. The column names serve to match the mapping,
// while the captions made from them are only for display, in the role boxes and over the preview.
TfmCSVMapper::TfmCSVMapper(const TMapperInput &input, const TCSVConfig &config,
                           const QString &profileName, IDesktopServices &services, QWidget *parent)
    : QDialog(parent), FServices(services), FInput(input) {
  setObjectName(QStringLiteral("fmCSVMapper"));
  setWindowTitle(MapperText(kTextCaption, QStringLiteral("CSV Mapper")));
  QStringList names;
  GetColumnNames(FInput.Lines, names, config);
  // Kept unchanged as the starting state: its role order fixes the order of the boxes, and
  // Selections begins with a copy of it.
  FStart = SelectionsFromConfig(config, names);
  const QStringList captions = ColumnCaptions(FInput.Lines, config, names);

  auto *splitter = new QSplitter(Qt::Horizontal, this);
  auto *scroll = new QScrollArea(splitter);
  scroll->setObjectName(QStringLiteral("ScrollBox1"));
  scroll->setWidgetResizable(true);
  auto *rows = new QWidget(scroll);
  auto *form = new QFormLayout(rows);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  const QString doNotUse = MapperText(kTextDoNotUse, QStringLiteral("Do not use"));
  const QString missing = MapperText(kTextMissingColumn, QStringLiteral("%s (missing)"));
  // Columns follow "Do not use", so an item's index equals its column number: column 3 sits at
  // index 3 and carries 3 as its data. Setting the current index from the stored choice depends on
  // this, so no item may be put in between.
  for (const TMappingRoleRow &row : std::as_const(FStart.Roles)) {
    QComboBox *box = NewList(rows, QStringLiteral("cbRole") + ColumnRoleProfileKey(row.Role));
    box->addItem(doNotUse, kDoNotUse);
    for (qsizetype i = 0; i < names.size(); ++i)
      box->addItem(captions.value(i), static_cast<int>(i) + 1);
    // The mapping names a column that this file does not have. An extra red item at the end of the
    // list shows its name; it exists only in this box and goes beyond the column numbers, so it is
    // selected by its position.
    if (row.Choice == kMissingColumn) {
      // Shown so that the user sees what Save drops; read back as empty.
      box->addItem(FormatText(missing, row.MissingColumn), kMissingColumn);
      box->setItemData(box->count() - 1, QColor(Qt::red), Qt::ForegroundRole);
      box->setCurrentIndex(box->count() - 1);
    } else {
      box->setCurrentIndex(row.Choice);
    }
    box->setMaxVisibleItems(8);
    auto *label = new QLabel(RoleCaption(row.Role), rows);
    label->setBuddy(box);
    form->addRow(label, box);
    // Runs parallel to FStart.Roles, one box per role in the same order; RoleBox and Selections
    // use one index for both.
    FRoleBoxes.append(box);
  }

  const QString asDetected = MapperText(kTextAsDetected, QStringLiteral("(as detected)"));
  FAccountType = NewList(rows, QStringLiteral("AccountOFXType"));
  // The empty entry stands for the detected type. The items must keep the order of
  // AccountTypeItems, because the choice is read back as an index; the currency list below works
  // the same way.
  for (const QString &item : std::as_const(FStart.AccountTypeItems))
    FAccountType->addItem(item.isEmpty() ? asDetected : AccountTypeText(item), item);
  FAccountType->setCurrentIndex(FStart.AccountType);
  form->addRow(MapperText(kTextOutputAccountType, QStringLiteral("Output account Type:")),
               FAccountType);
  FAccountID = new QLineEdit(FStart.AccountID, rows);
  FAccountID->setObjectName(QStringLiteral("AccountID"));
  form->addRow(MapperText(kTextOutputAccountID, QStringLiteral("Output Account ID:")), FAccountID);
  FBankID = new QLineEdit(FStart.BankID, rows);
  FBankID->setObjectName(QStringLiteral("BankID"));
  // The line edit does not take ownership of a validator, so both validators belong to the caller
  // and must live as long as the dialog.
  FBankID->setValidator(FInput.BankIDValidator);
  form->addRow(MapperText(kTextOutputBankID, QStringLiteral("Output Bank ID:")), FBankID);
  FBranchID = new QLineEdit(FStart.BranchID, rows);
  FBranchID->setObjectName(QStringLiteral("BranchID"));
  FBranchID->setValidator(FInput.BranchIDValidator);
  form->addRow(MapperText(kTextOutputBranchID, QStringLiteral("Output Branch ID:")), FBranchID);
  FCurrency = NewList(rows, QStringLiteral("Currency"));
  for (const QString &item : std::as_const(FStart.CurrencyItems))
    FCurrency->addItem(item.isEmpty() ? asDetected : item);
  FCurrency->setCurrentIndex(FStart.Currency);
  form->addRow(MapperText(kTextOutputCurrency, QStringLiteral("Output currency:")), FCurrency);
  scroll->setWidget(rows);

  auto *right = new QWidget(splitter);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  CSVView = new QTableView(right);
  CSVView->setObjectName(QStringLiteral("CSVView"));
  CSVView->setSelectionBehavior(QAbstractItemView::SelectRows);
  CSVView->setShowGrid(true);
  CSVView->setWordWrap(false);
  CSVView->verticalHeader()->setDefaultSectionSize(CSVView->fontMetrics().height() + 4);
  // Fixed heights spare the view from measuring rows by their contents, which would make the model
  // split lines that are not on screen.
  CSVView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  CSVView->horizontalHeader()->setDefaultSectionSize(
      CSVView->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
  // The view is the model's parent, so the model goes when the view does. It gets the same
  // separator as the configuration, so the preview is cut as the mapping expects.
  CSVView->setModel(new TCSVPreviewModel(FInput.Lines, FInput.BodyLines, captions,
                                         config.CFieldSeparator, CSVView));
  rightLayout->addWidget(CSVView, 1);

  auto *bottom = new QWidget(right);
  bottom->setObjectName(QStringLiteral("Panel2"));
  auto *bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  edProfile = new QLineEdit(profileName, bottom);
  edProfile->setObjectName(QStringLiteral("edProfile"));
  edProfile->setPlaceholderText(
      MapperText(kTextEnterProfileName, QStringLiteral("Enter profile name here")));
  laProfileProblem = new QLabel(bottom);
  laProfileProblem->setObjectName(QStringLiteral("laProfileProblem"));
  laProfileProblem->setStyleSheet(QStringLiteral("color: #b00000"));
  laProfileProblem->setWordWrap(true);
  btOk = new QPushButton(MapperText(kTextSave, QStringLiteral("Save")), bottom);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setDefault(true);
  btCancel = new QPushButton(MapperText(kTextCancel, QStringLiteral("Cancel")), bottom);
  btCancel->setObjectName(QStringLiteral("Button1"));
  bottomLayout->addWidget(edProfile, 1);
  bottomLayout->addWidget(btOk);
  bottomLayout->addWidget(btCancel);
  rightLayout->addWidget(bottom);
  rightLayout->addWidget(laProfileProblem);

  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  auto *outer = new QVBoxLayout(this);
  outer->addWidget(splitter);

  connect(edProfile, &QLineEdit::textChanged, this, [this] { edProfileChange(); });
  connect(btOk, &QPushButton::clicked, this, &TfmCSVMapper::Confirm);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The name was set before the signal was connected, so the first check has to be called here;
  // without it, Save would be enabled even for an empty name.
  edProfileChange();

  // Design size 617 x 352, no higher than the screen's work area.
  const int unit = fontMetrics().averageCharWidth();
  // Grows with the font and with the form. At an average character width of 7 the width is 770; at
  // 5 it would be 550, so 617 is used. A form 400 high asks for 460.
  QSize size(qMax(617, unit * 110), qMax(352, rows->sizeHint().height() + 60));
  if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  resize(size);
  // The form gets its full width plus 24, but at most half the dialog, so the preview keeps its
  // share. In a dialog 770 wide the limit is 385.
  scroll->setMinimumWidth(qMin(rows->sizeHint().width() + 24, size.width() / 2));
}

// Checks the name at each change. An empty reason means that the name will do: it enables Save and
// hides the message, so the button and the message cannot disagree.
void TfmCSVMapper::edProfileChange() {
  QString why;
  switch (CheckCSVProfileName(edProfile->text())) {
  case TProfileNameProblem::None:
    break;
  case TProfileNameProblem::Empty:
    why = MapperText(kTextNameEmpty, QStringLiteral("Enter a profile name to save the mapping."));
    break;
  case TProfileNameProblem::Invalid:
    why = MapperText(kTextNameInvalid,
                     QStringLiteral("A profile name cannot contain / \\ : * ? \" < > | or control "
                                    "characters, nor be \".\" or \"..\"."));
    break;
  }
  btOk->setEnabled(why.isEmpty());
  laProfileProblem->setText(why);
  laProfileProblem->setVisible(!why.isEmpty());
}

// Finds the box by the role's place in FStart.Roles. The result is null for a role that has no row
// in this dialog, so callers must check it.
QComboBox *TfmCSVMapper::RoleBox(TColumnRole role) const {
  for (qsizetype i = 0; i < FStart.Roles.size(); ++i)
    if (FStart.Roles[i].Role == role)
      return FRoleBoxes[i];
  return nullptr;
}

// Gathers the present state of the controls. It starts from a copy of FStart, so that the item
// lists and other values without a control stay with the indexes that refer to them.
TMappingSelections TfmCSVMapper::Selections() const {
  TMappingSelections s = FStart;
  // Reads the item's data and not its index, because a missing column is marked by its value while
  // its index depends on the number of columns.
  for (qsizetype i = 0; i < s.Roles.size(); ++i)
    s.Roles[i].Choice = FRoleBoxes[i]->currentData().toInt();
  s.AccountType = FAccountType->currentIndex();
  s.AccountID = FAccountID->text();
  s.BankID = FBankID->text();
  s.BranchID = FBranchID->text();
  s.Currency = FCurrency->currentIndex();
  return s;
}

// Meant for after acceptance: it writes the selections into the caller's configuration. The name
// is trimmed as in Confirm, so the name that was checked for overwriting is the one returned.
void TfmCSVMapper::ReadBack(TCSVConfig &config, QString &profileName) const {
  profileName = edProfile->text().trimmed();
  ConfigFromSelections(Selections(), config);
}

void TfmCSVMapper::Confirm() {
  // Save's enabled state stands for a usable name, so a call that does not come from the button is
  // held to the same rule.
  if (!btOk->isEnabled())
    return;
  const QString name = edProfile->text().trimmed();
  // The question is asked only when saving would replace a profile other than the current one. Any
  // answer but Yes, closing the box included, returns to the dialog with the entries kept.
  if (SaveOverwritesOtherProfile(FInput.ProfilesFolder, name, FInput.CurrentProfile) &&
      FServices.ShowMessage(
          this, QMessageBox::Question,
          FormatText(MapperText(kTextReplaceProfile,
                                QStringLiteral("A profile named \"%s\" exists already. Replace "
                                               "it?")),
                     name),
          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  accept();
}

// Runs the dialog and returns true only after Save. On false, the configuration and the name are
// still as the caller passed them.
bool TfmCSVMapper::DoCSVMapping(QWidget *parent, IDesktopServices &services,
                                const TMapperInput &input, TCSVConfig &config,
                                QString &profileName) {
  // Building the dialog works through the file's lines and may take a moment. Override cursors are
  // stacked, so each needs its own restore, and it must come before exec or the user would work in
  // the dialog under a wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TfmCSVMapper dialog(input, config, profileName, services, parent);
  QApplication::restoreOverrideCursor();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  dialog.ReadBack(config, profileName);
  return true;
}

// Takes the mapping from the workflow to the dialog and back. False means that the user cancelled,
// that the name was empty, or that ApplyMapping did not succeed.
bool ReviewMapping(QWidget *parent, IDesktopServices &services, TConversionWorkflow &workflow,
                   const QValidator *bankIDValidator, const QValidator *branchIDValidator,
                   const std::function<void(const std::function<void()> &)> &run) {
  // A local draft: edits to its configuration reach the workflow only through ApplyMapping below.
  TMappingDraft draft = workflow.MappingDraft();
  TMapperInput input;
  // Both lists are moved out and so must not be read from the draft again; its configuration and
  // names are still needed.
  input.Lines = std::move(draft.Lines);
  input.BodyLines = std::move(draft.BodyLines);
  input.ProfilesFolder = workflow.ProfilesFolder;
  input.CurrentProfile = draft.CurrentProfile;
  input.BankIDValidator = bankIDValidator;
  input.BranchIDValidator = branchIDValidator;
  QString name = draft.ProfileName;
  if (!TfmCSVMapper::DoCSVMapping(parent, services, input, draft.Config, name) || name.isEmpty())
    return false;
  // The workflow saves, selects and reloads; the list shows what it parsed.
  bool saved = false;
  // Captures the local variables by reference, so run has to finish the call before it returns. If
  // run does not call it at all, saved stays false and the mapping counts as not applied.
  const auto apply = [&] { saved = workflow.ApplyMapping(name, draft.Config); };
  // A caller may wrap the work, for instance to mark the window as busy; without a wrapper it is
  // done directly.
  if (run)
    run(apply);
  else
    apply();
  return saved;
}
