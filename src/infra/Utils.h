// Small desktop helpers: standard folders, the program's version text and the
// history logic of editable drop-down boxes. Every folder is returned with a
// trailing separator.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised when a folder is asked for with an empty name.
class EFolderError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Adds a trailing "/" unless the path already ends in a separator (an empty
// path stays empty).
QString IncludeTrailingPathDelimiter(const QString &path);

// aBase joined with aName (the Documents folder when aBase is empty), with a
// trailing separator; the folder and any missing parents are created. A
// failure to create it is not reported: the file operations that follow
// fail instead. An empty aName raises EFolderError("Unable to create
// directory").
QString GetSharedDataSubfolder(const QString &aName, const QString &aBase = QString());
// The user's documents folder (the XDG documents folder; the home folder
// when none is known).
QString GetDocumentsFolder();
// The user's downloads folder; the documents folder when it does not exist.
QString GetDownloadsFolder();
// The machine-wide application data folder: the first entry of
// $XDG_DATA_DIRS, "/usr/local/share" when it is unset.
QString GetCommonAppDataFolder();
// The system's temporary folder.
QString GetTempFolder();
// The program's own folder (empty before the application object exists).
QString GetProgramFolder();
// The data folder of an installed program in aProgramFolder: "../share/ledgrix/"
// from it, so that "<prefix>/bin/ledgrix" finds "<prefix>/share/ledgrix/".
// Empty when that folder does not exist (a program run from its build folder).
QString InstalledDataFolder(const QString &aProgramFolder);

// The version text: aVersion followed by "-" and the first 50 characters of
// the first line of "origin.txt" in aProgramFolder, trimmed, when that file
// exists and the line is not empty. Read errors are ignored.
QString VersionTextWithOrigin(const QString &aVersion, const QString &aProgramFolder);
// The version text of this build, with the "origin.txt" beside the program.
QString GetVersionText();

// History of an editable drop-down box: the trimmed text, when not empty and
// not already among items (letter case ignored), becomes the first item;
// items beyond aMaxItems are removed from the end. True when items changed.
bool AddRecentValue(QStringList &items, const QString &text, int aMaxItems = 10);
