// The transaction list of the main window: a table model over the
// workflow's transactions. Cells are formatted when asked for; sorting keeps
// an index permutation built from typed keys, so the order shown never
// changes the workflow's own order (what Convert writes).
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TParsedTransaction;

class TTransactionModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // The columns in their display order.
  enum TColumn {
    colRow,
    colDate,
    colAmount,
    colDeposit,
    colWithdrawal,
    colName,
    colMemo,
    colCheckNum,
    colReference,
    colCurrency,
    colBankID,
    colTransType,
    colAccount,
    colAccountType,
    colAccountID,
    colBalance,
    // Brokerage rows: the action, the security (name and ticker), the units
    // and the price per unit. They come last, so that the columns before
    // them keep their places (Copy writes every column in this order).
    colAction,
    colSecurity,
    colQuantity,
    colPrice,
    kColumnCount
  };

  explicit TTransactionModel(const QList<TParsedTransaction *> &transactions,
                             QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The captions, one per column (translated by the window).
  void SetCaptions(const QStringList &captions);
  // Decimals of the amount columns (the "Amounts" setting).
  void SetAmountDecimals(int decimals);
  // The workflow's list was rebuilt or replaced: shows it again, in the
  // sort order chosen last.
  void Refresh();
  // The workflow is about to replace its list: the model shows no rows
  // until EndReplace shows the new list in the sort order chosen last.
  void BeginReplace();
  void EndReplace();
  // Cells changed without the list changing (check marks, signs, formats);
  // after sign changes, UpdateFilledColumns too.
  void CellsChanged();

  // The transaction shown in a row (nullptr outside the list).
  TParsedTransaction *At(int row) const;
  // The row showing the workflow's transaction at index i; -1 when none.
  int RowOf(int i) const;
  // The cell text of a transaction.
  QString CellText(const TParsedTransaction &t, int column) const;
  static bool IsNumericColumn(int column);
  // A column's stable name (settings, the column chooser), and back; -1 for
  // a name no column has.
  static QString ColumnId(int column);
  static int ColumnById(const QString &id);
  // True when some listed transaction has something in the column (the row
  // number, date and amount always do). Kept by UpdateFilledColumns.
  bool ColumnFilled(int column) const;
  // Looks again which columns hold something; FilledColumnsChanged when that
  // changed. Stops looking at a column at its first filled cell.
  void UpdateFilledColumns();
  int SortColumn() const { return FSortColumn; }
  Qt::SortOrder SortOrder() const { return FSortOrder; }

signals:
  // The user set a row's check mark by its box (was: the mark before).
  void CheckMarkSet(TParsedTransaction *t, bool was);
  void FilledColumnsChanged();

private:
  const QList<TParsedTransaction *> &FTransactions;
  std::vector<bool> FFilled;
  std::vector<int> FOrder; // shown row -> index into FTransactions
  QStringList FCaptions;
  int FDecimals = 2;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  void BuildOrder();
};

// A number with the regional separators, grouped thousands and the given
// decimals ("-1,234.50").
QString FormatGroupedAmount(double value, int decimals);
// A date in a normalised display format (letters D, M, Y; others quoted).
QString FormatViewDate(double date, const QString &format);
