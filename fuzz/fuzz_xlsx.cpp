// XLSX reading: the input is written to a file and read as a workbook. Seeds
// are zip packages, so most inputs take the XLSX path (zip directory, package
// relationships, workbook, shared strings, styles and the active sheet).
#include "FuzzCommon.h"

#include "import/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "input.xlsx");
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(','));
  FUZZ_CHECK(r.Ok || r.Lines.isEmpty());
  return 0;
}
