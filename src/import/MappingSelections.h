// What the mapping dialog shows and reads back, as plain data: one entry per
// role row (carrying its role id, so captions are only looked up for
// display), the output account rows, and the rules for the profile name the
// mapping is saved under. The dialog only displays and edits this.
#pragma once

#include "import/CSVConfig.h"
#include "import/ColumnRoles.h"

#include <QList>
#include <QString>
#include <QStringList>

// A role row's choice: kDoNotUse, kMissingColumn, or the position of the
// chosen column among the table's column names plus 1 (the drop-down's
// entries are "Do not use" followed by the column names).
inline constexpr int kDoNotUse = 0;
inline constexpr int kMissingColumn = -1;

struct TMappingRoleRow {
  TColumnRole Role = TColumnRole::Date;
  int Choice = kDoNotUse;
  // The column the config maps the role to when the table lacks it: shown
  // so that the user sees what saving drops.
  QString MissingColumn;
};

struct TMappingSelections {
  QStringList ColumnNames;      // the table's column names
  QList<TMappingRoleRow> Roles; // the dialog's role rows, in the order shown
  // Output rows. The type and currency lists start with an empty entry that
  // means "as detected": the profile then leaves the type of every account
  // and the chosen currency alone.
  QStringList AccountTypeItems;
  int AccountType = 0;
  QString AccountID;
  QString BankID;
  QString BranchID;
  QStringList CurrencyItems;
  int Currency = 0;
};

// The dialog's rows for config over a table with these column names.
TMappingSelections SelectionsFromConfig(const TCSVConfig &config, const QStringList &columnNames);
// Writes the role rows and output rows back into config; every other field
// of config stays as it was. "Do not use", a missing column and the "as
// detected" entries read back as empty.
void ConfigFromSelections(const TMappingSelections &selections, TCSVConfig &config);

// Why a profile name cannot be saved under.
enum class TProfileNameProblem {
  None,
  Empty,   // nothing but blanks
  Invalid, // a path separator, a character file systems refuse, "." or ".."
};
TProfileNameProblem CheckCSVProfileName(const QString &name);

// True when saving under name would replace a profile other than the one
// being reviewed (currentProfile, empty for automatic detection): only then
// is the user asked first. Names are compared without regard to case.
bool SaveOverwritesOtherProfile(const QString &profileFolder, const QString &name,
                                const QString &currentProfile);
