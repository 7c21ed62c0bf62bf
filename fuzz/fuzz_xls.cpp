// XLS loading: the input is written to a file and read as a workbook. Seeds
// are BIFF compound documents, so most inputs take the FreeXL path, which
// runs in a child process; what is checked here is the structural check in
// front of it, the hand-over of its result and the conversion of cells.
#include "FuzzCommon.h"

#include "import/WorkbookReader.h"

#include <sanitizer/common_interface_defs.h>

#include <pthread.h>

// The XLS reader runs FreeXL in a child process and turns the child's death
// into an error result. The harness's death callback, inherited by the child,
// would save the input as a crash of its own; the child goes without it.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "input.xls");
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(';'));
  FUZZ_CHECK(r.Ok || r.Lines.isEmpty());
  return 0;
}
