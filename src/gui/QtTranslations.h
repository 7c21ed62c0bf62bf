// Qt's own texts (standard buttons, the file dialog) in the user's language:
// the "qtbase" catalogue of Qt's translations folder, where the system has
// one (Debian: qt6-translations-l10n).
#pragma once

#include <QString>

// Installs Qt's catalogue for the language code ("de", "pt-br") in place of
// the one installed before; "default" or a language Qt has no catalogue for
// leaves Qt's built-in English. True when a catalogue is installed.
bool UseQtTranslations(const QString &code);
// The code whose catalogue is installed; empty when none is.
QString QtTranslationsLanguage();
