// Text table reading: a statement arrives as a list of text lines and becomes
// a table. The routines here choose the field separator, repair records that
// were broken across lines inside quoted fields, split lines into cells, name
// the columns, find the line where the table starts and decide whether it is
// a header, and walk the body rows, handing each one to row conversion and to
// an optional viewer.
//
// Every routine is tolerant: bad input degrades to fewer cells, fewer rows or
// no transactions, never to an error.
#pragma once

#include "import/ReadReport.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>

struct TCSVConfig;
class TParsedTransaction;

// The list the body walk appends its transactions to; the caller owns them.
using TParsedTransactionList = QList<TParsedTransaction *>;

// Called once with the column names, before any row.
using THeaderCallback = std::function<void(const QStringList &names)>;
// Called for every body row that passes the skipping rules, before it is
// converted. rowIndex is the 0-based line index; label is passed through from
// the caller untouched. The result is ignored.
using TRowCallback =
    std::function<bool(int rowIndex, const QStringList &names, const QString &label,
                       const TCSVConfig &config, const QStringList &cells)>;

// The process-wide separator candidates (",", tab, ";", "|" at first) with
// the preferred separator moved or added to the front. The order persists
// between calls.
QStringList GetSeparatorCandidates(QChar preferred);
// The candidate that splits the first 20 lines into the most cells; ties go
// to the earlier candidate, the preferred separator first. An empty table
// answers the preferred separator.
QChar DetectFieldSeparator(const QStringList &lines, QChar preferred);

// Replaces U+009D, U+C2A0, no-break spaces and the control characters 1-8 and
// 14-31 by spaces.
QString CleanLineCharacters(const QString &line);
// Removes the quotes around a record that was quoted as a whole (a line of at
// least four characters that begins with one double quote and ends with
// three); doubled quotes inside become single. Other lines come back as they
// are.
QString UnwrapQuotedLine(const QString &line);
// True when the line ends inside a quoted field.
bool HasOpenQuote(const QString &line, QChar separator);
// Unwraps and cleans every line and joins each record that is broken inside
// a quoted field with the lines that follow it, one space at each break.
// lineNumbers, when given, holds the 1-based source line of each line (an
// empty list: line i is source line i + 1) and receives that of each record.
void JoinContinuationLines(QStringList &lines, QChar separator, QList<int> *lineNumbers = nullptr);
// Deletes lines from the top while they are blank, and as many entries from
// a non-empty list of their source lines; answers how many were deleted.
qsizetype DeleteLeadingBlankLines(QStringList &lines, QList<int> *lineNumbers = nullptr);

// Splits one line into trimmed cells (cells is cleared first). Quoted fields
// keep their separators and lose their quotes; a doubled quote inside a
// quoted field is one quote; a trailing separator yields an empty last cell;
// an empty line yields no cells. Meeting a date written with "/" or "-"
// stops dots from counting as date separators (TDateHelper). A line gives at
// most kMaxCSVCells cells (a spreadsheet's column limit); the rest of a longer
// line stays, separators and all, in the last cell.
constexpr qsizetype kMaxCSVCells = 16384;
void SplitCSVLine(const QString &line, QStringList &cells, QChar separator);
// The same split walked character by character, without the shortcut for
// lines that hold no quote (the reference that shortcut is tested against).
void SplitCSVLineGeneral(const QString &line, QStringList &cells, QChar separator);

// The cells of one line split exactly as SplitCSVLine splits it, leaving the
// date-separator state alone: the cells a view of the table shows are the
// cells the parse read.
QStringList CSVLineCells(const QString &line, QChar separator);

// The cells of one line exactly as SplitCSVLine gives them, with the same
// effect on the date-separator state (unless made with noteDates false), kept
// as views into a buffer that is reused from line to line: a scan that only
// reads the cells builds no string per cell.
class TCSVCellSplit {
public:
  explicit TCSVCellSplit(bool noteDates = true) : FNoteDates(noteDates) {}
  void Split(const QString &line, QChar separator);
  qsizetype Count() const { return FCells.size(); }
  // The text of cell i (empty for a null cell).
  QStringView Cell(qsizetype i) const {
    const TSpan &c = FCells[i];
    return QStringView(FText.constData() + c.From, c.Size);
  }
  // Cell i as SplitCSVLine gives it: null where that gives a null string.
  QString CellString(qsizetype i) const;

private:
  struct TSpan {
    qsizetype From = 0;
    qsizetype Size = 0;
    bool Null = true;
  };
  // The characters of all cells, one cell after another.
  QVarLengthArray<char16_t, 512> FText;
  QVarLengthArray<TSpan, 32> FCells;
  bool FNoteDates = true;
};

// One letter per cell: "D" date, "F" amount with a fractional part or decimal
// mark, "N" whole-number amount, "S" other text, filler for an empty cell.
QString GetRowSignature(const QStringList &cells, QChar filler);

// The column names of the table under config (names is cleared first): the
// header cells, "Field" + position for empty or headerless cells, widened to
// the width of the first body line, duplicates numbered. False only when the
// table is shorter than the start line.
bool GetColumnNames(const QStringList &lines, QStringList &names, const TCSVConfig &config);
// A header cell longer than this is data, not a column name: the header
// search does not count it as a header word and column detection gives it no
// role. Keyword tests cost time in proportion to the cell, so this also keeps
// a file that is one enormous line from taking minutes.
constexpr qsizetype kMaxColumnNameLength = 256;

// Whether the line names an opening balance ("OPENING BALANCE" in the
// keyword test's way, which ignores case, spaces and some punctuation):
// anywhere in the line, or with atStart only at its start.
bool IsOpeningBalanceLine(const QString &line, bool atStart);

// 0-based index of the line where the table starts: the line with the best
// header keyword score (at least 3), or the first of a run of rows that
// begin with a date. 0 under the parse-as-is flag.
int FindHeaderLine(const QStringList &lines, QChar separator);
// The most header words (the keywords the header search counts) that one of
// the first maxLines lines holds, its cells split at whichever of ",", ";",
// tab and "|" gives the most. Changes no state: it only reads the text (used
// to compare readings of a file in different code pages).
int MostHeaderWords(const QStringList &lines, qsizetype maxLines = 50);
// Whether the line at startLine (1-based) is a header rather than data.
bool IsHeaderLine(const QStringList &lines, QChar separator, int startLine);

// Puts the separator candidates back in their first order and clears the
// parse-as-is flag.
void ResetTableReadingState();

// Sets the parse-as-is flag: detection then reads the whole table as data.
void SetNoBodyDetection(bool flag);
// The parse-as-is flag.
bool NoBodyDetection();

// Walks the body of the table: deletes leading blank lines, builds the column
// names (into names when given), calls the header callback, then skips rows
// without the separator, empty rows and a closing "TOTAL:" line, calls the
// row callback and, when transactions is given, converts each row and appends
// the usable ones (balance rows without date and amount, and balance, total
// and turnover lines named as such, are dropped). After
// the rows it settles the sign of files that mark only credits and re-reads
// every date when the proven day-month order differs from the preferred one;
// both touch only the rows this call appended.
// Answers the number of transactions appended.
// What the body walk left out, for the user to see.
struct TParseStats {
  int SummaryRowsSkipped = 0; // opening/closing balance, total and turnover lines
  // In: the 1-based source line of each line handed to the walk (an empty
  // list or none: line i is source line i + 1).
  const QList<int> *LineNumbers = nullptr;
  // In: whether the statement's own year (StatementYear) is the year of
  // dates written without one, instead of the default year.
  bool UseStatementYear = false;
  int HeaderLine = 0; // the header's source line; 0 without a header
  int RowsRead = 0;   // body rows that held something
  // Rows that held something and became no transaction, in line order.
  QList<TLeftOutRow> LeftOut;
  // The debit/credit markers written on the amounts of the rows kept: 1 when
  // one carried "DR", 2 when one carried "CR", 3 for both (the markers then
  // gave every marked amount its sign).
  int AmountMarkers = 0;
  // Out: a money column proved a decimal comma ("1.234,56", "500,00") and
  // none a decimal point.
  bool DecimalComma = false;
};
// Whether a description or type cell names a line that summarises the
// statement (an opening or closing balance, a total, a turnover), compared
// whole after trimming and case folding; a trailing date may follow.
bool IsSummaryRowText(const QString &text);
// Whether a cell marks a row as pending, not booked yet ("Pending",
// "Vorgemerkt", "Függő tétel"), compared whole after trimming and
// case folding.
bool IsPendingText(const QString &text);
// The year a statement states: the latest year (1990 to next year) written
// in its label (a file name such as 'Account_20190101_20200317.csv') or in
// its first preambleLines lines ('Statement period 15.12.2023 - 14.01.2024',
// '17 september 2019'); 0 when there is none.
int StatementYear(const QString &label, const QStringList &lines, qsizetype preambleLines);
int ParseCSVLines(QStringList &lines, const TCSVConfig &config, QStringList *names,
                  const QString &label, const TRowCallback &rowCallback = TRowCallback(),
                  const THeaderCallback &headerCallback = THeaderCallback(),
                  TParsedTransactionList *transactions = nullptr, TParseStats *stats = nullptr);
