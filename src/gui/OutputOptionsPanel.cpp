/*
 * Builds the panel of output options and carries their values between its controls and
 * TWorkflowOptions. The constructor creates the groups from top to bottom, then registers the
 * captions, and connects the signals last, so that the defaults set while building announce
 * nothing. ShowOptions fills the controls and ReadOptions collects them again; once connected, a
 * changed value emits Edited whether the user or the code changed it. The INTU.BID box also
 * carries the INTUBIDSupports text in its "ownHint" property, so that value travels with the box
 * although no control edits it.
 */
#include "gui/OutputOptionsPanel.h"

#include "app/WorkflowOptions.h"
#include "gui/AccountMappingPanel.h"
#include "gui/ComboBoxes.h"
#include "gui/MainTexts.h"
#include "gui/MappingTexts.h"
#include "infra/Utils.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bank IDs are nine-digit routing numbers; longer ones are shown as typed
// but flagged.
constexpr int kBankIDDigits = 9;

// The Canada button stores this list with the INTU.BID box; ReadOptions then hands it on as
// INTUBIDSupports.
const QString kSupportsDefault =
    QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT");

// The currency box: its list is three times as wide as the box; the closed
// box shortens a long name with an ellipsis.
class TWideListComboBox : public TElidedComboBox {
public:
  using TElidedComboBox::TElidedComboBox;
  // The width is set at each opening because the box is resized with the panel: a box 120 pixels
  // wide opens a list of at least 360.
  void showPopup() override {
    view()->setMinimumWidth(width() * 3);
    QComboBox::showPopup();
  }
};

// QString::number ignores the locale, so 0 becomes "0.00" with a dot, whichever decimal separator
// is chosen for the output.
QString FormatAmountText(double value) {
  return QString::number(value, 'f', 2);
}

} // namespace

// The order of calls matters: each Build method creates the group that the next line adds to the
// column, and AddCaptions and ConnectControls work on the controls that all of them have made.
TOutputOptionsPanel::TOutputOptionsPanel(const TCaptionSink &captions, TAccountMapping &mapping,
                                         QWidget *parent)
    : TOptionPanel(parent), FCaptions(captions) {
  setObjectName(QStringLiteral("paRight"));
  auto *inner = new QWidget;
  inner->setObjectName(QStringLiteral("paRightInner"));
  auto *col = new QVBoxLayout(inner);

  auto *targetRow = new QFormLayout;
  laTarget = new QLabel(inner);
  laTarget->setObjectName(QStringLiteral("laTarget"));
  cbTarget = new QComboBox(inner);
  cbTarget->setObjectName(QStringLiteral("cbTarget"));
  QStringList targets;
  // The position in this list is what the options store as QFXTarget, so the order of the versions
  // gives the stored number its meaning.
  TOFXParser::FillQFXVersions(targets);
  cbTarget->addItems(targets);
  laTarget->setBuddy(cbTarget);
  targetRow->addRow(laTarget, cbTarget);
  col->addLayout(targetRow);

  BuildAccounts(inner, mapping);
  col->addWidget(paAccountMapping);
  BuildDecimals(inner);
  col->addWidget(gbDecimals);
  BuildINTUBID(inner);
  col->addWidget(gbINTUBID);
  BuildOutputGroup(inner);
  col->addWidget(gbOutput);

  ckOpenAfterSave = new QCheckBox(inner);
  ckOpenAfterSave->setObjectName(QStringLiteral("ckOpenAfterSave"));
  col->addWidget(ckOpenAfterSave);
  col->addStretch(1);

  SetContent(inner);
  AddCaptions();
  ConnectControls();
}

// The account table under its caption, hidden until a statement names accounts.
void TOutputOptionsPanel::BuildAccounts(QWidget *inner, TAccountMapping &mapping) {
  // The caption and the table share this parent, so ShowAccounts shows or hides both with one
  // call.
  paAccountMapping = new QWidget(inner);
  paAccountMapping->setObjectName(QStringLiteral("paAccountMapping"));
  auto *am = new QVBoxLayout(paAccountMapping);
  am->setContentsMargins(0, 0, 0, 0);
  laMapAccounts = new QLabel(paAccountMapping);
  laMapAccounts->setObjectName(QStringLiteral("laMapAccounts"));
  am->addWidget(laMapAccounts);
  paAccountTable = new TAccountMappingPanel(mapping, paAccountMapping);
  am->addWidget(paAccountTable);
  // The account rows appear here once a statement is loaded.
  paAccountMapping->setVisible(false);
}

// The decimal separator and the decimals of amounts and shares.
void TOutputOptionsPanel::BuildDecimals(QWidget *inner) {
  gbDecimals = new QGroupBox(inner);
  gbDecimals->setObjectName(QStringLiteral("gbDecimals"));
  auto *dec = new QGridLayout(gbDecimals);
  rbDot = new QRadioButton(gbDecimals);
  rbDot->setObjectName(QStringLiteral("rbDot"));
  rbComma = new QRadioButton(gbDecimals);
  rbComma->setObjectName(QStringLiteral("rbComma"));
  // Radio buttons with the same parent exclude each other, so checking one clears the other. Dot
  // holds until ShowOptions sets the stored choice.
  rbDot->setChecked(true);
  laAmountDecimals = new QLabel(gbDecimals);
  laAmountDecimals->setObjectName(QStringLiteral("laAmountDecimals"));
  seAmountDecimals = new QSpinBox(gbDecimals);
  seAmountDecimals->setObjectName(QStringLiteral("seAmountDecimals"));
  // The spin box also clamps values set by code: a stored 8 is shown as 6, and ReadOptions then
  // returns 6.
  seAmountDecimals->setRange(0, 6);
  seAmountDecimals->setValue(2);
  laAmountDecimals->setBuddy(seAmountDecimals);
  laShareDecimals = new QLabel(gbDecimals);
  laShareDecimals->setObjectName(QStringLiteral("laShareDecimals"));
  seShareDecimals = new QSpinBox(gbDecimals);
  seShareDecimals->setObjectName(QStringLiteral("seShareDecimals"));
  seShareDecimals->setRange(0, 10);
  seShareDecimals->setValue(6);
  laShareDecimals->setBuddy(seShareDecimals);
  dec->addWidget(rbDot, 0, 0);
  dec->addWidget(rbComma, 0, 1);
  dec->addWidget(laAmountDecimals, 1, 0);
  dec->addWidget(seAmountDecimals, 1, 1);
  dec->addWidget(laShareDecimals, 2, 0);
  dec->addWidget(seShareDecimals, 2, 1);
}

// INTU.BID with its look-up and the US and Canada presets.
void TOutputOptionsPanel::BuildINTUBID(QWidget *inner) {
  gbINTUBID = new QGroupBox(inner);
  gbINTUBID->setObjectName(QStringLiteral("gbINTUBID"));
  auto *bid = new QGridLayout(gbINTUBID);
  cbINTUBID = new QComboBox(gbINTUBID);
  cbINTUBID->setObjectName(QStringLiteral("cbINTUBID"));
  // The box has a line edit only once it is editable, so this must come before the validator is
  // set on lineEdit().
  cbINTUBID->setEditable(true);
  // Pressing Enter adds nothing to the list; entries come from AddINTUBIDHistory, which runs when
  // the box loses the focus.
  cbINTUBID->setInsertPolicy(QComboBox::NoInsert);
  // The validator limits typing only. Text set by code, such as a stored ID, is shown even when it
  // holds other characters.
  cbINTUBID->lineEdit()->setValidator(DigitsValidator(cbINTUBID));
  btLookUpINTUBID = new QPushButton(gbINTUBID);
  btLookUpINTUBID->setObjectName(QStringLiteral("btLookUpINTUBID"));
  btUSINTUBID = new QPushButton(gbINTUBID);
  btUSINTUBID->setObjectName(QStringLiteral("btUSINTUBID"));
  btCanadaINTUBID = new QPushButton(gbINTUBID);
  btCanadaINTUBID->setObjectName(QStringLiteral("btCanadaINTUBID"));
  // The box spans the first two columns, with the look-up button in the third. The presets sit
  // below in columns 1 and 2, while the empty cell under the box takes the spare width.
  bid->addWidget(cbINTUBID, 0, 0, 1, 2);
  bid->addWidget(btLookUpINTUBID, 0, 2);
  bid->addWidget(btUSINTUBID, 1, 1);
  bid->addWidget(btCanadaINTUBID, 1, 2);
  bid->setColumnStretch(0, 1);
}

// The currency, the end balance, the bank and branch IDs, the encoding and the
// reference and name choices.
void TOutputOptionsPanel::BuildOutputGroup(QWidget *inner) {
  gbOutput = new QGroupBox(inner);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  auto *out = new QFormLayout(gbOutput);
  out->setRowWrapPolicy(QFormLayout::WrapLongRows);
  laCurrency = new QLabel(gbOutput);
  laCurrency->setObjectName(QStringLiteral("laCurrency"));
  cbCurrency = new TWideListComboBox(gbOutput);
  cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
  // The size hint follows the minimum length of ten characters instead of the longest currency
  // name. Otherwise that name would set the minimum width of the whole panel, which is never
  // narrower than its content.
  cbCurrency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbCurrency->setMinimumContentsLength(10);
  cbCurrency->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Each entry shows the code with its description, or the code alone when there is none, and
  // keeps the bare code as item data. Selecting and reading go by that data, so the shown text can
  // change freely.
  for (const QString &code : TAmountHelper::ChoosableCurrencies()) {
    const QString description = TCurrencyList::GetDescription(code);
    cbCurrency->addItem(description.isEmpty() ? code : code + QStringLiteral(" - ") + description,
                        code);
  }
  cbCurrency->setCurrentIndex(0);
  laCurrency->setBuddy(cbCurrency);
  ckForceCurrency = new QCheckBox(gbOutput);
  ckForceCurrency->setObjectName(QStringLiteral("ckForceCurrency"));
  // The currency names are long in every language: the box takes the
  // group's whole width on a line of its own, under its label.
  auto *currencyRow = new QHBoxLayout;
  currencyRow->addWidget(cbCurrency, 1);
  currencyRow->addWidget(ckForceCurrency);
  out->addRow(laCurrency);
  out->addRow(currencyRow);
  laBalance = new QLabel(gbOutput);
  laBalance->setObjectName(QStringLiteral("laBalance"));
  edBalance = new QLineEdit(gbOutput);
  edBalance->setObjectName(QStringLiteral("edBalance"));
  edBalance->setText(FormatAmountText(0));
  // Allows an optional minus, up to 12 digits and up to 6 decimals after a dot or a comma.
  // "-1250,50" can be typed; "1,250.50" cannot, because only one separator fits. An empty field is
  // accepted too.
  edBalance->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("-?[0-9]{0,12}([.,][0-9]{0,6})?")), edBalance));
  laBalance->setBuddy(edBalance);
  out->addRow(laBalance, edBalance);
  laBankID = new QLabel(gbOutput);
  laBankID->setObjectName(QStringLiteral("laBankID"));
  cbBankID = new QComboBox(gbOutput);
  cbBankID->setObjectName(QStringLiteral("cbBankID"));
  cbBankID->setEditable(true);
  cbBankID->setInsertPolicy(QComboBox::NoInsert);
  cbBankID->lineEdit()->setValidator(DigitsValidator(cbBankID));
  laBankID->setBuddy(cbBankID);
  out->addRow(laBankID, cbBankID);
  laBranchID = new QLabel(gbOutput);
  laBranchID->setObjectName(QStringLiteral("laBranchID"));
  cbBranchID = new QComboBox(gbOutput);
  cbBranchID->setObjectName(QStringLiteral("cbBranchID"));
  cbBranchID->setEditable(true);
  cbBranchID->setInsertPolicy(QComboBox::NoInsert);
  cbBranchID->lineEdit()->setValidator(DigitsValidator(cbBranchID));
  laBranchID->setBuddy(cbBranchID);
  out->addRow(laBranchID, cbBranchID);
  laOutputEncoding = new QLabel(gbOutput);
  laOutputEncoding->setObjectName(QStringLiteral("laOutputEncoding"));
  cbOutputEncoding = new TContentsComboBox(gbOutput);
  cbOutputEncoding->setObjectName(QStringLiteral("cbOutputEncoding"));
  // As wide as its longest name in the window's language.
  cbOutputEncoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The name is stored twice: the text is replaced by its translation, while the data keeps the
  // name that ShowOptions searches for and ReadOptions returns.
  for (const QString &name : OutputEncodingChoices())
    cbOutputEncoding->addItem(name, name);
  // Text numbers run in step with the list: the third choice uses kTextOutputEncodingFirst + 2. A
  // choice inserted in the middle therefore shifts the numbers of all that follow it.
  for (int i = 0; i < cbOutputEncoding->count(); ++i)
    FCaptions.Add(kTextOutputEncodingFirst + i, cbOutputEncoding->itemData(i).toString(),
                  kNoMnemonic,
                  [this, i](const QString &t) { cbOutputEncoding->setItemText(i, t); });
  laOutputEncoding->setBuddy(cbOutputEncoding);
  out->addRow(laOutputEncoding, cbOutputEncoding);

  // The init capture copies the member pointer, so the lambda does not need this. A box made here
  // gets a form row of its own, below the rows added before it.
  auto addCheck = [gbOutput = gbOutput, out](const QString &name) {
    auto *c = new QCheckBox(gbOutput);
    c->setObjectName(name);
    out->addRow(c);
    return c;
  };
  // The long caption wraps in a label beside the box; a click on it toggles
  // the box.
  ckDeterministicReference = new QCheckBox(gbOutput);
  ckDeterministicReference->setObjectName(QStringLiteral("ckDeterministicReference"));
  laDeterministicReference = new TClickLabel(gbOutput);
  laDeterministicReference->setObjectName(QStringLiteral("laDeterministicReference"));
  laDeterministicReference->setWordWrap(true);
  // TClickLabel finds the box to toggle through the buddy, and a mnemonic in the label's text also
  // leads to it. Without the buddy, a click on the caption would do nothing.
  laDeterministicReference->setBuddy(ckDeterministicReference);
  {
    auto *row = new QHBoxLayout;
    row->addWidget(ckDeterministicReference, 0, Qt::AlignTop);
    row->addWidget(laDeterministicReference, 1);
    out->addRow(row);
  }
  ckMemoFromNameDuplicate = addCheck(QStringLiteral("ckMemoFromNameDuplicate"));
  ckAllowEmptyName = addCheck(QStringLiteral("ckAllowEmptyName"));
  ckUniqueDeterministicReference = addCheck(QStringLiteral("ckUniqueDeterministicReference"));
}

// Registers each caption with a callback that puts the text on its control, so a switch of
// language only has to run the callbacks again. Captions that can be reached by keyboard use
// kScopeWindow; group titles, table headers and hints take no letter from that scope. The
// callbacks hold this, so they must not be called once the panel is destroyed.
void TOutputOptionsPanel::AddCaptions() {
  FCaptions.Add(10412, QStringLiteral("Target:"), kScopeWindow,
                [this](const QString &t) { laTarget->setText(t); });
  // The account table has no label widgets for its columns, so their captions go into the model's
  // header data, by column number.
  FCaptions.Add(
      kTextAccountIDColumn, QStringLiteral("Account ID"), kNoMnemonic,
      [this](const QString &t) { paAccountTable->Model()->setHeaderData(1, Qt::Horizontal, t); });
  FCaptions.Add(10070, QStringLiteral("Account Type"), kNoMnemonic, [this](const QString &t) {
    paAccountTable->Model()->setHeaderData(2, Qt::Horizontal, t);
  });
  FCaptions.Add(10772, QStringLiteral("Number from"), kNoMnemonic, [this](const QString &t) {
    paAccountTable->Model()->setHeaderData(TAccountMappingModel::kOriginColumn, Qt::Horizontal, t);
  });
  // The hint has no registration of its own. It is fetched whenever the caption is applied, so
  // both change language together.
  FCaptions.Add(
      10770, QStringLiteral("One account per file"), kNoMnemonic, [this](const QString &t) {
        paAccountTable->SetOneAccountPerFileText(
            t, FCaptions.Text(
                   10771, QStringLiteral("Files that name no account: one account for each file "
                                         "instead of one for all of them.")));
      });
  FCaptions.Add(kTextMapAccounts, QStringLiteral("Map Accounts:"), kNoMnemonic,
                [this](const QString &t) { laMapAccounts->setText(t); });
  FCaptions.Add(10414, QStringLiteral("Decimals"), kNoMnemonic,
                [this](const QString &t) { gbDecimals->setTitle(t); });
  FCaptions.Add(10415, QStringLiteral("Dot"), kScopeWindow,
                [this](const QString &t) { rbDot->setText(t); });
  FCaptions.Add(10416, QStringLiteral("Comma"), kScopeWindow,
                [this](const QString &t) { rbComma->setText(t); });
  FCaptions.Add(10417, QStringLiteral("Amounts:"), kScopeWindow,
                [this](const QString &t) { laAmountDecimals->setText(t); });
  FCaptions.Add(10418, QStringLiteral("Shares:"), kScopeWindow,
                [this](const QString &t) { laShareDecimals->setText(t); });
  FCaptions.Add(kTextINTUBIDGroup, QStringLiteral("INTU.BID:"), kNoMnemonic,
                [this](const QString &t) { gbINTUBID->setTitle(t); });
  FCaptions.Add(10413, QStringLiteral("Look up"), kScopeWindow,
                [this](const QString &t) { btLookUpINTUBID->setText(t); });
  FCaptions.Add(kTextUS, QStringLiteral("US"), kScopeWindow,
                [this](const QString &t) { btUSINTUBID->setText(t); });
  FCaptions.Add(kTextCanada, QStringLiteral("Canada"), kScopeWindow,
                [this](const QString &t) { btCanadaINTUBID->setText(t); });
  // US and Canada set the currency box as well as INTU.BID; their help says so.
  FCaptions.Add(kTextUSHint,
                QStringLiteral("INTU.BID 3000 for US banks; also sets the currency box to USD and "
                               "turns Force on, so that every account is written in USD."),
                kNoMnemonic, [this](const QString &t) { btUSINTUBID->setProperty("ownHint", t); });
  FCaptions.Add(
      kTextCanadaHint,
      QStringLiteral("INTU.BID 2 for Canadian banks; also sets the currency box to CAD: the "
                     "currency of files that state none (of every file while Force is "
                     "on)."),
      kNoMnemonic, [this](const QString &t) { btCanadaINTUBID->setProperty("ownHint", t); });
  FCaptions.Add(10433, QStringLiteral("Currency:"), kScopeWindow,
                [this](const QString &t) { laCurrency->setText(t); });
  FCaptions.Add(kTextForce, QStringLiteral("Force"), kScopeWindow,
                [this](const QString &t) { ckForceCurrency->setText(t); });
  FCaptions.Add(10432, QStringLiteral("End balance:"), kScopeWindow,
                [this](const QString &t) { laBalance->setText(t); });
  // This built-in text has no colon, unlike the other row labels, so the callback appends it:
  // "Bank ID" is shown as "Bank ID:".
  FCaptions.Add(10071, QStringLiteral("Bank ID"), kScopeWindow,
                [this](const QString &t) { laBankID->setText(t + QLatin1Char(':')); });
  FCaptions.Add(10420, QStringLiteral("Branch ID:"), kScopeWindow,
                [this](const QString &t) { laBranchID->setText(t); });
  FCaptions.Add(10438, QStringLiteral("Encoding:"), kScopeWindow,
                [this](const QString &t) { laOutputEncoding->setText(t); });
  FCaptions.Add(10435, QStringLiteral("Generate the reference from date, amount, payee, check"),
                kScopeWindow, [this](const QString &t) { laDeterministicReference->setText(t); });
  FCaptions.Add(kTextMemoFromName, QStringLiteral("Get Memo from Name"), kScopeWindow,
                [this](const QString &t) { ckMemoFromNameDuplicate->setText(t); });
  FCaptions.Add(kTextAllowEmptyName, QStringLiteral("Allow empty name"), kScopeWindow,
                [this](const QString &t) { ckAllowEmptyName->setText(t); });
  FCaptions.Add(kTextRegenerateReferences, QStringLiteral("Regenerate references"), kScopeWindow,
                [this](const QString &t) { ckUniqueDeterministicReference->setText(t); });
  FCaptions.Add(10084, QStringLiteral("Open After Save"), kScopeWindow,
                [this](const QString &t) { ckOpenAfterSave->setText(t); });
  // On the bank and branch ID boxes and the two preset buttons, "ownHint" holds translated help.
  // On the INTU.BID box the same property holds option data, so no caption may be registered for
  // it there.
  FCaptions.Add(kTextBankIDHint,
                QStringLiteral("Try to enter bank id as 9 digits number (add leading zeros)"),
                kNoMnemonic, [this](const QString &t) { cbBankID->setProperty("ownHint", t); });
  FCaptions.Add(kTextBranchIDHint, QStringLiteral("Leave empty unless your software needs it"),
                kNoMnemonic, [this](const QString &t) { cbBranchID->setProperty("ownHint", t); });
}

// Runs after the controls have their defaults. From here on, setting a different value from code
// emits Edited just as typing does.
void TOutputOptionsPanel::ConnectControls() {
  connect(btUSINTUBID, &QPushButton::clicked, this, [this] {
    // The present index serves as fallback, so the currency stays as it is when the list has no
    // USD entry.
    SelectData(cbCurrency, QStringLiteral("USD"), cbCurrency->currentIndex());
    cbINTUBID->setEditText(QStringLiteral("3000"));
    ckForceCurrency->setChecked(true);
    // The setters above signal only what really changed. This emit reports the click even when all
    // the values were already in place.
    emit Edited();
  });
  connect(btCanadaINTUBID, &QPushButton::clicked, this, [this] {
    SelectData(cbCurrency, QStringLiteral("CAD"), cbCurrency->currentIndex());
    cbINTUBID->setEditText(QStringLiteral("2"));
    // Stores the supports text together with the ID, since changing the property emits no signal
    // and updates no control.
    SetINTUBIDSupports(kSupportsDefault);
    emit Edited();
  });
  // Needed for the history: an editable combo box receives the focus events for its line edit, so
  // the filter sits on the box itself.
  cbINTUBID->installEventFilter(this);
  connect(btLookUpINTUBID, &QPushButton::clicked, this, &TOutputOptionsPanel::LookUpRequested);

  const auto edited = [this] { emit Edited(); };
  // These lists are not editable, so the index tells of every new choice. It also stays the same
  // when a translation replaces the item texts of the encoding box, so a switch of language does
  // not count as an edit.
  for (QComboBox *c : {cbTarget, cbCurrency, cbOutputEncoding})
    connect(c, &QComboBox::currentIndexChanged, this, edited);
  // Typed text need not match an entry and may leave the index alone, so the editable boxes are
  // watched by their text.
  for (QComboBox *c : {cbINTUBID, cbBankID, cbBranchID})
    connect(c, &QComboBox::currentTextChanged, this, edited);
  // Runs on every change of text, so the colour follows while the user types.
  connect(cbBankID, &QComboBox::currentTextChanged, this, [this] { UpdateBankIDFlag(); });
  for (QSpinBox *s : {seAmountDecimals, seShareDecimals})
    connect(s, &QSpinBox::valueChanged, this, edited);
  for (QCheckBox *c : {ckForceCurrency, ckDeterministicReference, ckUniqueDeterministicReference,
                       ckMemoFromNameDuplicate, ckAllowEmptyName, ckOpenAfterSave})
    connect(c, &QCheckBox::toggled, this, edited);
  // Watching one of the two buttons is enough: they exclude each other, so each switch toggles
  // rbComma exactly once. Connecting rbDot as well would emit Edited twice.
  connect(rbComma, &QRadioButton::toggled, this, edited);
  connect(edBalance, &QLineEdit::textChanged, this, edited);
  // These three were also connected above, so one click emits Edited first and PayeeOptionEdited
  // after it, in the order of the connections.
  for (QCheckBox *c : {ckMemoFromNameDuplicate, ckAllowEmptyName, ckUniqueDeterministicReference})
    connect(c, &QCheckBox::toggled, this, [this] { emit PayeeOptionEdited(); });
}

// Lists the controls in the order in which they stand in the panel, from top to bottom. A control
// added to the layout needs its place here too, or it is missing from the chain.
QList<QWidget *> TOutputOptionsPanel::TabChain() const {
  return {cbTarget,
          paAccountTable->OneAccountPerFileBox(),
          rbDot,
          rbComma,
          seAmountDecimals,
          seShareDecimals,
          cbINTUBID,
          btLookUpINTUBID,
          btUSINTUBID,
          btCanadaINTUBID,
          cbCurrency,
          ckForceCurrency,
          edBalance,
          cbBankID,
          cbBranchID,
          cbOutputEncoding,
          ckDeterministicReference,
          ckMemoFromNameDuplicate,
          ckAllowEmptyName,
          ckUniqueDeterministicReference,
          ckOpenAfterSave};
}

// Fills the controls from o. Signals are not blocked, so Edited is emitted during the filling,
// while later controls still show their old values; a receiver that calls ReadOptions at that
// moment gets a mixture of both.
void TOutputOptionsPanel::ShowOptions(const TWorkflowOptions &o) {
  // A stored index outside the list falls back to the first target: with five targets, 5 and -1
  // both select entry 0.
  cbTarget->setCurrentIndex(o.QFXTarget >= 0 && o.QFXTarget < cbTarget->count() ? o.QFXTarget : 0);
  (o.DecimalComma ? rbComma : rbDot)->setChecked(true);
  seAmountDecimals->setValue(o.OutputDecimals);
  seShareDecimals->setValue(o.OutputShareDecimals);
  cbINTUBID->setEditText(o.INTUBID);
  SetINTUBIDSupports(o.INTUBIDSupports);
  SelectCurrency(o.Currency);
  ckForceCurrency->setChecked(o.ForceCurrency);
  // An empty balance is shown as "0.00", and ReadOptions then returns that text rather than an
  // empty one.
  edBalance->setText(o.EndBalance.isEmpty() ? FormatAmountText(0) : o.EndBalance);
  // The entries are replaced first and the text is set afterwards, because SetComboItems puts the
  // box's previous text back. The branch ID follows the same order.
  SetComboItems(cbBankID, o.BankIDList);
  cbBankID->setEditText(o.BankID);
  SetComboItems(cbBranchID, o.BranchIDList);
  cbBranchID->setEditText(o.BranchID);
  SelectData(cbOutputEncoding, o.OutputEncoding);
  ckDeterministicReference->setChecked(o.DeterministicReference);
  ckUniqueDeterministicReference->setChecked(o.GenerateUniqueReferences);
  ckMemoFromNameDuplicate->setChecked(o.MemoFromName);
  ckAllowEmptyName->setChecked(o.AllowEmptyName);
  ckOpenAfterSave->setChecked(o.OpenAfterSave);
  // The flag depends on the final text; when that text has already updated it, this call returns
  // early.
  UpdateBankIDFlag();
}

// The counterpart of ShowOptions: a field added to one needs its line in the other. Fields of o
// without a control here keep their values.
void TOutputOptionsPanel::ReadOptions(TWorkflowOptions &o) const {
  // An empty box reports index -1, which is stored as 0.
  o.QFXTarget = std::max(0, cbTarget->currentIndex());
  o.DecimalComma = rbComma->isChecked();
  o.OutputDecimals = seAmountDecimals->value();
  o.OutputShareDecimals = seShareDecimals->value();
  o.INTUBID = cbINTUBID->currentText();
  // The property is the only place in the panel where this value is kept, so clearing it would
  // lose the stored setting.
  o.INTUBIDSupports = cbINTUBID->property("ownHint").toString();
  // Reads the bare code from the item data, not the shown text with its description.
  o.Currency = cbCurrency->currentData().toString();
  o.ForceCurrency = ckForceCurrency->isChecked();
  o.EndBalance = edBalance->text();
  o.BankID = cbBankID->currentText();
  // Only the drop-down entries are listed here. A value that was typed but is not among them is
  // carried by BankID alone.
  o.BankIDList = ComboItems(cbBankID);
  o.BranchID = cbBranchID->currentText();
  o.BranchIDList = ComboItems(cbBranchID);
  o.OutputEncoding = cbOutputEncoding->currentData().toString();
  o.DeterministicReference = ckDeterministicReference->isChecked();
  o.GenerateUniqueReferences = ckUniqueDeterministicReference->isChecked();
  o.MemoFromName = ckMemoFromNameDuplicate->isChecked();
  o.AllowEmptyName = ckAllowEmptyName->isChecked();
  o.OpenAfterSave = ckOpenAfterSave->isChecked();
}

// Selects by the code in the item data. An added code is found by the next call, so it is not
// appended twice.
void TOutputOptionsPanel::SelectCurrency(const QString &code) {
  int i = cbCurrency->findData(code);
  // A stored code the list no longer offers (a withdrawn one) is shown and
  // kept as stored, at the end of the list: nothing rewrites the setting.
  if (i < 0 && !code.isEmpty()) {
    const QString description = TCurrencyList::GetDescription(code);
    cbCurrency->addItem(description.isEmpty() ? code : code + QStringLiteral(" - ") + description,
                        code);
    // addItem appends, so the new entry is the last one: in a list that had 40 entries it gets
    // index 40 and the count is 41.
    i = cbCurrency->count() - 1;
  }
  // An empty code that matches no entry leaves i at -1, and the first currency is selected
  // instead.
  cbCurrency->setCurrentIndex(std::max(i, 0));
}

// Sets the ID and its supports text as a pair. Edited is emitted by the change of text, before the
// new supports text is stored.
void TOutputOptionsPanel::SetINTUBID(const QString &id, const QString &supports) {
  cbINTUBID->setEditText(id);
  SetINTUBIDSupports(supports);
}

void TOutputOptionsPanel::ShowAccounts(bool shown) {
  paAccountMapping->setVisible(shown);
}

// Writes the property that ReadOptions returns as INTUBIDSupports. It emits no Edited, so a caller
// that needs the change announced has to do so itself.
void TOutputOptionsPanel::SetINTUBIDSupports(const QString &supports) {
  cbINTUBID->setProperty("ownHint", supports);
}

void TOutputOptionsPanel::UpdateBankIDFlag() {
  // A longer Bank ID is kept as typed; the box shows that it is unusual.
  const bool tooLong = cbBankID->currentText().trimmed().size() > kBankIDDigits;
  // The last state is kept as a property of the box, and palette and status tip are touched only
  // when it flips. Before the first call the property is unset, which reads as false and fits the
  // normal colour.
  if (cbBankID->property("tooLong").toBool() == tooLong)
    return;
  cbBankID->setProperty("tooLong", tooLong);
  // Starts from the line edit's own palette, so only the text colour changes. Going back from ten
  // digits to nine restores the panel's text colour and clears the status tip.
  QPalette p = cbBankID->lineEdit()->palette();
  p.setColor(QPalette::Text, tooLong ? QColor(Qt::red) : palette().color(QPalette::Text));
  cbBankID->lineEdit()->setPalette(p);
  cbBankID->setStatusTip(
      tooLong ? FCaptions.Text(kTextBankIDTooLong, QStringLiteral("A Bank ID has at most 9 digits"))
              : QString());
}

// The list is rebuilt only when AddRecentValue reports true; SetComboItems then keeps the typed
// text in the box. Rebuilding clears the box for a moment, so Edited may be emitted although the
// text ends up the same.
void TOutputOptionsPanel::AddINTUBIDHistory() {
  QStringList items = ComboItems(cbINTUBID);
  if (AddRecentValue(items, cbINTUBID->currentText()))
    SetComboItems(cbINTUBID, items);
}

bool TOutputOptionsPanel::eventFilter(QObject *watched, QEvent *event) {
  // Leaving INTU.BID keeps what was typed in its history.
  if (watched == cbINTUBID && event->type() == QEvent::FocusOut)
    AddINTUBIDHistory();
  // The base class has to see the event as well: it watches the scrolled content through this same
  // filter and adjusts the panel's width when a translation changes the layout.
  return TOptionPanel::eventFilter(watched, event);
}
