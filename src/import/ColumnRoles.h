// The roles a column of a statement table can play (date, memo, amount, ...),
// one id per role, and what belongs to each: the TCSVConfig field naming its
// column, the profile key it is stored under, the caption the mapping dialog
// shows for it, and the keyword lists by which header detection recognises
// its column name.
#pragma once

#include "import/CSVConfig.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

// In the order of the record's column fields: the order in which the mapped
// column names are collected.
enum class TColumnRole {
  Date,
  Memo,
  Check,
  Amount,    // one signed amount column
  AmountIn,  // money in (credit)
  AmountOut, // money out (debit)
  Reference,
  Reference2,
  Account, // account name
  AccountID,
  AccountType,
  Address,
  Category,
  Tag,
  Class,
  IIFType,
  Memo2,
  Cleared,
  Reimbursed,
  InvestmentAction,
  SecurityName,
  Price,
  Quantity,
  Commission,
  AmountTransferred,
  Currency,
  BankID,
  ColumnType, // debit/credit indicator
  Balance,
  Name, // payee
  NameType,
  Entry,
  Adjustment,
  Notes,
  Description,
  Billable,
  ParentAccountName,
  ParentAccountType,
  ParentAccountID,
  ParentClass,
  InvItem,
  Ticker,
};

inline constexpr std::size_t kColumnRoleCount = static_cast<std::size_t>(TColumnRole::Ticker) + 1;

// Every role, in enumeration order.
const std::array<TColumnRole, kColumnRoleCount> &AllColumnRoles();

// The rows the mapping dialog always shows, in the order shown; a role
// these leave out gets a row after them when the mapping names a column for
// it, since a profile saves every role.
inline constexpr std::array kMappingDialogRoles{
    TColumnRole::Date,      TColumnRole::Memo,       TColumnRole::Amount,
    TColumnRole::AmountOut, TColumnRole::AmountIn,   TColumnRole::Name,
    TColumnRole::Check,     TColumnRole::Reference,  TColumnRole::AccountType,
    TColumnRole::AccountID, TColumnRole::ColumnType, TColumnRole::Balance,
    TColumnRole::Currency,  TColumnRole::Category,
};

// The passes of header detection, from strict to loose: the column name
// equals a keyword, starts with one, or contains one.
enum class THeaderPass { Exact, StartsWith, Contains };
inline constexpr std::array kHeaderPasses{THeaderPass::Exact, THeaderPass::StartsWith,
                                          THeaderPass::Contains};

using TColumnField = QString TCSVConfig::*;

// The TCSVConfig field holding the role's column name.
TColumnField ColumnRoleField(TColumnRole role);
// The role's column name in config.
inline QString &ColumnOf(TCSVConfig &config, TColumnRole role) {
  return config.*ColumnRoleField(role);
}
inline const QString &ColumnOf(const TCSVConfig &config, TColumnRole role) {
  return config.*ColumnRoleField(role);
}

// The key the role is stored under in a .csvmap profile ("DATE", "IN", ...).
QString ColumnRoleProfileKey(TColumnRole role);

// The built-in English caption of the role's row in the mapping dialog, and
// the language-file key (main window section) whose text replaces it; empty
// and 0 for a role without a row, 0 for a caption no language file numbers.
QString ColumnRoleCaption(TColumnRole role);
int ColumnRoleCaptionKey(TColumnRole role);

// The keywords ("A","B",...) a column name is matched against in a pass of
// header detection; empty for a role that header detection does not look for.
const QString &HeaderKeywords(TColumnRole role, THeaderPass pass);
// Keywords that keep a column name from the role even when it matches.
const QString &HeaderNegativeKeywords(TColumnRole role);
// Names of value-date columns, which the date role takes only when nothing
// else in the header names a date.
const QString &ValueDateKeywords();
// Words of a booking date ("Buchungstag", "Datum boeking", "Booking date"),
// upper-cased: among the columns a pass of the header search finds for the
// date, one whose name holds such a word is taken first. English "posted"
// and "posting" are not among them: card exports that show a transaction
// date beside a posted date are dated by the transaction.
const QStringList &BookingDateStems();
// The header words of the languages added to the role lists (the header-line
// search counts them too).
const QString &AddedHeaderWords();

// What a column name says about the currency of a file that carries money in
// two currencies, one for the operation (what the card was charged abroad)
// and one for the account (what the account was debited): an amount in the
// account's currency ("Сумма в валюте счета", "Amount in account currency",
// "Betrag in Kontowährung"), an amount in the operation's currency ("Сумма
// операции", "Original amount"), or the currency column of either. The words
// are looked for anywhere in the name, letter case aside.
enum class TCurrencyNameKind {
  None,
  AccountAmount,
  OperationAmount,
  AccountCurrency,
  OperationCurrency
};
TCurrencyNameKind CurrencyNameKind(const QString &name);
