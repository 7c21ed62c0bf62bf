// Text statements whose columns are aligned by spaces, as text copied from a
// PDF statement is: the columns are found by the character positions the
// rows leave blank, not line by line.
#pragma once

#include <QList>
#include <QStringList>

// Turns the tables of a fixed-width text statement into tab-separated lines
// and answers whether it did; lines that hold a tab, and files that show no
// such table, are left as they are.
//
// A table starts at a heading line: three fields or more, two spaces or more
// apart, with three header words and neither a date nor an amount, above an
// aligned run of rows (a page's balance block may hold header words too). A
// line right below it whose fields stand under its fields continues the
// heading ("Datum" over "boeking" becomes "Datum boeking"). The longest run
// of consecutive lines of three fields or more below the heading gives the
// columns: positions that hardly any of them (at most one in ten) fills
// separate them, and a heading field over no such column adds its own. The
// run is aligned when nine fields in ten begin or end where a field of
// another line does. A table whose heading repeats the first (the next page)
// is cut the same way and keeps the same columns.
// Every line of the run is a row; another line of two fields or more below
// a heading is one when each field begins or ends with the column it stands
// on (give or take a character). A line that is not (a page's balance block,
// repeated on every page) is emptied and its index goes to offLayout. A
// column under no heading field becomes an unnamed column, one for each gap
// between heading fields.
bool AlignFixedWidthLines(QStringList &lines, QList<int> *offLayout = nullptr);
