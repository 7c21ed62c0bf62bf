// What date reading depends on and what it learns, for one conversion: the
// preferred day-month order and the evidence for one (the order the last
// unambiguous date proved and how many dates proved each order), the years
// that dates without a year or with two digits are read with, and whether
// dots separate date fields. The conversion context owns one (see
// infra/ConversionParts.h); TDateHelper reads and changes the one bound to
// the calling thread.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>

struct TDateState {
  // The order tried first and the order last proved, spelled as in
  // TDateHelper::GetDefaultDateFormats() or upper-cased ("M/D/Y").
  QString Preferred;
  QString Confirmed;
  // How many unambiguous dates proved "M/D/Y", "D/M/Y" and "Y/M/D".
  std::array<int, 3> Weights{0, 0, 0};
  // The order the last date proved (an index into Weights) since the state
  // was made; -1 for none.
  int LastProved = -1;
  bool DotAsSeparator = true;
  bool DotConfirmed = false;
  int CurrentYear = 0;
  int DefaultYear = 0;
  // The calendar year a test fixed; 0 follows the clock.
  int FixedCalendarYear = 0;

  // The date separators, with what they were built from.
  QStringList Separators;
  bool SeparatorsBuilt = false;
  QChar SeparatorsRegional;
  bool SeparatorsDot = false;

  // The values at the start of a conversion: current and default year from
  // the clock, the preferred order from the regional short date format of
  // the calling thread's conversion, no evidence, dots counting as separators.
  static TDateState Fresh();

  // Date reading on several threads: each chunk of work reads a copy with
  // the same values and no evidence of its own, and the chunks' evidence is
  // merged afterwards in the order of the work, which gives the evidence one
  // thread doing all the work in that order would have gathered.
  TDateState WithoutEvidence() const;
  void MergeEvidence(const TDateState &chunk);
};

// The date state of the conversion bound to the calling thread (of the thread
// itself when none is bound).
TDateState &BoundDateState();
