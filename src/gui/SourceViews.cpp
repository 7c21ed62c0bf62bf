/*
 * Backs two views of a source text: the raw lines, and the parsed rows split into cells. The table
 * is filled in three steps: BeginParse takes the column names, AddRow collects line indexes, and
 * EndParse brings the lines and the separator, after which the rows appear. Cells are split on
 * demand and the last split row is cached. Hide and Show only switch what is reported and keep the
 * data.
 */
#include "gui/SourceViews.h"

#include "import/CSVParser.h"
#include "infra/Progress.h"

#include <algorithm>

namespace {

// Lets go of lines; when this was their last copy, they are freed one by one
// with progress ticks (a million lines take a while).
void ReleaseLines(QStringList &lines) {
  // A list that is still shared is merely let go of: writing to its strings would first copy the
  // whole list.
  if (lines.isDetached()) {
    qsizetype done = 0;
    for (QString &line : lines) {
      TProgress::Tick(done++, lines.size());
      line = QString();
    }
  }
  lines = QStringList();
}

} // namespace

void TRawLinesModel::SetLines(const QStringList &lines) {
  QStringList old;
  beginResetModel();
  old.swap(FLines);
  FLines = lines;
  endResetModel();
  // Runs after the reset has ended, so a repaint during the ticks finds the new lines and not a
  // half-emptied list.
  ReleaseLines(old);
}

int TRawLinesModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FLines.size());
}

QVariant TRawLinesModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= FLines.size() || role != Qt::DisplayRole)
    return QVariant();
  const QString &line = FLines.at(index.row());
  if (line.size() <= kShownChars)
    return line;
  return line.left(kShownChars) + QChar(0x2026);
}

void TSourceTableModel::BeginParse(const QStringList &names) {
  beginResetModel();
  FNames = names;
  FRows.clear();
  FLines.clear();
  FColumns = static_cast<int>(names.size());
  FCachedRow = -1;
  FHidden = false;
  endResetModel();
}

void TSourceTableModel::EndParse(const QStringList &lines, QChar separator) {
  beginResetModel();
  FLines = lines;
  FSeparator = separator;
  // The cache is keyed by row number alone, so it must be dropped whenever the rows, lines or
  // separator change.
  FCachedRow = -1;
  // Rows wider than the header get columns without a name; the widest of
  // the first rows decides (a full pass would split every line).
  const std::size_t probe = std::min<std::size_t>(FRows.size(), 200);
  for (std::size_t i = 0; i < probe; ++i) {
    const int line = FRows[i];
    if (line >= 0 && line < FLines.size())
      FColumns =
          std::max(FColumns, static_cast<int>(SplitLine(FLines.at(line), FSeparator).size()));
  }
  endResetModel();
}

void TSourceTableModel::Clear() {
  beginResetModel();
  FNames.clear();
  FLines.clear();
  FRows.clear();
  FColumns = 0;
  FCachedRow = -1;
  FHidden = false;
  endResetModel();
}

void TSourceTableModel::Hide() {
  beginResetModel();
  FHidden = true;
  endResetModel();
}

void TSourceTableModel::Show() {
  beginResetModel();
  FHidden = false;
  endResetModel();
}

int TSourceTableModel::rowCount(const QModelIndex &parent) const {
  // AddRow sends no signals. That works because BeginParse empties FLines, which keeps the count
  // at 0 until EndParse resets the model.
  return parent.isValid() || FHidden || FLines.isEmpty() ? 0 : static_cast<int>(FRows.size());
}

int TSourceTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || FHidden ? 0 : FColumns;
}

// The reference points into the one-row cache, so a call for another row overwrites what it refers
// to.
const QStringList &TSourceTableModel::CellsOf(int row) const {
  if (row != FCachedRow) {
    const int line = FRows[static_cast<std::size_t>(row)];
    FCachedCells =
        line >= 0 && line < FLines.size() ? SplitLine(FLines.at(line), FSeparator) : QStringList();
    FCachedRow = row;
  }
  return FCachedCells;
}

QVariant TSourceTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= FColumns ||
      role != Qt::DisplayRole)
    return QVariant();
  // value() gives an empty text where a row has fewer cells than the table has columns.
  const QString cell = CellsOf(index.row()).value(index.column());
  return cell.size() <= TRawLinesModel::kShownChars
             ? cell
             : cell.left(TRawLinesModel::kShownChars) + QChar(0x2026);
}

QVariant TSourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Vertical)
    return section + 1;
  return FHidden ? QVariant() : FNames.value(section);
}

QStringList TSourceTableModel::SplitLine(const QString &line, QChar separator) {
  return CSVLineCells(line, separator);
}
