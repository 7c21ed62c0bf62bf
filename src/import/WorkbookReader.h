// Reads the active sheet of an Excel workbook (XLS or XLSX) as delimited text:
// one line per sheet row, cells separated by the given delimiter. Dates are
// rendered as YYYY/MM/DD, numbers without floating-point noise. Used by source
// loading, which then treats the lines like a text export.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

struct TWorkbookLimits {
  // Largest uncompressed size read from one part of an XLSX package; a
  // larger part (a zip bomb, or a workbook far beyond any statement) is refused,
  // and so is a part of more than 16 MB that inflates over 100 to one.
  qint64 MaxPartBytes = 256LL * 1024 * 1024;
  // Cells beyond these are ignored (Excel's own sheet limits).
  int MaxColumns = 16384;
  int MaxRows = 1048576;
  // Rows are padded to the sheet's width only up to this many columns, so a
  // single far-away cell cannot multiply the size of the text.
  int MaxPaddedColumns = 1024;
  // A sheet whose text would exceed this many characters (a far-away cell on
  // every row, or a sheet far beyond any statement) is refused.
  qint64 MaxTextChars = 96LL * 1024 * 1024;
};

struct TWorkbookResult {
  bool Ok = false;
  QString Error; // why the workbook could not be read (not user-facing text)
  QStringList Lines;
  // The 1-based lines (of Lines) of rows the sheet hides, in order: their
  // lines are empty. Only the XLSX reader knows hidden rows.
  QList<int> HiddenLines;
};

// Picks the reader by content: a zip package is read as XLSX, an HTML table
// or an XML Spreadsheet 2003 document as what it is, anything else as XLS
// (BIFF). The delimiter is usually the regional list separator.
TWorkbookResult ReadWorkbookAsText(const QString &fileName, QChar delimiter,
                                   const TWorkbookLimits &limits = TWorkbookLimits());

TWorkbookResult ReadXlsxAsText(const QString &fileName, QChar delimiter,
                               const TWorkbookLimits &limits = TWorkbookLimits());
// Reads the active sheet of an XLS workbook (BIFF8 or BIFF5 in a compound
// file) with the project's own cell reader, which checks every length and
// index against the bytes that are there.
TWorkbookResult ReadXlsAsText(const QString &fileName, QChar delimiter,
                              const TWorkbookLimits &limits = TWorkbookLimits());

// Helpers shared by both readers, public for tests.
// A number as a spreadsheet shows it in "General" format: integers without a
// decimal point, other values with at most 15 significant digits.
QString WorkbookNumberText(double v);
// A serial date of the 1900 (or, with date1904, the 1904) date system as
// YYYY/MM/DD; empty when the serial is out of range.
QString WorkbookDateText(double serial, bool date1904);
// Quotes a cell for delimited text when it holds the delimiter, a double quote
// or a line break.
QString QuoteWorkbookCell(const QString &cell, QChar delimiter);
// True when an Excel number format code shows a date or time.
bool IsDateFormatCode(const QString &code);

// Whether the first bytes of a file (a few kilobytes) are those of a workbook
// the reader takes: a zip package, a compound file, or markup (HTML or XML
// Spreadsheet). Delimited text is not.
bool IsWorkbookContent(const QByteArray &head);
