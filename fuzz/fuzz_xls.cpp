// XLS loading: the input is written to a file and read as a workbook. Seeds
// are BIFF compound documents, so most inputs take the compound-file walker
// and the BIFF cell reader; what is checked is that any input gives lines or
// a refusal, within the sanitizers.
#include "FuzzCommon.h"

#include "import/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "input.xls");
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(';'));
  FUZZ_CHECK(r.Ok || r.Lines.isEmpty());
  return 0;
}
