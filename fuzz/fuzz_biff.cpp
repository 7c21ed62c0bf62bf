// The BIFF cell reader on a workbook stream held in memory: every record
// length, string length, shared-string index, sheet position and CONTINUE
// split comes from the input. Any input gives cells or a refusal; a refusal
// carries no cells, and no cell lies beyond the limits asked for.
#include "FuzzCommon.h"

#include "import/BiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray stream(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const TBiffSheet sheet = ReadBiffSheet(stream, 1000, 64);
  FUZZ_CHECK(sheet.Ok || sheet.Cells.empty());
  for (const TBiffCell &c : sheet.Cells)
    FUZZ_CHECK(c.Row >= 0 && c.Row < 1000 && c.Column >= 0 && c.Column < 64);
  return 0;
}
