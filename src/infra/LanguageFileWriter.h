// Writing language files, for the translation editor.
//
// A language file holds what the reader (Translator.h) can give back: section
// headers and "number=text" lines. Some texts cannot be held: a line break
// would end the entry, any "[" makes the reader start a section, and blanks
// around a text are trimmed away on reading. A translation must also keep the
// placeholders of its base text, since the window fills each "%s" and "%d"
// it finds. The checks here say why a text is refused; the writer refuses to
// write a file with such a text, so that what it writes reads back unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// One entry of a section: its number and its text.
struct TLanguageEntry {
  quint16 Number = 0;
  QString Text;
};

// One section with its entries in file order.
struct TLanguageEntrySection {
  QString Name;
  std::vector<TLanguageEntry> Entries;
};
using TLanguageEntries = std::vector<TLanguageEntrySection>;

// Why a text, section name or translation cannot be written.
enum class TLanguageTextProblem {
  None,
  LineBreak,         // holds a carriage return or line feed
  SectionBracket,    // holds "[", which starts a section on reading
  SurroundingBlanks, // begins or ends with a blank, which reading drops
  EmptyName,         // a section without a name
  ClosingBracket,    // a section name holding "]", which ends the name
  PlaceholderDropped,
  PlaceholderAdded,
};

struct TLanguageTextCheck {
  TLanguageTextProblem Problem = TLanguageTextProblem::None;
  // The placeholder ("%s" or "%d") that was dropped or added.
  QString Placeholder;
  bool Ok() const { return Problem == TLanguageTextProblem::None; }
};

// Whether an entry's text can be held by a language file.
TLanguageTextCheck CheckLanguageText(const QString &text);
// Whether a section name can be held by a language file.
TLanguageTextCheck CheckLanguageSectionName(const QString &name);
// Whether a translation keeps the "%s" and "%d" of its base text, as many of
// each. An empty translation (not translated yet) or base text passes.
TLanguageTextCheck CheckLanguagePlaceholders(const QString &baseText, const QString &translation);
// The text check, then the placeholder check.
TLanguageTextCheck CheckTranslation(const QString &baseText, const QString &translation);
// The built-in English description of a problem.
QString LanguageTextProblemText(const TLanguageTextCheck &check);

// The entries of parsed language-file lines (Translator.h), section by
// section in file order.
TLanguageEntries LanguageEntriesFromLines(const QStringList &lines);

// The file's bytes: UTF-8 without a byte-order mark, "\n" line ends, a blank
// line between sections. Sections without entries are left out, as the
// reader would drop them. False, with the first refused text named in
// error, when a section name or a text cannot be held, or when two sections
// share a name (letter case ignored): the reader keeps only the first.
bool LanguageFileBytes(const TLanguageEntries &entries, QByteArray &bytes, QString &error);
// Writes the file atomically: the new content goes to a temporary file in
// the same folder, which replaces the old file only when fully written. On
// any failure the old file is left as it was and error says why.
bool WriteLanguageFile(const QString &fileName, const TLanguageEntries &entries, QString &error);
