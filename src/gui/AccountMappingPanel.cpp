/*
 * Shows an account mapping as a table and lets the user change numbers and types in place. The
 * model keeps no rows of its own: it reads and writes the TAccountMapping it holds by reference,
 * so that object must outlive it. An edit goes from the delegate's box to setData, which emits
 * either dataChanged, after which the panel works out its hint and origin column again, or
 * Refused, after which the panel shows the reason in red. Nothing here watches the mapping, so
 * Refresh must be called when its groups change from outside.
 */
#include "gui/AccountMappingPanel.h"

#include "app/AccountMapping.h"
#include "app/AppTexts.h"
#include "gui/MainTexts.h"
#include "qfx/OFXParser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

QString AccountTypeText(const QString &type) {
  // Must keep the order of FillAccountTypes: the position found in that list picks the name here
  // and the translated text.
  static const char *const kEnglish[] = {"Checking", "Savings", "Credit card", "Credit line",
                                         "Investment"};
  static const QStringList types = [] {
    QStringList items;
    TOFXParser::FillAccountTypes(items);
    return items;
  }();
  const qsizetype i = types.indexOf(type);
  // An unknown type gives -1 and comes back unchanged; the upper limit keeps the index inside the
  // five names.
  if (i < 0 || i >= static_cast<qsizetype>(std::size(kEnglish)))
    return type;
  // Position 2, for example, asks for text kTextAccountTypeFirst + 2 and passes "Credit card" as
  // the English wording.
  return MainText(kTextAccountTypeFirst + static_cast<int>(i), QString::fromUtf8(kEnglish[i]));
}

namespace {

// A drop-down editor: editable with the remembered account numbers in the
// Account ID column, a fixed list of the OFX types in the Account Type one.
class TAccountMappingDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                        const QModelIndex &index) const override {
    // With a proxy model in between, the cast would give null and no editor would open.
    const auto *model = qobject_cast<const TAccountMappingModel *>(index.model());
    if (!model)
      return nullptr;
    auto *box = new QComboBox(parent);
    const TMappedAccount &g = model->Mapping().Groups().at(index.row());
    if (index.column() == TAccountMappingModel::kAccountIDColumn) {
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      box->addItems(model->Mapping().MemorizedAccounts);
    } else {
      // The translated name is only shown; the OFX name travels as item data, which the two
      // methods below look up and write back.
      for (const QString &type : g.TypeItems)
        box->addItem(AccountTypeText(type), type);
      box->setMaxVisibleItems(10);
    }
    return box;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *box = static_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (box->isEditable()) {
      box->setCurrentText(text);
    } else {
      // findData gives -1 for a type that is not among the items; the first entry is then selected
      // instead of none.
      box->setCurrentIndex(qMax(0, box->findData(text)));
    }
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override {
    auto *box = static_cast<QComboBox *>(editor);
    // Whether the box is editable tells the two columns apart: typed text is the number, item data
    // is the type.
    model->setData(index, box->isEditable() ? box->currentText() : box->currentData().toString(),
                   Qt::EditRole);
  }
};

} // namespace

TAccountMappingModel::TAccountMappingModel(TAccountMapping &mapping, QObject *parent)
    : QAbstractTableModel(parent),
      FMapping(mapping), FHeaders{QString(), QStringLiteral("Account ID"),
                                  QStringLiteral("Account Type"), QStringLiteral("Number from")} {}

void TAccountMappingModel::Refresh() {
  // The groups have already changed by now, so the reset encloses nothing; it makes the view drop
  // its old indexes and ask for the row count again.
  beginResetModel();
  endResetModel();
}

bool TAccountMappingModel::setHeaderData(int section, Qt::Orientation orientation,
                                         const QVariant &value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount ||
      (role != Qt::EditRole && role != Qt::DisplayRole))
    return false;
  while (FHeaders.size() < kColumnCount)
    FHeaders.append(QString());
  FHeaders[section] = value.toString();
  emit headerDataChanged(Qt::Horizontal, section, section);
  return true;
}

int TAccountMappingModel::rowCount(const QModelIndex &parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(FMapping.Groups().size());
}

int TAccountMappingModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TAccountMappingModel::data(const QModelIndex &index, int role) const {
  // The groups may have shrunk before Refresh is called; an index from before then gets an empty
  // value instead of reading past the end.
  if (!index.isValid() || index.row() >= FMapping.Groups().size())
    return {};
  const TMappedAccount &g = FMapping.Groups().at(index.row());
  // An empty number box shows, greyed, the number written instead.
  const bool placeholder = index.column() == kAccountIDColumn && g.AccountID.isEmpty();
  if (placeholder && role == Qt::ForegroundRole)
    return QPalette().color(QPalette::Disabled, QPalette::Text);
  if (placeholder && role == Qt::FontRole) {
    QFont font;
    font.setItalic(true);
    return font;
  }
  if (index.column() == kAccountIDColumn && role == Qt::ToolTipRole)
    return FMapping.HintText(index.row());
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
    return {};
  switch (index.column()) {
  case kLabelColumn:
    return g.Caption;
  case kAccountIDColumn:
    // Only the display shows DefaultID. The edit role returns the empty AccountID, so the editor
    // opens empty and the default is not taken for a typed number.
    return placeholder && role == Qt::DisplayRole ? g.DefaultID : g.AccountID;
  case kAccountTypeColumn:
    // The editor finds its entry by the OFX name, so the edit role must not return the translated
    // one.
    return role == Qt::EditRole ? g.AccountType : AccountTypeText(g.AccountType);
  case kOriginColumn:
    return FMapping.OriginText(index.row());
  default:
    return {};
  }
}

QVariant TAccountMappingModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return {};
  return FHeaders.value(section);
}

Qt::ItemFlags TAccountMappingModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() &&
      (index.column() == kAccountIDColumn || index.column() == kAccountTypeColumn))
    f |= Qt::ItemIsEditable;
  return f;
}

bool TAccountMappingModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= FMapping.Groups().size())
    return false;
  if (index.column() == kAccountIDColumn) {
    // The mapping answers with the reason for a refusal; an empty text means the number was
    // accepted.
    const QString why = FMapping.MappingAccountChange(index.row(), value.toString());
    if (!why.isEmpty()) {
      // Leaves without dataChanged, whose handler calls ShowHint and would replace the reason at
      // once.
      emit Refused(why);
      return false;
    }
  } else if (index.column() == kAccountTypeColumn) {
    FMapping.MappingAccountTypeChange(index.row(), value.toString());
  } else {
    return false;
  }
  // Reports the whole row, because a new number can also change the origin text beside it.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumnCount - 1));
  return true;
}

TAccountMappingPanel::TAccountMappingPanel(TAccountMapping &mapping, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("paAccountMappingTable"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FView = new QTableView(this);
  FView->setObjectName(QStringLiteral("tvAccountMapping"));
  // The view is the parent of model and delegate, since setModel and setItemDelegate take no
  // ownership.
  FModel = new TAccountMappingModel(mapping, FView);
  FView->setModel(FModel);
  FView->setItemDelegate(new TAccountMappingDelegate(FView));
  FView->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->verticalHeader()->setVisible(false);
  FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 8);
  // The label takes the room left; number and type keep their captions
  // readable (long in some languages).
  FView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Has to follow the call for all sections, which would otherwise undo the stretch.
  FView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FView->setWordWrap(false);
  layout->addWidget(FView);
  FNotice = new QLabel(this);
  FNotice->setObjectName(QStringLiteral("laAccountNotice"));
  FNotice->setWordWrap(true);
  layout->addWidget(FNotice);
  FOneAccountPerFile = new QCheckBox(QStringLiteral("One account per file"), this);
  FOneAccountPerFile->setObjectName(QStringLiteral("ckOneAccountPerFile"));
  FOneAccountPerFile->setToolTip(QStringLiteral(
      "Files that name no account: one account for each file instead of one for all of them."));
  layout->addWidget(FOneAccountPerFile);
  connect(FModel, &TAccountMappingModel::Refused, this, [this](const QString &why) {
    FNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    FNotice->setText(why);
    FNotice->setVisible(true);
  });
  // An accepted edit also clears an earlier refusal, as ShowHint rewrites the notice.
  connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
    ShowHint();
    ShowOriginColumn();
  });
  connect(FOneAccountPerFile, &QCheckBox::toggled, this, [this](bool on) {
    // A box that merely shows the stored value must not announce a change.
    if (FModel->Mapping().OneAccountPerFile == on)
      return;
    FModel->Mapping().OneAccountPerFile = on;
    emit OneAccountPerFileChanged(on);
  });
  Refresh();
}

void TAccountMappingPanel::SetOneAccountPerFileText(const QString &text, const QString &hint) {
  FOneAccountPerFile->setText(text);
  FOneAccountPerFile->setToolTip(hint);
}

void TAccountMappingPanel::ShowOriginColumn() {
  // Where a number came from is shown once one row has a remembered or typed
  // number; until then the narrow panel leaves its room to the labels.
  bool any = false;
  for (int r = 0; r < FModel->rowCount() && !any; ++r)
    any = !FModel->index(r, TAccountMappingModel::kOriginColumn).data().toString().isEmpty();
  FView->setColumnHidden(TAccountMappingModel::kOriginColumn, !any);
}

void TAccountMappingPanel::ShowHint() {
  // What the first empty number box means, where the user looks.
  const TAccountMapping &mapping = FModel->Mapping();
  QString hint;
  // Stops at the first hint that is not empty, so one line serves the whole table.
  for (int n = 0; n < mapping.Groups().size() && hint.isEmpty(); ++n)
    if (mapping.Groups().at(n).AccountID.isEmpty())
      hint = mapping.HintText(n);
  // Removes the red left by a refusal.
  FNotice->setStyleSheet(QString());
  FNotice->setText(hint);
  FNotice->setVisible(!hint.isEmpty());
}

void TAccountMappingPanel::Refresh() {
  FModel->Refresh();
  ShowHint();
  const TAccountMapping &mapping = FModel->Mapping();
  {
    // Showing the stored choice is not a click by the user, so toggled stays silent.
    const QSignalBlocker blocker(FOneAccountPerFile);
    FOneAccountPerFile->setChecked(mapping.OneAccountPerFile);
  }
  // The choice matters from two unnamed files on; once set, it stays visible so that it can be
  // unset.
  FOneAccountPerFile->setVisible(mapping.OneAccountPerFile || mapping.UnnamedFiles() > 1);
  ShowOriginColumn();
  const int rows = FModel->rowCount();
  // Compact: as high as its rows, up to eight of them, then it scrolls.
  const int rowHeight = FView->verticalHeader()->defaultSectionSize();
  // An empty table keeps the height of one row, 3 rows take three, and 20 take eight and scroll.
  // With a font height of 16 a row is 24 pixels, so those eight need 192 besides header and frame.
  FView->setFixedHeight(FView->horizontalHeader()->sizeHint().height() +
                        rowHeight * qBound(1, rows, 8) + 2 * FView->frameWidth() + 2);
}
