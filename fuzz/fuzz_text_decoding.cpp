// Text file decoding: the bytes of a statement file read under each encoding
// choice, every code page, line splitting and the TXT alignment fix-ups
// (line by line, and by the columns of a fixed-width table).
#include "FuzzCommon.h"

#include "import/FixedWidthText.h"
#include "import/TextDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  static const QStringList choices = [] {
    QStringList c = InputEncodingChoices();
    c.append(QStringLiteral("[AUTO]"));
    return c;
  }();
  const QString choice = choices.at(data[0] % choices.size());
  const QByteArray bytes(reinterpret_cast<const char *>(data + 1),
                         static_cast<qsizetype>(size - 1));

  const QStringList lines = DecodeTextFileLines(bytes, choice);
  for (const QString &line : lines) {
    AlignSpacedLine(line);
    IsEmptyWorkbookLine(line);
  }
  QStringList columns = lines;
  QList<int> offLayout;
  AlignFixedWidthLines(columns, &offLayout);
  static const char *const converters[] = {"windows-1252", "windows-1250", "windows-1255",
                                           "windows-932",  "UTF-8",        "UTF-16LE"};
  const QString text = DecodeCodepage(bytes, converters[data[0] % 6]);
  SplitTextLines(text, false);
  SplitTextLines(text, true);
  IsNonAsciiUtf8(bytes);
  return 0;
}
