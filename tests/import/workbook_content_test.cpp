// Exports saved under a workbook's name that are something else: delimited
// text, an HTML table or an XML Spreadsheet 2003 document. Each loads as what
// it is.
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"
#include "import/SourceLoading.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns a path inside dir, so the file lasts only as long as the caller's QTemporaryDir. The
// open check is EXPECT because ASSERT cannot be used in a function that returns a value. Leaving
// the function closes the file, which puts the bytes on disk before the caller reads them.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// The byte E9 is "é" only in the charset that the meta tag declares; it is not valid UTF-8 here.
// The last amount carries a thousands separator.
const QByteArray kHtml =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "</head><body><table><tr><td>Date</td><td>Description</td><td>Amount</td></tr>\r\n"
    "<tr><td>01/05/2025</td><td>Caf\xE9 Central</td><td>-5.75</td></tr>\r\n"
    "<tr><td>01/06/2025</td><td>ACME PAYROLL</td><td>2,150.00</td></tr></table></body></html>";

// Holds the same two transactions as the HTML, but with typed cells: ISO dates, and 2150 as a
// plain number. The "é" is UTF-8, as the XML declaration says.
const QByteArray kSpreadsheetXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<Worksheet ss:Name="Statement"><Table>
<Row><Cell><Data ss:Type="String">Date</Data></Cell><Cell><Data ss:Type="String">Description</Data></Cell><Cell><Data ss:Type="String">Amount</Data></Cell></Row>
<Row><Cell><Data ss:Type="DateTime">2025-01-05T00:00:00.000</Data></Cell><Cell><Data ss:Type="String">Café Central</Data></Cell><Cell><Data ss:Type="Number">-5.75</Data></Cell></Row>
<Row><Cell><Data ss:Type="DateTime">2025-01-06T00:00:00.000</Data></Cell><Cell><Data ss:Type="String">ACME PAYROLL</Data></Cell><Cell><Data ss:Type="Number">2150</Data></Cell></Row>
</Table></Worksheet></Workbook>)";

// Semicolons separate the fields and "é" is again the single byte E9, this time with nothing in
// the file to announce the encoding.
const QByteArray kDelimited = "Date;Description;Amount\r\n"
                              "01/05/2025;Caf\xE9 Central;-5.75\r\n"
                              "01/06/2025;ACME PAYROLL;2150.00\r\n";

} // namespace

struct ContentCase {
  const char *name;
  const char *file;
  QByteArray bytes;
  // Kind expected from SourceKindOfFile, which looks at the content and not just at the extension.
  TSourceKind kind;
};

class WorkbookContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(WorkbookContentTest, LoadsAsWhatItIs) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QString::fromLatin1(GetParam().file), GetParam().bytes);
  EXPECT_EQ(SourceKindOfFile(path), GetParam().kind);
  TConversionWorkflow w;
  // The profiles folder lies in the temporary directory, so mappings stored elsewhere are not
  // picked up from it and it vanishes with the test.
  w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
  QDir().mkpath(w.ProfilesFolder);
  // The HTML and delimited sources write 01/05/2025 for 5 January, so the date must be read month
  // first.
  w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
  QStringList messages;
  // Collects what the workflow reports, so that a failed load prints its reasons.
  w.OnMessage = [&messages](TMessageKind, const QString &m) { messages.append(m); };
  ASSERT_TRUE(w.LoadSourceFile(path)) << messages.join(QLatin1Char('\n')).toStdString();
  QList<double> amounts;
  for (const TParsedTransaction *t : w.transactions)
    amounts << t->Amount();
  EXPECT_EQ(amounts, (QList<double>{-5.75, 2150.0}));
  // Guards the index below; the comparison of amounts does not stop the test when it fails.
  ASSERT_FALSE(w.transactions.isEmpty());
  EXPECT_EQ(w.transactions[0]->Payee(), QStringLiteral("Café Central"));
  // The time is 13:00 for every source, even the XML one, whose cell says midnight.
  EXPECT_EQ(w.transactions[0]->Date(), EncodeDate(QDate(2025, 1, 5), QTime(13, 0)));
}

// Markup keeps the workbook kind, while delimited text becomes Text under both workbook
// extensions.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookContentTest,
    ::testing::Values(
        ContentCase{"HtmlTableNamedXls", "export.xls", kHtml, TSourceKind::Excel},
        ContentCase{"SpreadsheetXmlNamedXls", "export.xls", kSpreadsheetXml, TSourceKind::Excel},
        ContentCase{"DelimitedTextNamedXls", "export.xls", kDelimited, TSourceKind::Text},
        ContentCase{"DelimitedTextNamedXlsx", "export.xlsx", kDelimited, TSourceKind::Text}),
    CaseName());

// A CSV name is never second-guessed, and a file that cannot be read keeps
// the kind of its name.
TEST(WorkbookContentTest, NamesOutsideWorkbooksAndUnreadableFilesKeepTheirKind) {
  QTemporaryDir dir;
  EXPECT_EQ(SourceKindOfFile(WriteFile(dir, QStringLiteral("a.csv"), kHtml)), TSourceKind::Text);
  // Nothing is written under this name, so only the extension can decide.
  EXPECT_EQ(SourceKindOfFile(dir.filePath(QStringLiteral("missing.xls"))), TSourceKind::Excel);
}

// A delimited export under another name is read as text; a binary file or
// markup under such a name stays unsupported.
TEST(SourceKindOfFileTest, PlainTextUnderAnotherNameIsText) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(SourceKindOfFile(WriteFile(dir, QStringLiteral("export.dat"),
                                       "K|1|EUR\n|POS|20190311|SHOP|-89.30|\n")),
            TSourceKind::Text);
  // The literal is split because "E" would extend the hex escape, and the length of 10 keeps the
  // three zero bytes at the end.
  EXPECT_EQ(SourceKindOfFile(WriteFile(dir, QStringLiteral("program.dat"),
                                       QByteArray("\x7f"
                                                  "ELF\x02\x01\x01\0\0\0",
                                                  10))),
            TSourceKind::Unsupported);
  // The same bytes load as a workbook under an .xls name.
  EXPECT_EQ(SourceKindOfFile(WriteFile(dir, QStringLiteral("page.htm"), kHtml)),
            TSourceKind::Unsupported);
}
