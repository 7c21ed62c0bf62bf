/*
 * Turns a column mapping into rows and list positions that can be edited, and turns the edited
 * result back. Columns are held as position plus 1, types and currencies as an index into a list
 * whose entry 0 is empty. ConfigFromSelections resolves these numbers against the lists in the
 * same object, so changing a list without its index would select something else. The remaining
 * functions judge the name a profile is saved under.
 */
#include "import/MappingSelections.h"

#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"

namespace {

// The entry's position in items, or 0 (the "as detected" entry) when the
// value is empty or not listed.
int ItemIndex(const QStringList &items, const QString &value) {
  if (value.isEmpty())
    return 0;
  const qsizetype i = items.indexOf(value);
  // Covers both -1 (not listed) and 0, the empty entry.
  return i > 0 ? static_cast<int>(i) : 0;
}

// Reverses ItemIndex; 0, a negative index and one past the end all read back as empty.
QString ItemAt(const QStringList &items, int index) {
  return index > 0 && index < items.size() ? items[index] : QString();
}

} // namespace

TMappingSelections SelectionsFromConfig(const TCSVConfig &config, const QStringList &columnNames) {
  TMappingSelections s;
  s.ColumnNames = columnNames;
  // The dialog's own rows, then every other role the mapping names a
  // column for.
  QList<TColumnRole> roles(kMappingDialogRoles.begin(), kMappingDialogRoles.end());
  for (const TColumnRole role : AllColumnRoles())
    if (!roles.contains(role) && !ColumnOf(config, role).isEmpty())
      roles.append(role);
  for (const TColumnRole role : std::as_const(roles)) {
    TMappingRoleRow row;
    row.Role = role;
    const QString &column = ColumnOf(config, role);
    if (!column.isEmpty()) {
      const qsizetype i = columnNames.indexOf(column);
      if (i >= 0) {
        // With columns "Date" and "Amount", "Amount" is at position 1 and becomes choice 2;
        // ConfigFromSelections subtracts the 1 again.
        row.Choice = static_cast<int>(i) + 1;
      } else {
        row.Choice = kMissingColumn;
        row.MissingColumn = column;
      }
    }
    s.Roles.append(row);
  }
  s.AccountTypeItems = {QString()};
  QStringList types;
  TOFXParser::FillAccountTypes(types);
  s.AccountTypeItems += types;
  s.AccountType = ItemIndex(s.AccountTypeItems, config.OutputAccountOFXType);
  s.AccountID = config.OutputAccountID;
  s.BankID = config.OutputBankID;
  s.BranchID = config.OutputBranchID;
  s.CurrencyItems = {QString()};
  s.CurrencyItems += TAmountHelper::ChoosableCurrencies();
  // A code the profile stores but the list no longer offers (a withdrawn
  // one) stays as stored, so that saving the profile keeps it.
  if (!config.OutputCurrency.isEmpty() && !s.CurrencyItems.contains(config.OutputCurrency))
    s.CurrencyItems.append(config.OutputCurrency);
  // Must follow the append above, or a stored code missing from the list would become 0 and be
  // lost on saving.
  s.Currency = ItemIndex(s.CurrencyItems, config.OutputCurrency);
  return s;
}

void ConfigFromSelections(const TMappingSelections &selections, TCSVConfig &config) {
  for (const TMappingRoleRow &row : selections.Roles) {
    // kDoNotUse gives -1 and kMissingColumn -2, so the range test below empties the role for both.
    const int column = row.Choice - 1;
    ColumnOf(config, row.Role) = column >= 0 && column < selections.ColumnNames.size()
                                     ? selections.ColumnNames[column]
                                     : QString();
  }
  config.OutputAccountOFXType = ItemAt(selections.AccountTypeItems, selections.AccountType);
  config.OutputAccountID = selections.AccountID.trimmed();
  config.OutputBankID = selections.BankID.trimmed();
  config.OutputBranchID = selections.BranchID.trimmed();
  config.OutputCurrency = ItemAt(selections.CurrencyItems, selections.Currency);
}

TProfileNameProblem CheckCSVProfileName(const QString &name) {
  // Tested first, so that a blank name is reported as Empty and not as Invalid.
  if (name.trimmed().isEmpty())
    return TProfileNameProblem::Empty;
  return IsValidCSVProfileName(name) ? TProfileNameProblem::None : TProfileNameProblem::Invalid;
}

bool SaveOverwritesOtherProfile(const QString &profileFolder, const QString &name,
                                const QString &currentProfile) {
  const QString trimmed = name.trimmed();
  if (FindCSVProfileFile(profileFolder, trimmed).isEmpty())
    return false;
  // A file of that name exists by now; with no current profile it must be another one. "Bank " and
  // "bank" count as the same profile.
  return currentProfile.isEmpty() ||
         trimmed.compare(currentProfile.trimmed(), Qt::CaseInsensitive) != 0;
}
