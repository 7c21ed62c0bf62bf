// The doubts list of the main window: a table model over the doubts of the
// workflow's read reports and its last write. Cells are formed when asked
// for; the window finds the columns by their ids.
#pragma once

#include "app/ReadSummary.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TDoubtsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { colInput, colLine, colText, kColumnCount };
  // The index of the doubt's input in the workflow's read reports (-1 for
  // the last write), under Qt::UserRole of every cell.
  static constexpr int SourceRole = Qt::UserRole;

  explicit TDoubtsModel(QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Replaces the doubts shown.
  void SetDoubts(const QList<TDoubtEntry> &doubts);
  // The captions, one per column (translated by the window).
  void SetCaptions(const QStringList &captions);
  // The doubt of a row (nullptr outside the list).
  const TDoubtEntry *At(int row) const;

private:
  QList<TDoubtEntry> FDoubts;
  QStringList FCaptions;
};
