// XLS workbooks through the file reader: cells rendered as text (dates by
// their number format), and workbooks read by what they are, whatever their
// name says.
#include "import/WorkbookReader.h"

#include "BiffStreamFixture.h"
#include "CompoundFileFixture.h"
#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

using namespace biff;

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  QFile f(dir.filePath(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

// A statement sheet: a header of shared strings, dates in a custom and in a
// built-in date format, a number in the general format, a boolean, a text
// with the delimiter, and an empty row.
QByteArray StatementStream(bool date1904) {
  QByteArray globals;
  if (date1904)
    globals += Record(0x0022, U16(1));
  globals += Record(0x041E, U16(164) + Str(QStringLiteral("dd/mm/yyyy;@")));
  globals += Record(0x041E, U16(165) + Str(QStringLiteral("#,##0.00 \"EUR\"")));
  for (int format : {0, 164, 14, 165})
    globals += Record(0x00E0, U16(0) + U16(quint32(format)) + QByteArray(16, '\0'));
  globals += Record(0x00FC, U32(3) + U32(3) + Str(QStringLiteral("Date")) +
                                Str(QStringLiteral("Payee")) + Str(QStringLiteral("Amount")));
  QByteArray cells;
  for (int c = 0; c < 3; ++c)
    cells += Record(0x00FD, Cell(0, c) + U32(quint32(c)));
  cells += Record(0x027E, Cell(1, 0, 1) + U32((45000u << 2) | 2));
  cells += Record(0x0204, Cell(1, 1) + Str(QStringLiteral("Shop, Main St")));
  cells += Record(0x0203, Cell(1, 2, 3) + F64(-12.5));
  cells += Record(0x0203, Cell(3, 0, 2) + F64(45001));
  cells += Record(0x0205, Cell(3, 1) + QByteArray("\x01\x00", 2));
  cells += Record(0x027E, Cell(3, 2) + U32((250u << 2) | 2));
  return Workbook(globals, {{QStringLiteral("Statement"), cells}});
}

} // namespace

TEST(XlsCellTextTest, DatesByTheirFormatNumbersAsShown) {
  QTemporaryDir dir;
  const TWorkbookResult r = ReadWorkbookAsText(
      WriteFile(dir, QStringLiteral("s.xls"), SmallCompoundFile(StatementStream(false))),
      QLatin1Char(','));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Lines, (QStringList{QStringLiteral("Date,Payee,Amount"),
                                  QStringLiteral("2023/03/15,\"Shop, Main St\",-12.5"), QString(),
                                  QStringLiteral("2023/03/16,TRUE,250")}));
}

TEST(XlsCellTextTest, Dates1904System) {
  QTemporaryDir dir;
  const TWorkbookResult r = ReadWorkbookAsText(
      WriteFile(dir, QStringLiteral("s.xls"), SmallCompoundFile(StatementStream(true))),
      QLatin1Char(';'));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  ASSERT_EQ(r.Lines.size(), 4);
  EXPECT_EQ(r.Lines[1], QStringLiteral("2027/03/16;Shop, Main St;-12.5"));
}

// An ".xlsx" that is an XLS workbook is read as what it is.
TEST(WorkbookByContentTest, XlsNamedXlsx) {
  QTemporaryDir dir;
  const TWorkbookResult xls = ReadWorkbookAsText(
      WriteFile(dir, QStringLiteral("really-xls.xlsx"), SmallCompoundFile(StatementStream(false))),
      QLatin1Char(','));
  ASSERT_TRUE(xls.Ok) << xls.Error.toStdString();
  EXPECT_EQ(xls.Lines.first(), QStringLiteral("Date,Payee,Amount"));
}
