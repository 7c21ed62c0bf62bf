/*
 * Builds the column of input options and carries their values between the controls and
 * TWorkflowOptions. The Build functions create the controls, mostly without texts; AddCaptions
 * then hands the caption sink a setter for each text, so the language can be applied without
 * rebuilding the panel. ShowOptions writes options into the controls and ReadOptions reads them
 * back, while a change of a value control is announced by the Edited signal. Several choices are
 * stored by position, so the order of the entries in those lists is part of their meaning.
 */
#include "gui/InputOptionsPanel.h"

#include "app/WorkflowOptions.h"
#include "gui/MainTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// The order matters: the controls must exist before AddCaptions, which counts the entries of
// cbInputEncoding, and the signals are connected last so that filling the lists does not emit
// Edited.
TInputOptionsPanel::TInputOptionsPanel(const TCaptionSink &captions, QWidget *parent)
    : TOptionPanel(parent) {
  setObjectName(QStringLiteral("paLeft"));
  auto *inner = new QWidget;
  inner->setObjectName(QStringLiteral("paLeftInner"));
  auto *col = new QVBoxLayout(inner);

  col->addWidget(BuildProfile(inner));
  // Creates gbInputDateFormat, which the next line places; the box is a member because its title
  // is set later by a caption.
  BuildDates(inner);
  col->addWidget(gbInputDateFormat);
  col->addWidget(BuildInput(inner));
  col->addWidget(BuildPayeeMemo(inner));
  col->addWidget(BuildHelpLine(inner));
  col->addStretch(1);

  SetContent(inner);
  AddCaptions(captions);

  // These signals also fire when the program changes a value, so ShowOptions emits Edited for each
  // control whose value it really changes.
  const auto edited = [this] { emit Edited(); };
  for (QComboBox *c :
       {cbProfile, cbInputDateFormat, cbInputEncoding, cbDetectCreditCard, cbFieldSeparator})
    connect(c, &QComboBox::currentIndexChanged, this, edited);
  connect(seYear, &QSpinBox::valueChanged, this, edited);
  for (QCheckBox *c : {ckNoBodyDetection, ckSwitchPayeeMemoDuplicate})
    connect(c, &QCheckBox::toggled, this, edited);
  // Connected after the general handler, so a click on this box emits Edited first and
  // PayeeOptionEdited second.
  connect(ckSwitchPayeeMemoDuplicate, &QCheckBox::toggled, this,
          [this] { emit PayeeOptionEdited(); });
}

// The profile box and Review Mapping.
QWidget *TInputOptionsPanel::BuildProfile(QWidget *inner) {
  auto *gbProfile = new QGroupBox(inner);
  gbProfile->setObjectName(QStringLiteral("gbProfile"));
  auto *profileRow = new QVBoxLayout(gbProfile);
  cbProfile = new QComboBox(gbProfile);
  cbProfile->setObjectName(QStringLiteral("cbProfile"));
  btReviewMapping = new QPushButton(gbProfile);
  btReviewMapping->setObjectName(QStringLiteral("btReviewMapping"));
  btReviewMapping->setEnabled(false);
  profileRow->addWidget(cbProfile);
  profileRow->addWidget(btReviewMapping);
  return gbProfile;
}

// The order of the input dates and the year for dates without one.
void TInputOptionsPanel::BuildDates(QWidget *inner) {
  gbInputDateFormat = new QGroupBox(inner);
  gbInputDateFormat->setObjectName(QStringLiteral("gbInputDateFormat"));
  auto *dates = new QFormLayout(gbInputDateFormat);
  cbInputDateFormat = new QComboBox(gbInputDateFormat);
  cbInputDateFormat->setObjectName(QStringLiteral("cbInputDateFormat"));
  cbInputDateFormat->addItems(InputDateFormatChoices());
  laYear = new QLabel(gbInputDateFormat);
  laYear->setObjectName(QStringLiteral("laYear"));
  laYear->setWordWrap(true);
  seYear = new QSpinBox(gbInputDateFormat);
  seYear->setObjectName(QStringLiteral("seYear"));
  const int thisYear = QDate::currentDate().year();
  // The range comes first: a new spin box ends at 99 and would cut the year down to that. If this
  // year is 2030, the range is 1900 to 2130.
  seYear->setRange(1900, thisYear + 100);
  seYear->setValue(thisYear);
  laYear->setBuddy(seYear);
  dates->addRow(cbInputDateFormat);
  dates->addRow(laYear);
  dates->addRow(seYear);
}

// The input encoding, the sign of charges, parsing as is and the separator.
QWidget *TInputOptionsPanel::BuildInput(QWidget *inner) {
  auto *gbInput = new QGroupBox(inner);
  gbInput->setObjectName(QStringLiteral("gbInput"));
  auto *input = new QVBoxLayout(gbInput);
  laInputEncoding = new QLabel(gbInput);
  laInputEncoding->setObjectName(QStringLiteral("laInputEncoding"));
  cbInputEncoding = new QComboBox(gbInput);
  cbInputEncoding->setObjectName(QStringLiteral("cbInputEncoding"));
  // The item data is the stored name of the encoding; the item text is shown
  // in the window's language.
  for (const QString &name : InputEncodingChoices())
    cbInputEncoding->addItem(name, name);
  laInputEncoding->setBuddy(cbInputEncoding);
  gbDetectCreditCard = new QGroupBox(gbInput);
  gbDetectCreditCard->setObjectName(QStringLiteral("gbDetectCreditCard"));
  auto *cc = new QVBoxLayout(gbDetectCreditCard);
  cbDetectCreditCard = new QComboBox(gbDetectCreditCard);
  cbDetectCreditCard->setObjectName(QStringLiteral("cbDetectCreditCard"));
  // Two empty entries for AddCaptions to name. Their positions are the stored values: 0 for
  // negative charges, 1 for positive ones.
  cbDetectCreditCard->addItems({QString(), QString()});
  cc->addWidget(cbDetectCreditCard);
  ckNoBodyDetection = new QCheckBox(gbInput);
  ckNoBodyDetection->setObjectName(QStringLiteral("ckNoBodyDetection"));
  gbFieldSeparator = new QGroupBox(gbInput);
  gbFieldSeparator->setObjectName(QStringLiteral("gbFieldSeparator"));
  auto *fs = new QVBoxLayout(gbFieldSeparator);
  cbFieldSeparator = new QComboBox(gbFieldSeparator);
  cbFieldSeparator->setObjectName(QStringLiteral("cbFieldSeparator"));
  // Four empty entries, since setItemText can only name entries that exist. ReadOptions stores the
  // position as FieldSeparator.
  cbFieldSeparator->addItems({QString(), QString(), QString(), QString()});
  fs->addWidget(cbFieldSeparator);
  input->addWidget(laInputEncoding);
  input->addWidget(cbInputEncoding);
  input->addWidget(gbDetectCreditCard);
  input->addWidget(ckNoBodyDetection);
  input->addWidget(gbFieldSeparator);
  return gbInput;
}

// Switching payee and memo, with a caption that wraps.
QWidget *TInputOptionsPanel::BuildPayeeMemo(QWidget *inner) {
  auto *gbPayee = new QGroupBox(inner);
  gbPayee->setObjectName(QStringLiteral("gbPayeeMemo"));
  auto *payee = new QVBoxLayout(gbPayee);
  ckSwitchPayeeMemoDuplicate = new QCheckBox(gbPayee);
  ckSwitchPayeeMemoDuplicate->setObjectName(QStringLiteral("ckSwitchPayeeMemoDuplicate"));
  // A check box cannot wrap its own text, so the caption is a separate label beside it. As its
  // buddy, the box answers to the label's mnemonic.
  laSwitchPayeeMemoDuplicate = new TClickLabel(gbPayee);
  laSwitchPayeeMemoDuplicate->setObjectName(QStringLiteral("laSwitchPayeeMemoDuplicate"));
  laSwitchPayeeMemoDuplicate->setWordWrap(true);
  laSwitchPayeeMemoDuplicate->setBuddy(ckSwitchPayeeMemoDuplicate);
  {
    auto *row = new QHBoxLayout;
    row->addWidget(ckSwitchPayeeMemoDuplicate, 0, Qt::AlignTop);
    row->addWidget(laSwitchPayeeMemoDuplicate, 1);
    payee->addLayout(row);
  }
  return gbPayee;
}

// The help line and its button to the help page.
QWidget *TInputOptionsPanel::BuildHelpLine(QWidget *inner) {
  auto *paHelp = new QWidget(inner);
  paHelp->setObjectName(QStringLiteral("paHelp"));
  auto *help = new QVBoxLayout(paHelp);
  help->setContentsMargins(0, 0, 0, 0);
  laHelp = new QLabel(paHelp);
  laHelp->setObjectName(QStringLiteral("laHelp"));
  laHelp->setWordWrap(true);
  laHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps characters such as < in a help text from being taken as markup.
  laHelp->setTextFormat(Qt::PlainText);
  laHelp->setFrameShape(QFrame::StyledPanel);
  laHelp->setMargin(4);
  // Keeps room for about six lines even when the text is shorter: with a line spacing of 17 pixels
  // the label is at least 102 high.
  laHelp->setMinimumHeight(laHelp->fontMetrics().lineSpacing() * 6);
  btHelp = new QPushButton(paHelp);
  btHelp->setObjectName(QStringLiteral("btHelp"));
  btHelp->setVisible(false);
  help->addWidget(laHelp);
  help->addWidget(btHelp, 0, Qt::AlignRight);
  return paHelp;
}

void TInputOptionsPanel::AddCaptions(const TCaptionSink &captions) {
  // Only the word is handed out for translation and the brackets are put round it here. The setter
  // renames entry 0, which SetProfiles keeps in first place.
  captions.Add(10421, QStringLiteral("auto"), kNoMnemonic, [this](const QString &t) {
    cbProfile->setItemText(0, QStringLiteral("[") + t + QStringLiteral("]"));
  });
  captions.Add(10207, QStringLiteral("Review Mapping"), kScopeWindow,
               [this](const QString &t) { btReviewMapping->setText(t); });
  captions.Add(10422, QStringLiteral("Input Dates:"), kNoMnemonic,
               [this](const QString &t) { gbInputDateFormat->setTitle(t); });
  captions.Add(10423, QStringLiteral("Set year if missing:"), kScopeWindow,
               [this](const QString &t) { laYear->setText(t); });
  captions.Add(kTextInputEncoding, QStringLiteral("Input encoding:"), kScopeWindow,
               [this](const QString &t) { laInputEncoding->setText(t); });
  // The first entry is "[auto]"; its word alone is in the language file, which
  // reads a line with a bracket as a section heading.
  for (int i = 0; i < cbInputEncoding->count(); ++i) {
    const QString name = cbInputEncoding->itemData(i).toString();
    // For "[auto]", six characters long, mid(1, 4) gives "auto" as the text to translate, and the
    // setter puts the brackets back. The item data keeps the full stored name.
    const bool bracketed = name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'));
    // Keys follow the order of InputEncodingChoices(), so an encoding put in the middle shifts the
    // language numbers of those after it.
    captions.Add(kTextInputEncodingFirst + i, bracketed ? name.mid(1, name.size() - 2) : name,
                 kNoMnemonic, [this, i, bracketed](const QString &t) {
                   cbInputEncoding->setItemText(
                       i, bracketed ? QLatin1Char('[') + t + QLatin1Char(']') : t);
                 });
  }
  captions.Add(10402, QStringLiteral("Charges/Withdrawals"), kNoMnemonic,
               [this](const QString &t) { gbDetectCreditCard->setTitle(t); });
  captions.Add(10403, QStringLiteral("Negative"), kNoMnemonic,
               [this](const QString &t) { cbDetectCreditCard->setItemText(0, t); });
  captions.Add(10404, QStringLiteral("Positive"), kNoMnemonic,
               [this](const QString &t) { cbDetectCreditCard->setItemText(1, t); });
  captions.Add(10419, QStringLiteral("Parse as is"), kScopeWindow,
               [this](const QString &t) { ckNoBodyDetection->setText(t); });
  captions.Add(10405, QStringLiteral("Field separator"), kNoMnemonic,
               [this](const QString &t) { gbFieldSeparator->setTitle(t); });
  // The order fixes both the language number, from 10406 for "Auto Detect" to 10409 for "Tab", and
  // the stored FieldSeparator value, 0 to 3.
  const char *const separators[] = {"Auto Detect", "Comma (,)", "Semicolon (;)", "Tab"};
  for (int i = 0; i < 4; ++i)
    captions.Add(10406 + i, QString::fromUtf8(separators[i]), kNoMnemonic,
                 [this, i](const QString &t) { cbFieldSeparator->setItemText(i, t); });
  captions.Add(kTextSwitchPayeeMemo, QStringLiteral("Switch Payee and Memo"), kScopeWindow,
               [this](const QString &t) { laSwitchPayeeMemoDuplicate->setText(t); });
  captions.Add(10038, QStringLiteral("Help"), kScopeWindow,
               [this](const QString &t) { btHelp->setText(t); });
}

// Names the controls from top to bottom as the constructor stacks them. The list is kept by hand,
// so a new control has to be added here as well.
QList<QWidget *> TInputOptionsPanel::TabChain() const {
  return {cbProfile,
          btReviewMapping,
          cbInputDateFormat,
          seYear,
          cbInputEncoding,
          cbDetectCreditCard,
          ckNoBodyDetection,
          cbFieldSeparator,
          ckSwitchPayeeMemoDuplicate,
          btHelp};
}

void TInputOptionsPanel::ShowOptions(const TWorkflowOptions &o) {
  SelectText(cbInputDateFormat, o.InputDateFormat);
  // A year of 0 or less counts as not set and shows the current year. The spin box limits others
  // to its range, so 1850 shows as 1900.
  seYear->setValue(o.Year > 0 ? o.Year : QDate::currentDate().year());
  // Chosen by item data, because the visible name may be translated while the option holds the
  // stored one.
  SelectData(cbInputEncoding, o.InputEncoding);
  // Any value other than 1 shows as the first entry, so a 2 would be read back as 0.
  cbDetectCreditCard->setCurrentIndex(o.CreditCardSwitch == 1 ? 1 : 0);
  ckNoBodyDetection->setChecked(o.ParseAsIs);
  ckSwitchPayeeMemoDuplicate->setChecked(o.SwitchPayeeAndMemo);
  // The profile names must already be in the list through SetProfiles. A name that is not found
  // gives -1 and falls back to the first entry, which ReadOptions turns into an empty profile
  // name.
  const int profile = o.CurrentProfile.isEmpty() ? -1 : cbProfile->findText(o.CurrentProfile);
  cbProfile->setCurrentIndex(profile > 0 ? profile : 0);
}

void TInputOptionsPanel::ReadOptions(TWorkflowOptions &o) const {
  o.InputDateFormat = cbInputDateFormat->currentText();
  o.Year = seYear->value();
  o.InputEncoding =
      cbInputEncoding->currentIndex() >= 0 ? cbInputEncoding->currentData().toString() : QString();
  o.CreditCardSwitch = cbDetectCreditCard->currentIndex() == 1 ? 1 : 0;
  o.ParseAsIs = ckNoBodyDetection->isChecked();
  // With no entry selected the index is -1, which is stored as 0, automatic detection.
  o.FieldSeparator = std::max(0, cbFieldSeparator->currentIndex());
  o.SwitchPayeeAndMemo = ckSwitchPayeeMemoDuplicate->isChecked();
  // The first entry is stored as an empty name, so its translated caption does not get into the
  // options.
  o.CurrentProfile = cbProfile->currentIndex() > 0 ? cbProfile->currentText() : QString();
}

void TInputOptionsPanel::SetProfiles(const QStringList &names) {
  // Saves the first entry's caption, which may be translated, since clear() removes it and the
  // caption setter does not run again here.
  const QString current = cbProfile->count() > 0 ? cbProfile->itemText(0) : QString();
  // Clearing and refilling change the current index, and each change would emit Edited. Afterwards
  // the first entry is selected, so the caller has to choose the wanted profile again, for
  // instance through ShowOptions.
  cbProfile->blockSignals(true);
  cbProfile->clear();
  cbProfile->addItem(current.isEmpty() ? QStringLiteral("[auto]") : current);
  cbProfile->addItems(names);
  cbProfile->blockSignals(false);
}
