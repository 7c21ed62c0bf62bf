// Rows a statement shows but has not booked: rows a workbook hides, rows
// without a date that mark themselves pending (left out, and listed in the
// read report), and rows whose date cell says "Pending" (kept, with the
// statement's latest date and a doubt naming them).
#include "app/Workflow.h"

#include "import/ReadReport.h"
#include "model/ParsedTransaction.h"

#include "infra/Types.h"

#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// A one-sheet XLSX package whose sheet has these rows.
QString WriteSheet(const QTemporaryDir &dir, const QByteArray &rows) {
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  int err = 0;
  zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  const QList<QPair<const char *, QByteArray>> parts = {
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/></Relationships>)"},
      {"xl/worksheets/data.xml",
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>"}};
  for (const auto &[name, content] : parts) {
    zip_source_t *src = zip_source_buffer(z, content.constData(), content.size(), 0);
    zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
  }
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

QByteArray Row(int r, const char *date, const char *text, const char *amount,
               const char *attributes = "") {
  const QByteArray n = QByteArray::number(r);
  return "<row r=\"" + n + "\"" + attributes + "><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" +
         date + "</t></is></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + text +
         "</t></is></c><c r=\"C" + n + "\"><v>" + amount + "</v></c></row>";
}

const QByteArray kHeading =
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c><c r="B1" t="inlineStr"><is><t>Description</t></is></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>)";

struct UnbookedCase {
  const char *name;
  bool workbook;
  QByteArray content;
  QList<double> amounts;
  QList<TLeftOutRow> leftOut;
  QDate pendingDate; // the date of the first row kept, when set
  int pendingDoubts; // notes naming pending rows dated by the statement
};

class UnbookedRowsTest : public TWorkflowFixture<::testing::TestWithParam<UnbookedCase>> {};

TEST_P(UnbookedRowsTest, ListedOrKeptAsTheStatementSays) {
  const UnbookedCase &c = GetParam();
  const QString path =
      c.workbook ? WriteSheet(dir, c.content) : WriteInput(QStringLiteral("s.csv"), c.content);
  ASSERT_TRUE(w.LoadSourceFile(path));
  QList<double> amounts;
  for (const TParsedTransaction *t : w.transactions)
    amounts.append(t->Amount());
  EXPECT_EQ(amounts, c.amounts);
  ASSERT_EQ(w.ParseReports.size(), 1);
  const TReadReport &r = w.ParseReports.first();
  EXPECT_EQ(r.LeftOut, c.leftOut);
  if (c.pendingDate.isValid()) {
    ASSERT_FALSE(w.transactions.isEmpty());
    EXPECT_EQ(w.transactions.first()->Date(), EncodeDate(c.pendingDate, QTime(13, 0)));
  }
  // Pending rows are dated by a rule: a note names them, no doubt.
  int pendingNotes = 0;
  for (const QString &note : r.Notes)
    pendingNotes += note.contains(QStringLiteral("latest date"));
  EXPECT_EQ(pendingNotes, c.pendingDoubts);
  for (const TDoubt &d : r.Doubts)
    EXPECT_FALSE(d.Text.contains(QStringLiteral("latest date")));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnbookedRowsTest,
                         ::testing::Values(
                             // A hidden sheet row is no statement row.
                             UnbookedCase{
                                 "HiddenWorkbookRow",
                                 true,
                                 kHeading + Row(2, "2024-03-12", "Shop", "-10") +
                                     Row(3, "2024-03-13", "Hidden", "-7777", " hidden=\"1\"") +
                                     Row(4, "2024-03-14", "Salary", "100"),
                                 {-10.0, 100.0},
                                 {{3, TLeftOutReason::Hidden}},
                                 QDate(),
                                 0},
                             // Near miss: a row shown explicitly (hidden="0") stays.
                             UnbookedCase{"ShownWorkbookRow",
                                          true,
                                          kHeading + Row(2, "2024-03-12", "Shop", "-10") +
                                              Row(3, "2024-03-13", "Shown", "-7", " hidden=\"0\"") +
                                              Row(4, "2024-03-14", "Salary", "100"),
                                          {-10.0, -7.0, 100.0},
                                          {},
                                          QDate(),
                                          0},
                             // No date, and the type cell says pending: not booked, left out.
                             UnbookedCase{"UndatedPendingRow",
                                          false,
                                          "Date;Type;Description;Amount\n"
                                          ";Pending;Card 1234;-9,99\n"
                                          "13.03.2024;Card;Shop;-10,00\n"
                                          "15.03.2024;Transfer;Salary;100,00\n",
                                          {-10.0, 100.0},
                                          {{2, TLeftOutReason::Pending}},
                                          QDate(),
                                          0},
                             // Near miss: an undated row that says nothing of pending stays (and
                             // is written with today's date, as before).
                             UnbookedCase{"UndatedRowWithoutPendingWord",
                                          false,
                                          "Date;Type;Description;Amount\n"
                                          ";Card;Refund;9,99\n"
                                          "13.03.2024;Card;Shop;-10,00\n"
                                          "15.03.2024;Transfer;Salary;100,00\n",
                                          {9.99, -10.0, 100.0},
                                          {},
                                          QDate(),
                                          0},
                             // The date cell says "Pending": kept, with the latest date shown.
                             UnbookedCase{"PendingDateCell",
                                          false,
                                          "Date,Status,Description,Amount\n"
                                          "Pending,Pending,Coffee,-4.50\n"
                                          "12/03/2024,Booked,Shop,-10.00\n"
                                          "14/03/2024,Booked,Salary,100.00\n",
                                          {-4.5, -10.0, 100.0},
                                          {},
                                          QDate(2024, 3, 14),
                                          1},
                             // Near miss: a dated row whose payee is "Pending" is an ordinary row.
                             UnbookedCase{"DatedRowNamedPending",
                                          false,
                                          "Date,Description,Amount\n"
                                          "11/03/2024,Pending,-4.50\n"
                                          "12/03/2024,Shop,-10.00\n"
                                          "14/03/2024,Salary,100.00\n",
                                          {-4.5, -10.0, 100.0},
                                          {},
                                          QDate(2024, 3, 11),
                                          0}),
                         CaseName());

} // namespace
