// Finds a file by name below a few start folders, depth first.
//
// Start folders are given as patterns: a folder path whose last component
// may hold the wildcards "*" and "?" ("/data/Intuit/Quicken*"). Every folder
// the pattern matches is a start folder and is searched, even when it is a
// symbolic link (a Wine prefix kept on another disk). Below a start folder no
// symbolic link is followed, neither to a folder nor to a file: a Wine
// prefix links "dosdevices/z:" to "/", and following it would search the
// whole machine or loop. The search goes at most a fixed number of levels
// down and passes over folders it cannot list.
//
// Names (the wildcard component and the file name) are compared without
// regard to case, as the Windows programs whose folders are searched see
// them; entries are visited in name order, case ignored.
#pragma once

#include <QString>
#include <QStringList>

class TMyFileSearcher {
public:
  // Levels searched below a start folder (the start folder's own entries are
  // level 0).
  static constexpr int kDefaultMaxDepth = 6;

  explicit TMyFileSearcher(int maxDepth = kDefaultMaxDepth) : FMaxDepth(maxDepth) {}

  // The full path of the first file named aFileName found below the folders
  // the start patterns match, patterns in order; empty when none is found.
  QString SearchForFile(const QStringList &DirectoriesToStart, const QString &aFileName);
  // Searches one start folder: the file directly in it, else each subfolder
  // the same way. Empty when not found.
  QString SearchForFileInDirectory(const QString &aDirectory, const QString &aFileName);

  // The folder being searched, recorded on entry.
  void EnteredDirectory(const QString &FileName) { FLastDirectory = FileName; }
  const QString &LastDirectory() const { return FLastDirectory; }
  // Folders entered by the last search (start folders included).
  int DirectoriesEntered() const { return FEntered; }

private:
  QString Search(const QString &aDirectory, const QString &aFileName, int depth);

  int FMaxDepth;
  int FEntered = 0;
  QString FLastDirectory;
};
