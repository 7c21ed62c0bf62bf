/*
 * Cuts characters with codes 0 to 32 off the ends of strings and changes the case of ASCII letters
 * alone, leaving the argument untouched.
 */
#include "infra/StrUtils.h"

namespace {
inline bool IsTrimmed(QChar c) {
  return c.unicode() <= 32;
}
} // namespace

QString Trim(const QString &s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b]))
    ++b;
  while (e > b && IsTrimmed(s[e - 1]))
    --e;
  if (b == 0 && e == s.size())
    return s;
  // For "  ab " b is 2 and e is 4, so two characters remain; a string of blanks ends with b equal
  // to e and gives an empty one.
  return s.mid(b, e - b);
}

QString TrimLeft(const QString &s) {
  qsizetype b = 0;
  while (b < s.size() && IsTrimmed(s[b]))
    ++b;
  return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString &s) {
  qsizetype e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1]))
    --e;
  return e == s.size() ? s : s.left(e);
}

QString AsciiUpper(const QString &s) {
  QString r = s;
  for (QChar &c : r)
    if (c.unicode() >= 'a' && c.unicode() <= 'z')
      c = QChar(c.unicode() - 32);
  return r;
}

QString AsciiLower(const QString &s) {
  QString r = s;
  for (QChar &c : r)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z')
      c = QChar(c.unicode() + 32);
  return r;
}
