// The two views of the Source page: the table of the body rows of the last
// parse, and the raw lines. Both hold the lines (shared, not copied) and
// make cell texts only when they are painted.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The raw lines, one per row. A very long line is shown cut; the data stays
// whole.
class TRawLinesModel : public QAbstractListModel {
  Q_OBJECT

public:
  static constexpr qsizetype kShownChars = 4000;
  using QAbstractListModel::QAbstractListModel;
  void SetLines(const QStringList &lines);
  const QStringList &Lines() const { return FLines; }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
  QStringList FLines;
};

// The body rows of the last parse: the column names and, per row, the index
// of its line; the line is split into cells when painted.
class TSourceTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  using QAbstractTableModel::QAbstractTableModel;
  // Starts a new parse: its column names (the rows follow).
  void BeginParse(const QStringList &names);
  void AddRow(int lineIndex) { FRows.push_back(lineIndex); }
  // The parse is over: its lines and field separator.
  void EndParse(const QStringList &lines, QChar separator);
  void Clear();
  // Shows no rows while a job runs; Show brings back the last parse when the
  // job parsed nothing.
  void Hide();
  void Show();

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The cells of one line as the parse split it (CSVLineCells): the table
  // shows the cells the rows were read from.
  static QStringList SplitLine(const QString &line, QChar separator);

private:
  QStringList FNames;
  QStringList FLines;
  QChar FSeparator = QLatin1Char(',');
  std::vector<int> FRows;
  int FColumns = 0;
  bool FHidden = false;
  // The last split row, for the cells of one row painted in turn.
  mutable int FCachedRow = -1;
  mutable QStringList FCachedCells;
  const QStringList &CellsOf(int row) const;
};
