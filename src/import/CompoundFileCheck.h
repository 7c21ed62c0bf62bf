// A structural check of an OLE compound file (the container of an XLS
// workbook) before it is handed to the BIFF reader. The reader trusts the
// name length of every directory entry and converts that many bytes from a
// 128-byte entry, so a damaged length makes it read far past the entry. The
// check walks the directory chain the way the reader does and refuses a file
// whose directory cannot be walked or holds an impossible name length. The
// reader also copies each record into a buffer of the format's longest
// record, and sizes each sheet's cell table from the sheet's DIMENSION record
// (losing the table when a second one follows), so the records are checked
// too.
#pragma once

#include <QByteArray>
#include <QString>

// False for a compound file whose directory chain cannot be followed or holds
// an entry with a name length over 64 bytes, or whose workbook stream holds
// a record over 8224 bytes or states a
// sheet's dimensions twice, cut short or beyond 65536 rows by 256 columns;
// error then says what is wrong (not user-facing text). Bytes that are not a compound file at all
// pass: they are not this check's business.
bool CheckCompoundFileDirectory(const QByteArray &data, QString &error);

// The same for a file on disk; a file that cannot be read fails the check.
bool CheckCompoundFileDirectory(const QString &fileName, QString &error);

// The workbook stream ("Workbook" or "Book") of a compound file, read by
// following its allocation chain (a chain that ends early or a stated size
// beyond the file gives the part that can be read). False with error set when
// the bytes are not a compound file, its directory cannot be walked, or it
// holds no workbook stream.
bool ReadCompoundWorkbookStream(const QByteArray &data, QByteArray &stream, QString &error);
