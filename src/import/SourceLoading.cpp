#include "import/SourceLoading.h"

#include "import/CSVParser.h"
#include "import/TextDecoding.h"
#include "import/WorkbookReader.h"
#include "infra/Progress.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

namespace {

// Reads what is left of an open file, a block at a time with a progress tick
// after each; stops early when cancelled.
QByteArray ReadAllInBlocks(QFile &f) {
  constexpr qint64 kBlock = 1024 * 1024;
  const qint64 expected = f.size() - f.pos();
  QByteArray data;
  qint64 got = 0;
  for (;;) {
    // Room for the size the file gave, plus a byte to see its end; more
    // when it grows while being read.
    if (got == data.size())
      data.resize(
          static_cast<qsizetype>(got == 0 ? expected + 1 : got + std::max(got / 2, kBlock)));
    const qint64 n = f.read(data.data() + got, std::min<qint64>(kBlock, data.size() - got));
    if (n <= 0)
      break;
    got += n;
    if (!TProgress::Step(got, expected))
      break;
  }
  data.truncate(static_cast<qsizetype>(got));
  return data;
}

} // namespace

void PrepareTableLines(QStringList &lines, QList<int> *lineNumbers) {
  const QChar separator = DetectFieldSeparator(lines, Regional().ListSeparator);
  JoinContinuationLines(lines, separator, lineNumbers);
  DeleteLeadingBlankLines(lines, lineNumbers);
}

void AlignSpacedLines(QStringList &lines) {
  qsizetype done = 0;
  for (QString &line : lines) {
    if (!TProgress::Tick(done++, lines.size()))
      return;
    if (line.contains(QLatin1Char('\t')))
      continue;
    QString aligned = AlignSpacedLine(line);
    if (aligned != line)
      line = std::move(aligned);
  }
}

void DecodeTextSource(const QByteArray &data, const QString &encodingChoice, QStringList &lines,
                      QString *encoding, QList<int> *lineNumbers, QString *encodingHow) {
  lines = DecodeTextFileLines(data, encodingChoice, encoding, encodingHow);
  if (lineNumbers)
    lineNumbers->clear();
  PrepareTableLines(lines, lineNumbers);
}

bool ReadTextSource(const QString &fileName, const QString &encodingChoice, QStringList &lines,
                    QString *encoding, QList<int> *lineNumbers, QString *encodingHow) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  if (f.size() > kMaxTextFileBytes)
    return false;
  const QByteArray data = ReadAllInBlocks(f);
  if (f.error() != QFileDevice::NoError || TProgress::Canceled())
    return false;
  DecodeTextSource(data, encodingChoice, lines, encoding, lineNumbers, encodingHow);
  if (TProgress::Canceled())
    return false;
  if (AsciiUpper(QLatin1Char('.') + QFileInfo(fileName).suffix()) == QLatin1String(".TXT"))
    AlignSpacedLines(lines);
  return !TProgress::Canceled();
}

bool ReadExcelSource(const QString &fileName, QStringList &lines, QString *error,
                     QList<int> *lineNumbers) {
  TWorkbookResult book = ReadWorkbookAsText(fileName, Regional().ListSeparator);
  if (!book.Ok) {
    if (error)
      *error = book.Error;
    return false;
  }
  QList<int> rows;
  PrepareTableLines(book.Lines, &rows);
  lines.clear();
  lines.reserve(book.Lines.size());
  if (lineNumbers)
    lineNumbers->clear();
  for (qsizetype i = 0; i < book.Lines.size(); ++i) {
    if (IsEmptyWorkbookLine(book.Lines[i]))
      continue;
    lines.append(std::move(book.Lines[i]));
    if (lineNumbers)
      lineNumbers->append(rows.value(i, static_cast<int>(i + 1)));
  }
  return true;
}
