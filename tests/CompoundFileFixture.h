// Builds small OLE compound files around a workbook stream, so that tests can
// hand the workbook readers streams made record by record.
#pragma once

#include <QByteArray>
#include <QString>

// A compound file of 512-byte sectors whose only stream, "Workbook", is
// `workbook` (under 4096 bytes, so it lives in the mini stream). Sector 0 is
// the allocation table, 1 the directory, 2 the mini allocation table, and the
// mini stream follows from sector 3.
inline QByteArray SmallCompoundFile(const QByteArray &workbook) {
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  const auto miniSectors = static_cast<quint32>((workbook.size() + 63) / 64);
  const auto containerSectors = (miniSectors * 64 + 511) / 512;
  QByteArray b(512 * qsizetype(4 + containerSectors), '\0');
  auto put16 = [&b](qsizetype at, quint32 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
  };
  auto put32 = [&](qsizetype at, quint32 v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  auto sector = [](quint32 n) { return 512 + 512 * qsizetype(n); };
  b.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  put16(0x18, 0x3E);
  put16(0x1A, 3);
  put16(0x1C, 0xFFFE);
  put16(0x1E, 9);    // 512-byte sectors
  put16(0x20, 6);    // 64-byte mini sectors
  put32(0x2C, 1);    // one allocation-table sector
  put32(0x30, 1);    // the directory
  put32(0x38, 4096); // streams under this size are in the mini stream
  put32(0x3C, 2);    // the mini allocation table
  put32(0x40, 1);
  put32(0x44, kEnd);
  for (int i = 0; i < 109; ++i)
    put32(0x4C + 4 * i, i == 0 ? 0 : kFree);
  for (quint32 i = 0; i < 128; ++i) {
    quint32 fat = kFree;
    if (i == 0)
      fat = 0xFFFFFFFD; // this sector holds the table
    else if (i == 1 || i == 2 || i == 2 + containerSectors)
      fat = kEnd;
    else if (i < 2 + containerSectors)
      fat = i + 1;
    put32(sector(0) + 4 * i, fat);
    put32(sector(2) + 4 * i, i + 1 < miniSectors ? i + 1 : i + 1 == miniSectors ? kEnd : kFree);
  }
  auto entry = [&](int index, const QString &name, int type, quint32 child, quint32 start,
                   quint32 size) {
    const qsizetype at = sector(1) + 128 * index;
    for (qsizetype i = 0; i < name.size(); ++i)
      put16(at + 2 * i, name[i].unicode());
    put16(at + 0x40, name.isEmpty() ? 0 : quint32(2 * (name.size() + 1)));
    b[at + 0x42] = char(type);
    b[at + 0x43] = 1;
    put32(at + 0x44, kFree);
    put32(at + 0x48, kFree);
    put32(at + 0x4C, child);
    put32(at + 0x74, start);
    put32(at + 0x78, size);
  };
  entry(0, QStringLiteral("Root Entry"), 5, 1, 3, miniSectors * 64);
  entry(1, QStringLiteral("Workbook"), 2, kFree, 0, quint32(workbook.size()));
  entry(2, QString(), 0, kFree, 0, 0);
  entry(3, QString(), 0, kFree, 0, 0);
  b.replace(sector(3), workbook.size(), workbook);
  return b;
}
