// The main window's editing aids: undo and redo of the user's marks and
// table edits, the recent files of the File menu, the column chooser of the
// list's header with the columns that are empty for every row hidden, the
// hint of the empty list, and the user guide of the Help menu.
#include "gui/MainWindow.h"

#include "app/AppTexts.h"
#include "gui/AccountMappingPanel.h"
#include "gui/DesktopServices.h"
#include "gui/MainTexts.h"
#include "gui/Mnemonics.h"
#include "gui/RenameTablesPage.h"
#include "gui/TransactionModel.h"
#include "gui/UndoCommands.h"
#include "infra/SettingsHelper.h"
#include "model/ParsedTransaction.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Mnemonic scopes of the window's numbering (see MainWindow.cpp).
constexpr int kFileMenuScope = 2;
constexpr int kHelpMenuScope = 4;
constexpr int kEditMenuScope = 6;

const QString kRecentFilesKey = QStringLiteral("recentfiles");
const QString kHiddenColumnsKey = QStringLiteral("hiddencolumns");

// The caption of a menu entry that names what it acts on: "Undo – Check".
QString WithSubject(const QString &caption, const QString &subject) {
  return subject.isEmpty() ? caption : caption + QStringLiteral(" \u2013 ") + subject;
}

} // namespace

void TfmMain::SetUpEditing() {
  // --- Undo and redo, first in the Edit menu ---
  FUndoStack = new QUndoStack(this);
  mnUndo = new QAction(this);
  mnUndo->setObjectName(QStringLiteral("mnUndo"));
  mnUndo->setShortcut(QKeySequence::Undo);
  mnRedo = new QAction(this);
  mnRedo->setObjectName(QStringLiteral("mnRedo"));
  mnRedo->setShortcut(QKeySequence::Redo);
  QAction *first = mnEdit->actions().value(0);
  mnEdit->insertActions(first, {mnUndo, mnRedo});
  mnEdit->insertSeparator(first);
  AddCaption(kTextUndo, QStringLiteral("Undo"), kEditMenuScope, [this](const QString &t) {
    FUndoCaption = t;
    UpdateUndoActions();
  });
  AddCaption(kTextRedo, QStringLiteral("Redo"), kEditMenuScope, [this](const QString &t) {
    FRedoCaption = t;
    UpdateUndoActions();
  });
  connect(mnUndo, &QAction::triggered, this, [this] {
    if (!FBusy)
      FUndoStack->undo();
  });
  connect(mnRedo, &QAction::triggered, this, [this] {
    if (!FBusy)
      FUndoStack->redo();
  });
  connect(FUndoStack, &QUndoStack::indexChanged, this, &TfmMain::UpdateUndoActions);
  connect(
      FListModel, &TTransactionModel::CheckMarkSet, this, [this](TParsedTransaction *t, bool was) {
        std::vector<TMarkState> before = CaptureMarks(FWorkflow, {t});
        std::vector<TMarkState> after = before;
        before.front().Checked = was;
        FUndoStack->push(new TMarksCommand(FWorkflow, std::move(before), std::move(after),
                                           StripMnemonic(was ? mnUncheck->text() : mnCheck->text()),
                                           [this] { MarksChanged(true); }));
      });

  // Edits of the account and rename tables, recorded where they are
  // committed; undoing one in a rename table runs the rules again.
  const auto watch = [this](QTableView *view, std::function<void()> changed) {
    auto *delegate = new TUndoDelegate(
        view->itemDelegate(),
        [this, changed](QAbstractItemModel *model, const QModelIndex &index, const QVariant &before,
                        const QVariant &after) {
          const QString subject =
              model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
          FUndoStack->push(new TCellEditCommand(model, index, before, after, subject, changed));
        },
        view);
    view->setItemDelegate(delegate);
  };
  watch(paAccountTable->View(), {});
  for (int i = 0; i < 3; ++i)
    watch(paRenameTables->View(i), [this] { paRenameTables->LeaveTable(); });
  // Rows added to or removed from a rename table, named by the button.
  const auto rows = [this](int table, const QList<TRenameRow> &list, bool added) {
    QPushButton *button =
        added ? paRenameTables->AddButton(table) : paRenameTables->RemoveButton(table);
    FUndoStack->push(new TRenameRowsCommand(paRenameTables->Model(table), list, added,
                                            StripMnemonic(button->text()),
                                            [this] { paRenameTables->LeaveTable(); }));
  };
  connect(paRenameTables, &TRenameTablesPage::RowsAdded, this,
          [rows](int table, const QList<TRenameRow> &list) { rows(table, list, true); });
  connect(paRenameTables, &TRenameTablesPage::RowsRemoved, this,
          [rows](int table, const QList<TRenameRow> &list) { rows(table, list, false); });

  // --- Recent files, under Load... in the File menu ---
  mnRecent = new QMenu(this);
  mnRecent->setObjectName(QStringLiteral("mnRecent"));
  mnFile->insertMenu(mnSave, mnRecent);
  AddCaption(kTextRecentFiles, QStringLiteral("Recent Files"), kFileMenuScope,
             [this](const QString &t) { mnRecent->setTitle(t); });
  AddCaption(kTextClearRecentFiles, QStringLiteral("Clear List"), 0,
             [this](const QString &) { BuildRecentMenu(); });
  BuildRecentMenu();

  // --- The user guide, first in the Help menu ---
  mnUserGuide = new QAction(this);
  mnUserGuide->setObjectName(QStringLiteral("mnUserGuide"));
  mnUserGuide->setShortcut(QKeySequence::HelpContents);
  mnHelp->insertAction(mnHelp->actions().value(0), mnUserGuide);
  AddCaption(kTextUserGuide, QStringLiteral("User Guide"), kHelpMenuScope,
             [this](const QString &t) { mnUserGuide->setText(t); });
  connect(mnUserGuide, &QAction::triggered, this, &TfmMain::OpenUserGuide);

  // --- Columns: the chooser on the header, empty columns hidden ---
  FColumnChosen.assign(TTransactionModel::kColumnCount, true);
  QHeaderView *header = lvImport->horizontalHeader();
  // Deposit and Withdrawal repeat the amount split in two: they follow the
  // memo, so that a narrow list still shows date, amount, payee and memo.
  for (int c : {TTransactionModel::colDeposit, TTransactionModel::colWithdrawal})
    header->moveSection(header->visualIndex(c), header->visualIndex(TTransactionModel::colMemo));
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint &at) { ColumnChooser()->popup(header->mapToGlobal(at)); });
  connect(FListModel, &TTransactionModel::FilledColumnsChanged, this,
          &TfmMain::ApplyColumnVisibility);

  // --- The hint of the empty list ---
  laDropHint = new QLabel(lvImport->viewport());
  laDropHint->setObjectName(QStringLiteral("laDropHint"));
  laDropHint->setAlignment(Qt::AlignCenter);
  laDropHint->setWordWrap(true);
  laDropHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  laDropHint->setForegroundRole(QPalette::PlaceholderText);
  auto *hintLayout = new QVBoxLayout(lvImport->viewport());
  hintLayout->addWidget(laDropHint, 0, Qt::AlignCenter);
  AddCaption(kTextDropHint,
             QStringLiteral("Drop statement files here, or use Browse or Paste above."), 0,
             [this](const QString &t) { laDropHint->setText(t); });
  connect(FListModel, &QAbstractItemModel::modelReset, this, &TfmMain::UpdateDropHint);
  ApplyColumnVisibility();
  UpdateDropHint();
}

void TfmMain::ReadEditingSettings() {
  QStringList recent;
  AppStorage().ReadStringList(kRecentFilesKey, recent);
  FRecentFiles = recent.mid(0, kMaxRecentFiles);
  BuildRecentMenu();
  const QStringList hidden =
      AppStorage().ReadString(kHiddenColumnsKey, QString()).split(QLatin1Char(','));
  FColumnChosen.assign(TTransactionModel::kColumnCount, true);
  for (const QString &id : hidden) {
    const int c = TTransactionModel::ColumnById(id.trimmed());
    if (c > TTransactionModel::colRow)
      FColumnChosen[static_cast<std::size_t>(c)] = false;
  }
  ApplyColumnVisibility();
}

// ---------------------------------------------------------------------------
// Undo and redo

void TfmMain::UpdateUndoActions() {
  if (!FUndoStack || !mnUndo)
    return;
  mnUndo->setText(WithSubject(FUndoCaption, FUndoStack->undoText()));
  mnRedo->setText(WithSubject(FRedoCaption, FUndoStack->redoText()));
  mnUndo->setEnabled(FUndoStack->canUndo());
  mnRedo->setEnabled(FUndoStack->canRedo());
}

void TfmMain::ChangeMarks(const QList<TParsedTransaction *> &list, const QString &caption,
                          const std::function<void()> &change) {
  std::vector<TMarkState> before = CaptureMarks(FWorkflow, list);
  change();
  std::vector<TMarkState> after = CaptureMarks(FWorkflow, list);
  bool same = true;
  for (std::size_t i = 0; i < before.size() && same; ++i)
    same = before[i].Checked == after[i].Checked && before[i].SignChanged == after[i].SignChanged;
  bool signs = false;
  for (std::size_t i = 0; i < before.size() && !signs; ++i)
    signs = before[i].SignChanged != after[i].SignChanged;
  MarksChanged(signs);
  if (same)
    return;
  FUndoStack->push(new TMarksCommand(FWorkflow, std::move(before), std::move(after),
                                     StripMnemonic(caption), [this] { MarksChanged(true); }));
}

void TfmMain::MarksChanged(bool signs) {
  FListModel->CellsChanged();
  // A sign moves the amount between the Deposit and Withdrawal columns.
  if (signs)
    FListModel->UpdateFilledColumns();
  ScheduleStatusUpdate();
}

// ---------------------------------------------------------------------------
// Recent files

void TfmMain::AddRecentFiles(const QStringList &files) {
  QStringList list = FRecentFiles;
  for (auto it = files.crbegin(); it != files.crend(); ++it) {
    const QString path = QFileInfo(*it).absoluteFilePath();
    list.removeAll(path);
    list.prepend(path);
  }
  FRecentFiles = list.mid(0, kMaxRecentFiles);
  AppStorage().WriteStringList(kRecentFilesKey, FRecentFiles);
  BuildRecentMenu();
}

void TfmMain::BuildRecentMenu() {
  if (!mnRecent)
    return;
  mnRecent->clear();
  int n = 0;
  for (const QString &path : std::as_const(FRecentFiles)) {
    ++n;
    // "&1 /home/…/statement.csv": a digit to choose it by, the whole path
    // in the hover help.
    const QString shown =
        QDir::toNativeSeparators(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction *a = mnRecent->addAction(
        (n < 10 ? QStringLiteral("&%1  ").arg(n) : QStringLiteral("%1  ").arg(n)) + shown);
    a->setObjectName(QStringLiteral("mnRecent_%1").arg(n));
    a->setToolTip(QDir::toNativeSeparators(path));
    connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  mnRecent->addSeparator();
  QAction *clear = mnRecent->addAction(Text(kTextClearRecentFiles, QStringLiteral("Clear List")));
  clear->setObjectName(QStringLiteral("mnClearRecent"));
  clear->setEnabled(!FRecentFiles.isEmpty());
  connect(clear, &QAction::triggered, this, &TfmMain::ClearRecentFiles);
  mnRecent->setEnabled(!FRecentFiles.isEmpty());
}

void TfmMain::OpenRecentFile(const QString &path) {
  if (FBusy)
    return;
  if (!QFileInfo(path).isFile()) {
    FRecentFiles.removeAll(path);
    AppStorage().WriteStringList(kRecentFilesKey, FRecentFiles);
    BuildRecentMenu();
    const QString text = FormatText(
        Text(kTextRecentFileGone,
             QStringLiteral("%s is no longer there; it was taken off the recent files.")),
        QDir::toNativeSeparators(path));
    SetStatusMessage(text);
    FServices.ShowMessage(this, QMessageBox::Warning, text);
    return;
  }
  LoadFiles({path});
}

void TfmMain::ClearRecentFiles() {
  FRecentFiles.clear();
  AppStorage().WriteStringList(kRecentFilesKey, FRecentFiles);
  BuildRecentMenu();
}

// ---------------------------------------------------------------------------
// Columns

QMenu *TfmMain::ColumnChooser() {
  if (!mnColumns) {
    mnColumns = new QMenu(this);
    mnColumns->setObjectName(QStringLiteral("mnColumns"));
  }
  mnColumns->clear();
  // The columns in the order the header shows them; those empty for every
  // row follow under a line, marked as empty (they show once they hold
  // something, if chosen).
  const QString emptyFormat = Text(kTextColumnEmpty, QStringLiteral("%s (empty)"));
  QHeaderView *header = lvImport->horizontalHeader();
  for (bool filledPart : {true, false}) {
    if (!filledPart)
      mnColumns->addSeparator();
    for (int v = 0; v < TTransactionModel::kColumnCount; ++v) {
      const int c = header->logicalIndex(v);
      const bool filled = FListModel->ColumnFilled(c);
      if (filled != filledPart)
        continue;
      const QString caption = FListModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      QAction *a = mnColumns->addAction(filled ? caption : FormatText(emptyFormat, caption));
      a->setObjectName(QStringLiteral("mnColumn_") + TTransactionModel::ColumnId(c));
      a->setCheckable(true);
      a->setChecked(ColumnChosen(c));
      // The row number carries the check marks: it always shows.
      a->setEnabled(c != TTransactionModel::colRow);
      connect(a, &QAction::toggled, this, [this, c](bool on) { SetColumnChosen(c, on); });
    }
  }
  return mnColumns;
}

bool TfmMain::ColumnChosen(int column) const {
  return column >= 0 && column < static_cast<int>(FColumnChosen.size()) &&
         FColumnChosen[static_cast<std::size_t>(column)];
}

void TfmMain::SetColumnChosen(int column, bool shown) {
  if (column <= TTransactionModel::colRow || column >= TTransactionModel::kColumnCount ||
      ColumnChosen(column) == shown)
    return;
  FColumnChosen[static_cast<std::size_t>(column)] = shown;
  QStringList hidden;
  for (int c = 0; c < TTransactionModel::kColumnCount; ++c)
    if (!ColumnChosen(c))
      hidden.append(TTransactionModel::ColumnId(c));
  AppStorage().WriteString(kHiddenColumnsKey, hidden.join(QLatin1Char(',')));
  AppStorage().Flush();
  ApplyColumnVisibility();
}

void TfmMain::ApplyColumnVisibility() {
  if (!FListModel || FColumnChosen.empty())
    return;
  bool shown = false;
  for (int c = 0; c < TTransactionModel::kColumnCount; ++c) {
    const bool hide = !ColumnChosen(c) || !FListModel->ColumnFilled(c);
    if (lvImport->isColumnHidden(c) == hide)
      continue;
    lvImport->setColumnHidden(c, hide);
    // A column that comes into view gets the width of what it holds.
    if (!hide && FListModel->rowCount() > 0) {
      lvImport->resizeColumnToContents(c);
      shown = true;
    }
  }
  if (shown)
    FitColumns();
}

void TfmMain::FitColumns() {
  const QFontMetrics fm(lvImport->font());
  // The payee, memo and other free texts take the width of their heading
  // and cells between about eight and twenty characters (a longer text is
  // shortened): a long payee or heading does not push the memo out of a
  // narrow list.
  const int narrowest = fm.averageCharWidth() * 8;
  const int widest = fm.averageCharWidth() * 20;
  QStyle *style = lvImport->style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvImport) + 1;
  // The cells of the first rows (those in view) say what the column needs.
  const int sample = std::min(FListModel->rowCount(), 200);
  static constexpr int kFreeText[] = {
      TTransactionModel::colName, TTransactionModel::colMemo, TTransactionModel::colReference,
      TTransactionModel::colAccount, TTransactionModel::colSecurity};
  if (sample > 0)
    for (int c : kFreeText) {
      if (lvImport->isColumnHidden(c))
        continue;
      // The heading as far as the limit allows, then the cells.
      int needed = fm.horizontalAdvance(FListModel->headerData(c, Qt::Horizontal).toString());
      for (int r = 0; r < sample; ++r)
        needed = std::max(
            needed, fm.horizontalAdvance(FListModel->data(FListModel->index(r, c)).toString()));
      lvImport->setColumnWidth(c, std::clamp(needed + 4 * margin, narrowest, widest));
    }
  // Every other column at least as wide as its heading (with room for the
  // sort mark): German and Russian headings are longer than the figures.
  QHeaderView *header = lvImport->horizontalHeader();
  for (int c = 0; c < TTransactionModel::kColumnCount; ++c)
    if (!lvImport->isColumnHidden(c) &&
        std::find(std::begin(kFreeText), std::end(kFreeText), c) == std::end(kFreeText) &&
        lvImport->columnWidth(c) < header->sectionSizeHint(c))
      lvImport->setColumnWidth(c, header->sectionSizeHint(c));
  const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, lvImport);
  const int wanted = fm.horizontalAdvance(QStringLiteral("000000")) + box + 4 * margin + 4;
  if (lvImport->columnWidth(TTransactionModel::colRow) < wanted)
    lvImport->setColumnWidth(TTransactionModel::colRow, wanted);
}

// ---------------------------------------------------------------------------
// The empty list and the user guide

void TfmMain::UpdateDropHint() {
  if (laDropHint)
    laDropHint->setVisible(FListModel->rowCount() == 0);
}

void TfmMain::OpenUserGuide() {
  const QString guide = UserGuidePath(QCoreApplication::applicationDirPath());
  if (guide.isEmpty()) {
    SetStatusMessage(Text(kTextUserGuideMissing,
                          QStringLiteral("The user guide was not found with the program.")));
    return;
  }
  if (!FServices.OpenDocument(guide))
    SetStatusMessage(FormatText(
        Text(kTextUserGuideFailed,
             QStringLiteral("The user guide %s could not be opened: the desktop has no program "
                            "for it.")),
        QDir::toNativeSeparators(guide)));
}
