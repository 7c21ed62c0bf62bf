// Writes BIFF workbook streams record by record, for the tests of the XLS
// reader: a globals part (format records, shared strings, the active tab and
// the sheet list) followed by one part per sheet.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

namespace biff {

inline QByteArray U16(quint32 v) {
  QByteArray b(2, '\0');
  b[0] = char(v & 0xFF);
  b[1] = char(v >> 8 & 0xFF);
  return b;
}

inline QByteArray U32(quint32 v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

inline QByteArray F64(double v) {
  quint64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(quint32(bits & 0xFFFFFFFF)) + U32(quint32(bits >> 32));
}

inline QByteArray Record(quint16 type, const QByteArray &body) {
  return U16(type) + U16(quint32(body.size())) + body;
}

// The characters of a string, one byte each or UTF-16.
inline QByteArray Chars(const QString &s, bool wide) {
  QByteArray b;
  for (QChar c : s)
    b += wide ? U16(c.unicode()) : QByteArray(1, char(c.unicode()));
  return b;
}

// A BIFF8 string with a two-byte (or, short, one-byte) length.
inline QByteArray Str(const QString &s, bool wide = false, bool shortLength = false) {
  const QByteArray length = shortLength ? QByteArray(1, char(s.size())) : U16(quint32(s.size()));
  return length + QByteArray(1, char(wide ? 1 : 0)) + Chars(s, wide);
}

// The head of a cell record: row, column, format record.
inline QByteArray Cell(int row, int column, int xf = 0) {
  return U16(quint32(row)) + U16(quint32(column)) + U16(quint32(xf));
}

struct Sheet {
  QString Name;
  QByteArray Records; // the cell records
  int Kind = 0;       // 0 a worksheet, 2 a chart
};

// A whole workbook stream: BOF, the globals records, one BOUNDSHEET per sheet,
// EOF, then each sheet between its own BOF and EOF.
inline QByteArray Workbook(const QByteArray &globals, const std::vector<Sheet> &sheets,
                           quint16 version = 0x0600) {
  QByteArray head = Record(0x0809, U16(version) + U16(0x0005) + QByteArray(12, '\0')) + globals;
  QByteArray bound;
  for (const Sheet &s : sheets)
    bound += Record(0x0085, U32(0) + QByteArray(1, '\0') + QByteArray(1, char(s.Kind)) +
                                (version == 0x0600
                                     ? Str(s.Name, false, true)
                                     : QByteArray(1, char(s.Name.size())) + s.Name.toLatin1()));
  const QByteArray eof = Record(0x000A, QByteArray());
  QByteArray out = head + bound + eof;
  qsizetype boundAt = head.size();
  for (const Sheet &s : sheets) {
    const quint32 position = quint32(out.size());
    out.replace(boundAt + 4, 4, U32(position));
    boundAt += 10 + (version == 0x0600 ? 2 : 1) + s.Name.size();
    out +=
        Record(0x0809, U16(version) + U16(s.Kind == 0 ? 0x0010 : 0x0020) + QByteArray(12, '\0')) +
        s.Records + eof;
  }
  return out;
}

} // namespace biff
