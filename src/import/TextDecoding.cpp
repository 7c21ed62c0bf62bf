#include "import/TextDecoding.h"

#include "infra/StrUtils.h"

#include <unicode/ucnv.h>

#include <limits>
#include <memory>

namespace {

const QChar kCopyright(0x00A9);

struct TConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};

// "©" somewhere after the first character: the mark of UTF-8 read as 1252
// (the second byte of many accented letters decodes to it).
bool HasLateCopyright(const QString &text) {
  return text.indexOf(kCopyright, 1) > 0;
}

QString DecodeWithBom(const QByteArray &data) {
  if (data.startsWith("\xEF\xBB\xBF"))
    return DecodeCodepage(data.mid(3), "UTF-8");
  if (data.startsWith("\xFF\xFE"))
    return DecodeCodepage(data.mid(2), "UTF-16LE");
  if (data.startsWith("\xFE\xFF"))
    return DecodeCodepage(data.mid(2), "UTF-16BE");
  return DecodeCodepage(data, "windows-1252");
}

bool HasBom(const QByteArray &data) {
  return data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE") ||
         data.startsWith("\xFE\xFF");
}

QByteArray WithoutPrefix(const QByteArray &data, const char *prefix) {
  return data.startsWith(prefix) ? data.mid(static_cast<qsizetype>(qstrlen(prefix))) : data;
}

// Replaces, in line, the space at each find of pattern (a space followed by
// next) with a tab when the find is past the first character and follows
// neither a space nor a tab.
QString ReplaceAlignedSpaces(const QString &line, QChar next) {
  QString s = line;
  qsizetype i = 0;
  while (i + 1 < s.size()) {
    if (s[i] == QLatin1Char(' ') && s[i + 1] == next) {
      if (i > 0 && s[i - 1] != QLatin1Char(' ') && s[i - 1] != QLatin1Char('\t')) {
        s[i] = QLatin1Char('\t');
        i += 2;
      } else {
        i += 1;
      }
    } else {
      ++i;
    }
  }
  return s;
}

} // namespace

QStringList InputEncodingChoices() {
  return {QStringLiteral("[auto]"),  QStringLiteral("Western (ANSI)"), QStringLiteral("UTF8"),
          QStringLiteral("Unicode"), QStringLiteral("Polish"),         QStringLiteral("Hebrew"),
          QStringLiteral("Japanese")};
}

QString DecodeCodepage(const QByteArray &data, const char *converterName) {
  if (data.isEmpty())
    return QString();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, TConverterCloser> conv(ucnv_open(converterName, &status));
  if (U_FAILURE(status) || !conv)
    return QString();
  // Every byte gives at most two UTF-16 units.
  const qint64 capacity = static_cast<qint64>(data.size()) * 2 + 1;
  if (capacity > std::numeric_limits<int32_t>::max())
    return QString();
  QString out(static_cast<qsizetype>(capacity), Qt::Uninitialized);
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()),
                                  static_cast<int32_t>(capacity), data.constData(),
                                  static_cast<int32_t>(data.size()), &status);
  if (U_FAILURE(status))
    return QString();
  out.truncate(n);
  return out;
}

QStringList SplitTextLines(const QString &text, bool lfOnly) {
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      qsizetype end = i;
      if (lfOnly && end > start && text[end - 1] == QLatin1Char('\r'))
        --end;
      lines.append(text.mid(start, end - start));
      start = i + 1;
    } else if (c == QLatin1Char('\r') && !lfOnly) {
      lines.append(text.mid(start, i - start));
      if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
        ++i;
      start = i + 1;
    }
  }
  if (start < n)
    lines.append(text.mid(start));
  return lines;
}

bool IsNonAsciiUtf8(const QByteArray &data) {
  const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
  const qsizetype n = data.size();
  bool nonAscii = false;
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned int cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n)
      return false;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    nonAscii = true;
    i += len;
  }
  return nonAscii;
}

QStringList DecodeTextFileLines(const QByteArray &data, const QString &encodingChoice) {
  const QString choice = AsciiUpper(encodingChoice);
  if (choice.contains(QLatin1String("[AUTO]"))) {
    const bool bom = HasBom(data);
    const bool utf8 = !bom && IsNonAsciiUtf8(data);
    QString text = utf8 ? DecodeCodepage(data, "UTF-8") : DecodeWithBom(data);
    if (!bom && !utf8 && HasLateCopyright(text))
      text = DecodeCodepage(data, "UTF-8");
    QStringList lines = SplitTextLines(text);
    // A file read as 1252 that holds NUL characters is UTF-16 without a mark
    // when the text before the first NUL is a single line.
    bool singleLine = lines.size() == 1;
    if (!bom && !utf8 && !singleLine) {
      const qsizetype nul = text.indexOf(QChar(0));
      singleLine = nul >= 0 && SplitTextLines(text.left(nul)).size() <= 1;
    }
    if (singleLine && text.size() > 400) {
      // One long line: the breaks are LF alone, or the file is UTF-16
      // without a mark. A byte-order mark or well-formed UTF-8 still decides
      // the encoding.
      if (!bom && !utf8)
        text = HasLateCopyright(DecodeWithBom(data)) ? DecodeCodepage(data, "UTF-8")
                                                     : DecodeCodepage(data, "UTF-16LE");
      lines = SplitTextLines(text, true);
    }
    return lines;
  }
  if (choice.contains(QLatin1String("UTF8")))
    return SplitTextLines(DecodeCodepage(WithoutPrefix(data, "\xEF\xBB\xBF"), "UTF-8"));
  if (choice.contains(QLatin1String("WEST")))
    return SplitTextLines(DecodeCodepage(data, "windows-1252"));
  if (choice.contains(QLatin1String("UNICODE")))
    return SplitTextLines(DecodeCodepage(WithoutPrefix(data, "\xFF\xFE"), "UTF-16LE"));
  if (choice.contains(QLatin1String("HEBREW")))
    return SplitTextLines(DecodeCodepage(data, "windows-1255"));
  if (choice.contains(QLatin1String("JAPAN")))
    return SplitTextLines(DecodeCodepage(data, "windows-932"));
  if (choice.contains(QLatin1String("POL")))
    return SplitTextLines(DecodeCodepage(data, "windows-1250"));
  // An unknown choice reads as the automatic one would without a mark.
  return SplitTextLines(DecodeWithBom(data));
}

QString AlignSpacedLine(const QString &line) {
  if (line.contains(QLatin1Char('\t')))
    return line;
  return ReplaceAlignedSpaces(ReplaceAlignedSpaces(line, QLatin1Char(' ')), QLatin1Char('$'));
}

bool IsEmptyWorkbookLine(const QString &line) {
  const QString t = Trim(line);
  if (t.isEmpty())
    return true;
  if (line.size() > 92)
    return false;
  for (QChar c : line)
    if (c != QLatin1Char(','))
      return false;
  return true;
}
