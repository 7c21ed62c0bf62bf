// The "Payee and Category Mapping" page: the three rename tables as models
// over the workflow's lists of "key=value" lines, each with a filter box and
// Add and Remove buttons.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
struct TRenameTables;

// A row of a rename table and the "key=value" line it held (what undoing an
// added or removed row needs).
struct TRenameRow {
  int Row;
  QString Line;
};

// One rename table: a row per "key=value" line, keys unique without regard
// to case.
class TRenameTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  TRenameTableModel(QStringList &lines, QObject *parent = nullptr);

  // The list changed outside (a fill or a clean-up).
  void Refresh();
  void SetHeaders(const QString &input, const QString &output);
  // The "key=value" line of a row.
  QString Line(int row) const { return FLines.value(row); }
  // Appends an empty row; returns its row.
  int AddRow();
  // Removes the rows; returns what they held, in ascending order of row.
  QList<TRenameRow> RemoveRows(QList<int> rows);
  // Puts rows back where they were (ascending order of row). False, and
  // nothing changed, when a row lies beyond the table.
  bool InsertRows(const QList<TRenameRow> &rows);
  // Removes the rows when each still holds its line. False, and nothing
  // changed, when one does not (the table was read or edited since).
  bool TakeRows(const QList<TRenameRow> &rows);
  // Set whenever the user changed a rule; cleared by the page.
  bool Changed = false;

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // A key that another row has already (ignoring case) is refused.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
  void Refused(const QString &key);

private:
  QStringList &FLines;
  QString FHeaders[2];
};

class TRenameTablesPage : public QWidget {
  Q_OBJECT

public:
  TRenameTablesPage(TRenameTables &tables, QWidget *parent = nullptr);

  // The tables were filled or cleaned: show them again.
  void Refresh();
  // Removes the incomplete rows (before the tables are saved).
  void Cleanup();
  // The column titles, buttons and the hint in the current language.
  void SetTexts(const QStringList &texts);
  void SetText(int which, const QString &text);
  // The heights of the payee and category tables.
  void SetHeights(int payee, int category);
  int PayeeHeight() const;
  int CategoryHeight() const;
  // Leaving the tables: RulesChanged when a rule was changed since the last
  // leaving.
  void LeaveTable();

  QTableView *View(int table) const { return FViews[table]; }
  TRenameTableModel *Model(int table) const { return FModels[table]; }
  QLineEdit *Filter(int table) const { return FFilters[table]; }
  QPushButton *AddButton(int table) const { return FAdd[table]; }
  QPushButton *RemoveButton(int table) const { return FRemove[table]; }
  QLabel *Notice() const { return FNotice; }
  // The page's filter boxes and buttons in reading order (for the window's
  // Tab order; each table follows its buttons in the page's own chain).
  QList<QWidget *> TabOrder() const;

signals:
  // Leaving a table after a change: the rules must run again.
  void RulesChanged();
  // The user added (Add, Insert, Down on the last row) or removed rows.
  void RowsAdded(int table, const QList<TRenameRow> &rows);
  void RowsRemoved(int table, const QList<TRenameRow> &rows);
  void HeightsChanged();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void AddRowTo(int table);

  TRenameTables &FTables;
  QSplitter *FSplitter = nullptr;
  TRenameTableModel *FModels[3] = {};
  QSortFilterProxyModel *FProxies[3] = {};
  QTableView *FViews[3] = {};
  QLineEdit *FFilters[3] = {};
  QPushButton *FAdd[3] = {};
  QPushButton *FRemove[3] = {};
  QLabel *FHint = nullptr;
  QLabel *FNotice = nullptr;
  QStringList FTexts;
};
