// A test that sets or reads conversion state (a date order, a regional value,
// the separator candidates, accounts) works on a conversion context of its
// own, bound to its thread while it runs: nothing carries over from one test
// to the next. Fixtures inherit it; a plain test declares one first.
#pragma once

#include "app/ConversionContext.h"

struct TOwnConversion {
  TConversionContext Conversion;
  const TConversionScope ConversionBound{Conversion};
};
