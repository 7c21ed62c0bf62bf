#include "import/BalanceCheck.h"

#include "TestUtil.h"

#include <cmath>
#include <vector>

namespace {

constexpr double N = kNoBalanceValue;

// One row of a case: day, amount, balance (N: none), account.
struct Row {
  int Day;
  double Amount;
  double Balance;
  int Group = 0;
};

TBalanceTable TableOf(const std::vector<Row> &rows) {
  TBalanceTable table(2);
  int line = 1;
  for (const Row &r : rows) {
    const double values[2] = {r.Amount, r.Balance};
    table.AddRow({++line, r.Group, r.Day}, values);
  }
  return table;
}

struct CheckCase {
  const char *name;
  std::vector<Row> rows;
  TBalanceVerdict verdict;
  // For Disagrees: the line named first; else the closing balance of group 0
  // (NaN: not checked).
  int firstBreakLine = 0;
  double closing = std::nan("");
  bool newestFirst = false;
  bool balanceBefore = false;
};

class BalanceCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BalanceCheckTest, Verdict) {
  const CheckCase &c = GetParam();
  const TBalanceTable table = TableOf(c.rows);
  const TBalanceCheck check = CheckBalances(table);
  EXPECT_EQ(static_cast<int>(check.Verdict), static_cast<int>(c.verdict));
  if (c.verdict == TBalanceVerdict::Disagrees) {
    ASSERT_GE(check.Fit.FirstBreak, 0);
    EXPECT_EQ(table.Rows[static_cast<size_t>(check.Fit.FirstBreak)].Line, c.firstBreakLine);
    EXPECT_FALSE(check.Fit.BreakLines.isEmpty());
  }
  if (c.verdict == TBalanceVerdict::Agrees || c.verdict == TBalanceVerdict::OppositeSign) {
    EXPECT_EQ(check.Fit.Reading.NewestFirst, c.newestFirst);
    EXPECT_EQ(check.Fit.Reading.BalanceBefore, c.balanceBefore);
    if (!std::isnan(c.closing)) {
      ASSERT_FALSE(check.Fit.Closing.empty());
      EXPECT_NEAR(check.Fit.Closing.front().Balance, c.closing, 1e-9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceCheckTest,
    ::testing::Values(
        CheckCase{"OldestFirst",
                  {{1, 100, 100}, {2, -30, 70}, {3, 12.5, 82.5}, {4, -2.5, 80}},
                  TBalanceVerdict::Agrees,
                  0,
                  80},
        CheckCase{"NewestFirst",
                  {{4, -2.5, 80}, {3, 12.5, 82.5}, {2, -30, 70}, {1, 100, 100}},
                  TBalanceVerdict::Agrees,
                  0,
                  80,
                  true},
        // Three rows of one day listed in an order that is neither: the
        // chain finds 70 -> 60 -> 65 -> 45, and the day's last balance is 45.
        CheckCase{"SameDayAnyOrder",
                  {{1, 70, 70}, {2, -20, 45}, {2, -10, 60}, {2, 5, 65}, {3, 5, 50}},
                  TBalanceVerdict::Agrees,
                  0,
                  50},
        CheckCase{"SameDayNewestFirstLastRowOnTop",
                  {{3, 5, 50}, {2, -20, 45}, {2, 5, 65}, {2, -10, 60}, {1, 70, 70}},
                  TBalanceVerdict::Agrees,
                  0,
                  50,
                  true},
        // The first row has no balance: it is skipped, the rest chains.
        CheckCase{"MissingFirstBalance",
                  {{1, 100, N}, {2, -30, 70}, {3, 12.5, 82.5}, {4, -2.5, 80}},
                  TBalanceVerdict::Agrees,
                  0,
                  80},
        // A pending row without a balance is not in the balances.
        CheckCase{"PendingRowWithoutBalance",
                  {{1, 100, 100}, {2, -30, 70}, {3, -99, N}, {3, 12.5, 82.5}, {4, -2.5, 80}},
                  TBalanceVerdict::Agrees,
                  0,
                  80},
        // A bank that prints the balance on a day's last row only.
        CheckCase{"BalanceOnTheDaysLastRowOnly",
                  {{1, 100, 100}, {2, -30, N}, {2, -20, 50}, {3, 12.5, 62.5}},
                  TBalanceVerdict::Agrees,
                  0,
                  62.5},
        // Two accounts interleaved: each chains on its own.
        CheckCase{"TwoAccounts",
                  {{1, 100, 100, 0},
                   {1, 50, 1050, 1},
                   {2, -30, 70, 0},
                   {2, -50, 1000, 1},
                   {3, 12.5, 82.5, 0},
                   {3, 7, 1007, 1}},
                  TBalanceVerdict::Agrees,
                  0,
                  82.5},
        // A balance after its amount is read as a balance before it.
        CheckCase{"BalanceBeforeTheRow",
                  {{1, 100, 0}, {2, -30, 100}, {3, 12.5, 70}, {4, -2.5, 82.5}},
                  TBalanceVerdict::Agrees,
                  0,
                  80,
                  false,
                  true},
        // Rounding within a cent is no break.
        CheckCase{"WithinACent",
                  {{1, 10.004, 10}, {2, 0.333, 10.33}, {3, 0.333, 10.67}, {4, -0.666, 10}},
                  TBalanceVerdict::Agrees},
        CheckCase{"OppositeSign",
                  {{1, -100, 100}, {2, 30, 70}, {3, -12.5, 82.5}, {4, 2.5, 80}},
                  TBalanceVerdict::OppositeSign,
                  0,
                  80},
        CheckCase{"OppositeSignNewestFirst",
                  {{4, 2.5, 80}, {3, -12.5, 82.5}, {2, 30, 70}, {1, -100, 100}},
                  TBalanceVerdict::OppositeSign,
                  0,
                  80,
                  true},
        // One day only: the order cannot be told, and a reading with the sign
        // as read fits (the rows read bottom up), so nothing is turned.
        CheckCase{"OneDayKeepsTheSign",
                  {{1, -100, 100}, {1, 30, 70}, {1, -12.5, 82.5}},
                  TBalanceVerdict::Agrees,
                  0,
                  0,
                  false,
                  true},
        CheckCase{"NothingAgrees",
                  {{1, 10, 100}, {2, 20, 120}, {3, 30, 500}, {4, 40, 900}, {5, 50, 77}},
                  TBalanceVerdict::Disagrees,
                  4},
        // The amount column holds the balance: nothing in it follows.
        CheckCase{"AmountColumnIsTheBalance",
                  {{1, 100, 100}, {2, 70, 70}, {3, 82.5, 82.5}, {4, 80, 80}},
                  TBalanceVerdict::Disagrees,
                  3},
        // A balance column that never moves is no running balance.
        CheckCase{"ConstantBalanceIsNoRunningBalance",
                  {{1, 10, 100}, {2, 20, 100}, {3, -5, 100}},
                  TBalanceVerdict::NoBalance},
        CheckCase{"OneBalanceOnly", {{1, 10, 100}, {2, 20, N}}, TBalanceVerdict::NoBalance},
        // Rows that go back and forth in time: nothing to say against them.
        CheckCase{"UnorderedRowsRaiseNothing",
                  {{5, 10, 100}, {1, 20, 7}, {9, -5, 300}, {2, 1, 12}},
                  TBalanceVerdict::NoBalance}),
    CaseName());

// A column read as the amount that is a running balance: its differences are
// another column's values, found in either row order and balance position.
struct RunningCase {
  const char *name;
  std::vector<std::vector<double>> rows; // per row: columns 0..2
  std::vector<int> days;
  int amount;
  int balance;
  bool before;
};

class RunningBalanceTest : public ::testing::TestWithParam<RunningCase> {};

TEST_P(RunningBalanceTest, FindsTheColumns) {
  const RunningCase &c = GetParam();
  TBalanceTable table(3);
  for (size_t i = 0; i < c.rows.size(); ++i)
    table.AddRow({static_cast<int>(i) + 1, 0, c.days[i]}, c.rows[i].data());
  TBalanceFit fit;
  // Column 0 is the one read as the amount.
  ASSERT_TRUE(FindRunningBalance(table, {0, 1, 2}, {0}, fit));
  EXPECT_EQ(fit.Reading.AmountColumn, c.amount);
  EXPECT_EQ(fit.Reading.BalanceColumn, c.balance);
  EXPECT_EQ(fit.Reading.BalanceBefore, c.before);
  EXPECT_EQ(fit.Reading.Sign, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunningBalanceTest,
    ::testing::Values(
        // The first column holds the balance before the row, the second the
        // amount, the third a reference number.
        RunningCase{"BalanceBeforeBesideAmount",
                    {{130.44, 223.77, 2754},
                     {354.21, -200, 9856},
                     {154.21, -2.2, 7241},
                     {152.01, 503.15, 8809},
                     {655.16, -22.95, 9714}},
                    {1, 1, 8, 10, 11},
                    1,
                    0,
                    true},
        // Newest first, the balance after the row, side by side with the amount.
        RunningCase{"BalanceAfterNewestFirst",
                    {{13.88, 0.19, 1},
                     {13.69, -0.03, 2},
                     {13.72, 0.46, 3},
                     {13.26, -0.07, 4},
                     {13.33, 1.06, 5}},
                    {9, 9, 6, 6, 3},
                    1,
                    0,
                    false}),
    CaseName());

TEST(RunningBalanceTest, UnrelatedColumnsProveNothing) {
  TBalanceTable table(2);
  const double rows[][2] = {{10, 3}, {25, 4}, {7, 5}, {12, 6}, {40, 7}};
  int day = 0;
  for (const auto &r : rows) {
    ++day;
    table.AddRow({day, 0, day}, r);
  }
  TBalanceFit fit;
  EXPECT_FALSE(FindRunningBalance(table, {0, 1}, {0}, fit));
}

// A million rows on one day, none of which follow: still linear.
TEST(BalanceCheckScale, AMillionRowsOfOneDayStayLinear) {
  TBalanceTable table(2);
  table.Rows.reserve(1000000);
  table.Values.reserve(2000000);
  for (int i = 0; i < 1000000; ++i) {
    const double values[2] = {1.0 + i % 7,
                              static_cast<double>((static_cast<long long>(i) * 7919) % 100003)};
    table.AddRow({i + 1, 0, 5}, values);
  }
  const TBalanceCheck check = CheckBalances(table);
  EXPECT_EQ(static_cast<int>(check.Verdict), static_cast<int>(TBalanceVerdict::Disagrees));
}

} // namespace
