// XLS loading: the input is written to a file and read as a workbook. Seeds
// are BIFF compound documents, so most inputs take the FreeXL path. FreeXL
// itself loses memory on some damaged workbooks (its cell table, allocated
// from the file's stated dimensions, is not freed on close); those leaks are
// the library's, so leak detection is paused around the read.
#include "FuzzCommon.h"

#include "app/WorkbookReader.h"

#include <sanitizer/lsan_interface.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "input.xls");
  __lsan_disable();
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(';'));
  __lsan_enable();
  FUZZ_CHECK(r.Ok || r.Lines.isEmpty());
  return 0;
}
