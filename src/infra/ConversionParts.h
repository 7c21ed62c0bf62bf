// The parts of one conversion's state, as the layers below the workflow see
// them. Each part is defined in its own layer (the regional values here, the
// date and amount states in recognition, the table-reading state in import, the account and
// security registries in model); the conversion context of the application layer owns them all and
// binds them to the thread that converts, and to the worker threads that thread starts
// (ForEachChunk), for as long as a TPartsBinding lives. A helper then reads the part it needs
// through its layer's accessor (Regional(), the date state of TDateHelper, ...).
//
// A thread with nothing bound works on parts of its own, which start with the
// values of a fresh process: that is what a helper used on its own (a tool, a
// unit test) sees.
#pragma once

struct TRegionalSettings;
struct TDateState;
struct TAmountState;
struct TTableReadingState;
class TModelRegistries;

struct TConversionParts {
  TRegionalSettings *Regional = nullptr;
  TDateState *Dates = nullptr;
  TAmountState *Amounts = nullptr;
  TTableReadingState *Table = nullptr;
  TModelRegistries *Registries = nullptr;
};

// The parts bound to the calling thread (null members where none is bound).
const TConversionParts &BoundParts();

// Binds parts to the calling thread until it goes out of scope, then restores
// what was bound before. Bindings nest.
class TPartsBinding {
public:
  explicit TPartsBinding(const TConversionParts &parts);
  ~TPartsBinding();
  TPartsBinding(const TPartsBinding &) = delete;
  TPartsBinding &operator=(const TPartsBinding &) = delete;

private:
  TConversionParts FSaved;
};
