// Line splitting and joining: separator detection, record repair across
// lines, quote unwrapping, character clean-up, cell splitting and row
// signatures on arbitrary lines.
#include "FuzzCommon.h"

#include "import/CSVParser.h"
#include "import/TextDecoding.h"
#include "recognition/DateHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'),
                                     QLatin1Char('|'), QLatin1Char(' '), QLatin1Char('"'),
                                     QChar(0x00A0)};
  // The range includes both ends, so 0 to 6 must match the seven separators above; change them
  // together.
  const QChar preferred = separators[fdp.ConsumeIntegralInRange(0, 6)];
  QStringList lines = SplitTextLines(RemainingText(fdp));

  // The date state outlives a call, so it is reset to make the result depend on this input alone.
  TDateHelper::InitDateState();
  const QChar separator = DetectFieldSeparator(lines, preferred);
  QStringList cells;
  for (const QString &line : std::as_const(lines)) {
    SplitCSVLine(line, cells, separator);
    // The same list is passed for each line, so this also proves that splitting an empty line
    // clears the cells left by the line before.
    if (line.isEmpty())
      FUZZ_CHECK(cells.isEmpty());
    GetRowSignature(cells, QLatin1Char('_'));
    HasOpenQuote(line, separator);
    UnwrapQuotedLine(line);
    CleanLineCharacters(line);
  }
  // Joining may merge lines into one record but must not add any.
  const qsizetype before = lines.size();
  JoinContinuationLines(lines, separator);
  FUZZ_CHECK(lines.size() <= before);
  DeleteLeadingBlankLines(lines);
  // The lines are split again because joined records can now hold text from several source lines.
  for (const QString &line : std::as_const(lines))
    SplitCSVLine(line, cells, separator);
  return 0;
}
