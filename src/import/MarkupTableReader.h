// Reads the tables of "Excel" exports that are really markup: an HTML page
// holding a table, or an XML Spreadsheet 2003 (SpreadsheetML) document. Many
// online banks save these under an ".xls" name. Each gives rows of cell
// texts; dates of SpreadsheetML are written as YYYY/MM/DD like those of real
// workbooks.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

enum class TMarkupKind { None, Html, SpreadsheetXml };

// What the bytes of a file are: markup when, after a byte-order mark and
// blanks, they begin with "<"; SpreadsheetML when a Workbook element of the
// spreadsheet namespace shows in the first 64 KB, else HTML.
TMarkupKind DetectMarkupTable(const QByteArray &data);

struct TMarkupRow {
  int Index = 0; // 0-based row of the sheet or table
  QStringList Cells;
};

// The rows of every table row (<tr>) of an HTML text, in order: the text of
// each <td> or <th> cell with entities decoded and blanks collapsed; a cell
// spanning several columns is followed by empty cells. False when the text
// holds no table row.
bool ReadHtmlTableRows(const QString &html, std::vector<TMarkupRow> &rows);

// The rows of the active worksheet (the first one when none is marked) of a
// SpreadsheetML document, cells placed by their ss:Index. False with error
// set when the XML is malformed, declares a document type or has no
// worksheet.
bool ReadSpreadsheetXmlRows(const QByteArray &data, std::vector<TMarkupRow> &rows, QString &error,
                            int maxRows = 1048576, int maxColumns = 16384);
