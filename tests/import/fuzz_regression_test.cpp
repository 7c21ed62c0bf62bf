// Inputs that the fuzz targets found crashing, leaking or hanging, kept under
// tests/data/fuzz-regressions/<target>/ and fed again to the routine that
// failed. Each file is one case; a new finding only needs its file.
#include "import/CompoundFileCheck.h"
#include "import/WorkbookReader.h"

#include "CompoundFileFixture.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace {

struct RegressionCase {
  std::string name;
  QString path;
};

void PrintTo(const RegressionCase &c, std::ostream *os) {
  *os << c.name;
}

// One case per file of the target's folder, named after the file.
std::vector<RegressionCase> FilesOf(const char *target) {
  std::vector<RegressionCase> cases;
  const QDir dir(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/fuzz-regressions/") +
                 QLatin1String(target));
  for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
    std::string name = file.toStdString();
    for (char &c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)))
        c = '_';
    cases.push_back({name, dir.filePath(file)});
  }
  return cases;
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WorkbookRegressionTest : public ::testing::TestWithParam<RegressionCase> {};

TEST_P(WorkbookRegressionTest, ReadsOrRefusesWithoutFailing) {
  // Damaged workbooks are read as far as they are sound, or refused.
  const TWorkbookResult r = ReadWorkbookAsText(GetParam().path, QLatin1Char(','));
  if (!r.Ok) {
    EXPECT_TRUE(r.Lines.isEmpty());
    EXPECT_FALSE(r.Error.isEmpty());
  }
}

std::vector<RegressionCase> WorkbookFiles() {
  std::vector<RegressionCase> cases = FilesOf("fuzz_xls");
  for (RegressionCase &c : FilesOf("fuzz_xlsx"))
    cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, WorkbookRegressionTest, ::testing::ValuesIn(WorkbookFiles()),
                         CaseName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WorkbookRegressionTest);

// --- The compound-file directory check ---

struct CompoundCase {
  const char *name;
  std::function<QByteArray()> bytes;
  bool accepted;
};

QByteArray Statement() {
  return ReadAll(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls"));
}

// The statement workbook with one directory entry's name length set to n.
QByteArray WithNameLength(quint16 n) {
  QByteArray b = Statement();
  const int sectorSize = 1 << (uchar(b[0x1E]) | uchar(b[0x1F]) << 8);
  const quint32 dir =
      uchar(b[0x30]) | uchar(b[0x31]) << 8 | uchar(b[0x32]) << 16 | quint32(uchar(b[0x33])) << 24;
  const qsizetype at = 512 + qsizetype(dir) * sectorSize + 0x40;
  b[at] = char(n & 0xFF);
  b[at + 1] = char(n >> 8);
  return b;
}

// The statement workbook (its workbook stream in sectors 0-7, in order) with
// bytes of that stream replaced from `at` on.
QByteArray WithStreamBytes(qsizetype at, const QByteArray &bytes) {
  QByteArray b = Statement();
  b.replace(512 + at, bytes.size(), bytes);
  return b;
}

// Offsets in the statement workbook's stream: the first sheet's DIMENSION
// record, and that sheet's EOF record followed by the second sheet's BOF.
constexpr qsizetype kFirstDimension = 1205;
constexpr qsizetype kFirstSheetEnd = 1673;
// Where the statement workbook's stream ends (after the second sheet's EOF).
constexpr qsizetype kStreamEnd = 2019;

// The statement workbook's stream, optionally damaged like the case above,
// in a small compound file.
QByteArray SmallStatement(bool dimensionTwice) {
  QByteArray stream = Statement().mid(512, kStreamEnd);
  if (dimensionTwice)
    stream.replace(kFirstSheetEnd, 6, QByteArray("\xFF\x7F\0\0\xFF\x7F", 6));
  return SmallCompoundFile(stream);
}

void PrintTo(const CompoundCase &c, std::ostream *os) {
  *os << c.name;
}

class CompoundFileCheckTest : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(CompoundFileCheckTest, AcceptsSoundDirectoriesOnly) {
  QString error;
  EXPECT_EQ(CheckCompoundFileDirectory(GetParam().bytes(), error), GetParam().accepted)
      << error.toStdString();
  EXPECT_EQ(error.isEmpty(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompoundFileCheckTest,
    ::testing::Values(
        CompoundCase{"SoundWorkbook", Statement, true},
        CompoundCase{"NameOfFullLength", [] { return WithNameLength(64); }, true},
        CompoundCase{"NameLongerThanItsEntry", [] { return WithNameLength(0xFFFF); }, false},
        CompoundCase{"NotACompoundFile", [] { return QByteArray("Date,Amount\n"); }, true},
        CompoundCase{"TruncatedHeader", [] { return Statement().left(100); }, false},
        CompoundCase{"DirectoryOutsideTheFile",
                     [] {
                       QByteArray b = Statement();
                       b[0x30] = char(0x7F);
                       b[0x33] = char(0x01);
                       return b;
                     },
                     false},
        CompoundCase{"OddSectorSize",
                     [] {
                       QByteArray b = Statement();
                       b[0x1E] = 10;
                       return b;
                     },
                     false},
        // A sheet's cell table is sized from its DIMENSION record.
        CompoundCase{"DimensionStatedTwiceInASheet",
                     [] {
                       // The first sheet's end and the second's start become
                       // unknown records, so both DIMENSIONs fall in one sheet.
                       return WithStreamBytes(kFirstSheetEnd,
                                              QByteArray("\xFF\x7F\0\0\xFF\x7F", 6));
                     },
                     false},
        CompoundCase{"RowsBeyondTheFormat",
                     [] {
                       return WithStreamBytes(kFirstDimension + 8,
                                              QByteArray("\x71\x11\x01\x00", 4)); // 70001
                     },
                     false},
        CompoundCase{"ColumnsBeyondTheFormat",
                     [] {
                       return WithStreamBytes(kFirstDimension + 14,
                                              QByteArray("\x01\x01", 2)); // 257
                     },
                     false},
        CompoundCase{"LargestSheetTheFormatHolds",
                     [] {
                       return WithStreamBytes(kFirstDimension + 8,
                                              QByteArray("\0\0\x01\0\0\0\0\x01", 8));
                     },
                     true},
        CompoundCase{"DimensionCutShort",
                     [] { return WithStreamBytes(kFirstDimension + 2, QByteArray("\x04", 1)); },
                     false},
        CompoundCase{"RecordLongerThanTheFormatAllows",
                     [] {
                       // The first sheet's DIMENSION record claims 8225 bytes.
                       return WithStreamBytes(kFirstDimension + 2, QByteArray("\x21\x20", 2));
                     },
                     false},
        CompoundCase{"DimensionStatedTwiceInAStreamClaimingMore",
                     [] {
                       // The directory entry of the workbook stream (entry 1
                       // of the directory in sector 9) claims 1 MB.
                       QByteArray b =
                           WithStreamBytes(kFirstSheetEnd, QByteArray("\xFF\x7F\0\0\xFF\x7F", 6));
                       b.replace(512 + 9 * 512 + 128 + 0x78, 4, QByteArray("\0\0\x10\0", 4));
                       return b;
                     },
                     false},
        CompoundCase{"SmallWorkbook", [] { return SmallStatement(false); }, true},
        CompoundCase{"DimensionStatedTwiceInASmallWorkbook", [] { return SmallStatement(true); },
                     false},
        CompoundCase{"FuzzFoundDimensionAfterSheetDamage",
                     [] {
                       return ReadAll(QStringLiteral(LEDGRIX_TEST_DATA_DIR
                                                     "/fuzz-regressions/fuzz_xls/"
                                                     "freexl-stated-dimensions-leak.xls"));
                     },
                     false}),
    CaseName());

// The small compound file is one the BIFF reader reads like the original.
TEST(SmallCompoundFileTest, ReadsLikeTheStatementWorkbook) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("small.xls")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(SmallStatement(false));
  f.close();
  const TWorkbookResult small = ReadWorkbookAsText(f.fileName(), QLatin1Char(','));
  const TWorkbookResult large = ReadWorkbookAsText(
      QStringLiteral(LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls"), QLatin1Char(','));
  ASSERT_TRUE(small.Ok) << small.Error.toStdString();
  EXPECT_EQ(small.Lines, large.Lines);
}

} // namespace
