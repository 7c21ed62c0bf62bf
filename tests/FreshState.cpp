// Every test of every test program starts, and ends, with the conversion
// state of a fresh process: the one reset the workflow uses at each fresh
// load, plus the system clock for the writer.
#include "app/RunState.h"
#include "qfx/OFXParser.h"

#include <gtest/gtest.h>

namespace {

void ResetForTest() {
  ResetConversionState();
  TOFXParser::SetClock({}, {});
}

class TFreshStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { ResetForTest(); }
  void OnTestEnd(const ::testing::TestInfo &) override { ResetForTest(); }
};

const bool gRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStateListener);
  return true;
}();

} // namespace
