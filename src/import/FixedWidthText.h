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
// A table starts at a heading line (at least three fields, two spaces or
// more apart, with three header words and neither a date nor an amount); a
// line right below it whose fields stand under its fields continues the
// heading ("Datum" over "boeking" becomes "Datum boeking"). The longest run
// of consecutive lines of three fields or more below the heading gives the
// columns: positions that hardly any of them (at most one in ten) fills
// separate them, and a heading field over no such column adds its own. The
// first table counts only when nine in ten of those lines put at most one
// field into each column; a table whose heading repeats that heading (the
// next page) is cut the same way and keeps the same columns.
// Each line of two fields or more below a heading is cut at the columns
// when every field lies on a column; a line with a field between the
// columns (a page's balance block, repeated on every page) is no row: it is
// emptied and its index goes to offLayout. A column under no heading field
// becomes an unnamed column of its own, one per gap between heading fields.
bool AlignFixedWidthLines(QStringList &lines, QList<int> *offLayout = nullptr);
