/*
 * Finds a text file of financial institutions on the machine and turns it into rows that can be
 * filtered. FiDirSearchPlaces turns an environment into an ordered set of places and FindFiDirFile
 * picks the first usable file among them. TFiDirectory::Load does no searching: it takes a file
 * name and passes the file through reading, decoding, line splitting and field parsing. The free
 * functions keep no state between calls. TFiDirectory holds the parsed rows, and the positions its
 * filter returns fit those rows only until another file is loaded.
 */
#include "qfx/FiDirectory.h"

#include "infra/FileSearch.h"
#include "infra/StrUtils.h"
#include "infra/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

QString AllAccountTypesSupported() {
  return QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT");
}

TINTUBID UsINTUBID() {
  return {QStringLiteral("3000"), AllAccountTypesSupported()};
}

TINTUBID CanadaINTUBID() {
  return {QStringLiteral("2"), AllAccountTypesSupported()};
}

// --- One line ---------------------------------------------------------------

QStringList SplitFiDirFields(QStringView line) {
  QStringList fields;
  const qsizetype n = line.size();
  qsizetype i = 0;
  // Each pass takes one field and the loop ends at the first field with no TAB after it. A line
  // with k separating TABs therefore gives k + 1 fields, and an empty line gives one empty field.
  while (true) {
    QString field;
    if (i < n && line[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
          // Must be tested before the quote is taken as closing: "A ""B""" in quotes yields A "B",
          // while a TAB inside the quotes stays part of the field.
          if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
            field += c;
            i += 2;
            continue;
          }
          ++i; // the closing quote
          break;
        }
        field += c;
        ++i;
      }
    }
    // The plain field, or what follows a closing quote, up to the next TAB.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'), i);
    // After an unclosed quote i equals n, so no TAB is found, nothing more is added and this field
    // is the last.
    const qsizetype end = tab < 0 ? n : tab;
    if (end > i)
      field += line.mid(i, end - i);
    fields.append(field);
    if (tab < 0)
      break;
    i = tab + 1;
  }
  return fields;
}

namespace {

// An empty string is not a number, which lets ParseFiDirLine accept an empty field as the
// description. A sign, a space or a non-ASCII digit also makes the answer false.
bool IsWholeNumber(const QString &s) {
  if (s.isEmpty())
    return false;
  for (const QChar c : s) {
    if (c.unicode() < '0' || c.unicode() > '9')
      return false;
  }
  return true;
}

// Expects upper-case text, since the searches are case-sensitive. The tests are independent:
// "BANKING&CREDIT&WEB-CONNECT" gives "CHECKING,SAVINGS,CREDITLINE,CREDITCARD". With none of the
// three words the result is empty, which reads the same as no Web Connect at all.
QString SupportsFromServices(const QString &upperServices) {
  QStringList parts;
  if (upperServices.contains(QLatin1String("BANKING")))
    parts << QStringLiteral("CHECKING,SAVINGS,CREDITLINE");
  if (upperServices.contains(QLatin1String("CREDIT")))
    parts << QStringLiteral("CREDITCARD");
  if (upperServices.contains(QLatin1String("INVEST")))
    parts << QStringLiteral("INVESTMENT");
  return parts.join(QLatin1Char(','));
}

} // namespace

TFiDirEntry ParseFiDirLine(QStringView line) {
  TFiDirEntry e;
  const QStringList fields = SplitFiDirFields(line);
  const qsizetype n = fields.size();
  e.ID = fields.value(0);
  // The description: the first field after the identifier that is not a
  // whole number, else the last field.
  qsizetype desc = -1;
  for (qsizetype i = 1; i < n; ++i) {
    if (!IsWholeNumber(fields.at(i))) {
      desc = i;
      break;
    }
  }
  // With the fields 3000, 12, 7 the description becomes "7". A line holding only an identifier
  // keeps desc at -1 and gets no description.
  if (desc < 0 && n > 1)
    desc = n - 1;
  if (desc > 0) {
    e.Description = fields.at(desc);
    // The field right after the description is passed over; the status is
    // looked for from the one after it.
    qsizetype status = -1;
    // For 3000, 12, Some Bank, x, ACTIVE, BANKING&WEB-CONNECT the description is field 2, the
    // search starts at field 4 and finds the status there, and field 5 gives the services.
    for (qsizetype i = desc + 2; i < n; ++i) {
      if (AsciiUpper(fields.at(i)).contains(QLatin1String("ACTIVE"))) {
        status = i;
        break;
      }
    }
    if (status > 0) {
      // Starts at the status field itself, so one field may serve as both status and services. The
      // first match ends the search even when it yields no account types.
      for (qsizetype i = status; i < n; ++i) {
        const QString upper = AsciiUpper(fields.at(i));
        if (upper.contains(QLatin1String("&WEB-CONNECT"))) {
          e.Supports = SupportsFromServices(upper);
          break;
        }
      }
    }
  }
  // The keys are made once here so that FilterFiDirEntries need not convert every row on each
  // call. They must be rebuilt if ID or Description is changed later.
  e.IDKey = AsciiUpper(e.ID);
  e.DescriptionKey = AsciiUpper(e.Description);
  return e;
}

bool FiDirEntryListed(const TFiDirEntry &e) {
  return !(e.ID.isEmpty() && (e.Description.isEmpty() || e.Supports.isEmpty()));
}

QString FiDirNotAllowedText() {
  return QStringLiteral("NOT ALLOWED, MIGHT NOT IMPORT");
}

QString FiDirSupportsColumn(const QString &supports) {
  return supports.isEmpty() ? FiDirNotAllowedText() : supports;
}

// --- The file ---------------------------------------------------------------

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes the code
// page leaves undefined map to the control character of the same number, as
// Windows itself converts them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeWindows1252(QByteArrayView bytes) {
  // Each byte becomes exactly one UTF-16 unit, so the length is known beforehand and the loop
  // overwrites every uninitialized character.
  QString text(bytes.size(), Qt::Uninitialized);
  QChar *out = text.data();
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 on would be negative and miss the range test below.
    // Byte 0x93 gives table index 19, the left double quotation mark 0x201C.
    const auto b = static_cast<unsigned char>(ch);
    *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
  }
  return text;
}

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
  QStringDecoder decoder(encoding);
  return decoder.decode(bytes);
}

} // namespace

QString DecodeFiDirText(const QByteArray &bytes) {
  const QByteArrayView v(bytes);
  if (v.startsWith("\xEF\xBB\xBF"))
    return DecodeWith(QStringConverter::Utf8, v.sliced(3));
  // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so it has to be tested first.
  // The explicit length keeps the zero bytes in the comparison.
  if (v.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
    return DecodeWith(QStringConverter::Utf32LE, v.sliced(4));
  if (v.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
    return DecodeWith(QStringConverter::Utf32BE, v.sliced(4));
  if (v.startsWith("\xFF\xFE"))
    return DecodeWith(QStringConverter::Utf16LE, v.sliced(2));
  if (v.startsWith("\xFE\xFF"))
    return DecodeWith(QStringConverter::Utf16BE, v.sliced(2));
  return DecodeWindows1252(v);
}

QStringList SplitFiDirLines(const QString &text) {
  QStringList lines;
  const qsizetype n = text.size();
  const QChar *s = text.constData();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(text.mid(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line. Real
    // blank lines are kept as empty strings, so they count towards the two header lines.
    if (c == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  if (start < n)
    lines.append(text.mid(start));
  return lines;
}

bool FiDirFileUsable(const QString &fileName) {
  if (fileName.isEmpty())
    return false;
  const QFileInfo info(fileName);
  return info.isFile() && info.isReadable() && info.size() <= kMaxFiDirFileSize;
}

bool ReadFiDirFile(const QString &fileName, QStringList &lines) {
  // Emptied before any check, so that every failing return leaves no lines from an earlier call.
  lines.clear();
  if (!FiDirFileUsable(fileName))
    return false;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  // Read one byte past the limit: a file that grew since it was looked at is
  // refused too.
  const QByteArray bytes = f.read(kMaxFiDirFileSize + 1);
  // A failed read can return an empty or short array, so the error state is what tells it from a
  // file that is really that short.
  if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFiDirFileSize)
    return false;
  lines = SplitFiDirLines(DecodeFiDirText(bytes));
  return true;
}

QList<TFiDirEntry> ParseFiDirLines(const QStringList &lines) {
  QList<TFiDirEntry> entries;
  if (lines.size() > 2)
    entries.reserve(lines.size() - 2);
  for (qsizetype i = 2; i < lines.size(); ++i) {
    TFiDirEntry e = ParseFiDirLine(lines.at(i));
    // Blank lines drop out here, so a row's position in the result does not give its line number
    // in the file.
    if (FiDirEntryListed(e))
      entries.append(std::move(e));
  }
  return entries;
}

QList<int> FilterFiDirEntries(const QList<TFiDirEntry> &entries, const QString &filter) {
  QList<int> rows;
  rows.reserve(entries.size());
  // The search text goes through the same AsciiUpper as the stored keys; the two must stay alike
  // for matches to be found.
  const QString key = AsciiUpper(filter);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const TFiDirEntry &e = entries.at(i);
    if (key.isEmpty() || e.IDKey.contains(key) || e.DescriptionKey.contains(key))
      rows.append(static_cast<int>(i));
  }
  return rows;
}

bool TFiDirectory::Load(const QString &fileName) {
  // FLoaded makes the very first call go through even for an empty name, which equals the initial
  // FFileName.
  if (FLoaded && fileName == FFileName)
    return false;
  // The name is recorded before reading, so a file that failed counts as loaded too: the same name
  // again returns false without another attempt, until a different name has been loaded in
  // between.
  FLoaded = true;
  FFileName = fileName;
  QStringList lines;
  FReadable = ReadFiDirFile(fileName, lines);
  FLineCount = lines.size();
  FEntries = ParseFiDirLines(lines);
  return true;
}

// --- Finding the file ---------------------------------------------------------

QStringList FiDirStartPatterns(const QString &appDataFolder) {
  const QString base = IncludeTrailingPathDelimiter(appDataFolder);
  return {base + QStringLiteral("Quicken*"), base + QStringLiteral("Intuit/Quicken*"),
          base + QStringLiteral("Intuit/QuickBook*")};
}

TFiDirEnvironment CurrentFiDirEnvironment(const QString &rememberedPath) {
  TFiDirEnvironment env;
  env.Home = QDir::homePath();
  env.WinePrefix = qEnvironmentVariable("WINEPREFIX");
  env.CommonAppDataFolder = GetCommonAppDataFolder();
  env.ProgramFolder = GetProgramFolder();
  env.RememberedPath = rememberedPath;
  return env;
}

namespace {

QString WineAppDataFolder(const QString &prefix) {
  return QDir::cleanPath(prefix + QStringLiteral("/drive_c/ProgramData"));
}

// A key under which one folder is known once, links resolved when it exists.
QString FolderKey(const QString &path) {
  // canonicalFilePath is empty for a path that does not exist, hence the fallback to the cleaned
  // absolute path.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

TFiDirSearchPlaces FiDirSearchPlaces(const TFiDirEnvironment &env) {
  TFiDirSearchPlaces places;
  places.RememberedPath = env.RememberedPath;

  QStringList prefixes;
  const QString home = env.Home.isEmpty() ? QString() : QDir::cleanPath(env.Home);
  if (!env.WinePrefix.isEmpty())
    prefixes << env.WinePrefix;
  else if (!home.isEmpty())
    prefixes << home + QStringLiteral("/.wine");
  if (!home.isEmpty()) {
    // Hidden is needed because names beginning with a dot are hidden on Unix. The listing also
    // returns ~/.wine itself, so that folder is still searched when WINEPREFIX names another one.
    const QFileInfoList others =
        QDir(home).entryInfoList(QStringList{QStringLiteral(".wine*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &f : others)
      prefixes << f.absoluteFilePath();
  }
  QSet<QString> seen;
  for (const QString &prefix : std::as_const(prefixes)) {
    const QString key = FolderKey(prefix);
    // The first occurrence wins, so a prefix keeps its earliest place in the order. A link such as
    // ~/.wine-old pointing to ~/.wine adds nothing.
    if (seen.contains(key))
      continue;
    seen.insert(key);
    places.AppDataFolders << WineAppDataFolder(prefix);
  }
  if (!env.CommonAppDataFolder.isEmpty())
    places.AppDataFolders << QDir::cleanPath(env.CommonAppDataFolder);

  if (!env.ProgramFolder.isEmpty()) {
    const QString program = QDir::cleanPath(env.ProgramFolder);
    const QString shipped = QString::fromLatin1(kShippedFiDirFileName);
    // For the program folder /opt/app/bin, cleanPath folds the ".." so the first path lies below
    // /opt/app/share; the second is in /opt/app/bin.
    places.ShippedFiles << QDir::cleanPath(program + QStringLiteral("/../share/ledgrix/") + shipped)
                        << program + QLatin1Char('/') + shipped;
  }
  return places;
}

TFiDirLocation FindFiDirFile(const TFiDirSearchPlaces &places) {
  // An unset remembered path is empty and fails this test, so it needs no check of its own.
  if (FiDirFileUsable(places.RememberedPath))
    return {places.RememberedPath, TFiDirOrigin::Remembered};
  for (const QString &folder : places.AppDataFolders) {
    TMyFileSearcher searcher;
    const QString found =
        searcher.SearchForFile(FiDirStartPatterns(folder), QString::fromLatin1(kFiDirFileName));
    // Only one result is tried per folder. If it is empty or unusable, the loop moves on to the
    // next folder.
    if (FiDirFileUsable(found))
      return {found, TFiDirOrigin::Installation};
  }
  for (const QString &file : places.ShippedFiles) {
    if (FiDirFileUsable(file))
      return {file, TFiDirOrigin::Shipped};
  }
  return {};
}
