/*
 * Edits three lists of "input=output" lines as two-column tables stacked in a splitter, each with
 * its own filter, add and remove controls. An edit goes from the view through a filter proxy to
 * the model, which rewrites the line in the list and sets its Changed flag. The flags are gathered
 * when the focus leaves a table or rows are removed, and then reported as one RulesChanged. Row
 * numbers in the signals and in the row records are those of the list, not of the filtered view.
 */
#include "gui/RenameTablesPage.h"

#include "app/AccountMapping.h"
#include "app/AppTexts.h"
#include "gui/MappingTexts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TRenameTableModel::TRenameTableModel(QStringList &lines, QObject *parent)
    : QAbstractTableModel(parent), FLines(lines) {}

// The reset encloses no change because the list has been altered already. Views and proxies read
// everything anew, and selection and current cell are lost.
void TRenameTableModel::Refresh() {
  beginResetModel();
  endResetModel();
}

void TRenameTableModel::SetHeaders(const QString &input, const QString &output) {
  FHeaders[0] = input;
  FHeaders[1] = output;
  emit headerDataChanged(Qt::Horizontal, 0, 1);
}

int TRenameTableModel::AddRow() {
  const int row = static_cast<int>(FLines.size());
  // Each change of the list stands between a begin and an end call; the proxy keeps its row
  // mapping in step through them.
  beginInsertRows(QModelIndex(), row, row);
  FLines.append(QStringLiteral("="));
  endInsertRows();
  Changed = true;
  return row;
}

// Works from the highest row down, so a removal does not shift the rows still to come. Duplicates
// are dropped first, or the line that moved up would go too. Prepending returns the records in
// ascending order with their original row numbers, as InsertRows needs them: {1, 3, 3} removes 3,
// then 1, and returns 1, 3.
QList<TRenameRow> TRenameTableModel::RemoveRows(QList<int> rows) {
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QList<TRenameRow> removed;
  for (const int row : std::as_const(rows)) {
    if (row < 0 || row >= FLines.size())
      continue;
    removed.prepend({row, FLines.at(row)});
    beginRemoveRows(QModelIndex(), row, row);
    FLines.removeAt(row);
    endRemoveRows();
    Changed = true;
  }
  return removed;
}

// All rows are checked before the first is inserted, so a refusal leaves the table as it was. With
// three lines, the rows 3 and 4 are accepted, since the size counts up to 4 after the first; a
// single row 4 is refused.
bool TRenameTableModel::InsertRows(const QList<TRenameRow> &rows) {
  // Each row is put back after those before it: it must lie within the
  // table as it is at that moment.
  qsizetype size = FLines.size();
  for (const TRenameRow &r : rows) {
    if (r.Row < 0 || r.Row > size)
      return false;
    ++size;
  }
  for (const TRenameRow &r : rows) {
    beginInsertRows(QModelIndex(), r.Row, r.Row);
    FLines.insert(r.Row, r.Line);
    endInsertRows();
  }
  Changed = Changed || !rows.isEmpty();
  return true;
}

// The reverse of InsertRows: expects distinct rows in ascending order and takes them out from the
// last to the first. Each line must still have the recorded text at its recorded row; one mismatch
// refuses the whole call before anything is removed.
bool TRenameTableModel::TakeRows(const QList<TRenameRow> &rows) {
  for (const TRenameRow &r : rows)
    if (r.Row < 0 || r.Row >= FLines.size() || FLines.at(r.Row) != r.Line)
      return false;
  for (auto r = rows.crbegin(); r != rows.crend(); ++r) {
    beginRemoveRows(QModelIndex(), r->Row, r->Row);
    FLines.removeAt(r->Row);
    endRemoveRows();
  }
  Changed = Changed || !rows.isEmpty();
  return true;
}

int TRenameTableModel::rowCount(const QModelIndex &parent) const {
  // A cell has no children, so a valid parent gives no rows; the same holds for the columns.
  return parent.isValid() ? 0 : static_cast<int>(FLines.size());
}

int TRenameTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TRenameTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= FLines.size() ||
      (role != Qt::DisplayRole && role != Qt::EditRole))
    return {};
  const QString &line = FLines[index.row()];
  return index.column() == 0 ? MappingKey(line) : MappingValue(line);
}

QVariant TRenameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 1)
    return {};
  return FHeaders[section];
}

Qt::ItemFlags TRenameTableModel::flags(const QModelIndex &index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Replaces one half of the line and keeps the other. An input that another row has already,
// ignoring case, is refused through the Refused signal; empty inputs may repeat, so several new
// rows can exist at once. With "Shop" in row 0, typing " shop " in row 2 is refused after
// trimming, while row 0 itself may become "SHOP".
bool TRenameTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= FLines.size())
    return false;
  const QString &line = FLines[index.row()];
  QString key = MappingKey(line);
  QString output = MappingValue(line);
  const QString text = value.toString().trimmed();
  if (index.column() == 0) {
    if (!text.isEmpty()) {
      for (qsizetype i = 0; i < FLines.size(); ++i) {
        if (i != index.row() && MappingKey(FLines[i]).compare(text, Qt::CaseInsensitive) == 0) {
          emit Refused(text);
          return false;
        }
      }
    }
    key = text;
  } else {
    output = text;
  }
  const QString updated = MappingLine(key, output);
  // An edit that changes nothing succeeds without setting Changed, so opening and closing a cell
  // does not report new rules.
  if (updated == line)
    return true;
  FLines[index.row()] = updated;
  Changed = true;
  emit dataChanged(index, index);
  return true;
}

TRenameTablesPage::TRenameTablesPage(TRenameTables &tables, QWidget *parent)
    : QWidget(parent), FTables(tables) {
  setObjectName(QStringLiteral("paRenameTables"));
  auto *layout = new QVBoxLayout(this);
  FSplitter = new QSplitter(Qt::Vertical, this);
  FSplitter->setObjectName(QStringLiteral("spMapping"));
  FSplitter->setChildrenCollapsible(false);
  // The order of the lists fixes the table index used throughout: 0, 1 and 2 select the same table
  // in the models, the views, the header texts, the splitter sizes and the signals.
  QStringList *lists[3] = {&tables.Payee, &tables.PayeeCategory, &tables.Category};
  static const char *const kNames[3] = {"PayeeMapping", "PayeeCategoryMapping", "CategoryMapping"};
  for (int t = 0; t < 3; ++t) {
    auto *box = new QWidget(FSplitter);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    FFilters[t] = new QLineEdit(box);
    FFilters[t]->setObjectName(QStringLiteral("ed") + QLatin1String(kNames[t]) +
                               QStringLiteral("Filter"));
    FFilters[t]->setClearButtonEnabled(true);
    FAdd[t] = new QPushButton(box);
    FAdd[t]->setObjectName(QStringLiteral("btAdd") + QLatin1String(kNames[t]));
    FRemove[t] = new QPushButton(box);
    FRemove[t]->setObjectName(QStringLiteral("btRemove") + QLatin1String(kNames[t]));
    bar->addWidget(FFilters[t], 1);
    bar->addWidget(FAdd[t]);
    bar->addWidget(FRemove[t]);
    boxLayout->addLayout(bar);

    FModels[t] = new TRenameTableModel(*lists[t], this);
    FProxies[t] = new QSortFilterProxyModel(this);
    FProxies[t]->setSourceModel(FModels[t]);
    // Column -1 makes the filter search both input and output.
    FProxies[t]->setFilterKeyColumn(-1);
    FProxies[t]->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FViews[t] = new QTableView(box);
    FViews[t]->setObjectName(QStringLiteral("tb") + QLatin1String(kNames[t]));
    FViews[t]->setModel(FProxies[t]);
    FViews[t]->verticalHeader()->setVisible(false);
    FViews[t]->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FViews[t]->verticalHeader()->setDefaultSectionSize(FViews[t]->fontMetrics().height() + 6);
    FViews[t]->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FViews[t]->setWordWrap(false);
    FViews[t]->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    FViews[t]->installEventFilter(this);
    boxLayout->addWidget(FViews[t], 1);
    FSplitter->addWidget(box);

    connect(FFilters[t], &QLineEdit::textChanged, this,
            [this, t](const QString &text) { FProxies[t]->setFilterFixedString(text); });
    connect(FAdd[t], &QPushButton::clicked, this, [this, t] { AddRowTo(t); });
    connect(FRemove[t], &QPushButton::clicked, this, [this, t] {
      QList<int> rows;
      // The selection holds cells in proxy rows, so they are mapped to list rows. A row with both
      // cells selected comes twice; RemoveRows drops the repeat. Without a selection the current
      // cell's row is taken.
      for (const QModelIndex &i : FViews[t]->selectionModel()->selectedIndexes())
        rows.append(FProxies[t]->mapToSource(i).row());
      if (rows.isEmpty() && FViews[t]->currentIndex().isValid())
        rows.append(FProxies[t]->mapToSource(FViews[t]->currentIndex()).row());
      const QList<TRenameRow> removed = FModels[t]->RemoveRows(rows);
      if (!removed.isEmpty())
        emit RowsRemoved(t, removed);
      // Reports the removal at once instead of waiting for the focus to move.
      LeaveTable();
    });
    connect(FModels[t], &TRenameTableModel::Refused, this, [this](const QString &key) {
      FNotice->setText(
          FormatText(MainText(kTextRenameDuplicate, QStringLiteral("The input \"%s\" is listed "
                                                                   "already.")),
                     key));
      FNotice->setVisible(true);
      QApplication::beep();
    });
  }
  FSplitter->setStretchFactor(0, 0);
  // Only the middle table grows with the window; the outer two keep their heights.
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setStretchFactor(2, 0);
  connect(FSplitter, &QSplitter::splitterMoved, this, &TRenameTablesPage::HeightsChanged);
  layout->addWidget(FSplitter, 1);
  FNotice = new QLabel(this);
  FNotice->setObjectName(QStringLiteral("laRenameNotice"));
  FNotice->setStyleSheet(QStringLiteral("color: #b00000"));
  FNotice->setVisible(false);
  layout->addWidget(FNotice);
  FHint = new QLabel(this);
  FHint->setObjectName(QStringLiteral("laRenameHint"));
  FHint->setWordWrap(true);
  layout->addWidget(FHint);
  SetTexts({});
  // Focus moving out of a table (or out of its cell editor) is leaving it;
  // the editor has committed its text by the time the queued call runs.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    for (QTableView *view : FViews) {
      // A cell editor is a descendant of its view, so moving between the two is not leaving.
      // Moving to another table is, and so is losing the focus altogether, when now is null.
      const bool wasIn = old && (old == view || view->isAncestorOf(old));
      const bool isIn = now && (now == view || view->isAncestorOf(now));
      if (wasIn && !isIn) {
        QMetaObject::invokeMethod(
            this, [this] { LeaveTable(); }, Qt::QueuedConnection);
        return;
      }
    }
  });
}

QList<QWidget *> TRenameTablesPage::TabOrder() const {
  QList<QWidget *> order;
  for (int t = 0; t < 3; ++t)
    order << FFilters[t] << FAdd[t] << FRemove[t];
  return order;
}

// For lists filled from outside: clearing Changed keeps the new content from being reported as an
// edit by the user.
void TRenameTablesPage::Refresh() {
  for (TRenameTableModel *m : FModels) {
    m->Refresh();
    m->Changed = false;
  }
}

// Leaves Changed alone, unlike Refresh, so an edit not yet reported still reaches LeaveTable. The
// models are reset after the lists are altered, since they cannot notice that themselves.
void TRenameTablesPage::Cleanup() {
  for (QStringList *l : {&FTables.Payee, &FTables.PayeeCategory, &FTables.Category})
    MappingCleanup(*l);
  for (TRenameTableModel *m : FModels)
    m->Refresh();
}

void TRenameTablesPage::SetTexts(const QStringList &texts) {
  // Input payee, output payee, output category, input category, add, remove,
  // filter, hint.
  const auto text = [&texts](int i, const char *english) {
    // value() gives an empty string past the end, so a short or empty list falls back to English
    // entry by entry.
    return texts.value(i).isEmpty() ? QString::fromUtf8(english) : texts.value(i);
  };
  FModels[0]->SetHeaders(text(0, "Input Payee"), text(1, "Output Payee"));
  FModels[1]->SetHeaders(text(0, "Input Payee"), text(2, "Output Category"));
  FModels[2]->SetHeaders(text(3, "Input Category"), text(2, "Output Category"));
  for (int t = 0; t < 3; ++t) {
    FAdd[t]->setText(text(4, "Add"));
    FRemove[t]->setText(text(5, "Remove"));
    FFilters[t]->setPlaceholderText(text(6, "Filter"));
  }
  FHint->setText(text(7, "Press Insert or Down Arrow button to add a line. Supported forms for "
                         "\"Input\": Payee, Payee*, *Payee, *Payee*"));
}

void TRenameTablesPage::SetText(int which, const QString &text) {
  // Pads with empty entries up to the index: setting text 5 first creates 0 to 4 empty, and these
  // show in English.
  while (FTexts.size() <= which)
    FTexts.append(QString());
  FTexts[which] = text;
  SetTexts(FTexts);
}

// The middle table gets what the outer two leave. With a height of 500, payee 120 and category 80
// leave it 300. While the splitter is still low, say 200, the total is raised to 120 + 80 + 100 =
// 300 and the middle gets 100.
void TRenameTablesPage::SetHeights(int payee, int category) {
  const int total = qMax(FSplitter->height(), payee + category + 100);
  FSplitter->setSizes({payee, qMax(50, total - payee - category), category});
}

int TRenameTablesPage::PayeeHeight() const {
  return FSplitter->sizes().value(0);
}

int TRenameTablesPage::CategoryHeight() const {
  return FSplitter->sizes().value(2);
}

void TRenameTablesPage::AddRowTo(int t) {
  // A new row must be visible whatever the filter holds.
  FFilters[t]->clear();
  const int row = FModels[t]->AddRow();
  // Sent before the editor opens, so the record holds the bare "=" line and not what the user
  // types next.
  emit RowsAdded(t, {{row, FModels[t]->Line(row)}});
  const QModelIndex index = FProxies[t]->mapFromSource(FModels[t]->index(row, 0));
  FViews[t]->setCurrentIndex(index);
  FViews[t]->scrollTo(index);
  FViews[t]->setFocus();
  FViews[t]->edit(index);
}

void TRenameTablesPage::LeaveTable() {
  bool changed = false;
  // Runs through all models without stopping early, so every flag is cleared. This happens before
  // the signal, and a slot that leads back here finds nothing left to report.
  for (TRenameTableModel *m : FModels) {
    changed = changed || m->Changed;
    m->Changed = false;
  }
  if (changed)
    emit RulesChanged();
}

bool TRenameTablesPage::eventFilter(QObject *watched, QEvent *event) {
  for (int t = 0; t < 3; ++t) {
    if (watched != FViews[t])
      continue;
    if (event->type() == QEvent::KeyPress) {
      const auto *key = static_cast<QKeyEvent *>(event);
      const QModelIndex current = FViews[t]->currentIndex();
      // The last row is counted in the proxy: if the filter shows 4 of 10 lines, Down in visible
      // row 3 adds a line. An empty table has no current cell and counts as being at its end.
      const bool lastRow = !current.isValid() || current.row() == FProxies[t]->rowCount() - 1;
      if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && lastRow)) {
        AddRowTo(t);
        // Consumes the key, so the view does not act on it as well.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
