// Turning a statement source (text file, workbook, pasted text) into the list
// of text lines that the conversion reads. These are the steps that do not
// need the window: reading, decoding and preparing the table.
#pragma once

#include <QString>
#include <QStringList>

// Which loader a file goes to, by its extension upper-cased.
enum class TSourceKind { Text, Excel, Unsupported };
TSourceKind SourceKindOf(const QString &fileName);
// The same, then by content for a workbook name: an ".xls" or ".xlsx" file
// that holds delimited text is read as text. A file that cannot be read
// keeps the kind of its name.
TSourceKind SourceKindOfFile(const QString &fileName);

// Prepares a table the way every file load does: detects the field separator
// (the regional list separator preferred), joins records broken inside quoted
// fields and deletes leading blank lines.
// lineNumbers, when given, receives the 1-based source line (the sheet row of
// a workbook) of each prepared line.
void PrepareTableLines(QStringList &lines, QList<int> *lineNumbers = nullptr);

// Turns space-aligned lines of a TXT export into tab-separated ones.
void AlignSpacedLines(QStringList &lines);

// Largest text file read; a bigger one is refused as unreadable.
inline constexpr qint64 kMaxTextFileBytes = 2LL * 1024 * 1024 * 1024 - 1;

// Why the bytes of a text input cannot be a statement, as a phrase ("it holds
// NUL bytes, ..."); empty when they may be one. A statement is text: it holds
// no NUL character, at most 1 % control characters other than tab, CR and LF
// in its first 64 KiB, and no line over 1 MiB. UTF-16 text (with a byte-order
// mark, or without one when every other byte is zero) is judged by its 16-bit
// characters. The scan looks at each byte at most twice, so that a large
// binary file is refused in a fraction of the time decoding would take.
QString NotAStatementReason(const QByteArray &data);

// Decodes the bytes of delimited text under the input-encoding choice, as a
// file's are, and prepares the table (no TXT alignment). encoding, when
// given, receives the name of the encoding read.
void DecodeTextSource(const QByteArray &data, const QString &encodingChoice, QStringList &lines,
                      QString *encoding = nullptr, QList<int> *lineNumbers = nullptr,
                      QString *encodingHow = nullptr);
// Reads a CSV or TXT file under the input-encoding choice and prepares it.
// False when the file cannot be read, or holds no statement
// (NotAStatementReason: nothing is decoded); error, when given, then
// receives the system's reason or why it is no statement (empty when the
// read was cancelled). A TXT file whose table is aligned by spaces is cut at
// its columns (AlignFixedWidthLines); the source lines it empties as no rows
// of the table (a page's repeated balance block) go to offLayoutLines.
bool ReadTextSource(const QString &fileName, const QString &encodingChoice, QStringList &lines,
                    QString *encoding = nullptr, QList<int> *lineNumbers = nullptr,
                    QString *error = nullptr, QString *encodingHow = nullptr,
                    QList<int> *offLayoutLines = nullptr);
// Reads the active sheet of a workbook as delimited text (list separator,
// dates YYYY/MM/DD), prepares it and leaves out empty lines and the rows the
// sheet hides (their source lines go to hiddenLines). False with the
// reader's reason in error when the workbook cannot be read.
bool ReadExcelSource(const QString &fileName, QStringList &lines, QString *error = nullptr,
                     QList<int> *lineNumbers = nullptr, QList<int> *hiddenLines = nullptr);
