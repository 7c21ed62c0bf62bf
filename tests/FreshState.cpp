// Every window test starts, and ends, with the display date formats of a
// fresh process: the window's grid reads them from their class. Conversion
// state needs no reset: it belongs to a conversion context (a workflow's, or
// one a test makes, see OwnConversion.h).
#include "app/ParsedTransactionView.h"

#include <gtest/gtest.h>

namespace {

class TFreshStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    TParsedTransactionView::ResetDateFormats();
  }
  void OnTestEnd(const ::testing::TestInfo &) override {
    TParsedTransactionView::ResetDateFormats();
  }
};

const bool gRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStateListener);
  return true;
}();

} // namespace
