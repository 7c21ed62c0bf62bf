// The mapping dialog: one drop-down per column role, the output account
// rows, a preview of the table's body rows and the profile name the mapping
// is saved under. The rows are the plain data of MappingSelections; this
// class only shows and edits them.
#pragma once

#include "import/MappingSelections.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IDesktopServices;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QValidator;
class TConversionWorkflow;

// What the dialog maps: the table, where its body rows are and where the
// profile is going to be saved.
struct TMapperInput {
  QStringList Lines;    // the table (lines of the last source parsed)
  QList<int> BodyLines; // indices of its body rows, as the last parse found them
  QString ProfilesFolder;
  QString CurrentProfile; // the profile being reviewed; empty for automatic detection
  // The main window's validators of the bank and branch ID boxes (not owned).
  const QValidator *BankIDValidator = nullptr;
  const QValidator *BranchIDValidator = nullptr;
};

class TfmCSVMapper : public QDialog {
  Q_OBJECT

public:
  TfmCSVMapper(const TMapperInput &input, const TCSVConfig &config, const QString &profileName,
               IDesktopServices &services, QWidget *parent = nullptr);

  // Shows the dialog modally. True when the user pressed Save: config then
  // holds the edited mapping and profileName the trimmed name; on Cancel
  // neither changes.
  static bool DoCSVMapping(QWidget *parent, IDesktopServices &services, const TMapperInput &input,
                           TCSVConfig &config, QString &profileName);

  // The rows as the user left them, and what Save writes.
  TMappingSelections Selections() const;
  void ReadBack(TCSVConfig &config, QString &profileName) const;

  // The role row of role, the output rows, the name and buttons (tests and
  // screenshots reach the controls through these).
  QComboBox *RoleBox(TColumnRole role) const;
  QComboBox *AccountTypeBox() const { return FAccountType; }
  QComboBox *CurrencyBox() const { return FCurrency; }
  QLineEdit *AccountIDEdit() const { return FAccountID; }
  QLineEdit *BankIDEdit() const { return FBankID; }
  QLineEdit *BranchIDEdit() const { return FBranchID; }
  QLineEdit *ProfileEdit() const { return edProfile; }
  QPushButton *SaveButton() const { return btOk; }
  QLabel *ProfileProblemLabel() const { return laProfileProblem; }
  QTableView *Preview() const { return CSVView; }

  // The Save button: asks first when the name belongs to another existing
  // profile, then closes the dialog confirmed.
  void Confirm();

private:
  void edProfileChange();

  IDesktopServices &FServices;
  TMapperInput FInput;
  TMappingSelections FStart;
  QList<QComboBox *> FRoleBoxes;
  QComboBox *FAccountType = nullptr;
  QLineEdit *FAccountID = nullptr;
  QLineEdit *FBankID = nullptr;
  QLineEdit *FBranchID = nullptr;
  QComboBox *FCurrency = nullptr;
  QTableView *CSVView = nullptr;
  QLineEdit *edProfile = nullptr;
  QLabel *laProfileProblem = nullptr;
  QPushButton *btOk = nullptr;
  QPushButton *btCancel = nullptr;
};

// The text of entry key in the dialog's language section, or english.
QString MapperText(int key, const QString &english);

// The Review Mapping button: runs the dialog on the workflow's mapping draft
// (the last parse's table and mapping, the proposed profile name); on Save
// the workflow saves the profile, selects it and reloads (ApplyMapping),
// through run when given (the window runs it as a job, which refreshes its
// views). True when saved and reloaded; a failed save went to the
// workflow's messages.
bool ReviewMapping(QWidget *parent, IDesktopServices &services, TConversionWorkflow &workflow,
                   const QValidator *bankIDValidator, const QValidator *branchIDValidator,
                   const std::function<void(const std::function<void()> &)> &run = {});
