// The window's undoable edits: check marks and sign changes of the listed
// transactions, and cell edits in the account and rename tables. A command
// is pushed after its change was made (its first redo does nothing) and
// finds its target again when undone or redone, so that a reload between
// the two does not make it touch the wrong row.
#pragma once

#include "gui/RenameTablesPage.h"

#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

#include <functional>
#include <vector>

class QAbstractItemModel;
class TConversionWorkflow;
class TParsedTransaction;

// The user's marks of one transaction, by its input and line (what stays
// the same when the list is read again).
struct TMarkState {
  quint64 Key;
  bool Checked;
  bool SignChanged;
};

quint64 MarkKey(const TParsedTransaction &t);
// The marks of the given transactions now.
std::vector<TMarkState> CaptureMarks(const TConversionWorkflow &workflow,
                                     const QList<TParsedTransaction *> &list);
// Gives the listed transactions with those keys the marks; returns how many
// transactions were found.
int ApplyMarks(TConversionWorkflow &workflow, const std::vector<TMarkState> &marks);

class TMarksCommand : public QUndoCommand {
public:
  // changed runs after each undo and redo (the window repaints the list).
  TMarksCommand(TConversionWorkflow &workflow, std::vector<TMarkState> before,
                std::vector<TMarkState> after, const QString &text, std::function<void()> changed);
  void undo() override;
  void redo() override;

private:
  TConversionWorkflow &FWorkflow;
  std::vector<TMarkState> FBefore;
  std::vector<TMarkState> FAfter;
  std::function<void()> FChanged;
  bool FPushed = true;
};

// One cell's value changed from before to after. Undo and redo apply only
// while the cell still holds what the other step left there; a cell that
// changed otherwise (its table was read again) makes the command obsolete.
class TCellEditCommand : public QUndoCommand {
public:
  TCellEditCommand(QAbstractItemModel *model, const QModelIndex &index, QVariant before,
                   QVariant after, const QString &text, std::function<void()> changed);
  void undo() override;
  void redo() override;

private:
  QPointer<QAbstractItemModel> FModel;
  QPersistentModelIndex FIndex;
  int FRow;
  int FColumn;
  QVariant FBefore;
  QVariant FAfter;
  std::function<void()> FChanged;
  bool FPushed = true;
  bool Apply(const QVariant &from, const QVariant &to);
};

// Rows added to or removed from a rename table. Undo and redo apply only
// while the table still holds the rows as the other step left them.
class TRenameRowsCommand : public QUndoCommand {
public:
  TRenameRowsCommand(TRenameTableModel *model, QList<TRenameRow> rows, bool added,
                     const QString &text, std::function<void()> changed);
  void undo() override;
  void redo() override;

private:
  QPointer<TRenameTableModel> FModel;
  QList<TRenameRow> FRows;
  bool FAdded;
  std::function<void()> FChanged;
  bool FPushed = true;
  // Puts the rows in (true) or takes them out.
  void Apply(bool in);
};

// Wraps a view's delegate and reports each edit it commits, with the value
// before and after, on the source model behind any proxies.
class TUndoDelegate : public QAbstractItemDelegate {
  Q_OBJECT

public:
  using TRecord = std::function<void(QAbstractItemModel *model, const QModelIndex &index,
                                     const QVariant &before, const QVariant &after)>;
  TUndoDelegate(QAbstractItemDelegate *inner, TRecord record, QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

  QAbstractItemDelegate *Inner() const { return FInner; }

private:
  QPointer<QAbstractItemDelegate> FInner;
  TRecord FRecord;
};
