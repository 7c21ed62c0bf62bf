// The XLS cell reader on workbook streams written record by record: every
// kind of cell record, strings that run on into CONTINUE records, number
// formats, the active sheet, older BIFF5 workbooks and damaged streams.
#include "import/BiffReader.h"

#include "BiffStreamFixture.h"
#include "TestUtil.h"

#include <map>

using namespace biff;

namespace {

// The cells of a sheet as "row,column" -> text or number.
std::map<std::pair<int, int>, QString> CellTexts(const TBiffSheet &sheet) {
  // The key is a pair of row and column, so comparing two maps ignores the order in which the
  // cells were read. If two cells share a position, the later one replaces the earlier.
  std::map<std::pair<int, int>, QString> out;
  for (const TBiffCell &c : sheet.Cells) {
    // Stays empty for a kind that no case below handles; the cell is entered in the map all the
    // same.
    QString v;
    switch (c.Kind) {
    case TBiffValue::Text:
      v = c.Text;
      break;
    case TBiffValue::Error:
      // The prefix keeps an error cell apart from a text cell that holds the same characters, such
      // as "#N/A".
      v = QStringLiteral("error ") + c.Text;
      break;
    case TBiffValue::Boolean:
      v = c.Number != 0 ? QStringLiteral("true") : QStringLiteral("false");
      break;
    case TBiffValue::Number:
      // Fifteen significant digits hide the rounding noise of a double: 1234 / 100 prints as
      // 12.34, and a whole number prints without a decimal point.
      v = QString::number(c.Number, 'g', 15);
      break;
    }
    out[{c.Row, c.Column}] = v;
  }
  return out;
}

// Puts the eight-byte header of a shared string table, the total and the unique count, before the
// strings. Both counts get the same value here.
QByteArray Sst(const QByteArray &strings, int count) {
  return U32(quint32(count)) + U32(quint32(count)) + strings;
}

} // namespace

TEST(BiffReaderTest, ReadsEveryKindOfCell) {
  // Two shared strings, index 0 in one-byte and index 1 in two-byte characters. The cells in row 0
  // refer to them by index.
  const QByteArray globals =
      Record(0x00FC, Sst(Str(QStringLiteral("Date")) + Str(QStringLiteral("Дата"), true), 2));
  QByteArray cells;
  cells += Record(0x00FD, Cell(0, 0) + U32(0));                             // shared string
  cells += Record(0x00FD, Cell(0, 1) + U32(1));                             // wide one
  // Index 7 lies outside the table of two, so the cell is dropped: the expected map has no entry
  // for (0, 2).
  cells += Record(0x00FD, Cell(0, 2) + U32(7));                             // no such string
  cells += Record(0x0204, Cell(1, 0) + Str(QStringLiteral("Café"), false)); // LABEL
  cells += Record(0x0203, Cell(1, 1) + F64(-12.5));                         // NUMBER
  // In an RK value bit 1 marks an integer, bit 0 asks for a division by 100, and the upper 30 bits
  // hold the number. Here that gives 1234.
  cells += Record(0x027E, Cell(1, 2) + U32((1234u << 2) | 2));              // RK integer
  // Both low bits are set, so the stored 1234 is divided by 100 and reads as 12.34.
  cells += Record(0x027E, Cell(1, 3) + U32((1234u << 2) | 3));              // RK integer / 100
  // With both low bits clear, the value is the upper half of a double whose other bits are zero:
  // 0x3FF80000 gives 1.5.
  cells += Record(0x027E, Cell(1, 4) + U32(0x3FF80000u));                   // RK float 1.5
  // The 32 bits are 0xFFFFFFE2. Taking the number out must keep the sign; a shift that fills with
  // zeros would give a large positive number instead of -8.
  cells += Record(0x027E, Cell(1, 5) + U32(quint32(-8) << 2 | 2));          // negative RK
  // The layout is row 2, first column 1, then a format index and an RK value for each column, and
  // at the end the last column, 2. The values read as 5 and 6.
  cells += Record(0x00BD, U16(2) + U16(1) + U16(0) + U32((5u << 2) | 2) + U16(0) +
                              U32((6u << 2) | 2) + U16(2));        // MULRK, columns 1 and 2
  // The first byte is the value and the second tells its kind: 0 for a boolean, 1 for an error
  // code.
  cells += Record(0x0205, Cell(3, 0) + QByteArray("\x01\x00", 2)); // BOOLERR true
  cells += Record(0x0205, Cell(3, 1) + QByteArray("\x2A\x01", 2)); // BOOLERR #N/A
  // FORMULA results: a number, a text in the STRING record after it (with an
  // unrelated record between), a boolean, an error and an empty text.
  const QByteArray tail = U16(0) + U32(0) + U16(0);
  cells += Record(0x0006, Cell(4, 0) + F64(3.25) + tail);
  // 0xFFFF in the last two bytes of the result says that it is no number. The first byte then
  // gives the kind: 0 text, 1 boolean, 2 error, 3 empty. For a boolean or an error the third byte
  // holds the value, so 7 below becomes #DIV/0!.
  cells += Record(0x0006, Cell(4, 1) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + tail);
  cells += Record(0x04BC, QByteArray(8, '\0'));
  cells += Record(0x0207, Str(QStringLiteral("from formula")));
  cells += Record(0x0006, Cell(4, 2) + QByteArray("\x01\0\x01\0\0\0\xFF\xFF", 8) + tail);
  cells += Record(0x0006, Cell(4, 3) + QByteArray("\x02\0\x07\0\0\0\xFF\xFF", 8) + tail);
  // An empty result is expected to leave no cell behind, so (4, 4) is absent from the expected
  // map.
  cells += Record(0x0006, Cell(4, 4) + QByteArray("\x03\0\0\0\0\0\xFF\xFF", 8) + tail);
  // The text for (4, 1) has already been delivered. This one must neither replace it nor attach
  // itself to the formula just before it.
  cells += Record(0x0207, Str(QStringLiteral("orphan"))); // no formula waits for it
  const TBiffSheet sheet = ReadBiffSheet(Workbook(globals, {{QStringLiteral("S"), cells}}));
  ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
  EXPECT_EQ(sheet.SheetName, QStringLiteral("S"));
  const std::map<std::pair<int, int>, QString> expected{
      {{0, 0}, QStringLiteral("Date")}, {{0, 1}, QStringLiteral("Дата")},
      {{1, 0}, QStringLiteral("Café")}, {{1, 1}, QStringLiteral("-12.5")},
      {{1, 2}, QStringLiteral("1234")}, {{1, 3}, QStringLiteral("12.34")},
      {{1, 4}, QStringLiteral("1.5")},  {{1, 5}, QStringLiteral("-8")},
      {{2, 1}, QStringLiteral("5")},    {{2, 2}, QStringLiteral("6")},
      {{3, 0}, QStringLiteral("true")}, {{3, 1}, QStringLiteral("error #N/A")},
      {{4, 0}, QStringLiteral("3.25")}, {{4, 1}, QStringLiteral("from formula")},
      {{4, 2}, QStringLiteral("true")}, {{4, 3}, QStringLiteral("error #DIV/0!")}};
  // Comparing whole maps also catches cells that should not exist, such as (0, 2) and (4, 4).
  EXPECT_EQ(CellTexts(sheet), expected);
}

// Shared strings run on into CONTINUE records; a string split there goes on
// behind a flags byte that may switch between one- and two-byte characters.
TEST(BiffReaderTest, SharedStringsAcrossContinueRecords) {
  const QByteArray first = Str(QStringLiteral("Withdrawal"));
  // "Ein" + "zahlung €": the first part in one-byte characters, the rest
  // (after the break) in two-byte ones.
  const QByteArray split = U16(13) + QByteArray(1, '\0') + Chars(QStringLiteral("Ein"), false);
  const QByteArray rest = QByteArray(1, '\x01') + Chars(QStringLiteral("zahlung €!"), true);
  const QByteArray third = Str(QStringLiteral("Saldo"));
  // "Saldo" directly follows the split string. A wrong count of the characters or of their width
  // would shift its start, so it also proves that the reader ended in the right place.
  const QByteArray globals = Record(0x00FC, Sst(first + split, 3)) + Record(0x003C, rest + third);
  QByteArray cells;
  for (int i = 0; i < 3; ++i)
    cells += Record(0x00FD, Cell(i, 0) + U32(quint32(i)));
  const TBiffSheet sheet = ReadBiffSheet(Workbook(globals, {{QStringLiteral("S"), cells}}));
  ASSERT_TRUE(sheet.Ok);
  const std::map<std::pair<int, int>, QString> expected{{{0, 0}, QStringLiteral("Withdrawal")},
                                                        {{1, 0}, QStringLiteral("Einzahlung €!")},
                                                        {{2, 0}, QStringLiteral("Saldo")}};
  EXPECT_EQ(CellTexts(sheet), expected);
}

// Rich-text runs and extension data after a string's characters are skipped.
TEST(BiffReaderTest, RichStringsKeepTheirText) {
  // Flags 0x0C announce both extras: one formatting run of four bytes and four bytes of extension
  // data. Their counts stand before the characters, the data itself after them, so eight bytes
  // must be skipped before "next" begins.
  const QByteArray rich = U16(3) + QByteArray(1, '\x0C') + U16(1) + U32(4) +
                          Chars(QStringLiteral("abc"), false) + U32(0) + U32(0);
  const QByteArray globals = Record(0x00FC, Sst(rich + Str(QStringLiteral("next")), 2));
  const QByteArray cells =
      Record(0x00FD, Cell(0, 0) + U32(0)) + Record(0x00FD, Cell(0, 1) + U32(1));
  const TBiffSheet sheet = ReadBiffSheet(Workbook(globals, {{QStringLiteral("S"), cells}}));
  ASSERT_TRUE(sheet.Ok);
  const std::map<std::pair<int, int>, QString> expected{{{0, 0}, QStringLiteral("abc")},
                                                        {{0, 1}, QStringLiteral("next")}};
  EXPECT_EQ(CellTexts(sheet), expected);
}

TEST(BiffReaderTest, FormatsOfEveryCellAreKept) {
  // An XF record holds a font index, a format index and, here, 16 zero bytes. Its position among
  // the XF records is the number that cells refer to.
  const QByteArray globals = Record(0x0022, U16(1)) + // the 1904 date system
                             Record(0x041E, U16(164) + Str(QStringLiteral("dd.mm.yyyy"))) +
                             Record(0x00E0, U16(0) + U16(0) + QByteArray(16, '\0')) +
                             Record(0x00E0, U16(0) + U16(164) + QByteArray(16, '\0')) +
                             Record(0x00E0, U16(0) + U16(14) + QByteArray(16, '\0'));
  // The third argument is the cell's XF index. The cell leads to XF 1, from there to format 164
  // and so to "dd.mm.yyyy".
  const QByteArray cells = Record(0x0203, Cell(0, 0, 1) + F64(40000));
  const TBiffSheet sheet = ReadBiffSheet(Workbook(globals, {{QStringLiteral("S"), cells}}));
  ASSERT_TRUE(sheet.Ok);
  EXPECT_TRUE(sheet.Date1904);
  // The order must match that of the records, because cells look up their format by position.
  // Format 14 is built in and needs no FORMAT record.
  EXPECT_EQ(sheet.XfFormats, (std::vector<int>{0, 164, 14}));
  EXPECT_EQ(sheet.FormatCodes.value(164), QStringLiteral("dd.mm.yyyy"));
  ASSERT_EQ(sheet.Cells.size(), 1u);
  EXPECT_EQ(sheet.Cells[0].Xf, 1);
}

struct ActiveSheetCase {
  const char *name;
  // Counts from zero over all tabs, the chart included: 0 is Chart, 1 is First and 2 is Second.
  int activeTab;
  QString expected;
};

class BiffActiveSheetTest : public ::testing::TestWithParam<ActiveSheetCase> {};

// The sheet shown when the workbook was saved is read; a chart or a tab that
// does not exist gives the first worksheet.
TEST_P(BiffActiveSheetTest, ReadsTheActiveWorksheet) {
  // The index of the active tab stands at offset 10 of the 18-byte WINDOW1 record.
  const QByteArray window = Record(
      0x003D, QByteArray(10, '\0') + U16(quint32(GetParam().activeTab)) + QByteArray(6, '\0'));
  // A chart embedded in a worksheet is a substream with its own BOF and EOF. Its cell must not
  // count as one of the sheet's, and its EOF must not end the sheet, since "first" comes after it.
  const QByteArray chartPart = Record(0x0809, U16(0x0600) + U16(0x0020) + QByteArray(12, '\0')) +
                               Record(0x0204, Cell(0, 0) + Str(QStringLiteral("inner"))) +
                               Record(0x000A, QByteArray());
  const TBiffSheet sheet = ReadBiffSheet(Workbook(
      window,
      {{QStringLiteral("Chart"), Record(0x0204, Cell(0, 0) + Str(QStringLiteral("chart"))), 2},
       {QStringLiteral("First"),
        chartPart + Record(0x0204, Cell(0, 0) + Str(QStringLiteral("first")))},
       {QStringLiteral("Second"), Record(0x0204, Cell(0, 0) + Str(QStringLiteral("second")))}}));
  ASSERT_TRUE(sheet.Ok);
  // Exactly one cell proves that "inner" was left out and that the tabs were not mixed.
  ASSERT_EQ(sheet.Cells.size(), 1u);
  EXPECT_EQ(sheet.Cells[0].Text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BiffActiveSheetTest,
    ::testing::Values(ActiveSheetCase{"SecondTab", 2, QStringLiteral("second")},
                      ActiveSheetCase{"FirstWorksheet", 1, QStringLiteral("first")},
                      ActiveSheetCase{"ChartTabGivesFirstWorksheet", 0, QStringLiteral("first")},
                      ActiveSheetCase{"MissingTabGivesFirstWorksheet", 9, QStringLiteral("first")}),
    CaseName());

// Excel 95 workbooks keep their strings as bytes of the workbook's code page.
TEST(BiffReaderTest, Biff5StringsInTheirCodePage) {
  // The code page must be known before byte strings can be decoded. The format text has a one-byte
  // length, 8, and no flags byte.
  const QByteArray globals =
      Record(0x0042, U16(1251)) + Record(0x041E, U16(164) + QByteArray(1, '\x08') + "DD.MM.YY");
  // "Приход" in Windows-1251.
  const QByteArray word("\xCF\xF0\xE8\xF5\xEE\xE4", 6);
  // In this layout the characters follow the two-byte length directly. Read as BIFF8, the first
  // letter would be taken for a flags byte. RK cells look the same in both.
  const QByteArray cells =
      Record(0x0204, Cell(0, 0) + U16(6) + word) + Record(0x027E, Cell(0, 1) + U32((7u << 2) | 2));
  const TBiffSheet sheet =
      ReadBiffSheet(Workbook(globals, {{QStringLiteral("Лист"), cells}}, 0x0500));
  ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
  EXPECT_EQ(sheet.FormatCodes.value(164), QStringLiteral("DD.MM.YY"));
  const std::map<std::pair<int, int>, QString> expected{{{0, 0}, QStringLiteral("Приход")},
                                                        {{0, 1}, QStringLiteral("7")}};
  EXPECT_EQ(CellTexts(sheet), expected);
}

struct DamagedCase {
  const char *name;
  QByteArray stream;
  // Kept apart from the cell count because a damaged workbook may still be accepted with fewer
  // cells, or with none.
  bool ok;
  int cells;
};

class BiffDamagedTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(BiffDamagedTest, ReadsWhatIsThereOrRefuses) {
  const TBiffSheet sheet = ReadBiffSheet(GetParam().stream);
  EXPECT_EQ(sheet.Ok, GetParam().ok) << sheet.Error.toStdString();
  // An error text must be there exactly when the stream is refused.
  EXPECT_EQ(sheet.Error.isEmpty(), GetParam().ok);
  EXPECT_EQ(int(sheet.Cells.size()), GetParam().cells);
}

namespace {

// The number comes last, so cutting eight bytes off the end damages its record and leaves the
// shared string cell whole: one cell remains.
QByteArray TwoCellSheet() {
  return Workbook(Record(0x00FC, Sst(Str(QStringLiteral("a")), 1)),
                  {{QStringLiteral("S"),
                    Record(0x00FD, Cell(0, 0) + U32(0)) + Record(0x0203, Cell(0, 1) + F64(2))}});
}

} // namespace

// Streams that are no BIFF, too old, encrypted or without a reachable sheet are refused. Damage
// inside single records costs just the cells concerned: a string of 60000 characters with three
// bytes behind it gives no cell, and neither does index 5 when the table claims a million strings
// but holds one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BiffDamagedTest,
    ::testing::Values(
        DamagedCase{"Sound", TwoCellSheet(), true, 2}, DamagedCase{"Empty", QByteArray(), false, 0},
        DamagedCase{"NotBiff", QByteArray("Date,Amount\n"), false, 0},
        DamagedCase{"OlderBiff", Record(0x0809, U16(0x0400) + U16(0x0005)), false, 0},
        DamagedCase{"Encrypted",
                    Workbook(Record(0x002F, QByteArray(6, '\0')), {{QStringLiteral("S"), {}}}),
                    false, 0},
        DamagedCase{"CutInTheLastRecord", TwoCellSheet().chopped(8), true, 1},
        DamagedCase{"SheetPositionBeyondTheStream",
                    [] {
                      QByteArray b = TwoCellSheet();
                      // 0x0085, low byte first, is the id of the BOUNDSHEET record. The search
                      // takes the first match, so these two bytes must not occur earlier in the
                      // stream.
                      const qsizetype at = b.indexOf(QByteArray("\x85\x00", 2));
                      // The four-byte record header is skipped; the next four bytes are the
                      // position of the sheet's substream.
                      b.replace(at + 4, 4, U32(0x7FFFFFFF));
                      return b;
                    }(),
                    false, 0},
        DamagedCase{"SharedStringCountLargerThanItsStrings",
                    Workbook(Record(0x00FC, U32(1000000) + U32(1000000) + Str(QStringLiteral("a"))),
                             {{QStringLiteral("S"), Record(0x00FD, Cell(0, 0) + U32(5))}}),
                    true, 0},
        DamagedCase{"StringLongerThanItsRecord",
                    Workbook({}, {{QStringLiteral("S"),
                                   Record(0x0204, Cell(0, 0) + U16(60000) + QByteArray(3, 'x'))}}),
                    true, 0},
        DamagedCase{"CellRecordsCutShort",
                    Workbook({}, {{QStringLiteral("S"), Record(0x0203, Cell(0, 0)) +
                                                            Record(0x027E, Cell(0, 1)) +
                                                            Record(0x00BD, U16(0))}}),
                    true, 0},
        DamagedCase{"NoSheet", Workbook({}, {}), false, 0}),
    CaseName());
