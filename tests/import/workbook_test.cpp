/*
 * Builds small XLSX packages with libzip in a temporary folder, reads them through
 * ReadWorkbookAsText and compares the delimited lines, or checks that a bad package is refused
 * without any output. The XML constants and helpers supply the package parts, and the
 * parameterized cases combine them so that each package holds just what its case needs. One test
 * reads a stored XLS file instead. The remaining tests call the date-format, number and date
 * helpers directly, without a workbook.
 */
#include "import/WorkbookReader.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <utility>
#include <vector>

namespace {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip package with the given parts, the way a spreadsheet program
// stores an XLSX workbook.
QString WritePackage(const QTemporaryDir &dir, const QString &name, const Parts &parts) {
  // The extension comes from the caller, so a package can be given a name that does not match its
  // content.
  const QString path = dir.filePath(name);
  int err = 0;
  zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  // The sources do not copy their data, and libzip reads it only in zip_close. The vector
  // therefore has to live until the archive is closed, and the final 0 passed to zip_source_buffer
  // leaves freeing the memory to it.
  std::vector<QByteArray> keep;
  keep.reserve(parts.size());
  for (const auto &[part, content] : parts) {
    keep.push_back(content);
    zip_source_t *src = zip_source_buffer(z, keep.back().constData(),
                                          static_cast<zip_uint64_t>(keep.back().size()), 0);
    zip_file_add(z, part.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
  }
  // This is where the parts are really written. The checks are EXPECT because the ASSERT macros
  // return without a value and cannot be used in a function that returns a QString.
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

// Only the first accepted case includes this part. The other accepted packages leave it out, so
// the reader has to find xl/workbook.xml without it.
const QByteArray kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The extra XML goes before the sheet list, which is where the workbook schema puts workbookPr and
// bookViews.
QByteArray Workbook(const char *extra, const char *sheets) {
  return QByteArray(
             R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
         extra + "<sheets>" + sheets + "</sheets></workbook>";
}

// The targets use both allowed forms: rId7 is relative to the folder of the workbook part, rId8
// starts at the package root, and both end in xl/worksheets. The shared strings and styles stay
// listed even for packages that lack those parts.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/>
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/summary.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// A cell's s attribute is a zero-based position in cellXfs, not a format number. So s="1" selects
// built-in date format 14, s="2" the custom format 164 with its escaped dots, and s="3" the number
// format 4.
const QByteArray kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="dd\.mm\.yyyy;@"/></numFmts>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="4"/></cellXfs></styleSheet>)";

// Entry 2 is split into two formatted runs that must be joined to "Café, Zürich". The x in rPh is
// a phonetic hint and must not appear in the cell text.
const QByteArray kShared =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>Date</t></si><si><t>Payee</t></si><si><r><t>Caf</t></r><r><t>é, Zürich</t></r><rPh><t>x</t></rPh></si></sst>)";

QByteArray Sheet(const char *rows) {
  return QByteArray(
             R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
         rows + "</sheetData></worksheet>";
}

struct XlsxCase {
  const char *name;
  Parts parts;
  QStringList expected;
};

class XlsxReaderTest : public ::testing::TestWithParam<XlsxCase> {};

// The comma is the delimiter, so texts that contain it must come back in quotes, and quotes inside
// a text are doubled.
TEST_P(XlsxReaderTest, ActiveSheetBecomesDelimitedText) {
  QTemporaryDir dir;
  const QString path = WritePackage(dir, QStringLiteral("book.xlsx"), GetParam().parts);
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(','));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Lines, GetParam().expected);
}

// Row 2 turns serial 45356 into 2024/03/05 and rounds -12.300000000000001 to -12.3. In row 4 the
// half day of 45357.5 is dropped, and the formula cell supplies its stored value instead of its
// formula. Row 3 does not exist in the XML, and the expected result has no blank line for it.
const char *kDataRows =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>
<row r="2"><c r="A2" s="1"><v>45356</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="3"><v>-12.300000000000001</v></c></row>
<row r="4"><c r="A4" s="2"><v>45357.5</v></c><c r="B4" t="str"><f>X</f><v>Say "hi"</v></c><c r="C4"><v>1500</v></c></row>)";

// In the first case activeTab="1" counts from zero, so the second listed sheet is read and "wrong
// sheet" must not show up. In the second case there is no active tab and the first sheet is used.
// Its date system makes serial 0 the day 1904/01/01. Cells without a reference follow one another
// from column A, while C2 leaves two empty fields before the 7. Rows with fewer cells are filled
// up to three columns, which gives "TRUE,," for the last one.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxReaderTest,
    ::testing::Values(
        XlsxCase{
            "SharedStringsStylesAndActiveTab",
            {{"_rels/.rels", kRels},
             {"xl/workbook.xml",
              Workbook(
                  R"(<bookViews><workbookView activeTab="1"/></bookViews>)",
                  R"(<sheet name="Summary" sheetId="1" r:id="rId8"/><sheet name="Data" sheetId="2" r:id="rId7"/>)")},
             {"xl/_rels/workbook.xml.rels", kWorkbookRels},
             {"xl/sharedStrings.xml", kShared},
             {"xl/styles.xml", kStyles},
             {"xl/worksheets/summary.xml",
              Sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row>)")},
             {"xl/worksheets/data.xml", Sheet(kDataRows)}},
            {QStringLiteral("Date,Payee,Amount"),
             QStringLiteral("2024/03/05,\"Café, Zürich\",-12.3"),
             QStringLiteral("2024/03/06,\"Say \"\"hi\"\"\",1500")}},
        XlsxCase{
            "FirstSheetWithoutSharedStringsOr1904",
            {{"xl/workbook.xml", Workbook(R"(<workbookPr date1904="1"/>)",
                                          R"(<sheet name="Only" sheetId="1" r:id="rId8"/>)")},
             {"xl/_rels/workbook.xml.rels", kWorkbookRels},
             {"xl/styles.xml", kStyles},
             {"xl/worksheets/summary.xml",
              Sheet(
                  R"(<row><c s="1"><v>0</v></c><c t="inlineStr"><is><t>x</t></is></c></row><row><c r="C2"><v>7</v></c></row><row><c r="A3" t="b"><v>1</v></c></row>)")}},
            {QStringLiteral("1904/01/01,x,"), QStringLiteral(",,7"), QStringLiteral("TRUE,,")}}),
    CaseName());

struct RefusedCase {
  const char *name;
  Parts parts;
};

class XlsxRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// A refusal has to be complete: a reason is given and no lines read before the problem are handed
// out.
TEST_P(XlsxRefusedTest, HostileOrBrokenPackagesAreRefused) {
  QTemporaryDir dir;
  const QString path = WritePackage(dir, QStringLiteral("bad.xlsx"), GetParam().parts);
  TWorkbookLimits limits;
  // 64 KiB is ample for the small XML parts here, while the 1 MiB part of OversizedPart is sixteen
  // times as large.
  limits.MaxPartBytes = 64 * 1024;
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(','), limits);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Error.isEmpty());
  EXPECT_TRUE(r.Lines.isEmpty());
}

// Zeros compress extremely well, so the package on disk stays small although the unpacked part is
// large.
QByteArray Zeros(int n) {
  return QByteArray(n, '\0');
}

// In EntityExpansion &b; stands for eight times ten letters, just 80 characters. That is far below
// the part limit, so the size check cannot be what refuses it. No cell uses that string either.
// ExternalEntity puts its declaration into the sheet itself, and MalformedXml ends with its
// elements still open.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxRefusedTest,
    ::testing::Values(
        RefusedCase{"NoWorkbookPart", {{"hello.txt", "hi"}}},
        RefusedCase{"OversizedPart",
                    {{"xl/workbook.xml", Workbook("", R"(<sheet name="A" r:id="rId8"/>)")},
                     {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                     {"xl/worksheets/summary.xml", Zeros(1024 * 1024)}}},
        RefusedCase{
            "EntityExpansion",
            {{"xl/workbook.xml", Workbook("", R"(<sheet name="A" r:id="rId8"/>)")},
             {"xl/_rels/workbook.xml.rels", kWorkbookRels},
             {"xl/sharedStrings.xml",
              R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><sst><si><t>&b;</t></si></sst>)"},
             {"xl/worksheets/summary.xml", Sheet("")}}},
        RefusedCase{
            "ExternalEntity",
            {{"xl/workbook.xml", Workbook("", R"(<sheet name="A" r:id="rId8"/>)")},
             {"xl/_rels/workbook.xml.rels", kWorkbookRels},
             {"xl/worksheets/summary.xml",
              R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]><worksheet><sheetData><row><c t="inlineStr"><is><t>&x;</t></is></c></row></sheetData></worksheet>)"}}},
        RefusedCase{"MalformedXml",
                    {{"xl/workbook.xml", Workbook("", R"(<sheet name="A" r:id="rId8"/>)")},
                     {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                     {"xl/worksheets/summary.xml", "<worksheet><sheetData><row>"}}}),
    CaseName());

// Covers references beyond the grid. ZZZZZZ1 lies past the last XLSX column, XFD, which is column
// 16384, and row 99999999 lies past the last row. Both cells are dropped while the rest of the
// sheet is still read.
TEST(XlsxReaderTest, FarAwayCellsAreCappedNotPadded) {
  QTemporaryDir dir;
  const QString path = WritePackage(
      dir, QStringLiteral("wide.xlsx"),
      {{"xl/workbook.xml", Workbook("", R"(<sheet name="A" r:id="rId8"/>)")},
       {"xl/_rels/workbook.xml.rels", kWorkbookRels},
       {"xl/worksheets/summary.xml",
        Sheet(
            R"(<row r="1"><c r="A1"><v>1</v></c><c r="ZZZZZZ1"><v>2</v></c></row><row r="2"><c r="A2"><v>3</v></c><c r="XFD2"><v>4</v></c></row><row r="99999999"><c r="A99999999"><v>5</v></c></row>)")}});
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(';'));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  // The third row is gone altogether: neither its cell nor the millions of blank rows before it
  // produce a line.
  ASSERT_EQ(r.Lines.size(), 2);
  // The first row is neither padded to the column of the dropped cell nor to the width of the
  // second row.
  EXPECT_EQ(r.Lines[0], QStringLiteral("1"));
  EXPECT_EQ(r.Lines[1].size(), 16384 + 1); // "3", 16383 separators, "4"
}

// The macro must expand to a string literal, because it is joined with the rest of the path at
// compile time.
TEST(XlsReaderTest, FirstSheetWithDatesNumbersAndAccents) {
  const TWorkbookResult r = ReadWorkbookAsText(
      QStringLiteral(LEDGRIX_TEST_DATA_DIR "/workbook/statement.xls"), QLatin1Char(','));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  // The parentheses around the list are needed: the preprocessor would otherwise split the macro
  // arguments at the commas inside the braces. The empty string is a blank row, which is kept
  // here.
  EXPECT_EQ(r.Lines, (QStringList{QStringLiteral("Date,Description,Amount"),
                                  QStringLiteral("2024/03/05,Café Müller,-12.5"),
                                  QStringLiteral("2024/03/06,\"Salary, March\",2500"), QString(),
                                  QStringLiteral("2024/03/07,\"Quote \"\"here\"\"\",0.3")}));
}

TEST(WorkbookReaderTest, NotAWorkbook) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("x.xls")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 4096 zero bytes carry neither the zip nor the compound file signature, so the name alone must
  // not make this a workbook.
  f.write(QByteArray(4096, '\0'));
  f.close();
  EXPECT_FALSE(ReadWorkbookAsText(f.fileName(), QLatin1Char(',')).Ok);
  // A file that does not exist is reported through the same Ok flag.
  EXPECT_FALSE(
      ReadWorkbookAsText(dir.filePath(QStringLiteral("missing.xlsx")), QLatin1Char(',')).Ok);
}

struct FormatCase {
  const char *name;
  QString code;
  bool isDate;
};

class DateFormatCodeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatCodeTest, Recognised) {
  EXPECT_EQ(IsDateFormatCode(GetParam().code), GetParam().isDate);
}

// Letters count as date parts only outside quotes, so the d and y in " days" do not make a date.
// Escaped dots, a text section after the semicolon and a locale in brackets must not hide a real
// date format.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFormatCodeTest,
    ::testing::Values(
        FormatCase{"DayMonthYear", QStringLiteral("dd/mm/yyyy"), true},
        FormatCase{"EscapedDots", QStringLiteral("dd\\.mm\\.yyyy;@"), true},
        FormatCase{"LocaleBracket", QStringLiteral("[$-409]mmm d, yyyy"), true},
        FormatCase{"General", QStringLiteral("General"), false},
        FormatCase{"Currency", QStringLiteral("\"$\"#,##0.00_);(\"$\"#,##0.00)"), false},
        FormatCase{"AccountingPadding", QStringLiteral("_-* #,##0.00_-;-* #,##0.00_-"), false},
        FormatCase{"QuotedLetters", QStringLiteral("0.00\" days\""), false}),
    CaseName());

TEST(WorkbookTextTest, NumbersAndSerialDates) {
  // The sum is stored as 0.30000000000000004, so printing every digit of the double would not give
  // 0.3.
  EXPECT_EQ(WorkbookNumberText(0.1 + 0.2), QStringLiteral("0.3"));
  EXPECT_EQ(WorkbookNumberText(-1500.0), QStringLiteral("-1500"));
  EXPECT_EQ(WorkbookNumberText(1234.5678), QStringLiteral("1234.5678"));
  EXPECT_EQ(WorkbookDateText(45356, false), QStringLiteral("2024/03/05"));
  // The 1900 system counts a 29 February 1900 that never existed as serial 60. That is why 59 and
  // 61 are neighbouring real days, and why a plain day offset cannot be right on both sides of the
  // gap.
  EXPECT_EQ(WorkbookDateText(59, false), QStringLiteral("1900/02/28"));
  EXPECT_EQ(WorkbookDateText(61, false), QStringLiteral("1900/03/01"));
  EXPECT_EQ(WorkbookDateText(0, true), QStringLiteral("1904/01/01"));
  // Serials outside the range give an empty text. A value such as 1e300 must be rejected before it
  // is converted to an integer, since that conversion is undefined behaviour in C++.
  EXPECT_EQ(WorkbookDateText(-1, false), QString());
  EXPECT_EQ(WorkbookDateText(1e300, false), QString());
}

} // namespace

// An ".xls" that is an XLSX package is read as what it is.
TEST(WorkbookByContentTest, XlsxNamedXls) {
  QTemporaryDir dir;
  const QString path = WritePackage(
      dir, QStringLiteral("really-xlsx.xls"),
      {{"xl/workbook.xml", Workbook("", R"(<sheet name="Only" sheetId="1" r:id="rId8"/>)")},
       {"xl/_rels/workbook.xml.rels", kWorkbookRels},
       {"xl/worksheets/summary.xml",
        Sheet(R"(<row><c t="inlineStr"><is><t>Date</t></is></c></row>)")}});
  // The relationships still name a styles and a shared strings part that this package lacks, and
  // that must not make the read fail.
  const TWorkbookResult r = ReadWorkbookAsText(path, QLatin1Char(','));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Lines, QStringList{QStringLiteral("Date")});
}
