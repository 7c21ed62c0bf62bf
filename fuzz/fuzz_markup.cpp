// The readers of markup exports: the first byte chooses the HTML table reader
// or the XML Spreadsheet 2003 reader, the rest is the document. Any input
// gives rows or a refusal, and the content test answers for every input.
#include "FuzzCommon.h"

#include "import/MarkupTableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const QByteArray doc(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
  DetectMarkupTable(doc);
  std::vector<TMarkupRow> rows;
  if (data[0] & 1) {
    QString error;
    const bool ok = ReadSpreadsheetXmlRows(doc, rows, error, 1000, 64);
    FUZZ_CHECK(ok || rows.empty());
    for (const TMarkupRow &r : rows)
      FUZZ_CHECK(r.Index >= 0 && r.Index < 1000 && r.Cells.size() <= 64);
  } else {
    ReadHtmlTableRows(QString::fromUtf8(doc), rows);
  }
  return 0;
}
