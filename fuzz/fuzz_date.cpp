// Date recognition: arbitrary text read as a date under each day-month order,
// year setting and dot-separator state, plus the month-name routines. The
// order state is put back to its start-up values for every input.
#include "FuzzCommon.h"

#include "recognition/DateHelper.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  // Both ranges include their ends and must match the four entries of orders and of years below.
  const int order = fdp.ConsumeIntegralInRange(0, 3);
  const int yearChoice = fdp.ConsumeIntegralInRange(0, 3);
  const bool dots = fdp.ConsumeBool();
  const bool dotConfirmed = fdp.ConsumeBool();
  const QString text = RemainingText(fdp);

  // The date state is shared by the whole process. The reset comes first, so that the settings
  // made after it are the ones in force for this input.
  TDateHelper::InitDateState();
  TDateHelper::SetCalendarYear(2025);
  TDateHelper::ConsiderDotAsSeparator(dots);
  TDateHelper::DateDotSeparatorConfirmed(dotConfirmed);
  static const QString orders[] = {QString(), QStringLiteral("m/d/y"), QStringLiteral("d/m/y"),
                                   QStringLiteral("Y/M/D")};
  static const int years[] = {0, -1, 2020, 1999};

  TDateTime d = 0;
  // Zero stands for no date: an accepted text must give a finite, non-zero value, and a refused
  // one must leave d at zero.
  if (TDateHelper::ConvertDate(text, d, orders[order], years[yearChoice]))
    FUZZ_CHECK(std::isfinite(d) && d != 0);
  else
    FUZZ_CHECK(d == 0);
  TDateHelper::ConvertDate(text, d, 0);
  TDateHelper::IsDate(text);
  TDateHelper::RescanNeeded();
  TDateHelper::SetConfirmedAsPreferredDateFormat();
  // Asked a second time because the calls since the first test may have changed the preferred
  // order, and the text must be handled under that state too.
  TDateHelper::IsDate(text);

  TDateHelper::MonthToEnglish(text);
  const int month = TDateHelper::LocateMonth(text);
  FUZZ_CHECK(month >= 0 && month <= 12);
  TDateHelper::HasMonth(text);
  TDateHelper::MonthMatch(text, dots, dotConfirmed, QString());
  TDateHelper::NormalizeDateFormat(text);
  const int index = TDateHelper::GetDateFormatIndex(text);
  // An index of -1 is a permitted answer and is passed straight on, so the look-up by index has to
  // cope with it.
  FUZZ_CHECK(index >= -1 && index < TDateHelper::GetDefaultDateFormats().size());
  TDateHelper::GetDateFormatByIndex(index);
  TDateHelper::SetPreferredDateFormat(text);
  TDateHelper::SetConfirmedDateFormat(text);
  TDateHelper::DateFormatWeight(text);
  // Undoes the fixed year set above, so that it does not carry over to the next input.
  TDateHelper::SetCalendarYear(0);
  return 0;
}
