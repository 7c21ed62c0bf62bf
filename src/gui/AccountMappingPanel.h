// The account mapping of the output panel: one table row per statement
// account (label | Account ID | Account Type). Editors exist only while a
// cell is edited, so a statement with very many accounts costs one model row
// each and no widget.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

class QTableView;
class TAccountMapping;

class TAccountMappingModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum { kLabelColumn, kAccountIDColumn, kAccountTypeColumn, kColumnCount };

  explicit TAccountMappingModel(TAccountMapping &mapping, QObject *parent = nullptr);

  // The groups changed (a parse or a clearing).
  void Refresh();
  TAccountMapping &Mapping() const { return FMapping; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                     int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // Applies an edit at once to the mapping (and so to the account's target).
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
  TAccountMapping &FMapping;
  QStringList FHeaders;
};

class TAccountMappingPanel : public QWidget {
  Q_OBJECT

public:
  explicit TAccountMappingPanel(TAccountMapping &mapping, QWidget *parent = nullptr);

  // Shows the current groups.
  void Refresh();

  QTableView *View() const { return FView; }
  TAccountMappingModel *Model() const { return FModel; }

private:
  QTableView *FView = nullptr;
  TAccountMappingModel *FModel = nullptr;
};
