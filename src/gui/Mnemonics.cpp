/*
 * Puts mnemonic markers into captions, at most one letter or digit for each, and takes them out
 * again.
 */
#include "gui/Mnemonics.h"

#include <QSet>

QStringList AssignMnemonics(const QStringList &captions) {
  QStringList out;
  QSet<QString> used;
  for (const QString &caption : captions) {
    QString escaped = caption;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    qsizetype at = -1;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
      const QChar c = escaped.at(i);
      if (c == QLatin1Char('&')) {
        ++i; // the second of a doubled "&"
        continue;
      }
      if (!c.isLetterOrNumber())
        continue;
      // Letters are compared in lower case, so "Save" followed by "Save as" gives "&Save" and
      // "S&ave as".
      const QString key = QString(c).toLower();
      if (used.contains(key))
        continue;
      used.insert(key);
      at = i;
      break;
    }
    if (at >= 0)
      escaped.insert(at, QLatin1Char('&'));
    out.append(escaped);
  }
  return out;
}

QString StripMnemonic(const QString &caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // The character after a marker is copied unread, so "&&" yields one "&"; a lone "&" at the end
    // stays.
    if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
      ++i;
    out.append(caption.at(i));
  }
  return out;
}
