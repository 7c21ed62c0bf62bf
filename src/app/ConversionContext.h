// One conversion, one object: everything a parse depends on and builds up,
// owned together instead of living in process-wide variables. The workflow
// makes a fresh one at each fresh load; while it works it binds the context
// to its thread (TConversionScope), and the helpers of the lower layers read
// the parts they need from there (infra/ConversionParts.h).
//
// Each part is defined in the layer that uses it: the regional values in
// infra, the date state (the day-month order evidence, the preferred and
// confirmed order, the years, dots as date separators) and the forced decimal
// separator in recognition, the table-reading state (the separator
// candidates, the parse-as-is flag) in import, the account and security
// registries in model.
#pragma once

#include "import/TableReadingState.h"
#include "infra/ConversionParts.h"
#include "infra/Regional.h"
#include "model/Registries.h"
#include "recognition/AmountState.h"
#include "recognition/DateState.h"

struct TConversionContext {
  // The regional values, taken from the start-up ones.
  TRegionalSettings Regional = StartupRegional();
  // The date state, starting from the regional short date format.
  TDateState Dates = FreshDates(Regional);
  // A decimal separator the user forced (none: detected from the text).
  TAmountState Amounts;
  // The separator candidates' order and the parse-as-is flag.
  TTableReadingState Table;
  // The accounts and securities the rows name (owned).
  TModelRegistries Registries;

  // The writer's options are passed to the writer as a value of their own
  // (TOFXWriteOptions) and find their place here.

  TConversionParts Parts() { return {&Regional, &Dates, &Amounts, &Table, &Registries}; }

private:
  // The date state of a fresh conversion under these regional values.
  static TDateState FreshDates(TRegionalSettings &regional) {
    const TPartsBinding binding({&regional, nullptr, nullptr, nullptr, nullptr});
    return TDateState::Fresh();
  }
};

// Binds a context to the calling thread while it lives; bindings nest.
class TConversionScope {
public:
  explicit TConversionScope(TConversionContext &context) : FBinding(context.Parts()) {}

private:
  TPartsBinding FBinding;
};
