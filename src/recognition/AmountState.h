// What amount reading depends on for one conversion: a decimal separator the
// user forced. The conversion context owns one (see infra/ConversionParts.h);
// TAmountHelper reads the one bound to the calling thread.
#pragma once

#include <QString>

struct TAmountState {
  // "," or "."; empty means "detect it from the text".
  QString ForcedDecimalSeparator;
};

// The amount state of the conversion bound to the calling thread (of the
// thread itself when none is bound).
TAmountState &BoundAmountState();
