/*
 * Supplies the undo steps for marks, cell edits and rename rows, and a delegate that reports cell
 * edits so that they can be recorded. The commands are pushed after their change was made:
 * QUndoStack calls redo on push, and FPushed makes that first call do nothing. Later calls apply
 * the stored state, and a command that no longer finds its target declares itself obsolete, so the
 * stack drops it. The commands call FChanged to tell their owner about a change.
 */
#include "gui/UndoCommands.h"

#include "app/Workflow.h"
#include "model/ParsedTransaction.h"

#include <QAbstractProxyModel>
#include <QHash>

quint64 MarkKey(const TParsedTransaction &t) {
  return (static_cast<quint64>(static_cast<quint32>(t.Source())) << 32) |
         static_cast<quint32>(t.SourceLine());
}

std::vector<TMarkState> CaptureMarks(const TConversionWorkflow &workflow,
                                     const QList<TParsedTransaction *> &list) {
  // Marks refer to transactions by key instead of by pointer, so they can be applied to
  // transaction objects created later. Null entries are skipped.
  std::vector<TMarkState> marks;
  marks.reserve(static_cast<std::size_t>(list.size()));
  for (const TParsedTransaction *t : list)
    if (t)
      marks.push_back(TMarkState{MarkKey(*t), t->Selected(), workflow.SignChanged(t)});
  return marks;
}

int ApplyMarks(TConversionWorkflow &workflow, const std::vector<TMarkState> &marks) {
  if (marks.empty())
    return 0;
  // Indexing the marks by key lets one pass over the transactions suffice. If a key occurs twice,
  // the later mark counts.
  QHash<quint64, std::size_t> byKey;
  byKey.reserve(static_cast<qsizetype>(marks.size()));
  for (std::size_t i = 0; i < marks.size(); ++i)
    byKey.insert(marks[i].Key, i);
  QList<TParsedTransaction *> turn;
  int found = 0;
  for (TParsedTransaction *t : std::as_const(workflow.transactions)) {
    const auto it = byKey.constFind(MarkKey(*t));
    // Transactions without a mark stay as they are, and marks without a transaction have no
    // effect. The result counts the transactions matched, whether or not anything changed on them.
    if (it == byKey.cend())
      continue;
    const TMarkState &m = marks[*it];
    ++found;
    t->SetSelected(m.Checked);
    // Just the transactions whose sign state differs from the mark are collected, so applying the
    // same marks again leaves the signs alone. They go to ChangeSign in one call after the loop.
    if (workflow.SignChanged(t) != m.SignChanged)
      turn.append(t);
  }
  if (!turn.isEmpty())
    workflow.ChangeSign(turn);
  return found;
}

TMarksCommand::TMarksCommand(TConversionWorkflow &workflow, std::vector<TMarkState> before,
                             std::vector<TMarkState> after, const QString &text,
                             std::function<void()> changed)
    : FWorkflow(workflow), FBefore(std::move(before)), FAfter(std::move(after)),
      FChanged(std::move(changed)) {
  setText(text);
}

void TMarksCommand::undo() {
  // Obsolete just when no transaction matches any more; a partial match keeps the step.
  if (ApplyMarks(FWorkflow, FBefore) == 0)
    setObsolete(true);
  if (FChanged)
    FChanged();
}

void TMarksCommand::redo() {
  // Pushed after the change was made: the first redo has nothing to do.
  if (FPushed) {
    FPushed = false;
    return;
  }
  if (ApplyMarks(FWorkflow, FAfter) == 0)
    setObsolete(true);
  if (FChanged)
    FChanged();
}

// Remembers the cell twice: FIndex moves along with its row, while FRow and FColumn keep the
// original place for when a model reset has made FIndex invalid.
TCellEditCommand::TCellEditCommand(QAbstractItemModel *model, const QModelIndex &index,
                                   QVariant before, QVariant after, const QString &text,
                                   std::function<void()> changed)
    : FModel(model), FIndex(index), FRow(index.row()), FColumn(index.column()),
      FBefore(std::move(before)), FAfter(std::move(after)), FChanged(std::move(changed)) {
  setText(text);
}

bool TCellEditCommand::Apply(const QVariant &from, const QVariant &to) {
  if (!FModel)
    return false;
  // The row the edit was made in, followed through inserts and removals;
  // after the table was refilled, the same place if it still holds the value.
  QModelIndex at = FIndex.isValid() ? QModelIndex(FIndex) : FModel->index(FRow, FColumn);
  // The cell must still hold the value this step left there. After an edit from "a" to "b", undo
  // writes "a" just if the cell reads "b"; otherwise the place holds other data, which must not be
  // overwritten.
  if (!at.isValid() || at.data(Qt::EditRole) != from)
    return false;
  return FModel->setData(at, to, Qt::EditRole);
}

void TCellEditCommand::undo() {
  // Undo expects the new value and writes the old one; redo swaps the two.
  if (!Apply(FAfter, FBefore))
    setObsolete(true);
  else if (FChanged)
    FChanged();
}

void TCellEditCommand::redo() {
  if (FPushed) {
    FPushed = false;
    return;
  }
  if (!Apply(FBefore, FAfter))
    setObsolete(true);
  else if (FChanged)
    FChanged();
}

TRenameRowsCommand::TRenameRowsCommand(TRenameTableModel *model, QList<TRenameRow> rows, bool added,
                                       const QString &text, std::function<void()> changed)
    : QUndoCommand(text), FModel(model), FRows(std::move(rows)), FAdded(added),
      FChanged(std::move(changed)) {}

// Puts the rows in when the argument is true and takes them out when it is false. If the model is
// gone or refuses, the step becomes obsolete and FChanged is not called.
void TRenameRowsCommand::Apply(bool in) {
  if (!FModel || !(in ? FModel->InsertRows(FRows) : FModel->TakeRows(FRows)))
    setObsolete(true);
  else if (FChanged)
    FChanged();
}

void TRenameRowsCommand::undo() {
  // One class serves both directions: undoing an addition takes the rows out, undoing a removal
  // puts them back.
  Apply(!FAdded);
}

void TRenameRowsCommand::redo() {
  if (FPushed) {
    FPushed = false;
    return;
  }
  Apply(FAdded);
}

TUndoDelegate::TUndoDelegate(QAbstractItemDelegate *inner, TRecord record, QObject *parent)
    : QAbstractItemDelegate(parent), FInner(inner), FRecord(std::move(record)) {
  // The editors belong to the inner delegate: its signals reach the view
  // through this one.
  connect(inner, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
  connect(inner, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
  connect(inner, &QAbstractItemDelegate::sizeHintChanged, this,
          &QAbstractItemDelegate::sizeHintChanged);
}

void TUndoDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const {
  // The wrapper draws nothing itself; like the other forwarding methods it does nothing when there
  // is no inner delegate.
  if (FInner)
    FInner->paint(painter, option, index);
}

QSize TUndoDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  return FInner ? FInner->sizeHint(option, index) : QSize();
}

QWidget *TUndoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
  return FInner ? FInner->createEditor(parent, option, index) : nullptr;
}

void TUndoDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
  if (FInner)
    FInner->destroyEditor(editor, index);
  else
    QAbstractItemDelegate::destroyEditor(editor, index);
}

void TUndoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (FInner)
    FInner->setEditorData(editor, index);
}

void TUndoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const {
  if (!FInner)
    return;
  // The cell on the model that holds the data, behind the filter proxies.
  QAbstractItemModel *source = model;
  QModelIndex at = index;
  // Maps the index one proxy at a time, so that the recorded cell does not depend on the filter or
  // sorting in force.
  while (auto *proxy = qobject_cast<QAbstractProxyModel *>(source)) {
    at = proxy->mapToSource(at);
    source = proxy->sourceModel();
  }
  // Writing the value may move or remove the row; the persistent index follows it, where a plain
  // one could point to another row.
  const QPersistentModelIndex held(at);
  // Has to be read before the inner delegate writes. That delegate still gets the view's own model
  // and index, not the mapped ones.
  const QVariant before = at.data(Qt::EditRole);
  FInner->setModelData(editor, model, index);
  // If the row is gone after the write, there is no cell left to undo, and nothing is recorded.
  if (!held.isValid() || !FRecord)
    return;
  const QVariant after = held.data(Qt::EditRole);
  // Closing an editor without a change adds no undo step.
  if (after != before)
    FRecord(source, held, before, after);
}

void TUndoDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
  if (FInner)
    FInner->updateEditorGeometry(editor, option, index);
}

bool TUndoDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                const QStyleOptionViewItem &option, const QModelIndex &index) {
  // False tells the view that the event was not handled, which is also the answer without an inner
  // delegate.
  return FInner && FInner->editorEvent(event, model, option, index);
}

bool TUndoDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                              const QStyleOptionViewItem &option, const QModelIndex &index) {
  return FInner && FInner->helpEvent(event, view, option, index);
}
