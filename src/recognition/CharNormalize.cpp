#include "recognition/CharNormalize.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether text holds a character that NormalizeCharacters changes (or that
// starts "&amp;"). Eight characters are tested at once where the processor
// allows it.
bool HasCharacterToNormalize(const QString &text) {
  const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
  const qsizetype n = text.size();
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i dot = _mm_set1_epi16(0x00B7);
  const __m128i bullet = _mm_set1_epi16(0x2022);
  const __m128i quote = _mm_set1_epi16(0x2018);
  for (; i + 8 <= n; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(c, amp), _mm_cmpeq_epi16(c, dot)),
                     _mm_or_si128(_mm_cmpeq_epi16(c, bullet), _mm_cmpeq_epi16(c, quote)));
    if (_mm_movemask_epi8(hit) != 0)
      return true;
  }
#endif
  for (; i < n; ++i) {
    const char16_t c = p[i];
    if (c == u'&' || c == 0x00B7 || c == 0x2022 || c == 0x2018)
      return true;
  }
  return false;
}

} // namespace

QString NormalizeCharacters(const QString &text) {
  static const QChar kMiddleDot(0x00B7);
  static const QChar kBullet(0x2022);
  static const QChar kLeftQuote(0x2018);
  // Most texts carry none of the characters concerned: hand them back shared.
  if (!HasCharacterToNormalize(text))
    return text;
  QString r = text;
  r.replace(kMiddleDot, QLatin1Char('-'));
  r.replace(QLatin1String(" &amp; "), QLatin1String(" and "), Qt::CaseInsensitive);
  r.replace(QLatin1String("&amp;"), QLatin1String("and"), Qt::CaseInsensitive);
  r.replace(kBullet, QLatin1Char('-'));
  r.replace(kLeftQuote, QLatin1Char('\''));
  return r;
}
