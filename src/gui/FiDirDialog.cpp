/*
 * Lets the user pick a bank identifier from a directory file, by search, by hand or by one of two
 * fixed defaults. LookupINTUBID finds the file or asks for one, then SelectBankID fills the list
 * through PopulateList, runs the dialog and reads the answer from edINTUBID and FSupports. Typing
 * in the search box does not filter at once: it restarts a timer, and the timer's end rebuilds the
 * list. The list model holds only row numbers into FDirectory, so the two have to change together.
 * Texts start in English and are replaced one by one through Translate.
 */
#include "gui/FiDirDialog.h"

#include "gui/DesktopServices.h"
#include "infra/SettingsHelper.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

// The rows of the loaded directory that the filter keeps.
class TFiDirModel : public QAbstractTableModel {
public:
  explicit TFiDirModel(QObject *parent) : QAbstractTableModel(parent) {}

  // The rows are positions in directory->Entries(). The model does not own the directory, which
  // must outlive its use here, and a change of its entries calls for a new SetRows.
  void SetRows(const TFiDirectory *directory, QList<int> rows) {
    beginResetModel();
    FDirectory = directory;
    FRows = std::move(rows);
    endResetModel();
  }
  void SetHeaders(const QStringList &headers) {
    FHeaders = headers;
    emit headerDataChanged(Qt::Horizontal, 0, 2);
  }
  const TFiDirEntry *Entry(int row) const {
    if (!FDirectory || row < 0 || row >= FRows.size())
      return nullptr;
    // Goes from the visible row to the entry: with FRows holding 4 and 9, row 1 shows entry 9.
    return &FDirectory->Entries().at(FRows.at(row));
  }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : 3;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    const TFiDirEntry *e = Entry(index.row());
    if (!e)
      return {};
    switch (index.column()) {
    case 0:
      return e->ID;
    case 1:
      return e->Description;
    default:
      return FiDirSupportsColumn(e->Supports);
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= FHeaders.size())
      return {};
    return FHeaders.at(section);
  }

private:
  const TFiDirectory *FDirectory = nullptr;
  QList<int> FRows;
  QStringList FHeaders;
};

namespace {

TfmFiDir *gDialog = nullptr;

// Returns a reference so that SetEnvironmentSource can assign to it; the static is set to the
// default at the first call.
std::function<TFiDirEnvironment(const QString &)> &EnvironmentSource() {
  static std::function<TFiDirEnvironment(const QString &)> source = &CurrentFiDirEnvironment;
  return source;
}

// Runs while the application object is being destroyed, because a widget must not outlive it.
// Clearing the pointer makes Exists() false again and lets Instance() build a new dialog.
void DestroyDialog() {
  delete gDialog;
  gDialog = nullptr;
}

// Built-in English texts of the dialog by language-file number.
QString BuiltInText(int key) {
  // A number without a text here gives an empty string, which Translate takes as the sign that the
  // key is not one of this dialog's.
  switch (key) {
  case 17001:
    return QStringLiteral("Bank ID Lookup");
  case 17002:
    return QStringLiteral("Bank ID");
  case 17003:
    return QStringLiteral("Description");
  case 17004:
    return QStringLiteral("Supports");
  case 17005:
    return QStringLiteral("Select");
  case 17006:
    return QStringLiteral("Close");
  case 17010:
    return QStringLiteral("Type here to search...");
  case 17011:
    return QStringLiteral("Search:");
  case 17012:
    return QStringLiteral("Not allowed or not listed? Click US or Canada to use default");
  case 17013:
    return QStringLiteral("Default:");
  case 17014:
    return QStringLiteral("US");
  case 17015:
    return QStringLiteral("Canada");
  case 17016:
    return QStringLiteral("INTU.BID:");
  case 17017:
    return QStringLiteral(
        "Cannot find Bank ID directory. Quicken must be installed to do this lookup.");
  case 17018:
    return QStringLiteral("Open directory file...");
  case 17019:
    return QStringLiteral("Bank ID directory file");
  case 17020:
    return QStringLiteral("This file cannot be read as a Bank ID directory: %s");
  default:
    return {};
  }
}

} // namespace

TfmFiDir &TfmFiDir::Instance() {
  if (!gDialog) {
    gDialog = new TfmFiDir();
    qAddPostRoutine(&DestroyDialog);
  }
  return *gDialog;
}

bool TfmFiDir::Exists() {
  return gDialog != nullptr;
}

void TfmFiDir::SetEnvironmentSource(std::function<TFiDirEnvironment(const QString &)> source) {
  // An empty function brings back the default source, so a test can undo its replacement.
  EnvironmentSource() = source ? std::move(source) : &CurrentFiDirEnvironment;
}

TfmFiDir::TfmFiDir(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmFiDir"));
  setSizeGripEnabled(true);
  resize(860, 480);

  FModel = new TFiDirModel(this);
  FTimer = new QTimer(this);
  FTimer->setObjectName(QStringLiteral("tmSearch"));
  FTimer->setSingleShot(true);
  // Each start() begins the interval anew: with letters typed at 0, 200 and 400 ms, the list is
  // rebuilt once, at about 900 ms.
  FTimer->setInterval(500);
  connect(FTimer, &QTimer::timeout, this, &TfmFiDir::RunPendingSearch);

  laSearch = new QLabel(this);
  edSearch = new QLineEdit(this);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  edSearch->setClearButtonEnabled(true);
  laSearch->setBuddy(edSearch);
  // textEdited reports only the user's typing, so the setText in SelectBankID does not start a
  // search.
  connect(edSearch, &QLineEdit::textEdited, this, &TfmFiDir::SearchEdited);

  lvFiDir = new QTreeView(this);
  lvFiDir->setObjectName(QStringLiteral("lvFiDir"));
  lvFiDir->setRootIsDecorated(false);
  lvFiDir->setUniformRowHeights(true);
  lvFiDir->setAllColumnsShowFocus(true);
  lvFiDir->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiDir->setSelectionMode(QAbstractItemView::SingleSelection);
  lvFiDir->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFiDir->setModel(FModel);
  // Column widths from a sample of rows keep a large directory quick.
  lvFiDir->header()->setResizeContentsPrecision(200);
  lvFiDir->header()->setStretchLastSection(true);
  connect(lvFiDir->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfmFiDir::CurrentRowChanged);
  connect(lvFiDir, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
    if (index.isValid())
      accept();
  });

  laNotListed = new QLabel(this);
  laNotListed->setWordWrap(true);
  laDefault = new QLabel(this);
  btUS = new QPushButton(this);
  btUS->setObjectName(QStringLiteral("btUS"));
  // Enter would press a focused button that is an automatic default. Switching that off here, for
  // Canada and for Close leaves Enter to btSelect.
  btUS->setAutoDefault(false);
  btCanada = new QPushButton(this);
  btCanada->setObjectName(QStringLiteral("btCanada"));
  btCanada->setAutoDefault(false);
  connect(btUS, &QPushButton::clicked, this, [this] { AcceptWith(UsINTUBID()); });
  connect(btCanada, &QPushButton::clicked, this, [this] { AcceptWith(CanadaINTUBID()); });
  laINTUBID = new QLabel(this);
  edINTUBID = new QLineEdit(this);
  edINTUBID->setObjectName(QStringLiteral("edINTUBID"));
  laINTUBID->setBuddy(edINTUBID);
  // An identifier typed by hand is no longer the highlighted row's.
  connect(edINTUBID, &QLineEdit::textEdited, this, [this] { FSupports.clear(); });
  btSelect = new QPushButton(this);
  btSelect->setObjectName(QStringLiteral("btSelect"));
  btSelect->setDefault(true);
  btClose = new QPushButton(this);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setAutoDefault(false);
  connect(btSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

  auto *top = new QHBoxLayout;
  top->addWidget(laSearch);
  top->addWidget(edSearch, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(laDefault);
  bottom->addWidget(btUS);
  bottom->addWidget(btCanada);
  bottom->addSpacing(16);
  bottom->addWidget(laINTUBID);
  bottom->addWidget(edINTUBID);
  bottom->addStretch(1);
  bottom->addWidget(btSelect);
  bottom->addWidget(btClose);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(lvFiDir, 1);
  layout->addWidget(laNotListed);
  layout->addLayout(bottom);

  // Needs all the widgets and the model made above, since it sets a text on each of them. The
  // built-in texts go in first and stand for whatever the translator does not replace.
  ApplyTexts();
  Translator().Translate(this);
}

TfmFiDir::~TfmFiDir() {
  Translator().RemoveForm(this);
}

void TfmFiDir::Translate(quint16 iKey, const QString &value) {
  // An empty translation is dropped too, so it cannot blank out a built-in text.
  if (value.isEmpty() || BuiltInText(iKey).isEmpty())
    return;
  FTexts.insert(iKey, value);
  ApplyTexts();
}

void TfmFiDir::ApplyTexts() {
  const auto text = [this](int key) { return FTexts.value(key, BuiltInText(key)); };
  setWindowTitle(text(17001));
  FModel->SetHeaders({text(17002), text(17003), text(17004)});
  btSelect->setText(text(17005));
  btClose->setText(text(17006));
  edSearch->setPlaceholderText(text(17010));
  laSearch->setText(text(17011));
  laNotListed->setText(text(17012));
  laDefault->setText(text(17013));
  btUS->setText(text(17014));
  btCanada->setText(text(17015));
  laINTUBID->setText(text(17016));
}

// A file that is found leads straight to the dialog. Otherwise the user is asked for one, and
// declining, cancelling the file dialog or choosing an unusable file ends with an empty result.
TINTUBID TfmFiDir::LookupINTUBID(QWidget *parent, IDesktopServices &services) {
  const QString remembered = AppStorage().ReadString(QLatin1String(kFiDirPathSetting), QString());
  const TFiDirLocation found = FindFiDirFile(FiDirSearchPlaces(EnvironmentSource()(remembered)));
  if (!found.Path.isEmpty()) {
    const TINTUBID result = Instance().SelectBankID(found.Path);
    if (!result.id.isEmpty())
      return result;
    return {};
  }

  // Uses the dialog's translations if it exists but does not create it just for a message; until
  // then the built-in English is used.
  const auto text = [](int key) {
    const QString t = Exists() ? Instance().FTexts.value(key) : QString();
    return t.isEmpty() ? BuiltInText(key) : t;
  };
  // The user may point at a directory file copied from elsewhere; that file
  // is tried first from then on.
  if (!services.ShowMessageWithChoice(parent, QMessageBox::Information, text(17017), text(17018)))
    return {};
  const QStringList chosen = services.GetOpenFileNames(parent, text(17019), remembered,
                                                       QStringLiteral("fidir (*.txt);;*"));
  if (chosen.isEmpty())
    return {};
  const QString path = QFileInfo(chosen.first()).absoluteFilePath();
  if (!FiDirFileUsable(path)) {
    QString message = text(17020);
    message.replace(QLatin1String("%s"), path);
    services.ShowMessage(parent, QMessageBox::Warning, message, QMessageBox::Ok);
    return {};
  }
  // Stored before the dialog runs, so the file is remembered even when the user then closes the
  // dialog without a choice.
  AppStorage().WriteString(QLatin1String(kFiDirPathSetting), path);
  AppStorage().Flush();
  return Instance().SelectBankID(path);
}

TINTUBID TfmFiDir::SelectBankID(const QString &fileName) {
  // edINTUBID keeps its text from an earlier lookup while FSupports starts empty. If that text is
  // accepted untouched, the search by ID below fills in the supports value again.
  FSupports.clear();
  PopulateList(fileName, FSearchText, false);
  edSearch->setText(FSearchText);
  if (exec() != QDialog::Accepted)
    return {};
  // The field decides, not the highlighted row: selecting a row and the default buttons both write
  // their identifier here. Only blanks count as no choice.
  const QString id = edINTUBID->text().trimmed();
  if (id.isEmpty())
    return {};
  TINTUBID result;
  result.id = id;
  result.supports = FSupports;
  if (result.supports.isEmpty()) {
    // An identifier typed by hand: what its row says, when it is listed.
    for (const TFiDirEntry &e : FDirectory.Entries())
      if (e.ID == id) {
        result.supports = e.Supports;
        break;
      }
  }
  return result;
}

// Clears the pending request first, so a timer still running from an earlier edit finds nothing to
// do when it fires.
void TfmFiDir::PopulateList(const QString &fileName, const QString &filter, bool force) {
  FRepopulationNeeded = false;
  // When Load returns true, the row numbers the model holds belong to the earlier entries, so the
  // list is rebuilt even if the filter is the same.
  if (FDirectory.Load(fileName))
    force = true;
  // FFiltered tells "no filter applied yet" from "the empty filter applied"; both have an empty
  // FAppliedFilter.
  if (!force && FFiltered && filter == FAppliedFilter)
    return;
  FAppliedFilter = filter;
  FFiltered = true;
  ++FRebuildCount;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FModel->SetRows(&FDirectory, FDirectory.Filter(filter));
  // An empty list keeps the column widths it had. The third column is not measured, as the header
  // stretches the last section.
  if (FModel->rowCount() > 0) {
    for (int c = 0; c < 2; ++c)
      lvFiDir->resizeColumnToContents(c);
  }
  QApplication::restoreOverrideCursor();
}

void TfmFiDir::SearchEdited(const QString &text) {
  if (text == FSearchText)
    return;
  FSearchText = text;
  ActivateRepopulation();
}

void TfmFiDir::ActivateRepopulation() {
  FRepopulationNeeded = true;
  FTimer->start();
}

bool TfmFiDir::SearchPending() const {
  // Both parts are needed: after a direct PopulateList the timer may still run with no request
  // left.
  return FRepopulationNeeded && FTimer->isActive();
}

void TfmFiDir::RunPendingSearch() {
  // Stops the timer because this can also be called directly, before the interval is over.
  FTimer->stop();
  if (FRepopulationNeeded)
    PopulateList(FDirectory.FileName(), FSearchText, false);
}

int TfmFiDir::RowCount() const {
  return FModel->rowCount();
}

QString TfmFiDir::RowID(int row) const {
  const TFiDirEntry *e = FModel->Entry(row);
  return e ? e->ID : QString();
}

void TfmFiDir::CurrentRowChanged() {
  // Without a current row the index has row -1 and Entry gives nullptr; the identifier already in
  // the field then stays.
  const TFiDirEntry *e = FModel->Entry(lvFiDir->currentIndex().row());
  if (!e)
    return;
  // setText does not emit textEdited, so the handler that clears FSupports for typed identifiers
  // stays out of the way.
  edINTUBID->setText(e->ID);
  FSupports = e->Supports;
}

void TfmFiDir::AcceptWith(const TINTUBID &fixed) {
  // Both values must be set before accept(), because SelectBankID reads them as soon as exec()
  // returns.
  edINTUBID->setText(fixed.id);
  FSupports = fixed.supports;
  accept();
}
