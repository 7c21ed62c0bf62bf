// Row conversion: one body row of a text table (its cells, with the table's
// column names) becomes one transaction under a column mapping.
//
// The plain routines look columns up by name, as the mapping refers to them.
// For a whole table, TCSVRowLayout resolves every mapped column to its
// position once; ParseCSVRow with names and config keeps the layout of the
// last table it saw, so calling it row after row with the same names and
// mapping does not search the names again.
#pragma once

#include "import/CSVConfig.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

class TParsedTransaction;

// The cell of the named column, trimmed; empty when no column has that name.
// Names compare without regard to letter case; the first match wins.
QString GetFieldValue(const QString &name, const QStringList &names, const QStringList &cells);
// The same, and whether the column exists at all (an existing column with an
// empty cell answers true with an empty value).
bool TryGetFieldValue(const QString &name, const QStringList &names, const QStringList &cells,
                      QString &value);
// Position of the named column in names, or -1 (first match, letter case
// ignored). An empty name is never found.
int FindColumnIndex(const QString &name, const QStringList &names);

// What a debit/credit indicator cell says: 1 a debit, 2 a credit, 0 neither.
// Words ("DEBIT", "CR", "KREDIT") and marks ("D"/"C", "S"/"H", "Af"/"Bij",
// "Wn"/"Ma", "支出"/"收入") count; letter case does not.
int DebitCreditMark(const QString &cell);

// Whether an in/out flag cell says the row is neither money in nor money out
// ("不计收支", "neutral"): such a row moves nothing and is left out.
bool IsNeutralMark(QStringView cell);

// The debit/credit marker written on the amount itself, read without regard
// to letter case: 1 for "DR" or "DB", 2 for "CR", before or after the number
// (with or without a space), 0 for none.
int AmountCellMarker(QStringView cell);

// What one amount cell shows of the notation of its column. A decimal comma
// ("12,50", "1.234,56") or a decimal point ("12.50", "1,234.56",
// "1234.567") prove the notation; a single dot before three last digits
// ("12.500", "-1.234") may be either a decimal point or a thousands mark.
enum class TAmountNotation { Unknown, DecimalComma, DecimalPoint, DotBeforeThree };
// digits receives the cell's digits read as one whole number (12500 for
// "12.500").
TAmountNotation AmountCellNotation(QStringView cell, double &digits);

// The mapping of one table resolved to column positions.
class TCSVRowLayout {
public:
  TCSVRowLayout() = default;
  TCSVRowLayout(const QStringList &names, const TCSVConfig &config);

  const QStringList &Names() const { return FNames; }
  const TCSVConfig &Config() const { return FConfig; }

  // Position of a mapped column: -1 when the field is not set, -2 when it is
  // set but no column carries that name (the cell then reads as empty).
  struct TColumn {
    int Index = -1;
    bool IsSet() const { return Index != -1; }
  };

  TColumn Date, Memo, Check, Amount, AmountIn, AmountOut, Reference, Reference2, Account, AccountID,
      AccountType, Address, Category, Tag, Class, IIFType, Cleared, Reimbursed, InvestmentAction,
      SecurityName, Price, Quantity, Commission, AmountTransferred, Currency, BankID, ColumnType,
      Balance, Name, ParentClass, InvItem, Ticker;
  // Case of the amount: separate money columns, one column for both, or a
  // signed amount column.
  enum class TAmountCase { SeparateColumns, OneColumn, Signed };
  TAmountCase AmountCase = TAmountCase::OneColumn;
  // Positions of the memo continuation columns (base + 2, base + 3, ...).
  std::vector<int> MemoContinuation;
  struct TSplit {
    TColumn AmountColumn;
    TColumn CategoryColumn;
    QString AmountName; // the amount column's name, trimmed
  };
  std::vector<TSplit> Splits;
  // The currency the money column's heading names, for rows whose amount
  // carries none; empty with a currency column.
  QString HeadingCurrency;

private:
  QStringList FNames;
  TCSVConfig FConfig;
};

// Fills trans (a freshly created transaction) from the row. True when the row
// is a usable transaction: it was touched and has a date, an amount or a
// quantity. The row index and label are accepted for the callers'
// convenience and not used. Rows write into the account and security
// registers even when the answer is false.
bool ParseCSVRow(int rowIndex, const QStringList &names, const QStringList &cells,
                 TParsedTransaction &trans, const QString &label, const TCSVConfig &config);
// The same with the columns already resolved.
bool ParseCSVRow(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &trans);
// The marker of the row's amount cell (AmountCellMarker) when the table has
// one column for the amount; 0 otherwise.
int AmountMarker(const TCSVRowLayout &layout, const QStringList &cells);
// The cells of the row's money columns: the amount column (or the money-in
// column), and the money-out column of separate columns; empty when unset.
std::pair<QStringView, QStringView> MoneyCells(const TCSVRowLayout &layout,
                                               const QStringList &cells);
// True when a money cell of the row holds text that is not an amount.
bool HasUnreadableAmount(const TCSVRowLayout &layout, const QStringList &cells);
