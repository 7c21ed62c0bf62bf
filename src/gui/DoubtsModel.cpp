/*
 * Presents a list of doubts as a read-only table of input, lines and text, one row per doubt.
 * SetDoubts replaces the list inside a model reset and SetCaptions replaces the headings; views
 * then call data, which finds its row through At, so an index outside the list yields an empty
 * value.
 */
#include "gui/DoubtsModel.h"

TDoubtsModel::TDoubtsModel(QObject *parent) : QAbstractTableModel(parent) {
  for (int i = 0; i < kColumnCount; ++i)
    FCaptions.append(QString());
}

int TDoubtsModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FDoubts.size());
}

int TDoubtsModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDoubtsModel::data(const QModelIndex &index, int role) const {
  const TDoubtEntry *e = At(index.row());
  if (!e || index.column() < 0 || index.column() >= kColumnCount)
    return QVariant();
  if (role == SourceRole)
    return e->Source;
  if (role == Qt::TextAlignmentRole)
    return index.column() == colLine ? QVariant(Qt::AlignRight | Qt::AlignTop)
                                     : QVariant(Qt::AlignLeft | Qt::AlignTop);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
    return QVariant();
  switch (index.column()) {
  case colInput:
    return e->Doubt.Input;
  case colLine:
    return e->Doubt.Lines.isEmpty() ? QString() : LineListText(e->Doubt.Lines, 3);
  case colText:
    return e->Doubt.Text;
  default:
    return QVariant();
  }
}

QVariant TDoubtsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headings and other roles go to the base class, which numbers sections from 1.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= FCaptions.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  return FCaptions.at(section);
}

void TDoubtsModel::SetDoubts(const QList<TDoubtEntry> &doubts) {
  beginResetModel();
  FDoubts = doubts;
  endResetModel();
}

void TDoubtsModel::SetCaptions(const QStringList &captions) {
  FCaptions = captions;
  // Without this padding a missing caption would show as the base class's column number.
  while (FCaptions.size() < kColumnCount)
    FCaptions.append(QString());
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// The pointer leads into FDoubts, so it must not be kept across a call of SetDoubts.
const TDoubtEntry *TDoubtsModel::At(int row) const {
  return row >= 0 && row < FDoubts.size() ? &FDoubts.at(row) : nullptr;
}
