/*
 * Builds the program's standard folder paths on top of Qt's path functions, composes its version
 * text and keeps the history list of a drop-down box. Folder results end in a separator, so a
 * caller can append a file name directly, and an empty result means that there is no such folder.
 * GetVersionText feeds the built-in version and GetProgramFolder into VersionTextWithOrigin, which
 * falls back to the plain version when the folder, the file or its text is missing.
 */
#include "infra/Utils.h"

#include "infra/StrUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

#ifndef LEDGRIX_VERSION
#define LEDGRIX_VERSION "0.0.0"
#endif

QString IncludeTrailingPathDelimiter(const QString &path) {
  if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
    return path;
  return path + QLatin1Char('/');
}

QString GetSharedDataSubfolder(const QString &aName, const QString &aBase) {
  if (aName.isEmpty())
    throw EFolderError("Unable to create directory");
  const QString base = aBase.isEmpty() ? GetDocumentsFolder() : aBase;
  // An aBase of "/data" and an aName of "logs" give "/data/logs/".
  const QString folder = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(base) + aName);
  QDir().mkpath(folder);
  return folder;
}

QString GetDocumentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty())
    docs = QDir::homePath();
  return IncludeTrailingPathDelimiter(docs);
}

QString GetDownloadsFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
    return IncludeTrailingPathDelimiter(downloads);
  return GetDocumentsFolder();
}

QString GetCommonAppDataFolder() {
  const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // Empty and relative entries are passed over: ":share:/usr/share" gives "/usr/share/".
    if (QDir::isAbsolutePath(d))
      return IncludeTrailingPathDelimiter(d);
  }
  return QStringLiteral("/usr/local/share/");
}

QString GetTempFolder() {
  return IncludeTrailingPathDelimiter(QDir::tempPath());
}

QString GetProgramFolder() {
  // applicationDirPath needs the application object, so an early call gets an empty path.
  if (!QCoreApplication::instance())
    return QString();
  return IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath());
}

QString InstalledDataFolder(const QString &aProgramFolder) {
  if (aProgramFolder.isEmpty())
    return QString();
  const QString folder = QDir::cleanPath(aProgramFolder + QStringLiteral("/../share/ledgrix"));
  return QFileInfo(folder).isDir() ? IncludeTrailingPathDelimiter(folder) : QString();
}

QString VersionTextWithOrigin(const QString &aVersion, const QString &aProgramFolder) {
  if (aProgramFolder.isEmpty())
    return aVersion;
  QFile f(IncludeTrailingPathDelimiter(aProgramFolder) + QStringLiteral("origin.txt"));
  if (!f.open(QIODevice::ReadOnly))
    return aVersion;
  // Only the first line matters; a bounded read keeps a stray huge file harmless.
  QByteArray line = f.readLine(4096);
  if (line.startsWith("\xEF\xBB\xBF"))
    line.remove(0, 3);
  QStringDecoder dec(QStringDecoder::Utf8);
  QString first = dec(line);
  static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
  const qsizetype brk = first.indexOf(lineBreak);
  // readLine stops only at a line feed, so text with lone carriage returns arrives as one piece
  // and is cut here.
  if (brk >= 0)
    first.truncate(brk);
  // The cut to 50 comes before the trimming, so leading blanks use up part of the 50.
  const QString suffix = Trim(first.left(50));
  if (suffix.isEmpty())
    return aVersion;
  return aVersion + QLatin1Char('-') + suffix;
}

QString GetVersionText() {
  return VersionTextWithOrigin(QStringLiteral(LEDGRIX_VERSION), GetProgramFolder());
}

bool AddRecentValue(QStringList &items, const QString &text, int aMaxItems) {
  bool changed = false;
  const QString t = Trim(text);
  if (!t.isEmpty() && !items.contains(t, Qt::CaseInsensitive)) {
    // A value already in the list keeps its place; only a new one goes to the front.
    items.prepend(t);
    changed = true;
  }
  // A negative limit counts as 0 and empties the list.
  const qsizetype limit = std::max(aMaxItems, 0);
  if (items.size() > limit) {
    items.erase(items.begin() + limit, items.end());
    changed = true;
  }
  return changed;
}
