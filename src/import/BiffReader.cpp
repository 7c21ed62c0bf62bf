#include "import/BiffReader.h"

#include <QByteArrayView>

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>

namespace {

// Record types read here.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kBoolErr = 0x0205;

// BOF substream kinds and versions.
constexpr quint16 kWorksheetKind = 0x0010;
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kBiff5 = 0x0500;

quint16 U16(QByteArrayView d, qint64 at) {
  const auto *p = reinterpret_cast<const uchar *>(d.data()) + at;
  return quint16(p[0] | p[1] << 8);
}

quint32 U32(QByteArrayView d, qint64 at) {
  const auto *p = reinterpret_cast<const uchar *>(d.data()) + at;
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

double F64(QByteArrayView d, qint64 at) {
  quint64 bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | static_cast<uchar>(d[at + i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A number in the compressed form of RK and MULRK records.
double RkValue(quint32 rk) {
  double v;
  if (rk & 2) {
    v = static_cast<double>(static_cast<qint32>(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

QString ErrorName(quint8 code) {
  switch (code) {
  case 0x00:
    return QStringLiteral("#NULL!");
  case 0x07:
    return QStringLiteral("#DIV/0!");
  case 0x0F:
    return QStringLiteral("#VALUE!");
  case 0x17:
    return QStringLiteral("#REF!");
  case 0x1D:
    return QStringLiteral("#NAME?");
  case 0x24:
    return QStringLiteral("#NUM!");
  case 0x2A:
    return QStringLiteral("#N/A");
  default:
    return QStringLiteral("#ERROR");
  }
}

// One record: its type, body and the bodies of the CONTINUE records after it.
struct TRecord {
  quint16 Type = 0;
  std::vector<QByteArrayView> Parts; // the body first
  QByteArrayView Body() const { return Parts.front(); }
};

// Reads the record at pos with its continuations; false at the end of the
// stream or at a record cut short by it. pos moves past what was read.
bool NextRecord(QByteArrayView stream, qint64 &pos, TRecord &rec) {
  if (pos < 0 || pos + 4 > stream.size())
    return false;
  const quint16 length = U16(stream, pos + 2);
  if (pos + 4 + length > stream.size())
    return false;
  rec.Type = U16(stream, pos);
  rec.Parts.clear();
  rec.Parts.push_back(stream.sliced(pos + 4, length));
  pos += 4 + length;
  while (pos + 4 <= stream.size() && U16(stream, pos) == kContinue) {
    const quint16 more = U16(stream, pos + 2);
    if (pos + 4 + more > stream.size())
      break;
    rec.Parts.push_back(stream.sliced(pos + 4, more));
    pos += 4 + more;
  }
  return true;
}

// Bytes of a code page as text (BIFF5 strings); Latin-1 when the code page is
// unknown.
class TCodePage {
public:
  struct TCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
  };
  void Set(int codePage) {
    FConverter.reset();
    QByteArray name;
    if (codePage == 1200)
      name = "UTF-16LE";
    else if (codePage == 367)
      name = "US-ASCII";
    else if (codePage == 10000 || codePage == 32768)
      name = "macintosh";
    else if (codePage == 32769)
      name = "windows-1252";
    else if (codePage > 0)
      name = "windows-" + QByteArray::number(codePage);
    if (name.isEmpty())
      return;
    UErrorCode status = U_ZERO_ERROR;
    FConverter.reset(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status))
      FConverter.reset();
  }
  QString Decode(QByteArrayView bytes) const {
    if (!FConverter || bytes.isEmpty())
      return QString::fromLatin1(bytes.data(), bytes.size());
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(FConverter.get());
    const int32_t n = ucnv_toUChars(FConverter.get(), reinterpret_cast<UChar *>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
      return QString::fromLatin1(bytes.data(), bytes.size());
    out.truncate(n);
    return out;
  }

private:
  std::unique_ptr<UConverter, TCloser> FConverter;
};

// Reads across the parts of a record. Characters of a string that runs on
// into the next part start there with a fresh flags byte (whose lowest bit
// says whether the characters are one or two bytes wide); anything else
// simply continues.
class TPartReader {
public:
  explicit TPartReader(const TRecord &rec, qsizetype start = 0) : FParts(rec.Parts), FPos(start) {}

  bool U8(quint8 &v) {
    if (!Settle())
      return false;
    v = static_cast<quint8>(FParts[FPart][FPos++]);
    return true;
  }
  bool U16(quint16 &v) {
    quint8 a, b;
    if (!U8(a) || !U8(b))
      return false;
    v = quint16(a | b << 8);
    return true;
  }
  bool U32(quint32 &v) {
    quint16 a, b;
    if (!U16(a) || !U16(b))
      return false;
    v = quint32(a) | quint32(b) << 16;
    return true;
  }
  bool Skip(qint64 n) {
    while (n > 0) {
      if (!Settle())
        return false;
      const qint64 step = std::min<qint64>(n, FParts[FPart].size() - FPos);
      FPos += step;
      n -= step;
    }
    return true;
  }
  // count characters, one or two bytes each.
  bool Chars(int count, bool wide, QString &out) {
    out.reserve(out.size() + count);
    for (int i = 0; i < count; ++i) {
      if (FPos >= FParts[FPart].size()) {
        // The string runs on into the next part, behind a flags byte.
        if (FPart + 1 >= FParts.size())
          return false;
        ++FPart;
        FPos = 0;
        quint8 flags;
        if (!U8(flags))
          return false;
        wide = flags & 1;
      }
      if (wide) {
        quint16 c;
        if (!U16(c))
          return false;
        out += QChar(c);
      } else {
        quint8 c;
        if (!U8(c))
          return false;
        out += QChar(c);
      }
    }
    return true;
  }
  // A BIFF8 string: its length (two bytes, or one for short strings), flags,
  // optional run and extension sizes, the characters, then the runs and the
  // extension, which are skipped.
  bool UnicodeString(QString &out, bool shortLength = false) {
    out.clear();
    quint16 count = 0;
    if (shortLength) {
      quint8 n;
      if (!U8(n))
        return false;
      count = n;
    } else if (!U16(count)) {
      return false;
    }
    quint8 flags;
    if (!U8(flags))
      return false;
    quint16 runs = 0;
    quint32 extension = 0;
    if ((flags & 0x08) && !U16(runs))
      return false;
    if ((flags & 0x04) && !U32(extension))
      return false;
    if (!Chars(count, flags & 1, out))
      return false;
    // Runs and extension may end exactly at the end of the record.
    const qint64 trailer = qint64(runs) * 4 + extension;
    return trailer == 0 || Skip(trailer) || AtEnd();
  }
  // A BIFF5 string: its length (two bytes, or one) and bytes of the code page.
  bool ByteString(const TCodePage &codePage, QString &out, bool shortLength = false) {
    out.clear();
    quint16 count = 0;
    if (shortLength) {
      quint8 n;
      if (!U8(n))
        return false;
      count = n;
    } else if (!U16(count)) {
      return false;
    }
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i) {
      quint8 c;
      if (!U8(c))
        return false;
      bytes.append(static_cast<char>(c));
    }
    out = codePage.Decode(bytes);
    return true;
  }
  bool AtEnd() { return !Settle(); }

private:
  // Moves past exhausted parts; false at the end of the record.
  bool Settle() {
    while (FPos >= FParts[FPart].size()) {
      if (FPart + 1 >= FParts.size())
        return false;
      ++FPart;
      FPos = 0;
    }
    return true;
  }

  const std::vector<QByteArrayView> &FParts;
  size_t FPart = 0;
  qsizetype FPos;
};

struct TBoundSheet {
  qint64 Position = 0;
  int Kind = 0; // 0 a worksheet
  QString Name;
};

struct TWorkbookGlobals {
  bool Biff8 = true;
  int ActiveTab = 0;
  TCodePage CodePage;
  QList<QString> SharedStrings;
  std::vector<TBoundSheet> Sheets;
};

void ReadSharedStrings(const TRecord &rec, QList<QString> &strings) {
  TPartReader r(rec);
  quint32 total = 0, unique = 0;
  if (!r.U32(total) || !r.U32(unique))
    return;
  for (quint32 i = 0; i < unique; ++i) {
    QString s;
    if (!r.UnicodeString(s))
      break;
    strings.append(s);
  }
}

// Reads the globals substream that starts at 0; false when it is not a
// readable workbook.
bool ReadGlobals(QByteArrayView stream, TWorkbookGlobals &g, TBiffSheet &out) {
  qint64 pos = 0;
  TRecord rec;
  if (!NextRecord(stream, pos, rec) || rec.Type != kBof || rec.Body().size() < 4) {
    out.Error = QStringLiteral("not a BIFF workbook stream");
    return false;
  }
  const quint16 version = U16(rec.Body(), 0);
  const quint16 kind = U16(rec.Body(), 2);
  if (version != kBiff8 && version != kBiff5) {
    out.Error = QStringLiteral("unsupported BIFF version");
    return false;
  }
  g.Biff8 = version == kBiff8;
  if (kind == kWorksheetKind) {
    // A stream of one worksheet without workbook globals.
    g.Sheets.push_back(TBoundSheet{0, 0, QString()});
    return true;
  }
  while (NextRecord(stream, pos, rec)) {
    const QByteArrayView body = rec.Body();
    switch (rec.Type) {
    case kEof:
      return true;
    case kFilePass:
      out.Error = QStringLiteral("the workbook is encrypted");
      return false;
    case kCodePage:
      if (body.size() >= 2 && !g.Biff8)
        g.CodePage.Set(U16(body, 0));
      break;
    case kDateMode:
      if (body.size() >= 2)
        out.Date1904 = U16(body, 0) == 1;
      break;
    case kFormat: {
      TPartReader r(rec);
      quint16 id;
      QString code;
      if (r.U16(id) && (g.Biff8 ? r.UnicodeString(code) : r.ByteString(g.CodePage, code, true)))
        out.FormatCodes.insert(id, code);
      break;
    }
    case kXf:
      if (body.size() >= 4)
        out.XfFormats.push_back(U16(body, 2));
      break;
    case kWindow1:
      if (body.size() >= 12)
        g.ActiveTab = U16(body, 10);
      break;
    case kBoundSheet: {
      if (body.size() < 6)
        break;
      TBoundSheet s{U32(body, 0), static_cast<uchar>(body[5]), QString()};
      TPartReader r(rec, 6);
      if (g.Biff8)
        r.UnicodeString(s.Name, true);
      else
        r.ByteString(g.CodePage, s.Name, true);
      g.Sheets.push_back(s);
      break;
    }
    case kSst:
      if (g.Biff8)
        ReadSharedStrings(rec, g.SharedStrings);
      break;
    default:
      break;
    }
  }
  // A globals substream cut short still names its sheets.
  return true;
}

struct TCellSink {
  TBiffSheet &Out;
  int MaxRows, MaxColumns;
  void Add(int row, int column, int xf, TBiffValue kind, const QString &text, double number) {
    if (row >= MaxRows || column >= MaxColumns)
      return;
    Out.Cells.push_back(TBiffCell{row, column, kind, text, number, xf});
  }
};

// Reads the cells of the worksheet whose BOF record is at pos.
bool ReadWorksheet(QByteArrayView stream, qint64 pos, const TWorkbookGlobals &g, TCellSink &sink) {
  TRecord rec;
  if (!NextRecord(stream, pos, rec) || rec.Type != kBof) {
    sink.Out.Error = QStringLiteral("the sheet does not begin where the workbook says");
    return false;
  }
  int nested = 0; // charts and other substreams inside the sheet
  bool pendingString = false;
  int pendingRow = 0, pendingColumn = 0, pendingXf = 0;
  while (NextRecord(stream, pos, rec)) {
    const QByteArrayView b = rec.Body();
    if (rec.Type == kBof) {
      ++nested;
      continue;
    }
    if (rec.Type == kEof) {
      if (nested == 0)
        return true;
      --nested;
      continue;
    }
    if (nested > 0)
      continue;
    switch (rec.Type) {
    case kLabelSst:
      if (b.size() >= 10) {
        const quint32 index = U32(b, 6);
        if (index < quint32(g.SharedStrings.size()))
          sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Text,
                   g.SharedStrings.at(qsizetype(index)), 0);
      }
      break;
    case kLabel:
    case kRString:
      if (b.size() >= 8) {
        TPartReader r(rec, 6);
        QString text;
        if (g.Biff8 ? r.UnicodeString(text) : r.ByteString(g.CodePage, text))
          sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Text, text, 0);
      }
      break;
    case kNumber:
      if (b.size() >= 14)
        sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Number, QString(), F64(b, 6));
      break;
    case kRk:
      if (b.size() >= 10)
        sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Number, QString(),
                 RkValue(U32(b, 6)));
      break;
    case kMulRk:
      if (b.size() >= 6) {
        const int row = U16(b, 0);
        const int first = U16(b, 2);
        const qsizetype count = (b.size() - 6) / 6;
        for (qsizetype i = 0; i < count; ++i)
          sink.Add(row, first + int(i), U16(b, 4 + 6 * i), TBiffValue::Number, QString(),
                   RkValue(U32(b, 6 + 6 * i)));
      }
      break;
    case kBoolErr:
      if (b.size() >= 8) {
        const quint8 value = static_cast<quint8>(b[6]);
        if (b[7] == 0)
          sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Boolean, QString(), value ? 1 : 0);
        else
          sink.Add(U16(b, 0), U16(b, 2), U16(b, 4), TBiffValue::Error, ErrorName(value), 0);
      }
      break;
    case kFormula:
      pendingString = false;
      if (b.size() >= 14) {
        const int row = U16(b, 0), column = U16(b, 2), xf = U16(b, 4);
        if (U16(b, 12) != 0xFFFF) {
          sink.Add(row, column, xf, TBiffValue::Number, QString(), F64(b, 6));
          break;
        }
        // A result that is not a number: its kind in the first byte.
        switch (static_cast<quint8>(b[6])) {
        case 0: // text, in the STRING record that follows
          pendingString = true;
          pendingRow = row;
          pendingColumn = column;
          pendingXf = xf;
          break;
        case 1:
          sink.Add(row, column, xf, TBiffValue::Boolean, QString(), b[8] ? 1 : 0);
          break;
        case 2:
          sink.Add(row, column, xf, TBiffValue::Error, ErrorName(static_cast<quint8>(b[8])), 0);
          break;
        default: // an empty text
          break;
        }
      }
      break;
    case kString:
      if (pendingString) {
        pendingString = false;
        TPartReader r(rec);
        QString text;
        if (g.Biff8 ? r.UnicodeString(text) : r.ByteString(g.CodePage, text))
          sink.Add(pendingRow, pendingColumn, pendingXf, TBiffValue::Text, text, 0);
      }
      break;
    default:
      break;
    }
  }
  // A sheet cut short keeps the cells read so far.
  return true;
}

} // namespace

TBiffSheet ReadBiffSheet(const QByteArray &stream, int maxRows, int maxColumns) {
  TBiffSheet out;
  TWorkbookGlobals g;
  const QByteArrayView view(stream);
  if (!ReadGlobals(view, g, out))
    return out;
  // The active tab when it is a worksheet, else the first worksheet.
  const TBoundSheet *sheet = nullptr;
  if (g.ActiveTab >= 0 && size_t(g.ActiveTab) < g.Sheets.size() &&
      g.Sheets[size_t(g.ActiveTab)].Kind == 0)
    sheet = &g.Sheets[size_t(g.ActiveTab)];
  for (size_t i = 0; !sheet && i < g.Sheets.size(); ++i)
    if (g.Sheets[i].Kind == 0)
      sheet = &g.Sheets[i];
  if (!sheet) {
    out.Error = QStringLiteral("the workbook has no worksheet");
    return out;
  }
  out.SheetName = sheet->Name;
  TCellSink sink{out, maxRows, maxColumns};
  if (!ReadWorksheet(view, sheet->Position, g, sink)) {
    out.Cells.clear();
    return out;
  }
  out.Ok = true;
  return out;
}
