#include "import/SourceLoading.h"

#include "import/CSVParser.h"
#include "import/FixedWidthText.h"
#include "import/TextDecoding.h"
#include "import/WorkbookReader.h"
#include "infra/Progress.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "infra/Translator.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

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
  if (kind == TSourceKind::Text)
    return kind;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return kind;
  const QByteArray head = f.read(64 * 1024);
  if (kind == TSourceKind::Excel)
    return head.isEmpty() || IsWorkbookContent(head) ? kind : TSourceKind::Text;
  // Banks also export delimited text under other names (".dat", ".asc",
  // ".prn"): a file of plain text that is no markup is read as text.
  if (head.isEmpty() || IsWorkbookContent(head) || !NotAStatementReason(head).isEmpty())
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

// 16-bit characters of UTF-16 text, or single bytes.
enum class TUnitOrder { Bytes, Utf16LE, Utf16BE };

constexpr qsizetype kCheckedHead = 64 * 1024;
constexpr qsizetype kMaxLineCharacters = 1024 * 1024;

// UTF-16 by its byte-order mark or, without one, by its zero bytes: text
// whose characters are mostly ASCII has a zero in every other byte and
// almost none in the others, where a program's zeros fall on both.
TUnitOrder UnitOrderOf(const QByteArray &data) {
  if (data.startsWith("\xFF\xFE"))
    return TUnitOrder::Utf16LE;
  if (data.startsWith("\xFE\xFF"))
    return TUnitOrder::Utf16BE;
  const qsizetype n = std::min(data.size(), kCheckedHead) & ~qsizetype(1);
  const char *p = data.constData();
  qsizetype zeroEven = 0, zeroOdd = 0;
  for (qsizetype i = 0; i < n; i += 2) {
    zeroEven += p[i] == 0;
    zeroOdd += p[i + 1] == 0;
  }
  const qsizetype pairs = n / 2;
  if (pairs < 2)
    return TUnitOrder::Bytes;
  if (zeroOdd * 4 >= pairs && zeroEven * 20 <= zeroOdd)
    return TUnitOrder::Utf16LE;
  if (zeroEven * 4 >= pairs && zeroOdd * 20 <= zeroEven)
    return TUnitOrder::Utf16BE;
  return TUnitOrder::Bytes;
}

// Control characters other than tab, CR and LF (DEL included).
inline bool IsStrayControl(unsigned c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// The 1-based number of the first line longer than maxBytes, 0 when none is.
// Lines end at LF, CR LF or CR; only a stretch without LF longer than the
// limit is searched for CR.
qsizetype FirstOverlongLine(const char *p, qsizetype size, qsizetype maxBytes) {
  const char *end = p + size;
  qsizetype line = 1;
  while (p < end) {
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char *stop = lf ? lf : end;
    if (stop - p > maxBytes) {
      // Lines ended by CR alone.
      while (p < stop) {
        const char *cr =
            static_cast<const char *>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
        const char *lineEnd = cr ? cr : stop;
        if (lineEnd - p > maxBytes)
          return line;
        if (!cr)
          break;
        p = cr + 1;
        ++line;
      }
    }
    if (!lf)
      break;
    p = lf + 1;
    ++line;
  }
  return 0;
}

QString PercentText(qsizetype part, qsizetype whole) {
  return QString::number(static_cast<double>(part) * 100.0 / static_cast<double>(whole), 'f', 1);
}

} // namespace

QString NotAStatementReason(const QByteArray &data) {
  const char *p = data.constData();
  const qsizetype size = data.size();
  const TUnitOrder order = UnitOrderOf(data);
  const qsizetype head = std::min(size, kCheckedHead);
  qsizetype controls = 0;
  qsizetype units = 0;
  if (order == TUnitOrder::Bytes) {
    if (std::memchr(p, 0, static_cast<size_t>(size)))
      return CoreText(10837, "it holds NUL bytes, as programs, images and archives do; a "
                             "statement is text");
    for (qsizetype i = 0; i < head; ++i)
      controls += IsStrayControl(static_cast<unsigned char>(p[i]));
    // A DOS end-of-file mark (Ctrl-Z) after the text is no sign of binary data.
    if (size <= head && size > 0 && p[size - 1] == 0x1A)
      --controls;
    units = head;
  } else {
    const int high = order == TUnitOrder::Utf16LE ? 1 : 0;
    const qsizetype pairs = size / 2;
    const qsizetype headPairs = head / 2;
    for (qsizetype i = 0; i < pairs; ++i) {
      const unsigned c = static_cast<unsigned>(static_cast<unsigned char>(p[2 * i + high])) << 8 |
                         static_cast<unsigned char>(p[2 * i + 1 - high]);
      if (c == 0)
        return CoreText(10838, "it holds NUL characters, as programs, images and archives do; a "
                               "statement is text");
      if (i < headPairs)
        controls += IsStrayControl(c);
    }
    units = headPairs;
  }
  if (units > 0 && controls * 100 > units)
    return CoreText(10839, "%1 % of its first 64 KiB are control characters; a statement is text")
        .arg(PercentText(controls, units));
  const qsizetype unitSize = order == TUnitOrder::Bytes ? 1 : 2;
  if (const qsizetype line = FirstOverlongLine(p, size, kMaxLineCharacters * unitSize))
    return CoreText(10874, "line %1 is longer than 1 MiB; a statement has short lines").arg(line);
  return QString();
}

QString OverlongLineReason(QStringView text) {
  const qsizetype size = text.size();
  qsizetype line = 1;
  qsizetype start = 0;
  while (start < size) {
    const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
    const qsizetype stop = lf < 0 ? size : lf;
    if (stop - start > kMaxLineCharacters) {
      // Lines ended by CR alone.
      const QStringView stretch = text.left(stop);
      qsizetype p = start;
      while (p < stop) {
        const qsizetype cr = stretch.indexOf(QLatin1Char('\r'), p);
        const qsizetype lineEnd = cr < 0 ? stop : cr;
        if (lineEnd - p > kMaxLineCharacters)
          return QStringLiteral("line %1 is longer than 1 MiB; a statement has short lines")
              .arg(line);
        if (cr < 0)
          break;
        p = cr + 1;
        ++line;
      }
    }
    if (lf < 0)
      break;
    start = lf + 1;
    ++line;
  }
  return QString();
}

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
                    QString *encoding, QList<int> *lineNumbers, QString *error,
                    QString *encodingHow, QList<int> *offLayoutLines) {
  const auto fail = [error](const QString &why) {
    if (error)
      *error = why;
    return false;
  };
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return fail(f.errorString());
  if (f.size() > kMaxTextFileBytes)
    return fail(CoreText(10875, "larger than 2 GiB"));
  const QByteArray data = ReadAllInBlocks(f);
  if (f.error() != QFileDevice::NoError)
    return fail(f.errorString());
  if (TProgress::Canceled())
    return fail(QString());
  if (QString why = NotAStatementReason(data); !why.isEmpty())
    return fail(why);
  DecodeTextSource(data, encodingChoice, lines, encoding, lineNumbers, encodingHow);
  if (TProgress::Canceled())
    return false;
  if (AsciiUpper(QLatin1Char('.') + QFileInfo(fileName).suffix()) == QLatin1String(".TXT")) {
    // A table aligned by spaces is cut at its columns; what it leaves is
    // split line by line.
    QList<int> offLayout;
    if (AlignFixedWidthLines(lines, &offLayout) && offLayoutLines) {
      offLayoutLines->clear();
      for (const int i : std::as_const(offLayout))
        offLayoutLines->append(lineNumbers && !lineNumbers->isEmpty() ? lineNumbers->value(i, i + 1)
                                                                      : i + 1);
    }
    AlignSpacedLines(lines);
  }
  return !TProgress::Canceled();
}

bool ReadExcelSource(const QString &fileName, QStringList &lines, QString *error,
                     QList<int> *lineNumbers, QList<int> *hiddenLines) {
  TWorkbookResult book = ReadWorkbookAsText(fileName, Regional().ListSeparator);
  if (!book.Ok) {
    if (error)
      *error = book.Error;
    return false;
  }
  if (hiddenLines)
    *hiddenLines = book.HiddenLines;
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
