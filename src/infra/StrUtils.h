// Small text helpers shared by every subsystem. Positions in the routines that
// follow the statement rules are 1-based where the name says "Pos"; the Qt
// index functions stay 0-based.
#pragma once

#include <QString>
#include <QStringView>

// Removes characters with code points 0 to 32 at both ends.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
// Trim() on a view: the same characters cut, nothing copied.
inline QStringView TrimView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32)
    ++b;
  while (e > b && s[e - 1].unicode() <= 32)
    --e;
  return s.mid(b, e - b);
}
// Upper-cases only the ASCII letters a to z.
QString AsciiUpper(const QString &s);
QString AsciiLower(const QString &s);
// Full Unicode upper-casing.
inline QString FullUpper(const QString &s) {
  return s.toUpper();
}
// 1-based position of sub in s, 0 when absent (case-sensitive).
inline int Pos(const QString &sub, const QString &s) {
  return static_cast<int>(s.indexOf(sub)) + 1;
}
