#include "qfx/OFXEncoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>

#include <array>
#include <memory>
#include <mutex>

const char *TOFXEncoder::CodePageName(const QString &encoding) {
  if (encoding == QLatin1String("Unicode"))
    return "UTF-8";
  if (encoding == QLatin1String("Hebrew"))
    return "windows-1255";
  if (encoding == QLatin1String("Japanese"))
    return "windows-932";
  return "windows-1252";
}

TOFXEncoder::TOFXEncoder(const QString &encoding) {
  if (encoding == QLatin1String("Unicode")) {
    FUtf8 = true;
    return;
  }
  UErrorCode err = U_ZERO_ERROR;
  FConverter = ucnv_open(CodePageName(encoding), &err);
  if (U_FAILURE(err)) {
    if (FConverter)
      ucnv_close(FConverter);
    FConverter = nullptr;
    return;
  }
  // ICU's own substitute for these code pages is the control character SUB;
  // the files carry "?" like every Windows conversion does.
  err = U_ZERO_ERROR;
  ucnv_setSubstChars(FConverter, "?", 1, &err);
  // Use the code page's best-fit mappings for characters it cannot hold.
  ucnv_setFallback(FConverter, true);
  // Most lines are plain ASCII; when the code page holds every ASCII
  // character as the same byte, such lines are copied without the converter.
  QString ascii(128, Qt::Uninitialized);
  for (int c = 0; c < 128; ++c)
    ascii[c] = QChar(c);
  QByteArray bytes;
  EncodeWithConverter(ascii, bytes);
  FAsciiSame = bytes.size() == 128;
  for (int c = 0; FAsciiSame && c < 128; ++c)
    FAsciiSame = bytes.at(c) == static_cast<char>(c);
}

TOFXEncoder::~TOFXEncoder() {
  if (FConverter)
    ucnv_close(FConverter);
}

QByteArray TOFXEncoder::ByteOrderMark() const {
  return FUtf8 ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray();
}

namespace {

// Appends text to out as bytes when every character is ASCII; false (and out
// unchanged) otherwise.
bool AppendAscii(const QString &text, QByteArray &out) {
  const qsizetype n = text.size();
  const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
  char16_t any = 0;
  for (qsizetype i = 0; i < n; ++i)
    any |= src[i];
  if (any >= 0x80)
    return false;
  const qsizetype start = out.size();
  out.resize(start + n);
  char *dst = out.data() + start;
  for (qsizetype i = 0; i < n; ++i)
    dst[i] = static_cast<char>(src[i]);
  return true;
}

} // namespace

void TOFXEncoder::Encode(const QString &text, QByteArray &out) {
  if (text.isEmpty())
    return;
  if (FUtf8) {
    if (!AppendAscii(text, out))
      out.append(text.toUtf8());
    return;
  }
  if (!FConverter)
    return;
  if (FAsciiSame && AppendAscii(text, out))
    return;
  EncodeWithConverter(text, out);
}

void TOFXEncoder::EncodeWithConverter(const QString &text, QByteArray &out) {
  if (text.isEmpty())
    return;
  if (FUtf8) {
    out.append(text.toUtf8());
    return;
  }
  if (!FConverter)
    return;
  const qsizetype start = out.size();
  const qsizetype room =
      UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(FConverter));
  out.resize(start + room);
  UErrorCode err = U_ZERO_ERROR;
  const int32_t written = ucnv_fromUChars(
      FConverter, out.data() + start, static_cast<int32_t>(room),
      reinterpret_cast<const UChar *>(text.constData()), static_cast<int32_t>(text.size()), &err);
  out.resize(U_FAILURE(err) ? start : start + written);
}

QByteArray TOFXEncoder::Encode(const QString &text) {
  QByteArray out;
  Encode(text, out);
  return out;
}

QString TOFXEncoder::RoundTrip(const QString &text) {
  if (FUtf8)
    return text;
  const QByteArray bytes = Encode(text);
  if (!FConverter || bytes.isEmpty())
    return QString();
  QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(FConverter, reinterpret_cast<UChar *>(out.data()),
                                  static_cast<int32_t>(out.size()), bytes.constData(),
                                  static_cast<int32_t>(bytes.size()), &err);
  out.truncate(U_FAILURE(err) ? 0 : n);
  return out;
}

namespace {

// The code pages a character can be lost in, as indices of the tables below.
enum : int { kWestern = 0, kHebrew = 1, kJapanese = 2, kCodePages = 3 };

int CodePageIndex(const QString &encoding) {
  if (encoding == QLatin1String("Hebrew"))
    return kHebrew;
  if (encoding == QLatin1String("Japanese"))
    return kJapanese;
  return kWestern;
}

const char *const kEncodingNames[kCodePages] = {"Western", "Hebrew", "Japanese"};

// Answers of HeldByCodePage and the converters that gave them, by code page.
struct TCodePageAnswers {
  std::array<std::unique_ptr<std::array<quint8, 0x10000>>, kCodePages> Tables;
  std::array<std::unique_ptr<TOFXEncoder>, kCodePages> Encoders;
};

// Whether a character of the Basic Multilingual Plane comes back from the
// code page unchanged (1) or not (2); 0 until asked.
bool HeldByCodePage(char16_t c, int page) {
  // A cache keyed by code page and character, whose answers never change;
  // one per thread, so that threads writing records at once share nothing.
  thread_local TCodePageAnswers answers;
  auto &table = answers.Tables[static_cast<size_t>(page)];
  if (!table)
    table = std::make_unique<std::array<quint8, 0x10000>>();
  quint8 &slot = (*table)[c];
  if (slot == 0) {
    auto &encoder = answers.Encoders[static_cast<size_t>(page)];
    if (!encoder)
      encoder = std::make_unique<TOFXEncoder>(QLatin1String(kEncodingNames[page]));
    const QString one(1, QChar(c));
    slot = encoder->RoundTrip(one) == one ? 1 : 2;
  }
  return slot == 1;
}

} // namespace

qsizetype UnwritableCharacters(QStringView text, const QString &encoding) {
  if (encoding == QLatin1String("Unicode"))
    return 0;
  const char16_t *p = text.utf16();
  const qsizetype n = text.size();
  char16_t any = 0;
  for (qsizetype i = 0; i < n; ++i)
    any |= p[i];
  // Every code page here holds ASCII as it is.
  if (any < 0x80)
    return 0;
  const int page = CodePageIndex(encoding);
  qsizetype lost = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80)
      continue;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
      // None of the code pages holds a character outside the Basic
      // Multilingual Plane.
      ++i;
      ++lost;
    } else if (!HeldByCodePage(c, page)) {
      ++lost;
    }
  }
  return lost;
}

namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The ASCII counterpart of one non-ASCII character of the Basic Multilingual
// Plane: the base letter of a Latin letter with diacritics, else "?".
char16_t FoldCharacter(char32_t c, const icu::Normalizer2 *nfd, icu::Transliterator *latin) {
  if (!u_isalpha(static_cast<UChar32>(c)))
    return u'?';
  UErrorCode err = U_ZERO_ERROR;
  if (uscript_getScript(static_cast<UChar32>(c), &err) != USCRIPT_LATIN || U_FAILURE(err))
    return u'?';
  // Letters that decompose into a base letter and combining marks.
  if (nfd) {
    icu::UnicodeString decomposed;
    if (nfd->getDecomposition(static_cast<UChar32>(c), decomposed) && decomposed.length() > 1 &&
        IsAsciiLetter(decomposed.charAt(0))) {
      bool marksOnly = true;
      for (int32_t i = 1; i < decomposed.length() && marksOnly; i = decomposed.moveIndex32(i, 1))
        marksOnly = u_charType(decomposed.char32At(i)) == U_NON_SPACING_MARK;
      if (marksOnly)
        return decomposed.charAt(0);
    }
  }
  // Letters with a stroke, hook or bar (such as ł, ø, đ) have no decomposition;
  // take them when the Latin-to-ASCII transliteration gives one plain letter.
  if (latin) {
    icu::UnicodeString t(static_cast<UChar32>(c));
    latin->transliterate(t);
    if (t.length() == 1 && IsAsciiLetter(t.charAt(0)))
      return t.charAt(0);
  }
  return u'?';
}

// ICU services of the folding, opened on first use. The transliterator is
// not safe for two threads at once: InUse lets one thread at a time in.
struct TFoldServices {
  const icu::Normalizer2 *Nfd = nullptr;
  std::unique_ptr<icu::Transliterator> Latin;
  std::mutex InUse;
  TFoldServices() {
    UErrorCode err = U_ZERO_ERROR;
    Nfd = icu::Normalizer2::getNFDInstance(err);
    if (U_FAILURE(err))
      Nfd = nullptr;
    err = U_ZERO_ERROR;
    Latin.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, err));
    if (U_FAILURE(err))
      Latin.reset();
  }
};

TFoldServices &FoldServices() {
  // Opened once for the process and never changed after (the services give
  // the same answer for a character whatever the run): process-wide, used
  // under its mutex.
  static TFoldServices services;
  return services;
}

// The folding of one character of the Basic Multilingual Plane, without cache.
// The ICU services are shared, so one thread at a time uses them.
char16_t FoldOne(char16_t c) {
  if (c < 32)
    return u' ';
  if (c < 128)
    return c;
  TFoldServices &s = FoldServices();
  const std::lock_guard<std::mutex> lock(s.InUse);
  return FoldCharacter(c, s.Nfd, s.Latin.get());
}

// Folding answers of the Basic Multilingual Plane, each worked out the first
// time the character is met (0 until then: no character folds to 0). Each
// thread keeps its own table, so that threads writing records at once share
// nothing but the ICU services.
char16_t CachedFold(char16_t c) {
  // A cache keyed by the character, whose answers never change; one per
  // thread.
  thread_local std::array<char16_t, 0x10000> table{};
  char16_t &slot = table[c];
  if (slot == 0)
    slot = FoldOne(c);
  return slot;
}

} // namespace

namespace {

// s with its characters from position i on folded one by one (a character
// outside the Basic Multilingual Plane becomes "?"); those before i stay.
template <typename TFold> QString FoldFrom(const QString &s, qsizetype i, TFold fold) {
  const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
  const qsizetype n = s.size();
  QString out;
  out.reserve(n);
  out.append(QStringView(p, i));
  for (; i < n; ++i) {
    const char16_t c = p[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
      ++i; // a character outside the Basic Multilingual Plane
      out.append(QLatin1Char('?'));
    } else {
      out.append(QChar(fold(c)));
    }
  }
  return out;
}

} // namespace

QString FoldToASCII(const QString &s) {
  // Text of printable ASCII characters only folds to itself.
  const qsizetype n = s.size();
  const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
  qsizetype i = 0;
#if defined(__SSE2__)
  // Eight characters at a time: none below 32, none from 128 on.
  const __m128i control = _mm_set1_epi16(31);
  const __m128i ascii = _mm_set1_epi16(128);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i outside = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(c, control), zero),
                                         _mm_cmpeq_epi16(_mm_subs_epu16(ascii, c), zero));
    if (_mm_movemask_epi8(outside) != 0)
      break;
  }
#endif
  while (i < n && p[i] >= 32 && p[i] < 128)
    ++i;
  if (i == n)
    return s;
  return FoldFrom(s, i, [](char16_t c) { return CachedFold(c); });
}

QString FoldWhereUnheld(const QString &s) {
  const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && p[i] < 0x80)
    ++i;
  if (i == n)
    return s;
  return FoldFrom(
      s, i, [](char16_t c) { return c < 0x80 || HeldByCodePage(c, kWestern) ? c : CachedFold(c); });
}

QString FoldToASCIIUncached(const QString &s) {
  QString out;
  out.reserve(s.size());
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
      ++i;
      out.append(QLatin1Char('?'));
    } else {
      out.append(QChar(FoldOne(c)));
    }
  }
  return out;
}
