// Character encodings of the QFX file: conversion of text lines into the bytes
// of the chosen code page, and the best-fit ASCII folding applied to payees and
// memos of "Western" files. Code pages are converted with ICU.
#pragma once

#include <QByteArray>
#include <QString>

struct UConverter;

// Turns text into the bytes of one output encoding: "Unicode" is UTF-8,
// "Hebrew" code page 1255, "Japanese" code page 932 and any other name
// (in practice "Western") Windows-1252, the ANSI code page that the file
// header announces. Characters the code page cannot hold take the code page's
// best-fit counterpart where one exists, else "?".
class TOFXEncoder {
public:
  explicit TOFXEncoder(const QString &encoding);
  ~TOFXEncoder();
  TOFXEncoder(const TOFXEncoder &) = delete;
  TOFXEncoder &operator=(const TOFXEncoder &) = delete;

  // False when the code page could not be opened; Encode then writes nothing.
  bool IsValid() const { return FUtf8 || FConverter != nullptr; }
  // The byte-order mark that starts the file (UTF-8 only), else empty.
  QByteArray ByteOrderMark() const;
  // Appends the bytes of `text` to `out`.
  void Encode(const QString &text, QByteArray &out);
  // Appends the bytes of `text` as the code-page converter gives them, without
  // the shortcut for ASCII text (the reference that shortcut is tested on).
  void EncodeWithConverter(const QString &text, QByteArray &out);
  // The bytes of `text` alone.
  QByteArray Encode(const QString &text);
  // The text a reader of the file gets back for `text`: its bytes decoded
  // from the code page again.
  QString RoundTrip(const QString &text);

  // ICU name of the code page used for an output encoding name.
  static const char *CodePageName(const QString &encoding);

private:
  bool FUtf8 = false;
  UConverter *FConverter = nullptr;
  // The code page writes each ASCII character as its own byte.
  bool FAsciiSame = false;
};

// Best-fit folding of text to 7-bit ASCII: Latin letters with diacritics
// become their base letter, every other non-ASCII character becomes "?" and
// every character below code 32 becomes a space. The result has one character
// for each code point of `s`. Results per character are cached.
QString FoldToASCII(const QString &s);
// The same folding worked out character by character without the cache and
// without the shortcut for ASCII text.
QString FoldToASCIIUncached(const QString &s);

// How many characters (code points) of `text` do not come back unchanged from
// a file in the output encoding `encoding` (the names of TOFXEncoder): those
// that the code page lacks and that are written as "?" or as a best-fit
// look-alike. Always 0 for "Unicode". Answers per character are cached for
// each thread, so that records are counted on several threads at once.
qsizetype UnwritableCharacters(QStringView text, const QString &encoding);
// The text with every character code page 1252 lacks folded to ASCII as
// FoldToASCII folds it ("ł" becomes "l", Cyrillic "?"): what the "Western"
// output encoding can write. Characters 1252 holds ("ü", "ß", "€") stay.
QString FoldWhereUnheld(const QString &s);
