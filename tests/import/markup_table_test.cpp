// Tables of exports that are markup under a workbook's name: HTML pages and
// XML Spreadsheet 2003 documents.
#include "import/MarkupTableReader.h"

#include "TestUtil.h"

namespace {

// Keeps only the cell texts so that whole tables compare in one step; row numbers are lost here
// and need checks of their own.
std::vector<QStringList> Cells(const std::vector<TMarkupRow> &rows) {
  std::vector<QStringList> out;
  for (const TMarkupRow &r : rows)
    out.push_back(r.Cells);
  return out;
}

// Opens the Workbook element without closing it, so each user appends the rest. The literal starts
// right at the XML declaration because nothing, not even a line break, may come before it. The
// default namespace and the ss prefix are bound to the same name, since elements here go without
// the prefix while attributes carry it.
const QByteArray kSpreadsheetHead =
    R"(<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)";

} // namespace

struct KindCase {
  const char *name;
  QByteArray data;
  TMarkupKind kind;
};

class MarkupKindTest : public ::testing::TestWithParam<KindCase> {};

// The kind is decided from the bytes alone. A byte-order mark and blanks before the first tag do
// not hide a page, a table needs no surrounding html element, and a "<5>" inside delimited text
// does not make it markup.
TEST_P(MarkupKindTest, ByContent) {
  EXPECT_EQ(DetectMarkupTable(GetParam().data), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupKindTest,
    ::testing::Values(
        KindCase{"Html", "\xEF\xBB\xBF  <html><body><table><tr><td>x</td></tr></table>",
                 TMarkupKind::Html},
        KindCase{"BareTable", "<table border=1><tr><td>x</td></tr></table>", TMarkupKind::Html},
        KindCase{"SpreadsheetXml", kSpreadsheetHead + "</Workbook>", TMarkupKind::SpreadsheetXml},
        KindCase{"DelimitedText", "Date;Amount\n01.02.2020;<5>\n", TMarkupKind::None},
        KindCase{"Empty", "", TMarkupKind::None}),
    CaseName());

TEST(HtmlTableTest, RowsOfCellsWithEntitiesSpansAndBreaks) {
  // The row tags inside the script and the comment must not produce rows. Further down, cells and
  // a row are left unclosed, so the next td or the closing tr has to end them.
  const QString html = QStringLiteral(
      "<html><head><style>td { color: red }</style><script>var t = '<tr><td>no</td>';</script>"
      "</head><body><!-- <tr><td>comment</td></tr> -->"
      "<TABLE><TR><TH>Date</TH><th colspan=\"2\">Description</th><th>Amount</th></TR>\n"
      "<tr><td>05.03.2024</td><td>Caf&eacute; M&uuml;ller &amp; Co</td><td>Card<br>1234</td>"
      "<td>-12,50&nbsp;&euro;</td></tr>"
      "<tr><td>06.03.2024<td>Salary,\n   March<td><td>2&#46;500,00</tr></TABLE></body></html>");
  std::vector<TMarkupRow> rows;
  ASSERT_TRUE(ReadHtmlTableRows(html, rows));
  // The colspan of 2 adds one empty cell after "Description", which keeps "Amount" in the fourth
  // column above its values. A br becomes a blank, a line break with indentation shrinks to one
  // blank, and "2&#46;500,00" decodes to "2.500,00".
  const std::vector<QStringList> expected{
      {QStringLiteral("Date"), QStringLiteral("Description"), QString(), QStringLiteral("Amount")},
      {QStringLiteral("05.03.2024"), QStringLiteral("Café Müller & Co"),
       QStringLiteral("Card 1234"), QStringLiteral("-12,50 €")},
      {QStringLiteral("06.03.2024"), QStringLiteral("Salary, March"), QString(),
       QStringLiteral("2.500,00")}};
  EXPECT_EQ(Cells(rows), expected);
}

TEST(HtmlTableTest, PageWithoutTableRows) {
  std::vector<TMarkupRow> rows;
  // False means that no table row was found, which is how a page holding only text is told apart
  // from a table.
  EXPECT_FALSE(ReadHtmlTableRows(QStringLiteral("<html><body><p>No data</p></body></html>"), rows));
  // A page cut short keeps the row it was in.
  ASSERT_TRUE(ReadHtmlTableRows(QStringLiteral("<table><tr><td>cut"), rows));
  EXPECT_EQ(Cells(rows), std::vector<QStringList>{QStringList{QStringLiteral("cut")}});
}

TEST(SpreadsheetXmlTest, ActiveSheetCellsByIndexDatesAndMerges) {
  // ActiveSheet counts from 0, so 1 selects the second sheet, "Data", and the text in "Notes" must
  // not appear. The ss:Index attributes count from 1 and skip positions: the second Row element is
  // sheet row 3, and a cell with index 3 leaves the second cell empty.
  const QByteArray xml = kSpreadsheetHead + R"(
<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><ActiveSheet>1</ActiveSheet></ExcelWorkbook>
<Worksheet ss:Name="Notes"><Table><Row><Cell><Data ss:Type="String">not this one</Data></Cell></Row></Table></Worksheet>
<Worksheet ss:Name="Data"><Table>
 <Row><Cell ss:MergeAcross="1"><Data ss:Type="String">Statement</Data></Cell><Cell><Data ss:Type="String">EUR</Data></Cell></Row>
 <Row ss:Index="3"><Cell><Data ss:Type="String">Date</Data></Cell><Cell><Data ss:Type="String">Amount</Data></Cell></Row>
 <Row><Cell><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell><Cell ss:Index="3"><Data ss:Type="Number">-12.5</Data></Cell></Row>
 <Row><Cell><Data ss:Type="String"><B>Bold</B> text</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell></Row>
</Table></Worksheet></Workbook>)";
  std::vector<TMarkupRow> rows;
  QString error;
  ASSERT_TRUE(ReadSpreadsheetXmlRows(xml, rows, error)) << error.toStdString();
  // MergeAcross="1" adds one empty cell after "Statement". A DateTime at midnight is written as a
  // date with slashes, Boolean 1 as "TRUE", and text split by inline markup is joined to "Bold
  // text".
  const std::vector<QStringList> expected{
      {QStringLiteral("Statement"), QString(), QStringLiteral("EUR")},
      {QStringLiteral("Date"), QStringLiteral("Amount")},
      {QStringLiteral("2024/03/05"), QString(), QStringLiteral("-12.5")},
      {QStringLiteral("Bold text"), QStringLiteral("TRUE")}};
  EXPECT_EQ(Cells(rows), expected);
  // The skipped sheet row 2 yields no entry, so four rows come back. ASSERT stops the test here if
  // the count is wrong, before the rows are indexed.
  ASSERT_EQ(rows.size(), 4u);
  // Index is the sheet row counted from 0, so ss:Index="3" gives 2. The row after it has no index
  // of its own and continues with 3.
  EXPECT_EQ(rows[1].Index, 2);
  EXPECT_EQ(rows[2].Index, 3);
}

// ActiveSheet 5 points past the single sheet; the reader falls back to the first one and does not
// fail.
TEST(SpreadsheetXmlTest, MissingActiveSheetGivesTheFirst) {
  const QByteArray xml = kSpreadsheetHead + R"(
<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><ActiveSheet>5</ActiveSheet></ExcelWorkbook>
<Worksheet ss:Name="Only"><Table><Row><Cell><Data ss:Type="String">first</Data></Cell></Row></Table></Worksheet></Workbook>)";
  std::vector<TMarkupRow> rows;
  QString error;
  ASSERT_TRUE(ReadSpreadsheetXmlRows(xml, rows, error));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Cells, QStringList{QStringLiteral("first")});
}

struct BrokenXmlCase {
  const char *name;
  QByteArray xml;
};

class SpreadsheetXmlRefusedTest : public ::testing::TestWithParam<BrokenXmlCase> {};

// A refusal has three parts: false, a message to show, and no rows left behind, so a caller cannot
// mistake a partly read table for a result.
TEST_P(SpreadsheetXmlRefusedTest, Refused) {
  std::vector<TMarkupRow> rows;
  QString error;
  EXPECT_FALSE(ReadSpreadsheetXmlRows(GetParam().xml, rows, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(rows.empty());
}

// The three inputs fail for different reasons: a Row closed by the wrong tag, a document type
// declaration in otherwise well-formed XML, and a well-formed workbook without any sheet.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetXmlRefusedTest,
    ::testing::Values(
        BrokenXmlCase{"Malformed", kSpreadsheetHead + "<Worksheet><Table><Row></Table>"},
        BrokenXmlCase{"DocumentType",
                      "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY a \"aaaa\">]>"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                      "<Worksheet><Table><Row><Cell><Data>&a;</Data></Cell></Row></Table>"
                      "</Worksheet></Workbook>"},
        BrokenXmlCase{"NoWorksheet", kSpreadsheetHead + "</Workbook>"}),
    CaseName());
