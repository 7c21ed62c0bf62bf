/*
 * Checks TProgress, which lets running work report its position and learn whether it should stop.
 * A hook lives as long as its TProgress object, and the static Tick, Step and Canceled calls
 * answer for the hook in scope. Without one, work goes on.
 */
#include "infra/Progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressTest, WithoutAHookWorkGoesOn) {
  for (int i = 0; i < 10000; ++i)
    ASSERT_TRUE(TProgress::Tick(i, 10000));
  EXPECT_FALSE(TProgress::Canceled());
}

TEST(ProgressTest, HookCancelsAndStopsWithItsScope) {
  int calls = 0;
  int lastPercent = -1;
  {
    TProgress progress([&](int percent) {
      ++calls;
      lastPercent = percent;
      return false;
    });
    // The modulo keeps the position between 0 and 999 of 1000, however many ticks pass before the
    // hook is asked.
    qint64 i = 0;
    // Ticks until the hook has been asked (after its interval) and said no.
    while (TProgress::Tick(i % 1000, 1000))
      ++i;
    EXPECT_TRUE(TProgress::Canceled());
    EXPECT_FALSE(TProgress::Tick(1, 2));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_GE(lastPercent, 0);
  EXPECT_LE(lastPercent, 100);
  EXPECT_FALSE(TProgress::Canceled());
  EXPECT_TRUE(TProgress::Tick(1, 2));
}

TEST(ProgressTest, CancelStopsTheRunningWorkAtOnce) {
  TProgress::CancelCurrent(); // nothing runs: nothing to cancel
  EXPECT_FALSE(TProgress::Canceled());
  {
    TProgress progress([](int) { return true; });
    EXPECT_TRUE(TProgress::Step(1, 2));
    TProgress::CancelCurrent();
    EXPECT_TRUE(TProgress::Canceled());
    EXPECT_FALSE(TProgress::Tick(1, 2));
    EXPECT_FALSE(TProgress::Step(1, 2));
  }
  EXPECT_TRUE(TProgress::Step(1, 2));
}

} // namespace
