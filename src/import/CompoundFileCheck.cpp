#include "import/CompoundFileCheck.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr int kHeaderSize = 512;
constexpr int kEntrySize = 128;
constexpr int kNameLengthOffset = 0x40;
constexpr int kMaxNameBytes = 64;

quint32 U32(const QByteArray &d, qint64 at) {
  const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 U16(const QByteArray &d, qint64 at) {
  const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
  return quint16(p[0] | p[1] << 8);
}

// BIFF record types the sheet check looks at.
constexpr quint16 kBofRecord = 0x0809;
constexpr quint16 kEofRecord = 0x000A;
constexpr quint16 kDimensionRecord = 0x0200;
// The longest record body BIFF8 allows; the reader copies a record into a
// buffer of this size.
constexpr quint16 kMaxRecordLength = 8224;
// The most rows and columns a BIFF8 sheet can have.
constexpr quint32 kMaxSheetRows = 65536;
constexpr quint32 kMaxSheetColumns = 256;

// True when the directory entry at `at` names the workbook stream.
bool IsWorkbookEntry(const QByteArray &d, qint64 at) {
  if (d[at + 0x42] != 2) // a stream
    return false;
  const quint16 bytes = U16(d, at + kNameLengthOffset);
  if (bytes < 2)
    return false;
  const QString name =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(d.constData() + at), (bytes - 2) / 2);
  return name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0;
}

// Walks the records of the workbook stream. A record longer than the format
// allows would overrun the reader's record buffer. The reader also allocates
// a sheet's cell table from its DIMENSION record, again for every such
// record, losing the earlier table. A record that is too long, or a sheet
// whose dimensions are stated twice, are cut short or exceed what the format
// can hold, is damage; false then, with error set.
bool CheckWorkbookRecords(const QByteArray &stream, QString &error) {
  bool dimensionSeen = false;
  qint64 pos = 0;
  while (pos + 4 <= stream.size()) {
    const quint16 type = U16(stream, pos);
    const quint16 length = U16(stream, pos + 2);
    const qint64 body = pos + 4;
    if (length > kMaxRecordLength) {
      error = QStringLiteral("workbook record longer than the format allows");
      return false;
    }
    if (type == kBofRecord || type == kEofRecord) {
      dimensionSeen = false;
    } else if (type == kDimensionRecord) {
      const bool wide = length >= 14; // BIFF8 row numbers are 32-bit
      if (dimensionSeen || length < 10 || body + length > stream.size()) {
        error = QStringLiteral("damaged sheet dimensions");
        return false;
      }
      dimensionSeen = true;
      const quint32 lastRow = wide ? U32(stream, body + 4) : U16(stream, body + 2);
      const quint32 lastColumn = U16(stream, body + (wide ? 10 : 6));
      if (lastRow > kMaxSheetRows || lastColumn > kMaxSheetColumns) {
        error = QStringLiteral("sheet dimensions beyond the format's limits");
        return false;
      }
    }
    pos = body + length;
  }
  return true;
}

// Up to `size` bytes of the chain that starts at unit `start` of `source`
// (units of `unit` bytes from offset `base`; next(s, s) steps along the
// chain). Stops quietly where the chain or the source ends.
template <typename Next>
QByteArray ReadChain(const QByteArray &source, qint64 base, qint64 unit, quint32 start, qint64 size,
                     Next next) {
  QByteArray out;
  const qint64 units = source.size() > base ? (source.size() - base) / unit : 0;
  size = std::min<qint64>(size, source.size());
  out.reserve(size);
  quint32 s = start;
  for (qint64 steps = 0; out.size() < size && qint64(s) < units && steps <= units; ++steps) {
    out.append(source.constData() + base + qint64(s) * unit,
               std::min<qint64>(unit, size - out.size()));
    if (!next(s, s))
      break;
  }
  return out;
}

// Walks the allocation tables and the directory of a compound file and reads
// its workbook stream. False, with error set, when the structure is damaged;
// found is false when the file holds no workbook stream that can be read.
bool WalkCompoundFile(const QByteArray &data, QByteArray &stream, bool &found, QString &error) {
  found = false;
  if (data.size() < kHeaderSize) {
    error = QStringLiteral("truncated compound file header");
    return false;
  }
  const quint16 shift = U16(data, 0x1E);
  if (shift != 9 && shift != 12) {
    error = QStringLiteral("unsupported sector size");
    return false;
  }
  const qint64 sectorSize = qint64(1) << shift;
  const qint64 sectors = (data.size() - kHeaderSize + sectorSize - 1) / sectorSize;
  auto sectorOffset = [&](quint32 s) { return kHeaderSize + qint64(s) * sectorSize; };
  auto inFile = [&](quint32 s) {
    return qint64(s) < sectors && sectorOffset(s) + sectorSize <= data.size();
  };

  // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<quint32> fat;
  for (int i = 0; i < 109; ++i) {
    const quint32 s = U32(data, 0x4C + 4 * i);
    if (s == kFreeSector || s == kEndOfChain)
      break;
    fat.push_back(s);
  }
  quint32 difat = U32(data, 0x44);
  for (qint64 steps = 0; difat != kEndOfChain && difat != kFreeSector; ++steps) {
    if (!inFile(difat) || steps > sectors) {
      error = QStringLiteral("damaged DIFAT chain");
      return false;
    }
    const qint64 at = sectorOffset(difat);
    const qint64 perSector = sectorSize / 4 - 1;
    for (qint64 i = 0; i < perSector; ++i) {
      const quint32 s = U32(data, at + 4 * i);
      if (s != kFreeSector && s != kEndOfChain)
        fat.push_back(s);
    }
    difat = U32(data, at + 4 * perSector);
  }
  const qint64 perFatSector = sectorSize / 4;
  auto next = [&](quint32 s, quint32 &result) {
    const qint64 index = qint64(s) / perFatSector;
    if (index >= qint64(fat.size()) || !inFile(fat[size_t(index)]))
      return false;
    result = U32(data, sectorOffset(fat[size_t(index)]) + 4 * (qint64(s) % perFatSector));
    return true;
  };

  qint64 workbookEntry = -1;
  const qint64 rootEntry = sectorOffset(U32(data, 0x30));
  quint32 dir = U32(data, 0x30);
  for (qint64 steps = 0; dir != kEndOfChain; ++steps) {
    if (!inFile(dir) || steps > sectors) {
      error = QStringLiteral("damaged directory chain");
      return false;
    }
    const qint64 at = sectorOffset(dir);
    for (qint64 e = 0; e < sectorSize / kEntrySize; ++e) {
      if (U16(data, at + e * kEntrySize + kNameLengthOffset) > kMaxNameBytes) {
        error = QStringLiteral("damaged directory entry");
        return false;
      }
      if (workbookEntry < 0 && IsWorkbookEntry(data, at + e * kEntrySize))
        workbookEntry = at + e * kEntrySize;
    }
    if (!next(dir, dir)) {
      error = QStringLiteral("damaged allocation table");
      return false;
    }
  }

  // The records of the workbook stream. A stated size beyond the file, or a
  // chain that ends early, leaves the records that can be read: those are
  // checked.
  if (workbookEntry < 0)
    return true;
  found = true;
  const qint64 statedSize = U32(data, workbookEntry + 0x78);
  const quint32 start = U32(data, workbookEntry + 0x74);
  if (statedSize >= qint64(U32(data, 0x38))) {
    stream = ReadChain(data, kHeaderSize, sectorSize, start, statedSize, next);
  } else {
    // A small stream lives in the mini stream: 64-byte units of the root
    // entry's stream, chained by the mini allocation table.
    if (U16(data, 0x20) != 6) {
      found = false;
      return true;
    }
    const QByteArray container =
        ReadChain(data, kHeaderSize, sectorSize, U32(data, rootEntry + 0x74),
                  U32(data, rootEntry + 0x78), next);
    const QByteArray miniFat = ReadChain(data, kHeaderSize, sectorSize, U32(data, 0x3C),
                                         qint64(U32(data, 0x40)) * sectorSize, next);
    auto miniNext = [&](quint32 s, quint32 &result) {
      if (4 * qint64(s) + 4 > miniFat.size())
        return false;
      result = U32(miniFat, 4 * qint64(s));
      return true;
    };
    stream = ReadChain(container, 0, 64, start, statedSize, miniNext);
  }
  return true;
}

const QByteArray &CompoundFileMagic() {
  static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return magic;
}

} // namespace

bool CheckCompoundFileDirectory(const QByteArray &data, QString &error) {
  if (!data.startsWith(CompoundFileMagic()))
    return true;
  QByteArray stream;
  bool found = false;
  if (!WalkCompoundFile(data, stream, found, error))
    return false;
  return !found || CheckWorkbookRecords(stream, error);
}

bool ReadCompoundWorkbookStream(const QByteArray &data, QByteArray &stream, QString &error) {
  stream.clear();
  if (!data.startsWith(CompoundFileMagic())) {
    error = QStringLiteral("not a compound file");
    return false;
  }
  bool found = false;
  if (!WalkCompoundFile(data, stream, found, error))
    return false;
  if (!found) {
    error = QStringLiteral("no workbook stream");
    stream.clear();
    return false;
  }
  return true;
}

bool CheckCompoundFileDirectory(const QString &fileName, QString &error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot open the file");
    return false;
  }
  // Mapped rather than read: only the header, the allocation table and the
  // directory sectors are touched.
  const qint64 size = f.size();
  if (size <= 0)
    return true;
  const uchar *mapped = f.map(0, size);
  if (!mapped) {
    error = QStringLiteral("cannot read the file");
    return false;
  }
  const bool ok = CheckCompoundFileDirectory(
      QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), static_cast<qsizetype>(size)),
      error);
  f.unmap(const_cast<uchar *>(mapped));
  return ok;
}
