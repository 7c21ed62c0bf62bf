// Workbook reading stays within memory on hostile packages: zip bombs, parts
// whose directory understates their size, and sheets whose text would grow
// without bound.
#include "import/WorkbookReader.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

const char *const kNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

using Parts = std::vector<std::pair<QByteArray, QByteArray>>;

// Builds the smallest package the tests need. The workbook part names sheet "S" by rId1, the
// relationships part maps rId1 to worksheets/sheet1.xml, and that target is relative to xl/, so it
// has to agree with the name of the third part. The argument is the raw XML of the rows and is not
// escaped.
Parts Package(const QByteArray &sheet) {
  return {
      {"xl/workbook.xml",
       QByteArray("<workbook ") + kNs +
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       QByteArray("<worksheet ") + kNs + "><sheetData>" + sheet + "</sheetData></worksheet>"}};
}

QByteArray Zip(const Parts &parts) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
  int err = 0;
  zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto &[name, content] : parts) {
    // The final 0 leaves the buffer with the caller. libzip reads it only when the archive is
    // closed, so parts must stay alive and unchanged until then.
    zip_source_t *src = zip_source_buffer(z, content.constData(), content.size(), 0);
    zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
  }
  // The archive is written here; reading the file any earlier would not find its contents.
  zip_close(z);
  QFile f(QString::fromLocal8Bit(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites four bytes with the lowest first, the order ZIP uses: 200 becomes C8 00 00 00. The
// range must already lie inside the array.
void PutU32(QByteArray &b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The package with the stated uncompressed size of one part replaced, in the
// central directory and in the part's local header.
QByteArray WithStatedSize(QByteArray zip, const QByteArray &name, quint32 size) {
  // Walks the central directory by its entry signature. Offsets from there follow the ZIP format:
  // 24 is the uncompressed size, 28 the name length, 42 the position of the local header and 46
  // the name. The compressed data is left as it was, so only the stated size is false.
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
    const int nameLength = uchar(zip[at + 28]) | uchar(zip[at + 29]) << 8;
    if (zip.mid(at + 46, nameLength) != name)
      continue;
    PutU32(zip, at + 24, size);
    const qsizetype local = qsizetype(uchar(zip[at + 42]) | uchar(zip[at + 43]) << 8 |
                                      uchar(zip[at + 44]) << 16 | uchar(zip[at + 45]) << 24);
    // The local header keeps its own copy of the uncompressed size at offset 22; both are changed
    // so that they agree.
    PutU32(zip, local + 22, size);
  }
  return zip;
}

QByteArray Rows(int count, const QByteArray &row) {
  QByteArray s;
  s.reserve(count * row.size());
  for (int i = 0; i < count; ++i)
    s += row;
  return s;
}

// The text is an inline string, so the package needs no shared strings part.
const QByteArray kStatementRows =
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c><c r="B1"><v>1</v></c></row>)";

// The statement row, then rows 2 .. count + 1 holding one cell in the last
// column of the sheet.
QByteArray FarRows(int count) {
  // XFD is column 16384, so a line padded to it takes 16383 separators. Five such rows come to
  // about 82000 characters, within a limit of 100000, and fifty to about 819000.
  QByteArray s = kStatementRows;
  for (int r = 2; r <= count + 1; ++r)
    s += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
         "\"><v>1</v></c></row>";
  return s;
}

struct LimitCase {
  const char *name;
  // A function, so the large packages are built when their test runs and not while the cases are
  // listed.
  std::function<QByteArray()> package;
  // Adjusts the default limits; left empty, the defaults apply.
  std::function<void(TWorkbookLimits &)> limits;
  bool ok;
  int lines; // when ok
};

// Lets GoogleTest print the case by name instead of dumping the bytes of the struct. It must be in
// the namespace of LimitCase to be found.
void PrintTo(const LimitCase &c, std::ostream *os) {
  *os << c.name;
}

class WorkbookLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WorkbookLimitTest, RefusesWhatWouldExhaustMemory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  {
    // The inner block closes the file, so everything is written before the reader opens it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().package());
  }
  TWorkbookLimits limits;
  // Calling an empty std::function would throw, hence the test.
  if (GetParam().limits)
    GetParam().limits(limits);
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(','), limits);
  EXPECT_EQ(r.Ok, GetParam().ok) << r.Error.toStdString();
  // A refused workbook must give no lines, not even those read before the limit was reached.
  if (GetParam().ok)
    EXPECT_EQ(r.Lines.size(), GetParam().lines);
  else
    EXPECT_TRUE(r.Lines.isEmpty());
}

// In the understated case the sheet holds over 12000 bytes (2000 rows of 6) while both headers
// claim 200. The last case expects 6 lines: the statement row and five far rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookLimitTest,
    ::testing::Values(
        LimitCase{"OrdinaryPackage", [] { return Zip(Package(kStatementRows)); }, {}, true, 1},
        // 20 MB of empty rows inflate from a few tens of kilobytes.
        LimitCase{"ZipBomb",
                  [] { return Zip(Package(kStatementRows + Rows(3 * 1024 * 1024, "<row/>  "))); },
                  {},
                  false,
                  0},
        LimitCase{"SizeUnderstatedInTheDirectory",
                  [] {
                    return WithStatedSize(Zip(Package(kStatementRows + Rows(2000, "<row/>"))),
                                          "xl/worksheets/sheet1.xml", 200);
                  },
                  {},
                  false,
                  0},
        LimitCase{"FarAwayCellOnEveryRowBeyondTheTextLimit",
                  [] { return Zip(Package(FarRows(50))); },
                  [](TWorkbookLimits &l) { l.MaxTextChars = 100000; }, false, 0},
        LimitCase{"FarAwayCellsWithinTheTextLimit", [] { return Zip(Package(FarRows(5))); },
                  [](TWorkbookLimits &l) { l.MaxTextChars = 100000; }, true, 6}),
    CaseName());

} // namespace
