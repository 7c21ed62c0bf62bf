#include "import/TextDecoding.h"

#include "import/CSVParser.h"
#include "infra/Progress.h"
#include "infra/StrUtils.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const QChar kCopyright(0x00A9);

// Long passes over a file's bytes or text tick progress once per block.
constexpr qsizetype kTickBlock = 1024 * 1024;

// The length of the run of ASCII bytes at the start of [p, p + n), tested
// eight bytes at a time.
qsizetype AsciiPrefix(const char *p, qsizetype n) {
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 word;
    std::memcpy(&word, p + i, sizeof word);
    if (word & 0x8080808080808080ULL)
      break;
  }
  while (i < n && static_cast<uchar>(p[i]) < 0x80)
    ++i;
  return i;
}

// Converters that read every byte below 0x80 as the ASCII character of
// that value, as Latin-1 does.
bool ReadsAsciiAsLatin1(const char *converterName) {
  return qstrcmp(converterName, "windows-1252") == 0 || qstrcmp(converterName, "UTF-8") == 0;
}

struct TConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};

// "©" somewhere after the first character: the mark of UTF-8 read as 1252
// (the second byte of many accented letters decodes to it).
bool HasLateCopyright(const QString &text) {
  const QStringView view(text);
  for (qsizetype from = 1; from < view.size(); from += kTickBlock) {
    if (view.mid(from, kTickBlock).contains(kCopyright))
      return true;
    if (!TProgress::Step(from, view.size()))
      return false;
  }
  return false;
}

// The text after a byte-order mark, or Windows-1252 without one; encoding
// (when given) receives the name of the encoding read.
QString DecodeWithBom(const QByteArray &data, QString *encoding = nullptr) {
  const char *name = "windows-1252";
  qsizetype skip = 0;
  if (data.startsWith("\xEF\xBB\xBF")) {
    name = "UTF-8";
    skip = 3;
  } else if (data.startsWith("\xFF\xFE")) {
    name = "UTF-16LE";
    skip = 2;
  } else if (data.startsWith("\xFE\xFF")) {
    name = "UTF-16BE";
    skip = 2;
  }
  if (encoding)
    *encoding = QLatin1String(name);
  return DecodeCodepage(skip ? data.mid(skip) : data, name);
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

struct TDetectorCloser {
  void operator()(UCharsetDetector *d) const { ucsdet_close(d); }
};

// The code pages banks export in that the detector may name. Pages of the
// west of Europe and the Americas are read as Windows-1252 anyway.
bool IsWesternCodePage(const QByteArray &name) {
  return name == "windows-1252" || name == "ISO-8859-1" || name == "ISO-8859-15";
}

bool IsBankCodePage(const QByteArray &name) {
  static const char *const kPages[] = {
      "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1257", "ISO-8859-1",
      "ISO-8859-2",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-7",   "ISO-8859-9",   "ISO-8859-13",
      "ISO-8859-15",  "KOI8-R",       "GB18030",      "Shift_JIS",    "Big5"};
  for (const char *p : kPages)
    if (name == p)
      return true;
  return false;
}

// The least confidence (ICU's scale of 0 to 100) at which a national code
// page named by the detector counts as high. Short statements in 8-bit code
// pages score low (a few lines of Cyrillic give 31 to 47, of Polish 65), while
// for every Western statement tried a Western page comes first; the header
// test below guards what the figure lets through.
constexpr int kHighConfidence = 25;
// The least confidence for a file that Windows-1252 cannot read at all.
constexpr int kLeastConfidence = 15;

struct TNationalGuess {
  QByteArray Name;
  int Confidence = 0;
};

// The bank code page ICU's detector names first for the bytes, when it is not
// a Western one. Nothing when the detector takes the bytes for UTF-8 (a UTF-8
// file with a flaw is the business of the rules around this one).
TNationalGuess DetectNationalCodePage(const QByteArray &data) {
  // The start of a file tells its code page; a bounded sample keeps the
  // detection cheap for large files.
  const QByteArray sample = data.left(256 * 1024);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, TDetectorCloser> detector(ucsdet_open(&status));
  if (U_FAILURE(status))
    return {};
  ucsdet_setText(detector.get(), sample.constData(), static_cast<int32_t>(sample.size()), &status);
  int32_t found = 0;
  const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &found, &status);
  if (U_FAILURE(status) || found < 1)
    return {};
  for (int32_t i = 0; i < found; ++i) {
    UErrorCode s = U_ZERO_ERROR;
    const QByteArray name(ucsdet_getName(matches[i], &s));
    const int confidence = ucsdet_getConfidence(matches[i], &s);
    if (U_FAILURE(s))
      continue;
    if (i == 0 && name == "UTF-8")
      return {};
    // UTF-16 and the like (named for any text at a low figure) are passed
    // over; the first bank code page decides.
    if (!IsBankCodePage(name))
      continue;
    if (IsWesternCodePage(name))
      return {};
    return {name, confidence};
  }
  return {};
}

// Whether text read as Windows-1252 holds characters that code page does
// not have (its five unassigned bytes) or control characters: the bytes are
// then not Windows-1252 at all.
bool MisreadAsWestern(const QString &text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x80 && u <= 0x9F) || u == 0xFFFD)
      return true;
  }
  return false;
}

bool HasHighBytes(const QByteArray &data) {
  const qsizetype n = data.size();
  for (qsizetype from = 0; from < n; from += kTickBlock) {
    const qsizetype end = std::min(n, from + kTickBlock);
    if (AsciiPrefix(data.constData() + from, end - from) < end - from)
      return true;
    if (!TProgress::Step(end, n))
      return false;
  }
  return false;
}

// The single-byte national code pages banks export in, tried when the
// detector is unsure of a small file.
constexpr const char *kNationalPages[] = {"windows-1251", "windows-1250", "windows-1257",
                                          "windows-1253", "KOI8-R"};

// The start of the bytes up to a line break, at most about limit bytes: the
// sample a header search reads.
QByteArray HeadLines(const QByteArray &data, qsizetype limit) {
  if (data.size() <= limit)
    return data;
  const qsizetype lf = data.lastIndexOf('\n', limit);
  return data.left(lf > 0 ? lf + 1 : limit);
}

// The national code page whose reading of the file's start finds strictly
// more header words than the Windows-1252 reading does, whatever the
// detector says (it is unsure on a few lines); the page finding most wins,
// the first listed on a tie. Empty when none finds more.
QByteArray PageFindingMoreHeaderWords(const QByteArray &data, const QString &westernText,
                                      int *westernWords = nullptr) {
  constexpr qsizetype kSample = 64 * 1024;
  const QByteArray head = HeadLines(data, kSample);
  int best = MostHeaderWords(SplitTextLines(westernText.left(head.size())));
  if (westernWords)
    *westernWords = best;
  QByteArray bestPage;
  for (const char *page : kNationalPages) {
    const int words = MostHeaderWords(SplitTextLines(DecodeCodepage(head, page)));
    if (words > best) {
      best = words;
      bestPage = page;
    }
  }
  return bestPage;
}

} // namespace

QString ReadNationalCodePage(const QByteArray &data, const QString &westernText,
                             QString *pageName) {
  if (!HasHighBytes(data) || data.contains('\0'))
    return QString();
  const TNationalGuess guess = DetectNationalCodePage(data);
  // A reading in a national page that finds header words the Windows-1252
  // reading does not is taken whatever the detector's confidence.
  const auto byHeaderWords = [&]() {
    const QByteArray page = PageFindingMoreHeaderWords(data, westernText);
    if (page.isEmpty())
      return QString();
    if (pageName)
      *pageName = QString::fromLatin1(page);
    return DecodeCodepage(data, page.constData());
  };
  if (guess.Name.isEmpty() || guess.Confidence < kLeastConfidence)
    return byHeaderWords();
  const QString national = DecodeCodepage(data, guess.Name.constData());
  if (national.isEmpty())
    return QString();
  if (pageName)
    *pageName = QString::fromLatin1(guess.Name);
  // Bytes Windows-1252 does not have: the file is not in it.
  if (MisreadAsWestern(westernText))
    return national;
  // ICU's detectors of the multi-byte pages (Chinese, Japanese) check every
  // byte sequence and score over 90 only for text that is well formed there
  // and full of common characters, which Western text never is (the Western
  // statements tried score 10).
  constexpr int kCertainMultiByte = 90;
  const bool multiByte =
      guess.Name == "GB18030" || guess.Name == "Shift_JIS" || guess.Name == "Big5";
  if (multiByte && guess.Confidence >= kCertainMultiByte)
    return national;
  // A file that reads as Windows-1252 keeps it unless the detector is sure
  // of the national page and that reading finds a header line (as many
  // header words as the header search needs).
  constexpr int kHeaderWords = 3;
  if (guess.Confidence >= kHighConfidence &&
      MostHeaderWords(SplitTextLines(national)) >= kHeaderWords)
    return national;
  return byHeaderWords();
}

QStringList InputEncodingChoices() {
  return {QStringLiteral("[auto]"),
          QStringLiteral("Western (ANSI)"),
          QStringLiteral("UTF8"),
          QStringLiteral("Unicode"),
          QStringLiteral("Polish"),
          QStringLiteral("Hebrew"),
          QStringLiteral("Japanese"),
          QStringLiteral("Cyrillic (Windows-1251)"),
          QStringLiteral("Cyrillic (KOI8-R)"),
          QStringLiteral("Greek"),
          QStringLiteral("Baltic"),
          QStringLiteral("Chinese Simplified (GB18030)"),
          QStringLiteral("Chinese Traditional (Big5)")};
}

QString DecodeCodepage(const QByteArray &data, const char *converterName) {
  if (data.isEmpty())
    return QString();
  // Plain ASCII reads the same through these converters as widened byte
  // for byte, which is far quicker; still a block at a time for progress.
  if (ReadsAsciiAsLatin1(converterName) &&
      AsciiPrefix(data.constData(), data.size()) == data.size()) {
    QString out(data.size(), Qt::Uninitialized);
    for (qsizetype from = 0; from < data.size(); from += kTickBlock) {
      const qsizetype length = std::min(data.size() - from, kTickBlock);
      char16_t *to = reinterpret_cast<char16_t *>(out.data()) + from;
      const char *bytes = data.constData() + from;
      for (qsizetype i = 0; i < length; ++i)
        to[i] = static_cast<uchar>(bytes[i]);
      if (!TProgress::Step(from + length, data.size()))
        return QString();
    }
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, TConverterCloser> conv(ucnv_open(converterName, &status));
  if (U_FAILURE(status) || !conv)
    return QString();
  // Every byte gives at most two UTF-16 units.
  const qint64 capacity = static_cast<qint64>(data.size()) * 2 + 1;
  if (capacity > std::numeric_limits<int32_t>::max())
    return QString();
  QString out(static_cast<qsizetype>(capacity), Qt::Uninitialized);
  // The bytes go through the converter a block at a time, ticking progress
  // in between; the converter carries a sequence cut at a block's end over
  // to the next block, so the text is the same as from one call.
  UChar *const begin = reinterpret_cast<UChar *>(out.data());
  UChar *target = begin;
  const char *source = data.constData();
  const char *const end = source + data.size();
  status = U_ZERO_ERROR;
  for (;;) {
    const char *const blockEnd = end - source > kTickBlock ? source + kTickBlock : end;
    const bool last = blockEnd == end;
    ucnv_toUnicode(conv.get(), &target, begin + capacity, &source, blockEnd, nullptr, last,
                   &status);
    if (U_FAILURE(status))
      return QString();
    if (last)
      break;
    if (!TProgress::Step(source - data.constData(), data.size()))
      return QString();
  }
  out.truncate(target - begin);
  return out;
}

QStringList SplitTextLines(const QString &text, bool lfOnly) {
  QStringList lines;
  const QStringView view(text);
  const qsizetype n = view.size();
  // The next line feed and the next carriage return are each found with
  // Qt's vectorised search and looked for again only once passed.
  qsizetype nextLf = view.indexOf(QLatin1Char('\n'));
  qsizetype nextCr = lfOnly ? -1 : view.indexOf(QLatin1Char('\r'));
  qsizetype start = 0;
  while (nextLf >= 0 || nextCr >= 0) {
    if (nextCr >= 0 && (nextLf < 0 || nextCr < nextLf)) {
      lines.append(text.mid(start, nextCr - start));
      qsizetype i = nextCr;
      if (i + 1 < n && view[i + 1] == QLatin1Char('\n')) {
        ++i;
        nextLf = view.indexOf(QLatin1Char('\n'), i + 1);
      }
      start = i + 1;
      nextCr = view.indexOf(QLatin1Char('\r'), start);
    } else {
      qsizetype end = nextLf;
      if (lfOnly && end > start && view[end - 1] == QLatin1Char('\r'))
        --end;
      lines.append(text.mid(start, end - start));
      start = nextLf + 1;
      nextLf = view.indexOf(QLatin1Char('\n'), start);
    }
    if (!TProgress::Tick(start, n))
      return lines;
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
  qsizetype blockEnd = 0;
  while (i < n) {
    if (i >= blockEnd) {
      if (!TProgress::Step(i, n))
        return false;
      blockEnd = i + kTickBlock;
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      // Runs of ASCII are passed over a word at a time, up to the block's
      // end so that progress still ticks.
      i += std::max<qsizetype>(1, AsciiPrefix(data.constData() + i, std::min(n, blockEnd) - i));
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

namespace {

QStringList SplitDecoded(const QByteArray &data, const char *name, QString &used) {
  used = QLatin1String(name);
  return SplitTextLines(DecodeCodepage(data, name));
}

QStringList DecodeLines(const QByteArray &data, const QString &encodingChoice, QString &used) {
  const QString choice = AsciiUpper(encodingChoice);
  if (choice.contains(QLatin1String("[AUTO]"))) {
    const bool bom = HasBom(data);
    const bool utf8 = !bom && IsNonAsciiUtf8(data);
    used = QStringLiteral("UTF-8");
    QString text = utf8 ? DecodeCodepage(data, "UTF-8") : DecodeWithBom(data, &used);
    bool national = false;
    if (!bom && !utf8) {
      QString other = ReadNationalCodePage(data, text, &used);
      national = !other.isEmpty();
      if (national) {
        text = std::move(other);
      } else if (HasLateCopyright(text)) {
        text = DecodeCodepage(data, "UTF-8");
        used = QStringLiteral("UTF-8");
      }
    }
    QStringList lines = SplitTextLines(text);
    // A file read as 1252 that holds NUL characters is UTF-16 without a mark
    // when the text before the first NUL is a single line.
    bool singleLine = lines.size() == 1;
    if (!bom && !utf8 && !national && !singleLine) {
      const qsizetype nul = text.indexOf(QChar(0));
      singleLine = nul >= 0 && SplitTextLines(text.left(nul)).size() <= 1;
    }
    if (singleLine && text.size() > 400) {
      // One long line: the breaks are LF alone, or the file is UTF-16
      // without a mark. A byte-order mark or well-formed UTF-8 still decides
      // the encoding.
      if (!bom && !utf8 && !national) {
        used = HasLateCopyright(DecodeWithBom(data)) ? QStringLiteral("UTF-8")
                                                     : QStringLiteral("UTF-16LE");
        text = DecodeCodepage(data, used.toLatin1().constData());
      }
      lines = SplitTextLines(text, true);
    }
    return lines;
  }
  if (choice.contains(QLatin1String("UTF8")))
    return SplitDecoded(WithoutPrefix(data, "\xEF\xBB\xBF"), "UTF-8", used);
  if (choice.contains(QLatin1String("WEST")))
    return SplitDecoded(data, "windows-1252", used);
  if (choice.contains(QLatin1String("UNICODE")))
    return SplitDecoded(WithoutPrefix(data, "\xFF\xFE"), "UTF-16LE", used);
  if (choice.contains(QLatin1String("HEBREW")))
    return SplitDecoded(data, "windows-1255", used);
  if (choice.contains(QLatin1String("JAPAN")))
    return SplitDecoded(data, "windows-932", used);
  if (choice.contains(QLatin1String("POL")))
    return SplitDecoded(data, "windows-1250", used);
  // The national code pages added to the list, by a word of their entry.
  static const struct {
    const char *Word;
    const char *Converter;
  } kNational[] = {{"KOI8", "KOI8-R"},        {"CYRILLIC", "windows-1251"},
                   {"GREEK", "windows-1253"}, {"BALTIC", "windows-1257"},
                   {"GB18030", "GB18030"},    {"BIG5", "Big5"}};
  for (const auto &n : kNational)
    if (choice.contains(QLatin1String(n.Word)))
      return SplitDecoded(data, n.Converter, used);
  // An unknown choice reads as the automatic one would without a mark.
  return SplitTextLines(DecodeWithBom(data, &used));
}

} // namespace

QStringList DecodeTextFileLines(const QByteArray &data, const QString &encodingChoice,
                                QString *encoding, QString *how) {
  QString used;
  QStringList lines = DecodeLines(data, encodingChoice, used);
  if (encoding)
    *encoding = used;
  if (how) {
    if (!AsciiUpper(encodingChoice).contains(QLatin1String("[AUTO]")))
      *how = QStringLiteral("chosen");
    else if (HasBom(data))
      *how = QStringLiteral("byte-order mark");
    else if (used == QLatin1String("UTF-8"))
      *how = QStringLiteral("valid UTF-8");
    else if (used == QLatin1String("UTF-16LE"))
      *how = QStringLiteral("UTF-16 without a mark");
    else if (used != QLatin1String("windows-1252"))
      *how = QStringLiteral("detected");
    else if (HasHighBytes(data))
      *how = QStringLiteral("default (Western)");
    else
      *how = QStringLiteral("plain ASCII");
  }
  return lines;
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
