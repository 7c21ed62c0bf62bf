// The financial-institution directory: which bank identifier (INTU.BID) the
// finance program accepts in a Web Connect file, and what each institution
// supports. This unit reads the directory file a finance-program installation
// keeps, finds it on this machine, and filters its rows; the lookup dialog
// only shows what it gives.
//
// Directory file: read whole (byte-order mark, else Windows-1252); the first
// two lines are a header and are not read. Every other line is one
// institution, its fields separated by TAB characters only; a field that
// begins with a double quote runs to the closing quote, a doubled quote
// inside standing for one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The result of a lookup: the chosen identifier (empty when nothing was
// chosen) and the account types the institution supports.
struct TINTUBID {
  QString id;
  QString supports;
};

// Name of the directory file inside an installation.
inline constexpr char kFiDirFileName[] = "fidir.txt";
// Name of the directory file shipped with this program.
inline constexpr char kShippedFiDirFileName[] = "fidir-qfx.txt";
// Setting (section "main") holding the directory file the user pointed at.
inline constexpr char kFiDirPathSetting[] = "fidirpath";
// A larger directory file is refused like an unreadable one.
inline constexpr qint64 kMaxFiDirFileSize = 64LL * 1024 * 1024;

// "CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT".
QString AllAccountTypesSupported();
// The fixed identifiers for an institution that is not listed: "3000" for
// the United States, "2" for Canada, both supporting every account type.
TINTUBID UsINTUBID();
TINTUBID CanadaINTUBID();

// --- One line ---------------------------------------------------------------

// One institution of the directory.
struct TFiDirEntry {
  QString ID;          // column "Bank ID"
  QString Description; // column "Description"
  QString Supports;    // empty when the institution offers no Web Connect
  // ID and Description upper-cased (ASCII letters only), for the filter.
  QString IDKey;
  QString DescriptionKey;
};

// The fields of one line (see above). An unclosed quote runs to the end of
// the line; text after a closing quote and before the next TAB is kept in
// the field.
QStringList SplitFiDirFields(QStringView line);
// The institution a line describes:
//  - the first field is the identifier;
//  - the following fields that are whole numbers (digits only) are passed
//    over; the first that is not (an empty one included) is the
//    description; when all are numbers, the last is taken;
//  - the field after the description is passed over;
//  - from the second field after the description on, the first field whose
//    upper-case form contains "ACTIVE" ("INACTIVE" too) is the status;
//  - from the status on, the first field containing "&WEB-CONNECT" holds the
//    services: "CHECKING,SAVINGS,CREDITLINE" for "BANKING", "CREDITCARD" for
//    "CREDIT", "INVESTMENT" for "INVEST", joined with ",".
// Supports stays empty when no status or no services field is found.
TFiDirEntry ParseFiDirLine(QStringView line);
// Whether the list shows the line: not when its identifier is empty and its
// description or supports text is empty.
bool FiDirEntryListed(const TFiDirEntry &e);
// The text of the "Supports" column: the supports text, or
// "NOT ALLOWED, MIGHT NOT IMPORT" when it is empty.
QString FiDirSupportsColumn(const QString &supports);
QString FiDirNotAllowedText();

// --- The file ---------------------------------------------------------------

// The text of the file's bytes: UTF-8, UTF-16 or UTF-32 by byte-order mark,
// else Windows-1252.
QString DecodeFiDirText(const QByteArray &bytes);
// Splits text into lines: CR LF, CR and LF each end a line; a final line
// break adds no empty line.
QStringList SplitFiDirLines(const QString &text);
// The lines of a directory file. False (lines emptied) when it is not a
// regular file, cannot be read or is larger than kMaxFiDirFileSize.
bool ReadFiDirFile(const QString &fileName, QStringList &lines);
// The listed institutions of a file's lines, from the third line on, in
// file order. A malformed line gives what it has or is left out; it never
// ends the list.
QList<TFiDirEntry> ParseFiDirLines(const QStringList &lines);

// The positions in `entries` of the rows the search text keeps: every row
// when it is empty, else those whose identifier or description contains it,
// ASCII letters compared without regard to case (other characters exactly).
QList<int> FilterFiDirEntries(const QList<TFiDirEntry> &entries, const QString &filter);

// A loaded directory, read once per file name: what the lookup dialog keeps
// between lookups.
class TFiDirectory {
public:
  // Loads fileName unless it is the file already loaded. True when the file
  // name changed, so that the list must be rebuilt; a file that cannot be
  // read gives no rows (see Readable).
  bool Load(const QString &fileName);
  const QString &FileName() const { return FFileName; }
  // Whether the loaded file could be read.
  bool Readable() const { return FReadable; }
  // Lines of the file, header lines included.
  qsizetype LineCount() const { return FLineCount; }
  const QList<TFiDirEntry> &Entries() const { return FEntries; }
  QList<int> Filter(const QString &filter) const { return FilterFiDirEntries(FEntries, filter); }

private:
  QString FFileName;
  bool FLoaded = false;
  bool FReadable = false;
  qsizetype FLineCount = 0;
  QList<TFiDirEntry> FEntries;
};

// --- Finding the file ---------------------------------------------------------

// The three start patterns inside an application-data folder: "Quicken*",
// "Intuit/Quicken*" and "Intuit/QuickBook*".
QStringList FiDirStartPatterns(const QString &appDataFolder);

// What the search looks at, in order.
struct TFiDirSearchPlaces {
  // The file the user pointed at ("fidirpath"); tried first.
  QString RememberedPath;
  // Application-data folders searched with the three start patterns.
  QStringList AppDataFolders;
  // Directory files shipped with the program, tried last.
  QStringList ShippedFiles;
};

// Where the places come from; every field injectable for tests.
struct TFiDirEnvironment {
  QString Home;                // the home folder
  QString WinePrefix;          // $WINEPREFIX (empty when unset)
  QString CommonAppDataFolder; // the first XDG data folder
  QString ProgramFolder;       // the folder of the executable
  QString RememberedPath;      // the "fidirpath" setting
};

// The process's environment: home folder, $WINEPREFIX, GetCommonAppDataFolder,
// GetProgramFolder and the given remembered path.
TFiDirEnvironment CurrentFiDirEnvironment(const QString &rememberedPath);
// The places for an environment, in search order:
//  - the remembered path;
//  - "drive_c/ProgramData" of the Wine prefix $WINEPREFIX, else ~/.wine;
//    then of every other folder ~/.wine* of the home folder, in name order;
//  - the first XDG data folder;
//  - "fidir-qfx.txt" in the program's data folder
//    (<program folder>/../share/ledgrix/), then beside the executable.
// Lists the home folder for the ~/.wine* prefixes.
TFiDirSearchPlaces FiDirSearchPlaces(const TFiDirEnvironment &env);

// Which place gave the file.
enum class TFiDirOrigin { None, Remembered, Installation, Shipped };
struct TFiDirLocation {
  QString Path; // empty when nothing was found
  TFiDirOrigin Origin = TFiDirOrigin::None;
};

// Whether a file can serve as a directory file: a regular file, readable, of
// at most kMaxFiDirFileSize bytes.
bool FiDirFileUsable(const QString &fileName);
// The first usable directory file of the places, searched anew on every
// call: the remembered file, then fidir.txt below each application-data
// folder's start patterns (see TMyFileSearcher), then the shipped files. A
// file found in an installation that is not usable (too large) lets the
// search go on with the next place.
TFiDirLocation FindFiDirFile(const TFiDirSearchPlaces &places);
