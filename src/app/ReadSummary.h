// What the window shows about the reading of its inputs, worked out without
// widgets: the rows left out grouped by reason, the doubts with the input
// they belong to, the transaction a doubt points at, the doubts a save would
// still carry, and the totals of the checked rows.
#pragma once

#include "import/ReadReport.h"

#include <QList>
#include <QString>

class TConversionWorkflow;
class TParsedTransaction;

// The rows of one input left out for one reason, in line order.
struct TLeftOutGroup {
  TLeftOutReason Reason = TLeftOutReason::Unusable;
  QList<int> Lines;
};
// The left-out rows of a report grouped by reason, in the order the reasons
// first occur.
QList<TLeftOutGroup> GroupLeftOut(const TReadReport &report);

// A doubt with the input it belongs to.
struct TDoubtEntry {
  int Source = -1; // index into the workflow's read reports; -1: the last write
  TDoubt Doubt;
};
// Every doubt of the read reports in report order, then those of the last
// write.
QList<TDoubtEntry> DoubtEntries(const TConversionWorkflow &w);

// Where a doubt leads in the list.
struct TDoubtTarget {
  int Transaction = -1; // index into the workflow's transactions; -1: none
  int Line = 0;         // the doubt's first source line; 0: the whole input
  bool LeftOut = false; // that line's row was left out (Reason tells why)
  TLeftOutReason Reason = TLeftOutReason::Unusable;
};
// The transaction read from the doubt's input at its first line, else
// whether that row was left out.
TDoubtTarget FindDoubtTarget(const TConversionWorkflow &w, const TDoubtEntry &e);

// The doubts of the read reports a save would still write: a doubt is
// settled when every line it names is a transaction the user unchecked.
// Doubts about the whole input or rows left out stay. One pass over the
// transactions.
QList<TDoubtEntry> UnresolvedDoubts(const TConversionWorkflow &w);

// The checked rows of a list.
struct TListSummary {
  int Listed = 0;
  int Checked = 0;
  double In = 0;        // the money in of the checked rows
  double Out = 0;       // the money out of the checked rows, positive
  double FirstDate = 0; // the earliest and latest date of the checked rows; 0: none
  double LastDate = 0;
};
TListSummary SummarizeList(const QList<TParsedTransaction *> &list);
