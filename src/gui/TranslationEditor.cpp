/*
 * Runs a dialog that edits a language file as a grid, with the texts of a base language beside the
 * translation. A table model owns the rows and keeps a check result with each; a filter proxy sits
 * between it and the view, so view indexes must be mapped before they are used on the rows.
 * BuildRows merges the two languages whenever either is switched. Edits end in SetText, which
 * checks the row again and calls back into the dialog to set the modified flag. Save refuses to
 * write while a row fails its check, and leaving the edits goes through MayLeaveEdits.
 */
#include "gui/TranslationEditor.h"

#include "app/AppTexts.h"
#include "gui/DesktopServices.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Built-in English texts of the editor by language-file number.
QString BuiltInText(int key) {
  // The empty result for an unknown number doubles as a test: Translate drops a number for which
  // this function has no text. A new key therefore needs a case here before a language file can
  // set it.
  switch (key) {
  case kTrTitle:
    return QStringLiteral("Translation editor");
  case kTrLanguage:
    return QStringLiteral("Language:");
  case kTrBaseLanguage:
    return QStringLiteral("Base language:");
  case kTrFilter:
    return QStringLiteral("Filter:");
  case kTrFilterPlaceholder:
    return QStringLiteral("Type here to filter...");
  case kTrUntranslatedOnly:
    return QStringLiteral("Untranslated only");
  case kTrSectionColumn:
    return QStringLiteral("Section");
  case kTrNumberColumn:
    return QStringLiteral("Number");
  case kTrBaseColumn:
    return QStringLiteral("Base text");
  case kTrTranslationColumn:
    return QStringLiteral("Translation");
  case kTrSave:
    return QStringLiteral("Save");
  case kTrClose:
    return QStringLiteral("Close");
  case kTrCount:
    // UpdateStatus fills the two placeholders one after the other, the translated count first and
    // the total second, so a translated text must keep that order.
    return QStringLiteral("%d of %d entries translated");
  case kTrUnsavedQuestion:
    return QStringLiteral("The translation has unsaved changes. Save them?");
  case kTrSaved:
    return QStringLiteral("Saved to %s");
  case kTrSaveFailed:
    return QStringLiteral("The translation could not be saved: %s");
  case kTrLineBreak:
    return QStringLiteral("A text cannot hold a line break.");
  case kTrSectionBracket:
    return QStringLiteral(
        "A text cannot hold an opening square bracket: the line would start a new section.");
  case kTrSurroundingBlanks:
    return QStringLiteral("A text cannot begin or end with a blank.");
  case kTrPlaceholderDropped:
    return QStringLiteral("The translation drops %s of the base text.");
  case kTrPlaceholderAdded:
    return QStringLiteral("The translation adds %s, which the base text does not have.");
  case kTrRefusedEntry:
    // Save fills these from left to right: section, entry number, problem.
    return QStringLiteral("%s, entry %s: %s");
  case kTrFileLanguage:
    return QStringLiteral("%s (file)");
  case kTrBuiltInLanguage:
    return QStringLiteral("%s (built in)");
  case kTrNoFolder:
    return QStringLiteral("no folder for language files is known");
  default:
    return {};
  }
}

// One entry of the grid: where it belongs, the base language's text and the
// translation being edited (empty: not translated).
struct TTranslationRow {
  QString Section;
  quint16 Number = 0;
  QString Base;
  QString Text;
  // BuildRows leaves this at its default; SetRows and SetText compute it, so it belongs to the
  // current Base and Text only after one of them ran.
  TLanguageTextCheck Check;
};

// Identifies an entry regardless of the letter case of its section: section "TfmMain" with number
// 12 gives "tfmmain", a line feed and "12". The separator keeps section "a1" with number 2 apart
// from section "a" with number 12.
QString RowKey(const QString &section, quint16 number) {
  return section.toLower() + QLatin1Char('\n') + QString::number(number);
}

// The grid's rows: the base language's entries in file order, each
// section followed by the entries only the translation has, then the
// sections only the translation has. Number 0 (a line that is no entry)
// is left out: no window has such an entry.
std::vector<TTranslationRow> BuildRows(const TLanguageEntries &base,
                                       const TLanguageEntries &translation) {
  // Maps a RowKey to the translated text; add looks it up for base entries and for the
  // translation's own entries alike.
  QHash<QString, QString> texts;
  // The pointers lead into the translation parameter, which stays unchanged for the whole call.
  QMap<QString, std::vector<const TLanguageEntry *>> bySection; // own entries by section
  QStringList sectionOrder;
  QHash<QString, QString> sectionNames;
  for (const TLanguageEntrySection &s : translation) {
    const QString key = s.Name.toLower();
    // Sections whose names differ just in letter case are one section; the first spelling and the
    // first position count.
    if (!sectionNames.contains(key)) {
      sectionNames.insert(key, s.Name);
      sectionOrder.append(key);
    }
    for (const TLanguageEntry &e : s.Entries) {
      if (e.Number == 0)
        continue;
      const QString rowKey = RowKey(s.Name, e.Number);
      // The entry is listed at its first occurrence, while its text comes from the texts table.
      // With number 5 given as "a" and later as "b", there is one row, with "b".
      if (!texts.contains(rowKey))
        bySection[key].push_back(&e);
      texts.insert(rowKey, e.Text); // a repeated entry: the last one counts
    }
  }

  std::vector<TTranslationRow> rows;
  QSet<QString> listed;
  // Appends a row unless its key is already listed. This is what lets addOwn pass all entries of a
  // translated section: those the base has already supplied are skipped, and the rest get an empty
  // base text.
  auto add = [&](const QString &section, quint16 number, const QString &baseText) {
    const QString key = RowKey(section, number);
    if (listed.contains(key))
      return;
    listed.insert(key);
    TTranslationRow row;
    row.Section = section;
    row.Number = number;
    row.Base = baseText;
    row.Text = texts.value(key);
    rows.push_back(row);
  };
  auto addOwn = [&](const QString &sectionKey, const QString &section) {
    for (const TLanguageEntry *e : bySection.value(sectionKey))
      add(section, e->Number, QString());
  };
  QSet<QString> baseSections;
  // Example: the base has section A with 1 and 2, the translation has section a with 2 and 3 and
  // section B with 5. The rows are A 1, A 2, A 3 and B 5; the last two have no base text.
  for (const TLanguageEntrySection &s : base) {
    const QString key = s.Name.toLower();
    baseSections.insert(key);
    for (const TLanguageEntry &e : s.Entries)
      if (e.Number != 0)
        add(s.Name, e.Number, e.Text);
    addOwn(key, s.Name);
  }
  // Goes by sectionOrder, because iterating the sorted bySection map would list the sections by
  // name instead of in file order.
  for (const QString &key : sectionOrder)
    if (!baseSections.contains(key))
      addOwn(key, sectionNames.value(key));
  return rows;
}

} // namespace

// The entries of the grid; only the translation column is editable.
class TTranslationModel : public QAbstractTableModel {
public:
  // The order is shared by data, SetHeaders and VisibleRows; colCount must stay last because it
  // serves as the number of columns.
  enum { colSection, colNumber, colBase, colTranslation, colCount };

  // The model knows nothing of the dialog: describe turns a check into text in the window's
  // language, and edited is called after a text has really changed.
  TTranslationModel(QObject *parent, std::function<QString(const TLanguageTextCheck &)> describe,
                    std::function<void()> edited)
      : QAbstractTableModel(parent), FDescribe(std::move(describe)), FEdited(std::move(edited)) {}

  // Replaces all rows inside a model reset, which makes the proxy and the view drop their old
  // indexes. The checks are computed before the reset ends, so views never read a row with a stale
  // one. The edited callback is not called, so loading does not count as an edit.
  void SetRows(std::vector<TTranslationRow> rows) {
    beginResetModel();
    FRows = std::move(rows);
    for (TTranslationRow &row : FRows)
      row.Check = CheckTranslation(row.Base, row.Text);
    endResetModel();
  }
  const std::vector<TTranslationRow> &Rows() const { return FRows; }
  void SetHeaders(const QStringList &headers) {
    FHeaders = headers;
    emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
  }
  // Returns the row in the model, not in the filtered view, or -1 when there is none; SetText
  // refuses -1, so callers may pass the result straight on.
  int Find(const QString &section, quint16 number) const {
    for (std::size_t i = 0; i < FRows.size(); ++i)
      if (FRows[i].Number == number && FRows[i].Section.compare(section, Qt::CaseInsensitive) == 0)
        return static_cast<int>(i);
    return -1;
  }
  // Re-describes the refused rows (the language of the window changed).
  void Redescribe() {
    // With no rows the last index would be built from row -1, hence the test. Just the tooltips
    // are announced, since no other role depends on the window's language.
    if (!FRows.empty())
      emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1), {Qt::ToolTipRole});
  }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : colCount;
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == colTranslation)
      f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount())
      return {};
    const TTranslationRow &row = FRows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
      case colSection:
        return row.Section;
      case colNumber:
        return static_cast<int>(row.Number);
      case colBase:
        return row.Base;
      // Stands for colTranslation, the one column without a case of its own.
      default:
        return row.Text;
      }
    case Qt::ToolTipRole:
      // A refused row explains its problem in each of its columns. Otherwise the two text columns
      // show their full text, which the grid may cut off because word wrap is off.
      if (!row.Check.Ok())
        return FDescribe(row.Check);
      return index.column() == colBase || index.column() == colTranslation
                 ? QVariant(index.column() == colBase ? row.Base : row.Text)
                 : QVariant();
    case Qt::BackgroundRole:
      if (!row.Check.Ok() && index.column() == colTranslation)
        return QColor(255, 205, 205);
      return {};
    case Qt::DecorationRole:
      // The mark stays visible when the row is selected.
      if (!row.Check.Ok() && index.column() == colTranslation)
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == colNumber)
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
    }
  }
  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    // Edits from the grid arrive here through the proxy, already mapped to the model's own rows.
    if (!index.isValid() || index.column() != colTranslation || role != Qt::EditRole)
      return false;
    return SetText(index.row(), value.toString());
  }
  bool SetText(int r, const QString &value) {
    if (r < 0 || r >= rowCount())
      return false;
    TTranslationRow &row = FRows[static_cast<std::size_t>(r)];
    // Blanks around a text cannot be kept by the file; they go at once.
    const QString text = value.trimmed();
    // Trimming comes before the comparison, so typing "Open " over "Open" counts as success
    // without marking the translation as modified.
    if (text == row.Text)
      return true;
    row.Text = text;
    row.Check = CheckTranslation(row.Base, row.Text);
    // The signal covers the whole row because the tooltip of each column depends on the check, not
    // just the translation cell.
    emit dataChanged(index(r, 0), index(r, colCount - 1));
    // Must come after Check is renewed: the callback ends in ShowCurrentProblem, which reads it.
    FEdited();
    return true;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The base class numbers the columns as long as no headers are set, and answers the other
    // roles and the row headers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= FHeaders.size())
      return QAbstractTableModel::headerData(section, orientation, role);
    return FHeaders.at(section);
  }

private:
  std::vector<TTranslationRow> FRows;
  QStringList FHeaders;
  std::function<QString(const TLanguageTextCheck &)> FDescribe;
  std::function<void()> FEdited;
};

// The filter box and "untranslated only". Rows stay while they are edited
// (a row just translated does not vanish under the cursor); the filter is
// applied anew when it changes.
class TTranslationFilter : public QSortFilterProxyModel {
public:
  explicit TTranslationFilter(QObject *parent) : QSortFilterProxyModel(parent) {
    // With the dynamic filter off, the dataChanged signal from SetText does not make the proxy
    // test the row again.
    setDynamicSortFilter(false);
  }
  void Set(const QString &text, bool untranslatedOnly) {
    FText = text.trimmed();
    FUntranslatedOnly = untranslatedOnly;
    invalidateFilter();
  }

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override {
    // The cast needs the source model to be a TTranslationModel, which is what the dialog sets.
    // Reading the rows directly avoids a detour through data and QVariant for each field.
    const auto *model = static_cast<const TTranslationModel *>(sourceModel());
    const TTranslationRow &row = model->Rows().at(static_cast<std::size_t>(sourceRow));
    // A refused text is still a text: such a row counts as translated and is hidden here.
    if (FUntranslatedOnly && !row.Text.isEmpty())
      return false;
    if (FText.isEmpty())
      return true;
    // The number is matched as text, so the filter "12" also finds entry 112.
    for (const QString &field : {row.Section, QString::number(row.Number), row.Base, row.Text})
      if (field.contains(FText, Qt::CaseInsensitive))
        return true;
    return false;
  }

private:
  QString FText;
  bool FUntranslatedOnly = false;
};

// ---------------------------------------------------------------------------

QString LanguageCodeCaption(const QString &code) {
  // QLocale separates language and country by an underscore, so "en-ca" is looked up as "en_ca". A
  // code it does not know yields the C locale, and the code itself is returned.
  const QLocale locale(QString(code).replace(QLatin1Char('-'), QLatin1Char('_')));
  if (locale.language() == QLocale::C)
    return code;
  const TMyLocaleInfo info = TPellowTranslator::GetMyLocaleInfo(LocaleIDFromLocale(locale),
                                                                code.contains(QLatin1Char('-')));
  // The lookup may land on a locale with another code than the one asked for; its caption would
  // name the wrong language, so the bare code is used then.
  return info.CountryLanguage.compare(code, Qt::CaseInsensitive) == 0 ? info.Caption : code;
}

// Builds the model and the filter first, then the widgets, the connections and the texts, and
// loads a language last, because loading fills the grid and both message labels.
TfmTranslation::TfmTranslation(IDesktopServices &services, QWidget *parent)
    : QDialog(parent), FServices(services) {
  setObjectName(QStringLiteral("fmTranslation"));
  setSizeGripEnabled(true);
  resize(980, 620);

  FModel = new TTranslationModel(
      this, [this](const TLanguageTextCheck &check) { return ProblemText(check); },
      [this] {
        // Set before UpdateStatus, which shows the flag as an asterisk.
        FModified = true;
        UpdateStatus();
        ShowCurrentProblem();
      });
  FFilter = new TTranslationFilter(this);
  FFilter->setSourceModel(FModel);

  laLanguage = new QLabel(this);
  cbLanguage = new QComboBox(this);
  cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
  cbLanguage->setMinimumContentsLength(28);
  laLanguage->setBuddy(cbLanguage);
  laBaseLanguage = new QLabel(this);
  cbBaseLanguage = new QComboBox(this);
  cbBaseLanguage->setObjectName(QStringLiteral("cbBaseLanguage"));
  cbBaseLanguage->setMinimumContentsLength(20);
  laBaseLanguage->setBuddy(cbBaseLanguage);
  laFilter = new QLabel(this);
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setClearButtonEnabled(true);
  laFilter->setBuddy(edFilter);
  ckUntranslatedOnly = new QCheckBox(this);
  ckUntranslatedOnly->setObjectName(QStringLiteral("ckUntranslatedOnly"));

  tvEntries = new QTableView(this);
  tvEntries->setObjectName(QStringLiteral("tvEntries"));
  tvEntries->setModel(FFilter);
  tvEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvEntries->setSelectionMode(QAbstractItemView::SingleSelection);
  tvEntries->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  tvEntries->setWordWrap(false);
  tvEntries->verticalHeader()->hide();
  tvEntries->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed heights taken from the font spare the view from measuring each row: a font height of 16
  // gives rows of 22 pixels.
  tvEntries->verticalHeader()->setDefaultSectionSize(tvEntries->fontMetrics().height() + 6);
  tvEntries->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  tvEntries->horizontalHeader()->setStretchLastSection(true);
  tvEntries->setColumnWidth(TTranslationModel::colSection, 120);
  tvEntries->setColumnWidth(TTranslationModel::colNumber, 70);
  tvEntries->setColumnWidth(TTranslationModel::colBase, 380);

  laStatus = new QLabel(this);
  laStatus->setObjectName(QStringLiteral("laStatus"));
  laProblem = new QLabel(this);
  laProblem->setObjectName(QStringLiteral("laProblem"));
  laProblem->setStyleSheet(QStringLiteral("color: #b00000"));
  laProblem->setWordWrap(true);
  btSave = new QPushButton(this);
  btSave->setObjectName(QStringLiteral("btSave"));
  // Push buttons in a QDialog are auto-default, so Enter in the filter box would press one of
  // them. Both buttons switch this off.
  btSave->setAutoDefault(false);
  btClose = new QPushButton(this);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setAutoDefault(false);

  auto *top = new QGridLayout;
  top->addWidget(laLanguage, 0, 0);
  top->addWidget(cbLanguage, 0, 1);
  top->addWidget(laBaseLanguage, 0, 2);
  top->addWidget(cbBaseLanguage, 0, 3);
  top->addWidget(laFilter, 1, 0);
  top->addWidget(edFilter, 1, 1);
  top->addWidget(ckUntranslatedOnly, 1, 2, 1, 2);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(laStatus);
  bottom->addStretch(1);
  bottom->addWidget(btSave);
  bottom->addWidget(btClose);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tvEntries, 1);
  layout->addWidget(laProblem);
  layout->addLayout(bottom);

  connect(edFilter, &QLineEdit::textChanged, this, &TfmTranslation::ApplyFilter);
  connect(ckUntranslatedOnly, &QCheckBox::toggled, this, &TfmTranslation::ApplyFilter);
  connect(btSave, &QPushButton::clicked, this, &TfmTranslation::Save);
  connect(btClose, &QPushButton::clicked, this, &TfmTranslation::reject);
  // Has to follow setModel, which gives the view a new selection model; a connection made earlier
  // would hang on the old one.
  connect(tvEntries->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfmTranslation::ShowCurrentProblem);
  // The activated signal comes from the user's choice, not from setCurrentIndex, so putting the
  // box back does not call this again. It is put back because it already shows the refused choice
  // while FCode still names the edited language.
  connect(cbLanguage, &QComboBox::activated, this, [this](int index) {
    if (!SelectLanguage(cbLanguage->itemData(index).toString()))
      cbLanguage->setCurrentIndex(cbLanguage->findData(FCode));
  });
  connect(cbBaseLanguage, &QComboBox::activated, this,
          [this](int index) { SelectBaseLanguage(cbBaseLanguage->itemData(index).toString()); });

  // Puts the built-in texts in place first, so a text the translator does not supply still has its
  // English form.
  ApplyTexts();
  Translator().Translate(this);

  const QString current = Translator().Language();
  FBaseCode = QStringLiteral("en");
  // English is edited when the current language has no translation available.
  FCode = Translator().IsTranslationAvailable(current) ? current.toLower() : FBaseCode;
  // Both codes must be set by now: the boxes select their entries by them, and LoadLanguage reads
  // FBaseCode for the base texts.
  FillLanguageBoxes();
  LoadLanguage(FCode);
}

TfmTranslation::~TfmTranslation() {
  // The translator must not go on addressing a dialog that no longer exists.
  Translator().RemoveForm(this);
}

QString TfmTranslation::Text(int key) const {
  // A text received through Translate wins over the built-in one.
  return FTexts.value(key, BuiltInText(key));
}

void TfmTranslation::Translate(quint16 iKey, const QString &value) {
  // An empty value would blank a caption, and a number without a built-in text is not one of the
  // editor's; both are ignored.
  if (value.isEmpty() || BuiltInText(iKey).isEmpty())
    return;
  FTexts.insert(iKey, value);
  ApplyTexts();
}

void TfmTranslation::ApplyTexts() {
  // Can be repeated at any time, since it sets each caption anew from Text. The tooltips, the
  // status and the problem line are composed from these texts, so they are refreshed at the end.
  setWindowTitle(Text(kTrTitle));
  laLanguage->setText(Text(kTrLanguage));
  laBaseLanguage->setText(Text(kTrBaseLanguage));
  laFilter->setText(Text(kTrFilter));
  edFilter->setPlaceholderText(Text(kTrFilterPlaceholder));
  ckUntranslatedOnly->setText(Text(kTrUntranslatedOnly));
  FModel->SetHeaders({Text(kTrSectionColumn), Text(kTrNumberColumn), Text(kTrBaseColumn),
                      Text(kTrTranslationColumn)});
  btSave->setText(Text(kTrSave));
  btClose->setText(Text(kTrClose));
  FModel->Redescribe();
  UpdateStatus();
  ShowCurrentProblem();
}

QString TfmTranslation::ProblemText(const TLanguageTextCheck &check) const {
  // The problem is worded from the editor's own texts where it has one; other problems get the
  // general wording of LanguageTextProblemText. A placeholder problem names the placeholder: for
  // %d the result reads "The translation drops %d of the base text."
  switch (check.Problem) {
  case TLanguageTextProblem::LineBreak:
    return Text(kTrLineBreak);
  case TLanguageTextProblem::SectionBracket:
    return Text(kTrSectionBracket);
  case TLanguageTextProblem::SurroundingBlanks:
    return Text(kTrSurroundingBlanks);
  case TLanguageTextProblem::PlaceholderDropped:
    return FormatText(Text(kTrPlaceholderDropped), check.Placeholder);
  case TLanguageTextProblem::PlaceholderAdded:
    return FormatText(Text(kTrPlaceholderAdded), check.Placeholder);
  default:
    return LanguageTextProblemText(check);
  }
}

void TfmTranslation::FillLanguageBoxes() {
  TPellowTranslator &translator = Translator();
  const QStringList files = translator.GetFileLanguages();
  const QStringList builtIn = TPellowTranslator::GetResourceLanguages();

  // Every language the system knows, with and without its country, and the
  // languages that exist as files whatever their code.
  QMap<QString, QString> captions; // code -> caption
  // Many countries share one language, so the form without country turns up repeatedly; the first
  // caption found for a code is kept.
  for (quint32 id : GetSystemLocaleIDs()) {
    for (bool withCountry : {true, false}) {
      const TMyLocaleInfo info = TPellowTranslator::GetMyLocaleInfo(id, withCountry);
      if (!captions.contains(info.CountryLanguage))
        captions.insert(info.CountryLanguage, info.Caption);
    }
  }
  for (const QStringList *list : {&files, &builtIn})
    for (const QString &code : *list)
      if (!captions.contains(code))
        captions.insert(code, LanguageCodeCaption(code));

  // Files are tested first: a language that exists both as a file and built in is marked as a
  // file.
  auto caption = [&](const QString &code) {
    if (files.contains(code))
      return FormatText(Text(kTrFileLanguage), captions.value(code));
    if (builtIn.contains(code))
      return FormatText(Text(kTrBuiltInLanguage), captions.value(code));
    return captions.value(code);
  };
  auto fill = [&](QComboBox *box, const QStringList &codes, const QString &selected) {
    // The caption stands first in the pair because pairs are compared by their first part: the box
    // is sorted by caption, and the code decides between equal captions.
    QList<QPair<QString, QString>> items; // caption, code
    for (const QString &code : codes)
      items.append({caption(code), code});
    std::sort(items.begin(), items.end());
    const QSignalBlocker block(box);
    box->clear();
    for (const auto &[text, code] : items)
      box->addItem(text, code);
    // A code that is not in the list gives index -1, which leaves the box without a selection.
    box->setCurrentIndex(box->findData(selected));
  };
  // The edited language may be any known one, so that a new translation can be started. The base
  // box below offers just languages that exist as a file or built in, each listed once.
  fill(cbLanguage, captions.keys(), FCode);
  QStringList available = builtIn;
  for (const QString &code : files)
    if (!available.contains(code))
      available.append(code);
  fill(cbBaseLanguage, available, FBaseCode);
}

// Replaces the rows without asking, so a caller that may have unsaved edits must go through
// MayLeaveEdits first. When the language yields no lines, the grid shows the base entries, all
// untranslated.
void TfmTranslation::LoadLanguage(const QString &code) {
  QStringList own;
  QStringList base;
  Translator().GetLanguageFile(code, own);
  Translator().GetLanguageFile(FBaseCode, base);
  FCode = code;
  FModel->SetRows(BuildRows(LanguageEntriesFromLines(base), LanguageEntriesFromLines(own)));
  // Cleared before UpdateStatus so that the asterisk of the previous language goes.
  FModified = false;
  ApplyFilter();
  UpdateStatus();
  ShowCurrentProblem();
}

bool TfmTranslation::SelectLanguage(const QString &code) {
  if (code.isEmpty())
    return false;
  // Choosing the same language again succeeds at once and neither asks about the edits nor reloads
  // over them.
  if (code == FCode)
    return true;
  // Must precede LoadLanguage: the answer may be to save, and Save writes the current rows under
  // the current FCode.
  if (!MayLeaveEdits())
    return false;
  LoadLanguage(code);
  // A save on the way here refilled the box with the old language selected, so the new one is
  // selected explicitly.
  cbLanguage->setCurrentIndex(cbLanguage->findData(code));
  laProblem->clear();
  return true;
}

void TfmTranslation::SelectBaseLanguage(const QString &code) {
  if (code.isEmpty() || code == FBaseCode)
    return;
  FBaseCode = code;
  // The edits stay; only the base texts change.
  TLanguageEntries edits(1);
  // Turns the rows back into entries, the form BuildRows takes. Untranslated rows are left out, so
  // an emptied row that the new base does not have disappears from the grid.
  for (const TTranslationRow &row : FModel->Rows()) {
    // Starts a section when the name differs from the one before. The list begins with one
    // nameless section, so back() is valid for the first row. A section that comes up twice does
    // no harm, since BuildRows merges by name.
    if (edits.back().Name.compare(row.Section, Qt::CaseInsensitive) != 0)
      edits.push_back(TLanguageEntrySection{row.Section, {}});
    if (!row.Text.isEmpty())
      edits.back().Entries.push_back(TLanguageEntry{row.Number, row.Text});
  }
  QStringList base;
  Translator().GetLanguageFile(FBaseCode, base);
  // The checks run against the new base, so a text accepted before may now be refused for its
  // placeholders, and the reverse. FModified keeps its value, because the edits are neither saved
  // nor lost.
  FModel->SetRows(BuildRows(LanguageEntriesFromLines(base), edits));
  cbBaseLanguage->setCurrentIndex(cbBaseLanguage->findData(code));
  ApplyFilter();
  UpdateStatus();
  ShowCurrentProblem();
}

void TfmTranslation::SetFilter(const QString &text, bool untranslatedOnly) {
  // Without the blockers each of the two changes would apply the filter by itself, the first time
  // with the new text and the old check box state.
  const QSignalBlocker blockText(edFilter);
  const QSignalBlocker blockCheck(ckUntranslatedOnly);
  edFilter->setText(text);
  ckUntranslatedOnly->setChecked(untranslatedOnly);
  ApplyFilter();
}

void TfmTranslation::ApplyFilter() {
  FFilter->Set(edFilter->text(), ckUntranslatedOnly->isChecked());
  UpdateStatus();
}

bool TfmTranslation::SetTranslation(const QString &section, quint16 number, const QString &text) {
  // An unknown entry gives row -1, which SetText answers with false. A changed text marks the
  // translation as modified just as typing does.
  return FModel->SetText(FModel->Find(section, number), text);
}

QString TfmTranslation::TranslationOf(const QString &section, quint16 number) const {
  const int r = FModel->Find(section, number);
  // Empty both for an entry that is not translated and for one the grid does not have.
  return r < 0 ? QString() : FModel->Rows().at(static_cast<std::size_t>(r)).Text;
}

QStringList TfmTranslation::VisibleRows() const {
  QStringList out;
  // Reads through the filter, so hidden rows are missing and the order is that of the grid.
  for (int r = 0; r < FFilter->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < TTranslationModel::colCount; ++c)
      cells.append(FFilter->index(r, c).data().toString());
    out.append(cells.join(QLatin1Char('|')));
  }
  return out;
}

void TfmTranslation::UpdateStatus() {
  if (!laStatus)
    return;
  int translated = 0;
  // Counts over all rows, whatever the filter hides; a refused text counts as translated.
  for (const TTranslationRow &row : FModel->Rows())
    if (!row.Text.isEmpty())
      ++translated;
  // The inner call fills the first placeholder and the outer one the second: with 3 of 10 rows
  // translated, "%d of %d" becomes "3 of %d" and then "3 of 10". An asterisk follows while there
  // are unsaved edits.
  laStatus->setText(FormatText(FormatText(Text(kTrCount), QString::number(translated)),
                               QString::number(FModel->rowCount())) +
                    (FModified ? QStringLiteral(" *") : QString()));
}

void TfmTranslation::ShowCurrentProblem() {
  // The grid is created before this label, so the test covers tvEntries as well.
  if (!laProblem)
    return;
  // The view's index belongs to the filter; used unmapped, its row would pick a wrong entry as
  // soon as rows are hidden.
  const QModelIndex current = FFilter->mapToSource(tvEntries->currentIndex());
  if (!current.isValid()) {
    laProblem->clear();
    return;
  }
  const TTranslationRow &row = FModel->Rows().at(static_cast<std::size_t>(current.row()));
  laProblem->setText(row.Check.Ok() ? QString() : ProblemText(row.Check));
}

QString TfmTranslation::FileName() const {
  const QString folder = Translator().GetPathToWrite();
  // The name follows FCode, so it changes with the selected language. It is empty when there is no
  // folder to write to, which Save reports as an error.
  return folder.isEmpty() ? QString() : Translator().GetFileName(FCode, folder);
}

bool TfmTranslation::Save() {
  // Every refused entry is named before anything is written.
  TLanguageEntries entries;
  const std::vector<TTranslationRow> &rows = FModel->Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TTranslationRow &row = rows[i];
    // The first refused row ends the save: it is selected and explained, and nothing is written.
    // Further refused rows come up on the next attempt.
    if (!row.Check.Ok()) {
      QModelIndex at = FFilter->mapFromSource(
          FModel->index(static_cast<int>(i), TTranslationModel::colTranslation));
      // The filter hides the row, so it has no place in the view. Clearing the filter brings it
      // back, and the index is mapped again.
      if (!at.isValid()) {
        SetFilter(QString(), false);
        at = FFilter->mapFromSource(
            FModel->index(static_cast<int>(i), TTranslationModel::colTranslation));
      }
      tvEntries->setCurrentIndex(at);
      tvEntries->scrollTo(at);
      // The problem is filled in last because it may itself contain a placeholder such as %d,
      // which a later fill could take for its own.
      QString message = FormatText(Text(kTrRefusedEntry), row.Section);
      message = FormatText(message, QString::number(row.Number));
      FServices.ShowMessage(this, QMessageBox::Warning, FormatText(message, ProblemText(row.Check)),
                            QMessageBox::Ok);
      return false;
    }
    // Untranslated rows are not written, so the file holds just the entries that have a text.
    if (row.Text.isEmpty())
      continue;
    // Rows of one section are gathered under its first spelling even if they do not follow one
    // another.
    auto section = std::find_if(entries.begin(), entries.end(), [&](const auto &s) {
      return s.Name.compare(row.Section, Qt::CaseInsensitive) == 0;
    });
    if (section == entries.end())
      section = entries.insert(entries.end(), TLanguageEntrySection{row.Section, {}});
    section->Entries.push_back(TLanguageEntry{row.Number, row.Text});
  }

  const QString file = FileName();
  QString error;
  bool written = false;
  // Each failure leaves its own reason in error: the missing folder, the path that could not be
  // created, or what WriteLanguageFile reports. The folder is created first, since it need not
  // exist yet.
  if (file.isEmpty())
    error = Text(kTrNoFolder);
  else if (!QDir().mkpath(QFileInfo(file).absolutePath()))
    error = QFileInfo(file).absolutePath();
  else
    written = WriteLanguageFile(file, entries, error);
  if (!written) {
    FServices.ShowMessage(this, QMessageBox::Warning, FormatText(Text(kTrSaveFailed), error),
                          QMessageBox::Ok);
    return false;
  }
  // Cleared after a successful write; on the failure paths above the edits still count as unsaved.
  FModified = false;
  UpdateStatus();
  laProblem->setText(FormatText(Text(kTrSaved), QDir::toNativeSeparators(file)));
  // The saved file now gives the language: mark it so in the boxes, and let
  // the open windows show the edits when it is the current language.
  FillLanguageBoxes();
  if (FCode.compare(Translator().Language(), Qt::CaseInsensitive) == 0)
    Translator().SetLanguage(Translator().Language());
  // Sent last, so a receiver finds the flag, the boxes and the translator already up to date.
  emit LanguageSaved(FCode);
  return true;
}

bool TfmTranslation::MayLeaveEdits() {
  // Choosing to save counts as leave to go on just when Save succeeds; a refused entry or a failed
  // write keeps the user in the editor. Discard does not touch the rows or the flag, as the caller
  // replaces them or closes the dialog. Any other answer means staying.
  if (!FModified)
    return true;
  switch (FServices.ShowMessage(this, QMessageBox::Question, Text(kTrUnsavedQuestion),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
  case QMessageBox::Save:
    return Save();
  case QMessageBox::Discard:
    return true;
  default:
    return false;
  }
}

void TfmTranslation::reject() {
  // QDialog sends Escape and the close box through reject, so not calling the base method is
  // enough to keep the window open.
  if (MayLeaveEdits())
    QDialog::reject();
}
