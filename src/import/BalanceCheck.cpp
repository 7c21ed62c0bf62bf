#include "import/BalanceCheck.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows of one day are searched this far ahead for the one that continues
// the chain: enough for any real day, and a day of a million rows stays
// linear.
constexpr size_t kDayWindow = 24;
// Where a chain starts afresh, this many rows of the day are compared with
// each other to find the first.
constexpr size_t kStartWindow = 8;

// An amount this large moves the balance visibly: turning its sign changes
// the sum by more than the tolerance.
constexpr double kMovingAmount = 0.015;

// "Within a cent", with room for the rounding of binary fractions in large
// balances.
double Tolerance(double balance) {
  return 0.0100001 + 1e-9 * std::fabs(balance);
}

// The row indices grouped by account, each group in file order.
struct TGroupedRows {
  std::vector<std::uint32_t> Index;
  std::vector<size_t> Start; // group g holds Index[Start[g] .. Start[g + 1])
  std::vector<int> Ids;      // the caller's group number of each group
};

TGroupedRows GroupRows(const TBalanceTable &table) {
  TGroupedRows g;
  const size_t n = table.Rows.size();
  g.Index.resize(n);
  // Groups numbered in order of first appearance; most statements have one.
  std::vector<int> slot(n);
  int lastId = 0;
  int lastSlot = -1;
  for (size_t i = 0; i < n; ++i) {
    const int id = table.Rows[i].Group;
    if (lastSlot < 0 || id != lastId) {
      const auto it = std::find(g.Ids.begin(), g.Ids.end(), id);
      lastSlot = static_cast<int>(it - g.Ids.begin());
      if (it == g.Ids.end())
        g.Ids.push_back(id);
      lastId = id;
    }
    slot[i] = lastSlot;
  }
  std::vector<size_t> count(g.Ids.size() + 1, 0);
  for (size_t i = 0; i < n; ++i)
    ++count[static_cast<size_t>(slot[i]) + 1];
  for (size_t s = 1; s < count.size(); ++s)
    count[s] += count[s - 1];
  g.Start = count;
  for (size_t i = 0; i < n; ++i)
    g.Index[count[static_cast<size_t>(slot[i])]++] = static_cast<std::uint32_t>(i);
  return g;
}

// Walks each group's rows in the reading's order and chains the balances:
// within a day the next row is whichever continues the chain.
TBalanceFit Fit(const TBalanceTable &table, const TGroupedRows &groups,
                const TBalanceReading &reading, bool details, std::vector<char> &used,
                bool mayStop = true) {
  TBalanceFit fit;
  fit.Reading = reading;
  const double sign = reading.Sign < 0 ? -1.0 : 1.0;
  const auto amountOf = [&](size_t row) {
    const double a = table.Value(row, reading.AmountColumn);
    return std::isnan(a) ? 0.0 : sign * a;
  };
  // The balance before and after a row (its balance cell given).
  const auto opening = [&](size_t row) {
    const double b = table.Value(row, reading.BalanceColumn);
    return reading.BalanceBefore ? b : b - amountOf(row);
  };
  const auto closing = [&](size_t row) {
    const double b = table.Value(row, reading.BalanceColumn);
    return reading.BalanceBefore ? b + amountOf(row) : b;
  };
  const auto hasBalance = [&](size_t row) {
    return !std::isnan(table.Value(row, reading.BalanceColumn));
  };
  for (size_t g = 0; g + 1 < groups.Start.size(); ++g) {
    const size_t from = groups.Start[g];
    const size_t len = groups.Start[g + 1] - from;
    const auto at = [&](size_t k) -> size_t {
      return groups.Index[from + (reading.NewestFirst ? len - 1 - k : k)];
    };
    used.assign(len, 0);
    bool known = false;
    double current = 0;
    double pending = 0; // amounts of rows without a balance since the last match
    std::int64_t last = -1;
    size_t dayEnd = 0;
    for (size_t k = 0; k < len;) {
      if (used[k]) {
        ++k;
        continue;
      }
      if (k >= dayEnd) {
        const int day = table.Rows[at(k)].Day;
        dayEnd = k + 1;
        if (day != 0)
          while (dayEnd < len && table.Rows[at(dayEnd)].Day == day)
            ++dayEnd;
      }
      const size_t row = at(k);
      if (!hasBalance(row)) {
        // A pending row, or a row whose balance the bank shows only on the
        // day's last row: its amount may or may not be in the next balance.
        pending += amountOf(row);
        used[k] = 1;
        ++k;
        continue;
      }
      const size_t windowEnd = std::min(dayEnd, k + kDayWindow);
      // Where a chain starts afresh, the day's first row is the one whose
      // opening balance no other row of the day closes with.
      const auto chainStart = [&]() {
        const size_t end = std::min(windowEnd, k + kStartWindow);
        for (size_t j = k; j < end; ++j) {
          const size_t r = at(j);
          if (used[j] || !hasBalance(r))
            continue;
          bool follows = false;
          const double open = opening(r);
          for (size_t i = k; i < end && !follows; ++i) {
            const size_t p = at(i);
            follows = i != j && !used[i] && hasBalance(p) &&
                      std::fabs(closing(p) - open) <= Tolerance(open);
          }
          if (!follows)
            return j;
        }
        return k;
      };
      if (!known) {
        const size_t start = chainStart();
        used[start] = 1;
        current = closing(at(start));
        pending = 0;
        known = true;
        last = static_cast<std::int64_t>(at(start));
        continue;
      }
      std::int64_t found = -1;
      bool withPending = false;
      for (size_t j = k; j < windowEnd; ++j) {
        const size_t r = at(j);
        if (used[j] || !hasBalance(r))
          continue;
        const double open = opening(r);
        const double tol = Tolerance(open);
        if (std::fabs(open - current) <= tol) {
          found = static_cast<std::int64_t>(j);
          break;
        }
        if (pending != 0 && std::fabs(open - current - pending) <= tol) {
          found = static_cast<std::int64_t>(j);
          withPending = true;
          break;
        }
      }
      ++fit.Steps;
      size_t take = k;
      if (found < 0)
        take = chainStart();
      if (found >= 0) {
        take = static_cast<size_t>(found);
        ++fit.Matches;
        if (std::fabs(amountOf(at(take))) >= kMovingAmount)
          ++fit.Moving;
        if (withPending)
          pending = 0;
      } else {
        const size_t broken = at(take);
        if (fit.FirstBreak < 0) {
          fit.FirstBreak = static_cast<std::int64_t>(broken);
          fit.BreakPrevious = last;
        }
        if (details)
          fit.BreakLines.append(table.Rows[broken].Line);
        pending = 0;
      }
      used[take] = 1;
      current = closing(at(take));
      last = static_cast<std::int64_t>(at(take));
      // Half the rows broken, or three steps in four after a good stretch:
      // this reading will not be proven, and a large file need not be
      // walked to the end to know it.
      if (mayStop && (2 * static_cast<size_t>(fit.Breaks()) > table.Rows.size() ||
                      (fit.Steps >= 2000 && 4 * fit.Matches < fit.Steps)))
        return fit;
    }
    if (details && last >= 0)
      fit.Closing.push_back({groups.Ids[g], static_cast<size_t>(last), current});
  }
  if (details)
    std::sort(fit.BreakLines.begin(), fit.BreakLines.end());
  return fit;
}

// More moving matches, then more matches.
bool Better(const TBalanceFit &a, const TBalanceFit &b) {
  if (a.Moving != b.Moving)
    return a.Moving > b.Moving;
  return a.Matches > b.Matches;
}

// The row orders the dates allow, the likelier first.
std::vector<bool> NewestFirstChoices(const TBalanceTable &table) {
  switch (BalanceDateDirection(table)) {
  case 1:
    return {false};
  case -1:
    return {true};
  default:
    return {false, true};
  }
}

} // namespace

namespace {

// How often consecutive rows of a group step forward and back in time.
void CountDateSteps(const TBalanceTable &table, long &up, long &down) {
  up = down = 0;
  for (size_t i = 1; i < table.Rows.size(); ++i) {
    const TBalanceRow &a = table.Rows[i - 1];
    const TBalanceRow &b = table.Rows[i];
    if (a.Group != b.Group || a.Day == 0 || b.Day == 0)
      continue;
    up += b.Day > a.Day;
    down += b.Day < a.Day;
  }
}

// Whether any balance differs from the one before it in its group: a
// column that never moves while money does (an available limit, a zero
// placeholder) is no running balance.
bool BalanceMoves(const TBalanceTable &table, int balanceColumn) {
  std::vector<std::pair<int, double>> lastOf; // per group id: the last balance seen
  for (size_t i = 0; i < table.Rows.size(); ++i) {
    const double b = table.Value(i, balanceColumn);
    if (std::isnan(b))
      continue;
    const int group = table.Rows[i].Group;
    auto it = std::find_if(lastOf.begin(), lastOf.end(),
                           [group](const auto &p) { return p.first == group; });
    if (it == lastOf.end())
      lastOf.emplace_back(group, b);
    else if (std::fabs(it->second - b) > Tolerance(b))
      return true;
  }
  return false;
}

} // namespace

int BalanceDateDirection(const TBalanceTable &table) {
  long up = 0, down = 0;
  CountDateSteps(table, up, down);
  // A stray row out of order (a correction booked late) does not turn the
  // file round.
  if (up > 0 && up >= 9 * down)
    return 1;
  if (down > 0 && down >= 9 * up)
    return -1;
  return 0;
}

TBalanceFit FitBalanceReading(const TBalanceTable &table, const TBalanceReading &reading,
                              bool details) {
  const TGroupedRows groups = GroupRows(table);
  std::vector<char> used;
  return Fit(table, groups, reading, details, used, false);
}

TBalanceCheck CheckBalances(const TBalanceTable &table, int amountColumn, int balanceColumn) {
  TBalanceCheck check;
  if (!BalanceMoves(table, balanceColumn))
    return check;
  const TGroupedRows groups = GroupRows(table);
  std::vector<char> used;
  const std::vector<bool> orders = NewestFirstChoices(table);
  TBalanceFit best[2]; // [0] the sign as read, [1] turned
  bool tried[2] = {false, false};
  const auto perfect = [](const TBalanceFit &f) { return f.Matches == f.Steps && f.Moving > 0; };
  for (int s = 0; s < 2; ++s) {
    for (const bool newestFirst : orders)
      for (const bool before : {false, true}) {
        // Every balance follows: no other reading can do better.
        if (s == 0 && tried[0] && perfect(best[0]))
          break;
        TBalanceReading reading;
        reading.AmountColumn = amountColumn;
        reading.BalanceColumn = balanceColumn;
        reading.NewestFirst = newestFirst;
        reading.BalanceBefore = before;
        reading.Sign = s == 0 ? 1 : -1;
        // The likeliest reading is walked with details: when it fits
        // everywhere, that one walk is the whole check.
        TBalanceFit fit = Fit(table, groups, reading, s == 0 && !tried[0], used);
        if (fit.Steps == 0)
          return check; // fewer than two balances in any group
        if (!tried[s] || Better(fit, best[s]))
          best[s] = std::move(fit);
        tried[s] = true;
      }
    if (s == 0 && perfect(best[0])) {
      check.Verdict = TBalanceVerdict::Agrees;
      // Only the first reading was walked with details.
      check.Fit = best[0].Closing.empty() ? Fit(table, groups, best[0].Reading, true, used, false)
                                          : std::move(best[0]);
      return check;
    }
  }
  const TBalanceFit &asRead = best[0];
  const TBalanceFit &turned = best[1];
  TBalanceReading chosen = asRead.Reading;
  // Turning every sign is a strong correction: the turned reading must hold
  // nearly everywhere, and the reading as read clearly not.
  if (!asRead.Proven() && turned.Proven() && turned.Moving >= 2 &&
      10 * turned.Breaks() <= std::max(turned.Steps, 10) && 2 * asRead.Moving < turned.Moving) {
    check.Verdict = TBalanceVerdict::OppositeSign;
    chosen = turned.Reading;
  } else if (asRead.Proven()) {
    check.Verdict = TBalanceVerdict::Agrees;
  } else {
    // Rows that go back and forth in time have no consecutive balances to
    // compare: nothing can be said against their amounts.
    long up = 0, down = 0;
    CountDateSteps(table, up, down);
    if (BalanceDateDirection(table) == 0 && up > 0 && down > 0)
      return check;
    check.Verdict = TBalanceVerdict::Disagrees;
  }
  check.Fit = Fit(table, groups, chosen, true, used, false);
  return check;
}

bool FindRunningBalance(const TBalanceTable &table, const std::vector<int> &amountColumns,
                        const std::vector<int> &balanceColumns, TBalanceFit &found, int minMoving) {
  const TGroupedRows groups = GroupRows(table);
  std::vector<char> used;
  const std::vector<bool> orders = NewestFirstChoices(table);
  bool any = false;
  TBalanceFit best;
  for (const int balance : balanceColumns)
    for (const int amount : amountColumns) {
      if (amount == balance)
        continue;
      for (const int sign : {1, -1})
        for (const bool newestFirst : orders)
          for (const bool before : {false, true}) {
            TBalanceReading reading;
            reading.AmountColumn = amount;
            reading.BalanceColumn = balance;
            reading.NewestFirst = newestFirst;
            reading.BalanceBefore = before;
            reading.Sign = sign;
            TBalanceFit fit = Fit(table, groups, reading, false, used);
            if (!any || Better(fit, best)) {
              best = std::move(fit);
              any = true;
            }
          }
    }
  if (!any || best.Moving < minMoving || !best.Proven())
    return false;
  found = Fit(table, groups, best.Reading, true, used, false);
  return true;
}
