// Reads the cells of one sheet of an Excel 97-2003 workbook (BIFF8, and the
// BIFF5 of Excel 95) from its workbook stream: shared and inline strings,
// numbers in every encoding the format has, cached formula results, booleans
// and errors, with the number format of each cell so that dates can be told
// from numbers. Nothing in the stream is trusted: every length and index is
// checked against the bytes that are there, so a damaged stream gives fewer
// cells or an error, never a read outside it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

enum class TBiffValue { Text, Number, Boolean, Error };

struct TBiffCell {
  int Row = 0;    // 0-based
  int Column = 0; // 0-based
  TBiffValue Kind = TBiffValue::Text;
  QString Text;      // text, or the error's name ("#N/A")
  double Number = 0; // number, or 1/0 for a boolean
  int Xf = 0;        // the cell's format record
};

struct TBiffSheet {
  bool Ok = false;
  QString Error; // why the sheet could not be read (not user-facing text)
  bool Date1904 = false;
  // For each format record (XF), its number format; and the number formats
  // the workbook defines itself, by number.
  std::vector<int> XfFormats;
  QHash<int, QString> FormatCodes;
  std::vector<TBiffCell> Cells; // in stream order
  QString SheetName;
};

// Reads the active sheet (the one shown when the workbook was saved; the
// first worksheet when that is not a worksheet) of a workbook stream. Cells
// beyond maxRows or maxColumns are left out.
TBiffSheet ReadBiffSheet(const QByteArray &stream, int maxRows = 65536, int maxColumns = 256);
