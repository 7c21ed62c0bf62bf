// Every test of every test program starts, and ends, with the conversion
// state of a fresh process: the one reset the workflow uses at each fresh
// load. (The writer keeps no state: each write is given its options.)
#include "app/RunState.h"

#include <gtest/gtest.h>

namespace {

class TFreshStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { ResetConversionState(); }
  void OnTestEnd(const ::testing::TestInfo &) override { ResetConversionState(); }
};

const bool gRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStateListener);
  return true;
}();

} // namespace
