// The account mapping of the output panel: one table row per statement
// account (label | Account ID | Account Type | where the number came from),
// a line below saying what an empty number means or why a typed one was
// refused, and the choice to keep files that name no account apart. Editors exist only while a
// cell is edited, so a statement with very many accounts costs one model row
// each and no widget.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTableView;
class TAccountMapping;

// The OFX account type ("CHECKING") in the window's language; the OFX name
// is what the mapping and the profiles keep. Other texts are returned as
// they are.
QString AccountTypeText(const QString &type);

class TAccountMappingModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum { kLabelColumn, kAccountIDColumn, kAccountTypeColumn, kOriginColumn, kColumnCount };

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
  // Applies an edit at once to the mapping (and so to the account's target);
  // a number the mapping refuses changes nothing and is told (Refused).
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
  void Refused(const QString &why);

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
  QLabel *Notice() const { return FNotice; }
  QCheckBox *OneAccountPerFileBox() const { return FOneAccountPerFile; }
  // The texts of the notice and the check box (translated by the window).
  void SetOneAccountPerFileText(const QString &text, const QString &hint);

signals:
  // The user chose whether files that name no account get one account
  // each; the loaded work is to be read again.
  void OneAccountPerFileChanged(bool on);

private:
  void ShowHint();
  void ShowOriginColumn();

  QTableView *FView = nullptr;
  TAccountMappingModel *FModel = nullptr;
  QLabel *FNotice = nullptr;
  QCheckBox *FOneAccountPerFile = nullptr;
};
