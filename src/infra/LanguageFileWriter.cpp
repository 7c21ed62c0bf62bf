/*
 * Checks the texts and section names of a language file and converts between its lines and a list
 * of entries. Reading goes through LanguageEntriesFromLines. Writing goes from WriteLanguageFile
 * to LanguageFileBytes, which runs the name and text checks before a file is opened. A check
 * returns the first problem it finds, and LanguageTextProblemText turns that into a message.
 * Placeholders are not compared on writing, as no base text is at hand there; a caller that has
 * one uses CheckTranslation.
 */
#include "infra/LanguageFileWriter.h"

#include "infra/Translator.h"

#include <QSaveFile>
#include <QSet>

namespace {

bool IsBlank(QChar c) {
  // The reader trims what QString::trimmed() trims.
  return c.isSpace();
}

TLanguageTextCheck Problem(TLanguageTextProblem problem, const QString &placeholder = QString()) {
  return TLanguageTextCheck{problem, placeholder};
}

QString Describe(const QString &what, const TLanguageTextCheck &check) {
  return what + QStringLiteral(": ") + LanguageTextProblemText(check);
}

} // namespace

TLanguageTextCheck CheckLanguageText(const QString &text) {
  if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
    return Problem(TLanguageTextProblem::LineBreak);
  // Refused anywhere in the text, not just at its start: "a[b" fails too.
  if (text.contains(QLatin1Char('[')))
    return Problem(TLanguageTextProblem::SectionBracket);
  // The empty test must come first, since front() and back() need at least one character. An empty
  // text passes.
  if (!text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back())))
    return Problem(TLanguageTextProblem::SurroundingBlanks);
  return {};
}

TLanguageTextCheck CheckLanguageSectionName(const QString &name) {
  // Tested before the general text check, so a name of blanks alone is reported as empty and not
  // as having surrounding blanks.
  if (name.trimmed().isEmpty())
    return Problem(TLanguageTextProblem::EmptyName);
  if (name.contains(QLatin1Char(']')))
    return Problem(TLanguageTextProblem::ClosingBracket);
  return CheckLanguageText(name);
}

TLanguageTextCheck CheckLanguagePlaceholders(const QString &baseText, const QString &translation) {
  // With either side empty there is nothing to compare, so an entry not yet translated passes.
  if (baseText.isEmpty() || translation.isEmpty())
    return {};
  // Only the counts matter, not the positions. For the base "%s of %s" and the translation "%s", 1
  // < 2 reports %s as dropped; replacing a single %s by %d also reports the dropped %s, not the
  // added %d.
  static const QString kPlaceholders[] = {QStringLiteral("%s"), QStringLiteral("%d")};
  // A dropped placeholder is named before an added one.
  for (const QString &placeholder : kPlaceholders)
    if (translation.count(placeholder) < baseText.count(placeholder))
      return Problem(TLanguageTextProblem::PlaceholderDropped, placeholder);
  for (const QString &placeholder : kPlaceholders)
    if (translation.count(placeholder) > baseText.count(placeholder))
      return Problem(TLanguageTextProblem::PlaceholderAdded, placeholder);
  return {};
}

TLanguageTextCheck CheckTranslation(const QString &baseText, const QString &translation) {
  const TLanguageTextCheck text = CheckLanguageText(translation);
  return text.Ok() ? CheckLanguagePlaceholders(baseText, translation) : text;
}

QString LanguageTextProblemText(const TLanguageTextCheck &check) {
  switch (check.Problem) {
  case TLanguageTextProblem::None:
    return {};
  case TLanguageTextProblem::LineBreak:
    return QStringLiteral("A text cannot hold a line break.");
  case TLanguageTextProblem::SectionBracket:
    return QStringLiteral(
        "A text cannot hold an opening square bracket: the line would start a new section.");
  case TLanguageTextProblem::SurroundingBlanks:
    return QStringLiteral("A text cannot begin or end with a blank.");
  case TLanguageTextProblem::EmptyName:
    return QStringLiteral("A section needs a name.");
  case TLanguageTextProblem::ClosingBracket:
    return QStringLiteral("A section name cannot hold a closing square bracket.");
  case TLanguageTextProblem::PlaceholderDropped:
    return QStringLiteral("The translation drops %1 of the base text.").arg(check.Placeholder);
  case TLanguageTextProblem::PlaceholderAdded:
    return QStringLiteral("The translation adds %1, which the base text does not have.")
        .arg(check.Placeholder);
  }
  // Reached only by a value outside the cases above.
  return {};
}

TLanguageEntries LanguageEntriesFromLines(const QStringList &lines) {
  TLanguageEntries entries;
  for (const TLanguageSection &section : ParseLanguageFile(lines)) {
    TLanguageEntrySection out;
    out.Name = section.Name;
    for (const QString &line : section.Lines) {
      TLanguageEntry entry;
      ParseLanguageEntry(line, entry.Number, entry.Text);
      out.Entries.push_back(entry);
    }
    entries.push_back(std::move(out));
  }
  return entries;
}

// On success error is empty; on failure bytes is empty, because it is filled only after the last
// entry has passed. A section "Main" with entry 1 "Open" gives "[Main]\n1=Open\n".
bool LanguageFileBytes(const TLanguageEntries &entries, QByteArray &bytes, QString &error) {
  bytes.clear();
  error.clear();
  QSet<QString> names;
  QString text;
  for (const TLanguageEntrySection &section : entries) {
    // Skipped before the checks, so a section without entries neither fails for its name nor
    // counts as a duplicate.
    if (section.Entries.empty())
      continue;
    const TLanguageTextCheck name = CheckLanguageSectionName(section.Name);
    if (!name.Ok()) {
      error = Describe(QLatin1Char('[') + section.Name + QLatin1Char(']'), name);
      return false;
    }
    // Names that differ only in case clash: "Main" and "main" cannot both be written.
    const QString key = section.Name.toLower();
    if (names.contains(key)) {
      error = QStringLiteral("[%1]: the section is listed twice.").arg(section.Name);
      return false;
    }
    names.insert(key);
    // Puts a blank line between sections, with none before the first.
    if (!text.isEmpty())
      text += QLatin1Char('\n');
    text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
    for (const TLanguageEntry &entry : section.Entries) {
      const TLanguageTextCheck check = CheckLanguageText(entry.Text);
      if (!check.Ok()) {
        error = Describe(QStringLiteral("[%1] %2").arg(section.Name).arg(entry.Number), check);
        return false;
      }
      text += QString::number(entry.Number) + QLatin1Char('=') + entry.Text + QLatin1Char('\n');
    }
  }
  bytes = text.toUtf8();
  return true;
}

bool WriteLanguageFile(const QString &fileName, const TLanguageEntries &entries, QString &error) {
  QByteArray bytes;
  // The bytes are built first, so refused entries leave an existing file untouched.
  if (!LanguageFileBytes(entries, bytes, error))
    return false;
  QSaveFile file(fileName);
  // A file that cannot be replaced atomically is not written at all.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  // A short write counts as a failure too. The error is taken before the write is cancelled.
  if (file.write(bytes) != bytes.size()) {
    error = file.errorString();
    file.cancelWriting();
    return false;
  }
  // QSaveFile writes to a temporary file, and only commit() puts it in place of the target; on the
  // earlier returns the old content stays.
  if (!file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}
