// The left panel of the main window: how the inputs are read (the profile,
// the date order and year, the input encoding, the sign of charges, parsing
// as is, the field separator, switching payee and memo) and the help line
// under them. It builds its controls, shows the workflow options in them and
// reads them back; the window connects it to the workflow.
#pragma once

#include "gui/OptionPanel.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
struct TWorkflowOptions;

class TInputOptionsPanel : public TOptionPanel {
  Q_OBJECT

public:
  explicit TInputOptionsPanel(const TCaptionSink &captions, QWidget *parent = nullptr);

  // The input options in the controls, and read back from them (the
  // options the panel does not show are left as they are).
  void ShowOptions(const TWorkflowOptions &o);
  void ReadOptions(TWorkflowOptions &o) const;
  // Refills the profile box: "[auto]" (its caption kept), then the names.
  void SetProfiles(const QStringList &names);

  // The panel's controls in the order Tab visits them.
  QList<QWidget *> TabChain() const;

  QComboBox *Profile() const { return cbProfile; }
  QPushButton *ReviewMappingButton() const { return btReviewMapping; }
  QComboBox *InputDateFormat() const { return cbInputDateFormat; }
  QSpinBox *Year() const { return seYear; }
  QComboBox *InputEncoding() const { return cbInputEncoding; }
  QComboBox *DetectCreditCard() const { return cbDetectCreditCard; }
  QCheckBox *NoBodyDetection() const { return ckNoBodyDetection; }
  QComboBox *FieldSeparator() const { return cbFieldSeparator; }
  QCheckBox *SwitchPayeeMemo() const { return ckSwitchPayeeMemoDuplicate; }
  QLabel *HelpLabel() const { return laHelp; }
  QPushButton *HelpButton() const { return btHelp; }

signals:
  // The user changed an option of the panel.
  void Edited();
  // Switching payee and memo was turned on or off.
  void PayeeOptionEdited();

private:
  QComboBox *cbProfile = nullptr;
  QPushButton *btReviewMapping = nullptr;
  QGroupBox *gbInputDateFormat = nullptr;
  QComboBox *cbInputDateFormat = nullptr;
  QLabel *laYear = nullptr;
  QSpinBox *seYear = nullptr;
  QLabel *laInputEncoding = nullptr;
  QComboBox *cbInputEncoding = nullptr;
  QGroupBox *gbDetectCreditCard = nullptr;
  QComboBox *cbDetectCreditCard = nullptr;
  QCheckBox *ckNoBodyDetection = nullptr;
  QGroupBox *gbFieldSeparator = nullptr;
  QComboBox *cbFieldSeparator = nullptr;
  QCheckBox *ckSwitchPayeeMemoDuplicate = nullptr;
  QLabel *laSwitchPayeeMemoDuplicate = nullptr;
  QLabel *laHelp = nullptr;
  QPushButton *btHelp = nullptr;

  QWidget *BuildProfile(QWidget *inner);
  void BuildDates(QWidget *inner);
  QWidget *BuildInput(QWidget *inner);
  QWidget *BuildPayeeMemo(QWidget *inner);
  QWidget *BuildHelpLine(QWidget *inner);
  void AddCaptions(const TCaptionSink &captions);
};
