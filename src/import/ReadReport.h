// How one input was read, and what its conversion doubts. One value per
// parsed input: the conversion fills it, every front end shows it (standard
// error, the preview, the window). A doubt names the input and the source
// lines it concerns and says, in a sentence a user understands, what is
// doubtful and what would fix it; a row left out names its line and why.
#pragma once

#include "import/CSVConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a doubt is about; a stable word for each in the JSON preview.
enum class TDoubtKind {
  Date,      // a date cell that is not a date
  Amount,    // an amount cell that is not an amount
  Balance,   // the balance column disagrees with the amounts, or proved another reading
  Encoding,  // text the output encoding cannot hold, or an unsure input encoding
  Reference, // a reference column that cannot identify transactions
  Currency,  // the written currency differs from the one the file states
  Input,     // the input as a whole (not a statement, unreadable)
  Sign,      // the sign convention was assumed or corrected
};
QString DoubtKindName(TDoubtKind kind);

struct TDoubt {
  TDoubtKind Kind = TDoubtKind::Input;
  QString Input;    // the input's label
  QList<int> Lines; // 1-based source lines it concerns, ascending; empty: the whole input
  QString Text;     // one sentence: what is doubtful and what would fix it
  bool operator==(const TDoubt &) const = default;
};

// Why a row of the table was not made a transaction, or not written.
enum class TLeftOutReason {
  Summary,    // a balance, total or turnover line
  Unusable,   // no date, amount or quantity could be read
  BadAmount,  // the amount cell is not an amount
  ZeroAmount, // the amount is 0 (a QFX file carries no such record)
  OutOfRange, // outside the date range asked for
  Neutral,    // an in/out flag that is neither
  Hidden,     // a row the workbook hides
  Pending,    // not booked yet: no date, and the row says it is pending
};
QString LeftOutReasonText(TLeftOutReason reason);
QString LeftOutReasonName(TLeftOutReason reason);

struct TLeftOutRow {
  int Line = 0; // 1-based source line
  TLeftOutReason Reason = TLeftOutReason::Unusable;
  bool operator==(const TLeftOutRow &) const = default;
};

// What one parse of an input found: the mapping, how it was reached, and
// what the rows came to.
struct TReadReport {
  QString Label; // the input's label (file name, "Clipboard", "stdin")
  // The encoding its text was read in; empty for workbooks and pasted text.
  QString Encoding;
  // How the encoding was decided ("chosen", "byte-order mark", "detected",
  // "UTF-8", "default"); empty when there is no encoding.
  QString EncodingHow;
  // The profile whose mapping was used; empty when the mapping was detected.
  QString Profile;
  // The selected profile when it did not fit and the mapping was detected.
  QString FallenBackFrom;
  TCSVConfig Mapping;      // the mapping of the parse
  QStringList ColumnNames; // the table's column names, in order
  int HeaderLine = 0;      // 1-based source line of the header; 0 without one
  QString DateOrder;       // "M/D/Y", "D/M/Y" or "Y/M/D": the order the dates were read in
  // How often unambiguous dates confirmed the order while the source was
  // read (detection and rows); 0: not proven.
  int DateOrderEvidence = 0;
  // The sign convention of the amounts, and why it was taken: in English for
  // the machine-readable preview, and in the user's language for messages.
  QString SignConvention;
  QString SignWhy;
  QString SignConventionShown;
  QString SignWhyShown;
  // The currency of the amounts and where it came from ("file", "option",
  // "default"); empty when none is known.
  QString Currency;
  QString CurrencySource;
  int Transactions = 0; // transactions found
  int RowsRead = 0;     // body rows that held something
  int RowsWritten = 0;  // records written for this input by the last write
  QList<TLeftOutRow> LeftOut;
  QList<TDoubt> Doubts;
  // What the conversion corrected or settled by a rule and proved (a sign or
  // a column the balances prove, pending rows dated): said, but no doubt.
  QStringList Notes;

  // Adds a doubt about this input.
  void AddDoubt(TDoubtKind kind, const QList<int> &lines, const QString &text);
};
// The report's earlier name.
using TParseReport = TReadReport;

// "FILE:LINE: text" (or "FILE: text" for the whole input) as the command line
// prints a doubt; several lines are named after the first.
QString DoubtLocationText(const TDoubt &d);
// At most a few line numbers, "12, 15 and 3 more".
QString LineListText(const QList<int> &lines, int shown = 5);
