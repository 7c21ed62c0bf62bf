// Keyword matching: a value, a keyword list, an extra item and a list of
// entries taken from the input, in every matching mode.
#include "FuzzCommon.h"

#include "recognition/MatchHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  // The order of these reads defines how an input's bytes are shared out. Changing it gives saved
  // inputs a different meaning.
  const bool exact = fdp.ConsumeBool();
  const bool startWith = fdp.ConsumeBool();
  const bool negativeStart = fdp.ConsumeBool();
  const bool dry = fdp.ConsumeBool();
  const QString value = ConsumeText(fdp, 256);
  const QString matches = ConsumeText(fdp, 512);
  const QString extra = ConsumeText(fdp, 64);
  const QString negative = ConsumeText(fdp, 128);
  const QString additional = ConsumeText(fdp, 16);
  // Splitting an empty text still gives one empty entry, so the list is never empty.
  const QStringList list = RemainingText(fdp).split(QLatin1Char('\n'));

  TMatchHelper::Match(value, matches, exact, startWith, extra);
  TMatchHelper::NormalizeValue(value);
  TMatchHelper::ParseItems(matches);
  QStringList exclude;
  const int found = TMatchHelper::MatchList(list, matches, exact, startWith, extra, &exclude,
                                            negative, negativeStart, additional, dry);
  // The result is either -1 or a valid index into the list.
  FUZZ_CHECK(found >= -1 && found < list.size());
  // The same search without a list for the excluded entries, as that argument may be null.
  TMatchHelper::MatchList(list, matches, exact, startWith, extra, nullptr, negative, negativeStart,
                          additional, dry);
  return 0;
}
