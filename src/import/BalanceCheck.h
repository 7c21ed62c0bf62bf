// Balance reconciliation: whether the amounts of a statement follow from its
// running balance column, by arithmetic. A statement that carries a balance
// proves its own reading: each amount is the difference of two consecutive
// balances. The check finds the reading that makes that true (the row order,
// whether a balance is the one after or before its row, the direction money
// moves), or the first row where it stops being true.
//
// The rows are a compact table of numbers: no text, no transaction objects.
// One pass per reading tried, a few readings per check: linear in the rows.
#pragma once

#include <QList>

#include <cstdint>
#include <limits>
#include <vector>

// An empty or unreadable cell.
inline constexpr double kNoBalanceValue = std::numeric_limits<double>::quiet_NaN();

// One row: where it came from, its account and its day.
struct TBalanceRow {
  int Line = 0;  // 1-based source line
  int Group = 0; // the account: rows of different groups are checked apart
  int Day = 0;   // whole days; 0 unknown. Rows of one day may come in any order.
};

// The rows in file order and, per row, the values of a few numeric columns
// (kNoBalanceValue for an empty cell). Column numbers are the caller's.
struct TBalanceTable {
  explicit TBalanceTable(int columns = 2) : Columns(columns) {}
  int Columns;
  std::vector<TBalanceRow> Rows;
  std::vector<double> Values; // Rows.size() * Columns

  void AddRow(const TBalanceRow &row, const double *values) {
    Rows.push_back(row);
    Values.insert(Values.end(), values, values + Columns);
  }
  double Value(size_t row, int column) const { return Values[row * Columns + column]; }
};

// One way of reading the table.
struct TBalanceReading {
  int AmountColumn = 0;
  int BalanceColumn = 1;
  // The file lists the newest row first.
  bool NewestFirst = false;
  // A row's balance is the one before its amount (else after it).
  bool BalanceBefore = false;
  // +1: a positive amount raises the balance; -1: it lowers it.
  int Sign = 1;
  bool operator==(const TBalanceReading &) const = default;
};

// The closing balance of one group: that of the row the chain proves last.
struct TBalanceClose {
  int Group = 0;
  size_t Row = 0;
  double Balance = 0;
};

// How well a reading fits.
struct TBalanceFit {
  TBalanceReading Reading;
  int Steps = 0;   // balances compared with the one before them
  int Matches = 0; // of those, how many follow from it by the amount
  int Moving = 0;  // matches whose amount is not zero: the ones that prove a sign
  // The first row whose balance does not follow from the previous balance
  // and its amount, and the row before it in the chain; -1 when none.
  std::int64_t FirstBreak = -1;
  std::int64_t BreakPrevious = -1;
  // The source lines of the rows that do not follow (ascending; kept only
  // when asked for).
  QList<int> BreakLines;
  // Per group, in group order of first appearance (kept only when asked for).
  std::vector<TBalanceClose> Closing;

  // The amounts follow from the balances at most steps, and at least once
  // with money moving.
  bool Proven() const { return Moving >= 1 && 2 * Matches > Steps; }
  int Breaks() const { return Steps - Matches; }
};

// Which way the dates run: +1 oldest first, -1 newest first, 0 unknown (one
// day, no dates, or mixed).
int BalanceDateDirection(const TBalanceTable &table);

// The fit of one reading. details also keeps BreakLines and Closing.
TBalanceFit FitBalanceReading(const TBalanceTable &table, const TBalanceReading &reading,
                              bool details = false);

// What the balance column says about the amounts as read.
enum class TBalanceVerdict {
  // Nothing to compare: fewer than two balances, a balance that never moves,
  // or rows that go back and forth in time while no reading fits.
  NoBalance,
  Agrees,       // the amounts follow from the balances
  OppositeSign, // they follow only with every amount's sign turned
  Disagrees,    // no reading makes them follow
};

struct TBalanceCheck {
  TBalanceVerdict Verdict = TBalanceVerdict::NoBalance;
  // The reading found (for Disagrees: the plain reading in the dates'
  // direction, whose first break is the one to name), with details.
  TBalanceFit Fit;
};

// Checks the amounts of amountColumn against the balances of balanceColumn:
// every row order the dates allow, a balance after or before its row, either
// sign. A sign is only called turned when no reading with the sign as read
// fits and the turned one fits at two rows with money moving.
TBalanceCheck CheckBalances(const TBalanceTable &table, int amountColumn = 0,
                            int balanceColumn = 1);

// Looks for a column among balanceColumns that is a running balance of
// another numeric column of the table (any of amountColumns): the reading
// that fits best with money moving at least minMoving times and at most
// steps; false when none does.
bool FindRunningBalance(const TBalanceTable &table, const std::vector<int> &amountColumns,
                        const std::vector<int> &balanceColumns, TBalanceFit &found,
                        int minMoving = 3);
