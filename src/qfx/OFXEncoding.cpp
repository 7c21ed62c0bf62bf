#include "qfx/OFXEncoding.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>

#include <memory>
#include <vector>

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
}

TOFXEncoder::~TOFXEncoder() {
  if (FConverter)
    ucnv_close(FConverter);
}

QByteArray TOFXEncoder::ByteOrderMark() const {
  return FUtf8 ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray();
}

void TOFXEncoder::Encode(const QString &text, QByteArray &out) {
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
      reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()), &err);
  out.resize(U_FAILURE(err) ? start : start + written);
}

QByteArray TOFXEncoder::Encode(const QString &text) {
  QByteArray out;
  Encode(text, out);
  return out;
}

namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The ASCII counterpart of one non-ASCII character of the Basic Multilingual
// Plane: the base letter of a Latin letter with diacritics, else "?".
char16_t FoldCharacter(char32_t c, const icu::Normalizer2 *nfd, icu::Transliterator *latin) {
  if (!u_isalpha(c))
    return u'?';
  UErrorCode err = U_ZERO_ERROR;
  if (uscript_getScript(c, &err) != USCRIPT_LATIN || U_FAILURE(err))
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

// Folding table of the whole Basic Multilingual Plane, built on first use.
const std::vector<char16_t> &FoldTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x10000, u'?');
    for (char16_t c = 0; c < 32; ++c)
      t[c] = u' ';
    for (char16_t c = 32; c < 128; ++c)
      t[c] = c;
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(err);
    if (U_FAILURE(err))
      nfd = nullptr;
    err = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> latin(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, err));
    if (U_FAILURE(err))
      latin.reset();
    for (char32_t c = 128; c < 0x10000; ++c)
      t[c] = FoldCharacter(c, nfd, latin.get());
    return t;
  }();
  return table;
}

} // namespace

QString FoldToASCII(const QString &s) {
  const std::vector<char16_t> &table = FoldTable();
  QString out;
  out.reserve(s.size());
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
      ++i; // a character outside the Basic Multilingual Plane
      out.append(QLatin1Char('?'));
    } else {
      out.append(QChar(table[c]));
    }
  }
  return out;
}
