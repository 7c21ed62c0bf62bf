// Every test of every test program starts, and ends, with the writer's options
// and clock and the display date formats of a fresh process: those are still
// kept by their classes. Conversion state needs no reset: it belongs to a
// conversion context (a workflow's, or one a test makes).
#include "app/ParsedTransactionView.h"
#include "qfx/OFXParser.h"

#include <gtest/gtest.h>

namespace {

void ResetForTest() {
  TOFXParser::ResetOptions();
  TOFXParser::SetClock({}, {});
  TParsedTransactionView::ResetDateFormats();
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
