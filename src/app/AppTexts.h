// User-visible texts of the main window in the user's language, and the
// program's identity.
#pragma once

#include <QString>

inline constexpr char kProductName[] = "Ledgrix";

// The text of entry `key` in the main window's section of the current
// language; the built-in English text when the language has none.
QString MainText(int key, const QString &english);
// The same for another section of the language file.
QString SectionText(const QString &section, int key, const QString &english);

// Replaces the first "%d" (or "%s") in text by value.
QString FormatText(const QString &text, const QString &value);
