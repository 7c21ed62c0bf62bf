// The main window's loading side: Browse, Enter, Paste and dropped files,
// the reloads that option changes ask for, the transaction list with its
// selection bar and Edit menu, and the two source views.
#include "gui/MainWindow.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "gui/DesktopServices.h"
#include "gui/InputOptionsPanel.h"
#include "gui/MainTexts.h"
#include "gui/OutputOptionsPanel.h"
#include "gui/SourceViews.h"
#include "gui/TransactionModel.h"
#include "infra/Progress.h"
#include "model/ParsedTransaction.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Caption numbers of the list's columns, in column order.
struct TColumnCaption {
  int Key;
  const char *English;
  bool DropColon;
};

const TColumnCaption kColumnCaptions[TTransactionModel::kColumnCount] = {
    {10017, "Row #", false},    {10019, "Date", false},         {10022, "Amount", false},
    {10500, "Deposit", false},  {10501, "Withdrawal", false},   {10426, "Name (Payee/r)", false},
    {10073, "Memo", false},     {10062, "Doc/Check #", false},  {10053, "Unique Trans. ID", false},
    {10433, "Currency:", true}, {10071, "Bank ID", false},      {10064, "DEBIT/CREDIT", false},
    {10550, "Account", false},  {10070, "Account Type", false}, {10067, "Account #", false},
    {10068, "Balance", false},  {10970, "Action", false},       {10971, "Security", false},
    {10972, "Quantity", false}, {10973, "Price", false},
};

// A job shorter than this shows no progress dialog.
constexpr int kProgressDelayMs = 400;

// Mnemonic scopes of the captions added here (the window's own numbering).
constexpr int kMenuBarScope = 1;
constexpr int kEditMenuScope = 6;

QString WithoutColon(QString s) {
  s = s.trimmed();
  while (s.endsWith(QLatin1Char(':')))
    s.chop(1);
  return s.trimmed();
}

} // namespace

void TfmMain::SetUpLoading() {
  setAcceptDrops(true);

  FListModel = new TTransactionModel(FWorkflow.transactions, this);
  lvImport->setModel(FListModel);
  FTableModel = new TSourceTableModel(this);
  tbTableView->setModel(FTableModel);
  FRawModel = new TRawLinesModel(this);
  meRawView->setModel(FRawModel);

  for (int i = 0; i < TTransactionModel::kColumnCount; ++i)
    FColumnCaptions.append(QString());
  for (int i = 0; i < TTransactionModel::kColumnCount; ++i) {
    const TColumnCaption &c = kColumnCaptions[i];
    AddCaption(c.Key, QString::fromUtf8(c.English), 0, [this, i, c](const QString &t) {
      FColumnCaptions[i] = c.DropColon ? WithoutColon(t) : t;
      FListModel->SetCaptions(FColumnCaptions);
    });
  }

  // The header sorts; the workflow's own order stays what Convert writes.
  QHeaderView *header = lvImport->horizontalHeader();
  header->setSortIndicator(-1, Qt::AscendingOrder);
  connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
    Qt::SortOrder order = Qt::AscendingOrder;
    if (FListModel->SortColumn() == section && FListModel->SortOrder() == Qt::AscendingOrder)
      order = Qt::DescendingOrder;
    header->setSortIndicator(section, order);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FListModel->sort(section, order);
    QGuiApplication::restoreOverrideCursor();
  });

  connect(lvImport->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateSelectionBar(); });
  connect(FListModel, &QAbstractItemModel::modelReset, this, [this] { UpdateSelectionBar(); });

  // The Edit menu, between File and Language.
  mnEdit = new QMenu(this);
  mnEdit->setObjectName(QStringLiteral("mnEdit"));
  menuBar()->insertMenu(mnLanguage->menuAction(), mnEdit);
  mnSelectAll = mnEdit->addAction(QString());
  mnSelectAll->setObjectName(QStringLiteral("mnSelectAll"));
  mnSelectAll->setShortcut(QKeySequence::SelectAll);
  mnSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  lvImport->addAction(mnSelectAll);
  mnEdit->addSeparator();
  mnCheck = mnEdit->addAction(QString());
  mnCheck->setObjectName(QStringLiteral("mnCheck"));
  mnUncheck = mnEdit->addAction(QString());
  mnUncheck->setObjectName(QStringLiteral("mnUncheck"));
  mnChangeSign = mnEdit->addAction(QString());
  mnChangeSign->setObjectName(QStringLiteral("mnChangeSign"));
  mnEdit->addSeparator();
  mnCopy = mnEdit->addAction(QString());
  mnCopy->setObjectName(QStringLiteral("mnCopy"));
  mnCopy->setShortcut(QKeySequence::Copy);
  mnCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  lvImport->addAction(mnCopy);
  AddCaption(10033, QStringLiteral("Edit"), kMenuBarScope,
             [this](const QString &t) { mnEdit->setTitle(t); });
  AddCaption(10551, QStringLiteral("Select All"), kEditMenuScope,
             [this](const QString &t) { mnSelectAll->setText(t); });
  AddCaption(kTextCheck, QStringLiteral("Check"), kEditMenuScope,
             [this](const QString &t) { mnCheck->setText(t); });
  AddCaption(kTextUncheck, QStringLiteral("Uncheck"), kEditMenuScope,
             [this](const QString &t) { mnUncheck->setText(t); });
  AddCaption(10205, QStringLiteral("Change + / -"), kEditMenuScope,
             [this](const QString &t) { mnChangeSign->setText(t); });
  AddCaption(10552, QStringLiteral("Copy"), kEditMenuScope,
             [this](const QString &t) { mnCopy->setText(t); });
  connect(mnSelectAll, &QAction::triggered, this, [this] { lvImport->selectAll(); });
  connect(mnCheck, &QAction::triggered, this, [this] { CheckSelected(true); });
  connect(mnUncheck, &QAction::triggered, this, [this] { CheckSelected(false); });
  connect(mnChangeSign, &QAction::triggered, this, &TfmMain::ChangeSignOfSelected);
  connect(mnCopy, &QAction::triggered, this, &TfmMain::CopySelected);
  connect(btCheckAmountSign, &QPushButton::clicked, this, [this] { CheckSelected(true); });
  connect(btUncheckAmountSign, &QPushButton::clicked, this, [this] { CheckSelected(false); });
  connect(btChangeAmountSign, &QPushButton::clicked, this, &TfmMain::ChangeSignOfSelected);
  auto *space = new QShortcut(QKeySequence(Qt::Key_Space), lvImport);
  space->setContext(Qt::WidgetShortcut);
  connect(space, &QShortcut::activated, this, &TfmMain::ToggleSelectedChecks);

  FWorkflow.OnMessage = [this](TMessageKind kind, const QString &text) {
    ShowWorkflowMessage(kind, text);
  };
  FWorkflow.OnTableHeader = [this](const QStringList &names) { FTableModel->BeginParse(names); };
  FWorkflow.OnTableRow = [this](int rowIndex, const QStringList &) {
    FTableModel->AddRow(rowIndex);
  };
  UpdateSelectionBar();
  ConnectReadViews();
  SetUpEditing();
}

void TfmMain::ConnectLoadSignals() {
  connect(edFileName, &QLineEdit::returnPressed, this, [this] {
    const QString name = edFileName->text().trimmed();
    if (!name.isEmpty())
      LoadFiles({QDir::fromNativeSeparators(name)});
  });
  connect(btBrowse, &QPushButton::clicked, this, &TfmMain::Browse);
  connect(btPaste, &QPushButton::clicked, this, &TfmMain::PasteFromClipboard);

  // The year box reloads when its value is committed (Enter, arrows,
  // leaving it), not on every keystroke.
  paLeft->Year()->setKeyboardTracking(false);
  connect(paLeft->Year(), &QSpinBox::valueChanged, this, [this] { ReloadLoaded(); });
  connect(paLeft->NoBodyDetection(), &QCheckBox::toggled, this, [this] { ReloadLoaded(); });
  connect(paLeft->InputEncoding(), &QComboBox::currentIndexChanged, this,
          [this] { ReloadLoaded(true); });
  for (QComboBox *c : {paLeft->FieldSeparator(), paLeft->DetectCreditCard()})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ReloadLoaded(); });
  // An order picked by hand is read as picked, even where the file's own
  // notation would suggest the other.
  connect(paLeft->InputDateFormat(), &QComboBox::currentIndexChanged, this, [this] {
    if (!FShowingOptions)
      FDateOrderChosen = true;
    ReloadLoaded();
  });
  connect(cbProfile, &QComboBox::currentIndexChanged, this, [this] {
    if (FShowingOptions || FWorkflow.Sources.isEmpty())
      return;
    RunJob([this] { FWorkflow.SelectProfile(FWorkflow.options.CurrentProfile); });
  });

  // Display settings change cells only: marks and signs stay.
  connect(cbShowDateFormat, &QComboBox::currentIndexChanged, this, [this] {
    TParsedTransactionView::SetViewDateFormat(cbShowDateFormat->currentText());
    FListModel->CellsChanged();
  });
  connect(paRight->AmountDecimals(), &QSpinBox::valueChanged, this,
          [this](int decimals) { FListModel->SetAmountDecimals(decimals); });
  FListModel->SetAmountDecimals(paRight->AmountDecimals()->value());
  TParsedTransactionView::SetViewDateFormat(cbShowDateFormat->currentText());
}

// ---------------------------------------------------------------------------
// Loading

void TfmMain::ShowWorkflowMessage(TMessageKind kind, const QString &text) {
  switch (kind) {
  case TMessageKind::Warning:
    if (FBusy)
      FJobWarnings.append(text);
    else
      SetHint(text, true);
    break;
  case TMessageKind::Information:
  case TMessageKind::Error: {
    // A box during a job: the job's progress dialog keeps out of its way
    // (it would cover the box and take its input) until the box is closed.
    QProgressDialog *dialog = FJobDialog;
    const bool shown = dialog && dialog->isVisible();
    if (dialog) {
      dialog->setMinimumDuration(std::numeric_limits<int>::max());
      dialog->hide();
    }
    FServices.ShowMessage(
        this, kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information, text);
    if (dialog && FJobDialog == dialog) {
      dialog->setMinimumDuration(kProgressDelayMs);
      if (shown)
        dialog->show();
    }
    break;
  }
  }
}

bool TfmMain::RunJob(const std::function<void()> &job) {
  // One job at a time: nothing that clears or reloads starts while one runs.
  if (FBusy)
    return false;
  FBusy = true;
  FJobWarnings.clear();
  FWorkflow.HelpText.clear();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  lvImport->selectionModel()->clear();
  UpdateSelectionBar();
  // The views let go of the transactions before the workflow replaces them;
  // the table view collects the rows of the new parse.
  FTableModel->Hide();
  FListModel->BeginReplace();
  const quint64 clearings = FWorkflow.Clearings;
  // What a job cancelled after it cleared the list brings back: the sources
  // with their lines (shared, not copied) and the user's marks by input and
  // line.
  const QList<TLoadedSource> previousSources = FWorkflow.Sources;
  QSet<quint64> unchecked, signChanged;
  const auto key = [](const TParsedTransaction *t) {
    return (static_cast<quint64>(static_cast<quint32>(t->Source())) << 32) |
           static_cast<quint32>(t->SourceLine());
  };
  for (const TParsedTransaction *t : std::as_const(FWorkflow.transactions)) {
    if (!t->Selected())
      unchecked.insert(key(t));
    if (FWorkflow.SignChanged(t))
      signChanged.insert(key(t));
  }
  bool canceled = false;
  bool unchanged = false;
  {
    // The window keeps painting through the progress hook; the dialog is
    // window-modal, so nothing in the window can be used meanwhile.
    QProgressDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLabelText(Text(10553, QStringLiteral("Reading the statement...")));
    dialog.setRange(0, 100);
    dialog.setMinimumDuration(kProgressDelayMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    FJobDialog = &dialog;
    {
      TProgress progress([this, &dialog](int percent) {
        dialog.setValue(percent);
        QCoreApplication::processEvents();
        return !dialog.wasCanceled() && !FCloseRequested;
      });
      job();
      canceled = TProgress::Canceled();
      FLongestProgressGap = progress.LongestGap();
    }
    // Showing the result (a sort re-applied to a million rows takes
    // seconds, and so does fitting the columns) keeps the dialog painting;
    // it cannot be cancelled.
    TProgress showing([&dialog](int percent) {
      dialog.setValue(percent);
      QCoreApplication::processEvents();
      return true;
    });
    // A job that cleared nothing (a file could not be read, or it was
    // cancelled while reading) leaves the loaded work and its views as they
    // were.
    unchanged = FWorkflow.Clearings == clearings;
    if (canceled && unchanged) {
      FWorkflow.HelpText =
          Text(10660, QStringLiteral("Loading was cancelled; what was loaded before stays."));
    } else if (canceled) {
      // A load cancelled after it cleared leaves nothing half read: what was
      // loaded before is parsed again from its lines, with the user's marks.
      FWorkflow.ClearListView();
      FWorkflow.Sources = previousSources;
      FWorkflow.RawLines.clear();
      if (!previousSources.isEmpty()) {
        FWorkflow.ReloadFile(false);
        QList<TParsedTransaction *> turned;
        for (TParsedTransaction *t : std::as_const(FWorkflow.transactions)) {
          if (unchecked.contains(key(t)))
            t->SetSelected(false);
          if (signChanged.contains(key(t)))
            turned.append(t);
        }
        if (!turned.isEmpty())
          FWorkflow.ChangeSign(turned);
      }
      FWorkflow.HelpText =
          Text(10660, QStringLiteral("Loading was cancelled; what was loaded before stays."));
    }
    FListModel->EndReplace();
    TProgress::Step(0, 0);
    ShowLoadResult(unchanged);
    if (canceled)
      SetStatusMessage(FWorkflow.HelpText);
    FJobDialog = nullptr;
  }
  QGuiApplication::restoreOverrideCursor();
  FBusy = false;
  UpdateSelectionBar();
  UpdateStatusBar();
  if (FCloseRequested)
    QTimer::singleShot(0, this, &QWidget::close);
  return !canceled;
}

void TfmMain::ShowLoadResult(bool unchanged) {
  if (FWorkflow.Sources.isEmpty())
    FTableModel->Clear();
  else if (unchanged)
    FTableModel->Show();
  else
    FTableModel->EndParse(FWorkflow.Sources.last().Lines, FWorkflow.conf.CFieldSeparator);
  TProgress::Step(0, 0);
  FRawModel->SetLines(FWorkflow.RawLines);
  TProgress::Step(0, 0);
  // Column by column, so that the progress dialog paints in between.
  for (QTableView *view : {lvImport, tbTableView}) {
    const int columns = view->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
      if (!view->isColumnHidden(c))
        view->resizeColumnToContents(c);
      TProgress::Step(c, columns);
    }
  }
  FitColumns();

  ShowReadReports();
  if (!unchanged && !FWorkflow.Sources.isEmpty()) {
    QStringList labels;
    for (const TLoadedSource &source : std::as_const(FWorkflow.Sources))
      labels.append(source.Label);
    SetStatusMessage(FormatText(Text(kTextStatusLoaded, QStringLiteral("Loaded %s")),
                                labels.join(QStringLiteral(", "))));
  }

  QStringList help;
  if (!FWorkflow.HelpText.isEmpty())
    help.append(FWorkflow.HelpText);
  help.append(FJobWarnings);
  FJobWarnings.clear();
  if (!help.isEmpty())
    SetHint(help.join(QLatin1Char('\n')), true);

  ShowMappingState();
  // A save scrolls the option panel down to its Show folder button; a new
  // statement brings back its top, with the profile box that reads it.
  paLeft->verticalScrollBar()->setValue(0);
  const bool loaded = !FWorkflow.Sources.isEmpty();
  btConvert->setEnabled(!FWorkflow.transactions.isEmpty());
  mnSave->setEnabled(!FWorkflow.transactions.isEmpty());
  if (!loaded)
    return;
  if (FWorkflow.transactions.isEmpty()) {
    pcMain->setCurrentWidget(tsSource);
    pcSource->setCurrentIndex(1);
  } else {
    pcMain->setCurrentWidget(tsTransactions);
    pcSource->setCurrentIndex(0);
  }
}

void TfmMain::LoadFiles(const QStringList &files) {
  if (files.isEmpty() || FBusy)
    return;
  OptionsChanged();
  const QString before = edFileName->text();
  edFileName->blockSignals(true);
  edFileName->setText(QDir::toNativeSeparators(files.first()));
  edFileName->blockSignals(false);
  OptionsChanged();
  const quint64 clearings = FWorkflow.Clearings;
  bool read = false;
  const bool finished = RunJob([this, files, &read] { read = FWorkflow.LoadSourceFiles(files); });
  // Cancelled, or no file read: the file box names what is still loaded.
  if ((!finished || !read) && !FBusy) {
    edFileName->blockSignals(true);
    edFileName->setText(before);
    edFileName->blockSignals(false);
    OptionsChanged();
    return;
  }
  // A new statement: a new history, and the files join the recent ones.
  if (FWorkflow.Clearings != clearings && !FWorkflow.Sources.isEmpty()) {
    FUndoStack->clear();
    AddRecentFiles(files);
  }
}

void TfmMain::PasteFromClipboard() {
  if (FBusy)
    return;
  OptionsChanged();
  const QString text = QGuiApplication::clipboard()->text();
  bool read = false;
  QString why;
  const bool finished =
      RunJob([this, &text, &read, &why] { read = FWorkflow.LoadClipboardText(text, &why); });
  // The pasted text replaced the file: the file box no longer names what is
  // loaded, and the save dialog proposes no file's name.
  if (finished && read) {
    FUndoStack->clear();
    edFileName->blockSignals(true);
    edFileName->clear();
    edFileName->blockSignals(false);
    OptionsChanged();
  }
  // An empty clipboard has been told by the workflow; text that is no
  // statement is refused before it is read, with the reason.
  if (finished && !read && !text.isEmpty())
    FServices.ShowMessage(
        this, QMessageBox::Critical,
        why.isEmpty()
            ? Text(10203, QStringLiteral("Could not parse what is in clipboard"))
            : FormatText(Text(10760, QStringLiteral("The pasted text was not read: %s")), why));
}

void TfmMain::ReloadLoaded(bool reread) {
  if (FShowingOptions || FBusy || FWorkflow.Sources.isEmpty())
    return;
  OptionsChanged();
  RunJob([this, reread] { FWorkflow.ReloadFile(reread); });
}

void TfmMain::StartWithFiles(const QString &profile, const QStringList &files) {
  if (!profile.isEmpty()) {
    const int i = cbProfile->findText(profile);
    if (i > 0) {
      cbProfile->setCurrentIndex(i);
      OptionsChanged();
    }
  }
  FStartFiles = files;
  QTimer::singleShot(0, this, &TfmMain::LoadStartFiles);
}

void TfmMain::LoadStartFiles() {
  const QStringList files = FStartFiles;
  if (files.isEmpty())
    return;
  if (FBusy) {
    QTimer::singleShot(kProgressDelayMs, this, &TfmMain::LoadStartFiles);
    return;
  }
  FStartFiles.clear();
  LoadFiles(files);
}

void TfmMain::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls() && !FBusy)
    event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent *event) {
  QStringList files;
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files.append(url.toLocalFile());
  if (files.isEmpty())
    return;
  event->acceptProposedAction();
  // Loading after the drop has finished keeps the source application free.
  QTimer::singleShot(0, this, [this, files] { LoadFiles(files); });
}

// ---------------------------------------------------------------------------
// The list and its selection

QList<TParsedTransaction *> TfmMain::SelectedTransactions() const {
  QList<TParsedTransaction *> list;
  const QModelIndexList rows = lvImport->selectionModel()->selectedRows();
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(rows.size()));
  for (const QModelIndex &i : rows)
    order.push_back(i.row());
  std::sort(order.begin(), order.end());
  list.reserve(static_cast<qsizetype>(order.size()));
  for (int row : order)
    if (TParsedTransaction *t = FListModel->At(row))
      list.append(t);
  return list;
}

void TfmMain::UpdateSelectionBar() {
  const bool any = lvImport->selectionModel() && lvImport->selectionModel()->hasSelection();
  for (QPushButton *b : {btCheckAmountSign, btUncheckAmountSign, btChangeAmountSign})
    b->setEnabled(any && !FBusy);
  for (QAction *a : {mnCheck, mnUncheck, mnChangeSign, mnCopy})
    if (a)
      a->setEnabled(any && !FBusy);
}

void TfmMain::CheckSelected(bool checked) {
  const QList<TParsedTransaction *> list = SelectedTransactions();
  ChangeMarks(list, checked ? mnCheck->text() : mnUncheck->text(), [&list, checked] {
    for (TParsedTransaction *t : list)
      t->SetSelected(checked);
  });
}

void TfmMain::ToggleSelectedChecks() {
  const QList<TParsedTransaction *> list = SelectedTransactions();
  ChangeMarks(list, mnCheck->text() + QStringLiteral(" / ") + mnUncheck->text(), [&list] {
    for (TParsedTransaction *t : list)
      t->SetSelected(!t->Selected());
  });
}

void TfmMain::ChangeSignOfSelected() {
  const QList<TParsedTransaction *> list = SelectedTransactions();
  if (list.isEmpty())
    return;
  ChangeMarks(list, mnChangeSign->text(), [this, &list] { FWorkflow.ChangeSign(list); });
}

QString TfmMain::SelectedRowsText() const {
  QString text;
  const QModelIndexList rows = lvImport->selectionModel()->selectedRows();
  std::vector<int> order;
  for (const QModelIndex &i : rows)
    order.push_back(i.row());
  std::sort(order.begin(), order.end());
  for (int row : order) {
    const TParsedTransaction *t = FListModel->At(row);
    if (!t)
      continue;
    QStringList cells;
    for (int c = 0; c < TTransactionModel::kColumnCount; ++c)
      cells.append(FListModel->CellText(*t, c));
    text += cells.join(QLatin1Char('\t'));
    text += QLatin1Char('\n');
  }
  return text;
}

void TfmMain::CopySelected() {
  const QString text = SelectedRowsText();
  if (!text.isEmpty())
    QGuiApplication::clipboard()->setText(text);
}
