/*
 * Looks up interface texts by section and number through the translator, and fills one placeholder
 * in them.
 */
#include "app/AppTexts.h"

#include "infra/Translator.h"

QString SectionText(const QString &section, int key, const QString &english) {
  return TranslatedText(section, key, english);
}

QString MainText(int key, const QString &english) {
  return SectionText(QStringLiteral("TfmMain"), key, english);
}

QString FormatText(const QString &text, const QString &value) {
  QString result = text;
  // "%d" is sought first, even if "%s" stands earlier.
  qsizetype at = result.indexOf(QLatin1String("%d"));
  if (at < 0)
    at = result.indexOf(QLatin1String("%s"));
  if (at >= 0)
    result.replace(at, 2, value);
  return result;
}
