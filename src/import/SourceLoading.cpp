#include "import/SourceLoading.h"

#include "import/CSVParser.h"
#include "import/TextDecoding.h"
#include "import/WorkbookReader.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"

#include <QFile>
#include <QFileInfo>

TSourceKind SourceKindOf(const QString &fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  if (suffix.isEmpty() && !fileName.endsWith(QLatin1Char('.')))
    return TSourceKind::Unsupported;
  const QString ext = AsciiUpper(QLatin1Char('.') + suffix);
  if (ext.contains(QLatin1String(".XLS")))
    return TSourceKind::Excel;
  if (ext == QLatin1String(".CSV") || ext == QLatin1String(".TXT"))
    return TSourceKind::Text;
  return TSourceKind::Unsupported;
}

TSourceKind SourceKindOfFile(const QString &fileName) {
  const TSourceKind kind = SourceKindOf(fileName);
  if (kind != TSourceKind::Excel)
    return kind;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return kind;
  const QByteArray head = f.read(64 * 1024);
  if (head.isEmpty() || IsWorkbookContent(head))
    return kind;
  return TSourceKind::Text;
}

void PrepareTableLines(QStringList &lines) {
  const QChar separator = DetectFieldSeparator(lines, Regional().ListSeparator);
  JoinContinuationLines(lines, separator);
  DeleteLeadingBlankLines(lines);
}

void AlignSpacedLines(QStringList &lines) {
  for (QString &line : lines) {
    if (line.contains(QLatin1Char('\t')))
      continue;
    QString aligned = AlignSpacedLine(line);
    if (aligned != line)
      line = std::move(aligned);
  }
}

void DecodeTextSource(const QByteArray &data, const QString &encodingChoice, QStringList &lines,
                      QString *encoding) {
  lines = DecodeTextFileLines(data, encodingChoice, encoding);
  PrepareTableLines(lines);
}

bool ReadTextSource(const QString &fileName, const QString &encodingChoice, QStringList &lines,
                    QString *encoding) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  if (f.size() > kMaxTextFileBytes)
    return false;
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError)
    return false;
  DecodeTextSource(data, encodingChoice, lines, encoding);
  if (AsciiUpper(QLatin1Char('.') + QFileInfo(fileName).suffix()) == QLatin1String(".TXT"))
    AlignSpacedLines(lines);
  return true;
}

bool ReadExcelSource(const QString &fileName, QStringList &lines, QString *error) {
  TWorkbookResult book = ReadWorkbookAsText(fileName, Regional().ListSeparator);
  if (!book.Ok) {
    if (error)
      *error = book.Error;
    return false;
  }
  PrepareTableLines(book.Lines);
  lines.clear();
  lines.reserve(book.Lines.size());
  for (QString &line : book.Lines) {
    if (!IsEmptyWorkbookLine(line))
      lines.append(std::move(line));
  }
  return true;
}
