#include "infra/ConversionParts.h"

namespace {

// What each thread has bound: a thread converts for one context at a time.
thread_local TConversionParts tBound;

} // namespace

const TConversionParts &BoundParts() {
  return tBound;
}

TPartsBinding::TPartsBinding(const TConversionParts &parts) : FSaved(tBound) {
  tBound = parts;
}

TPartsBinding::~TPartsBinding() {
  tBound = FSaved;
}
