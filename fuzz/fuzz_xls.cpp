// XLS loading: the input is written to a file and read as a workbook. Seeds
// are BIFF compound documents, so most inputs take the FreeXL path, which
// runs in a child process; what is checked here is the structural check in
// front of it, the hand-over of its result and the conversion of cells.
#include "FuzzCommon.h"

#include "app/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "input.xls");
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(';'));
  FUZZ_CHECK(r.Ok || r.Lines.isEmpty());
  return 0;
}
