// Turns the bytes of a statement text file into lines, in the encoding the
// user chose or the one detected automatically, and the small text fix-ups
// that source loading applies before a table is read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The input-encoding choices, in the order the encoding box lists them.
QStringList InputEncodingChoices();

// Decodes with an ICU converter name ("windows-1252", "windows-1250",
// "windows-1255", "windows-932", "UTF-8", "UTF-16LE"); invalid bytes become
// U+FFFD. An unknown converter gives an empty text.
QString DecodeCodepage(const QByteArray &data, const char *converterName);

// Splits text into lines the way a text file is read: CR LF, CR alone and
// LF alone each end a line; a final line break does not add an empty line.
// With lfOnly, only LF ends a line (a CR right before it is dropped with it).
QStringList SplitTextLines(const QString &text, bool lfOnly = false);

// True when the bytes are well-formed UTF-8 and hold at least one non-ASCII
// sequence.
bool IsNonAsciiUtf8(const QByteArray &data);

// Reads a file's bytes as lines under an encoding choice (the text of the
// encoding box; compared upper-cased as "[AUTO]", "UTF8", "WEST", "UNICODE",
// "HEBREW", "JAPAN", "POL", then "KOI8", "CYRILLIC", "GREEK", "BALTIC",
// "GB18030", "BIG5", the first that occurs deciding). Automatic
// reading honours a byte-order mark; without one, well-formed UTF-8 with
// non-ASCII sequences is read as UTF-8, otherwise Windows-1252, re-read as
// UTF-8 when a "©" appears after the first character; a single line of more
// than 400 characters is re-read with LF line breaks, as UTF-8 or UTF-16.
// Without a mark and outside UTF-8, ICU's charset detector, restricted to the
// code pages banks use, may name a national code page (Cyrillic, Central
// European, Greek, Chinese, Japanese, ...): see ReadNationalCodePage.
// encoding, when given, receives the name of the encoding the bytes were
// read in ("UTF-8", "windows-1252", "UTF-16LE", "Shift_JIS", ...); how, when
// given, a few words on how that encoding was decided, for the read report.
QStringList DecodeTextFileLines(const QByteArray &data, const QString &encodingChoice,
                                QString *encoding = nullptr, QString *how = nullptr);

// The bytes read in the national code page the detector names, or an empty
// text to keep the Windows-1252 reading westernText. A reading that
// Windows-1252 cannot give (bytes that code page lacks) goes to the detected
// page, and so does one the detector is certain is Chinese or Japanese; any
// other keeps Windows-1252 unless the detector names a non-Western page with
// high confidence and that reading finds a header line.
// pageName, when given, receives the detected page's name when it is taken.
QString ReadNationalCodePage(const QByteArray &data, const QString &westernText,
                             QString *pageName = nullptr);

// Turns one space-aligned line of a TXT export into tab-separated fields: the
// first of two spaces after text becomes a tab, and so does a space before
// "$". Lines that already hold a tab are returned unchanged.
QString AlignSpacedLine(const QString &line);

// True for a workbook line that carries nothing: blank after trimming, or
// made only of 1 to 92 commas.
bool IsEmptyWorkbookLine(const QString &line);
