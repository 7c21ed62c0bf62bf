// The right panel of the main window: what the written statement looks like
// (the target program, the account mapping, the decimals, INTU.BID with its
// look-up and the US and Canada presets, the currency, the end balance, the
// bank and branch IDs, the output encoding, the references and names, opening
// the file after the save). It builds its controls, shows the workflow
// options in them and reads them back; the window connects it to the
// workflow.
#pragma once

#include "gui/OptionPanel.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TAccountMapping;
class TAccountMappingPanel;
struct TWorkflowOptions;

class TOutputOptionsPanel : public TOptionPanel {
  Q_OBJECT

public:
  TOutputOptionsPanel(const TCaptionSink &captions, TAccountMapping &mapping,
                      QWidget *parent = nullptr);

  // The output options in the controls, and read back from them (the
  // options the panel does not show are left as they are).
  void ShowOptions(const TWorkflowOptions &o);
  void ReadOptions(TWorkflowOptions &o) const;
  // Selects the currency code in the currency box; a code the box does not
  // list is added as it is.
  void SelectCurrency(const QString &code);
  // INTU.BID and the account types its bank supports (a look-up's result).
  void SetINTUBID(const QString &id, const QString &supports);
  // The account table, shown once a statement names its accounts.
  void ShowAccounts(bool shown);

  // The panel's controls in the order Tab visits them.
  QList<QWidget *> TabChain() const;

  TAccountMappingPanel *AccountTable() const { return paAccountTable; }
  QSpinBox *AmountDecimals() const { return seAmountDecimals; }
  QComboBox *INTUBID() const { return cbINTUBID; }
  QComboBox *BankID() const { return cbBankID; }
  QComboBox *BranchID() const { return cbBranchID; }

signals:
  // The user changed an option of the panel.
  void Edited();
  // A payee or memo option changed: the listed transactions settle again.
  void PayeeOptionEdited();
  // "Look up": the Bank ID lookup is asked for.
  void LookUpRequested();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  const TCaptionSink FCaptions;
  QLabel *laTarget = nullptr;
  QComboBox *cbTarget = nullptr;
  QWidget *paAccountMapping = nullptr;
  QLabel *laMapAccounts = nullptr;
  TAccountMappingPanel *paAccountTable = nullptr;
  QGroupBox *gbDecimals = nullptr;
  QRadioButton *rbDot = nullptr;
  QRadioButton *rbComma = nullptr;
  QLabel *laAmountDecimals = nullptr;
  QSpinBox *seAmountDecimals = nullptr;
  QLabel *laShareDecimals = nullptr;
  QSpinBox *seShareDecimals = nullptr;
  QGroupBox *gbINTUBID = nullptr;
  QComboBox *cbINTUBID = nullptr;
  QPushButton *btLookUpINTUBID = nullptr;
  QPushButton *btUSINTUBID = nullptr;
  QPushButton *btCanadaINTUBID = nullptr;
  QGroupBox *gbOutput = nullptr;
  QLabel *laCurrency = nullptr;
  QComboBox *cbCurrency = nullptr;
  QCheckBox *ckForceCurrency = nullptr;
  QLabel *laBalance = nullptr;
  QLineEdit *edBalance = nullptr;
  QLabel *laBankID = nullptr;
  QComboBox *cbBankID = nullptr;
  QLabel *laBranchID = nullptr;
  QComboBox *cbBranchID = nullptr;
  QLabel *laOutputEncoding = nullptr;
  QComboBox *cbOutputEncoding = nullptr;
  QCheckBox *ckDeterministicReference = nullptr;
  QLabel *laDeterministicReference = nullptr;
  QCheckBox *ckMemoFromNameDuplicate = nullptr;
  QCheckBox *ckAllowEmptyName = nullptr;
  QCheckBox *ckUniqueDeterministicReference = nullptr;
  QCheckBox *ckOpenAfterSave = nullptr;

  void BuildAccounts(QWidget *inner, TAccountMapping &mapping);
  void BuildDecimals(QWidget *inner);
  void BuildINTUBID(QWidget *inner);
  void BuildOutputGroup(QWidget *inner);
  void AddCaptions();
  void ConnectControls();
  void SetINTUBIDSupports(const QString &supports);
  void UpdateBankIDFlag();
  void AddINTUBIDHistory();
};
