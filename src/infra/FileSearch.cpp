#include "infra/FileSearch.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QDir::SortFlags kListingOrder = QDir::Name | QDir::IgnoreCase;

} // namespace

QString TMyFileSearcher::SearchForFile(const QStringList &DirectoriesToStart,
                                       const QString &aFileName) {
  FEntered = 0;
  if (aFileName.isEmpty())
    return QString();
  for (const QString &pattern : DirectoriesToStart) {
    const QString clean = QDir::cleanPath(pattern);
    const QFileInfo info(clean);
    const QString wildcard = info.fileName();
    if (clean.isEmpty() || wildcard.isEmpty())
      continue;
    // The folders the last component matches, symbolic links included: a
    // start folder is searched wherever it points.
    const QFileInfoList starts =
        QDir(info.path())
            .entryInfoList(QStringList{wildcard}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                           kListingOrder);
    for (const QFileInfo &start : starts) {
      const QString found = Search(start.absoluteFilePath(), aFileName, 0);
      if (!found.isEmpty())
        return found;
    }
  }
  return QString();
}

QString TMyFileSearcher::SearchForFileInDirectory(const QString &aDirectory,
                                                  const QString &aFileName) {
  FEntered = 0;
  if (aFileName.isEmpty() || !QFileInfo(aDirectory).isDir())
    return QString();
  return Search(QFileInfo(aDirectory).absoluteFilePath(), aFileName, 0);
}

QString TMyFileSearcher::Search(const QString &aDirectory, const QString &aFileName, int depth) {
  EnteredDirectory(aDirectory);
  ++FEntered;
  // A folder that cannot be listed gives no entries and is passed over.
  // Symbolic links below the start folder are left out, so the search never
  // leaves the tree it was given and cannot loop.
  const QFileInfoList entries = QDir(aDirectory)
                                    .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::NoSymLinks,
                                                   kListingOrder);
  for (const QFileInfo &e : entries) {
    if (e.isFile() && e.fileName().compare(aFileName, Qt::CaseInsensitive) == 0)
      return e.absoluteFilePath();
  }
  if (depth >= FMaxDepth)
    return QString();
  for (const QFileInfo &e : entries) {
    if (!e.isDir())
      continue;
    const QString found = Search(e.absoluteFilePath(), aFileName, depth + 1);
    if (!found.isEmpty())
      return found;
  }
  return QString();
}
