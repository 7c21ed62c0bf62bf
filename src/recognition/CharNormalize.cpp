#include "recognition/CharNormalize.h"

namespace {

// Whether text holds a character that NormalizeCharacters changes (or that
// starts "&amp;"). Blocks of characters are tested without a branch per
// character, so that the compiler can test several at once.
bool HasCharacterToNormalize(const QString &text) {
  const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
  const qsizetype n = text.size();
  constexpr qsizetype kBlock = 16;
  qsizetype i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    bool found = false;
    for (qsizetype j = 0; j < kBlock; ++j) {
      const char16_t c = p[i + j];
      found |= (c == u'&') | (c == 0x00B7) | (c == 0x2022) | (c == 0x2018);
    }
    if (found)
      return true;
  }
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
