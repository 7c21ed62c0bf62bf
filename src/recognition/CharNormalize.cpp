#include "recognition/CharNormalize.h"

QString NormalizeCharacters(const QString &text) {
  static const QChar kMiddleDot(0x00B7);
  static const QChar kBullet(0x2022);
  static const QChar kLeftQuote(0x2018);
  // Most texts carry none of the characters concerned: hand them back shared.
  bool found = false;
  for (QChar c : text) {
    if (c == kMiddleDot || c == QLatin1Char('&') || c == kBullet || c == kLeftQuote) {
      found = true;
      break;
    }
  }
  if (!found)
    return text;
  QString r = text;
  r.replace(kMiddleDot, QLatin1Char('-'));
  r.replace(QLatin1String(" &amp; "), QLatin1String(" and "), Qt::CaseInsensitive);
  r.replace(QLatin1String("&amp;"), QLatin1String("and"), Qt::CaseInsensitive);
  r.replace(kBullet, QLatin1Char('-'));
  r.replace(kLeftQuote, QLatin1Char('\''));
  return r;
}
