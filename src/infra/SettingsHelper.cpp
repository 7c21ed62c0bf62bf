/*
 * Turns INI text into sections of lines with a key index per section, answers lookups from that,
 * and turns the lines back into text for saving. TStorage adds typed access on top of TIniFile: a
 * write changes the copy in memory first and then has Flush replace the whole file. AssignFile has
 * to come first, because without a file name reads leave the caller with its default and writes do
 * nothing. The two process-wide stores get their files in OpenStorage and give them up in
 * CloseStorage.
 */
#include "infra/SettingsHelper.h"

#include "infra/StrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace {

const QString &MainSection() {
  static const QString s = QStringLiteral("main");
  return s;
}

QString ListSection(const QString &key) {
  return MainSection() + QLatin1Char('_') + key;
}

QString IndexKey(const QString &key) {
  return Trim(key).toLower();
}

// Covers U+0000 to U+0020, so a tab or control character at either end of a value leads to quoting
// too.
bool IsSpaceOrControl(QChar c) {
  return c.unicode() <= 32;
}

// A value keeps its exact text through a write and a read: line breaks
// cannot live in a line-based file and become spaces; a value with blanks at
// either end, or one that is itself quoted, is written inside double quotes,
// which reading removes (as hand-written INI files commonly quote values).
QString EncodeValue(const QString &value) {
  QString v = value;
  v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Tested after line breaks became spaces, so a value ending in a line feed now ends in a blank
  // and is quoted. A value already in quotes gets a second pair, of which DecodeValue removes the
  // outer one. A single quote character is written bare, as decoding strips quotes from two
  // characters upward.
  const bool quote =
      !v.isEmpty() &&
      (IsSpaceOrControl(v.front()) || IsSpaceOrControl(v.back()) ||
       (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"')));
  return quote ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

QString DecodeValue(const QString &raw) {
  QString v = Trim(raw);
  if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))
    v = v.mid(1, v.size() - 2);
  return v;
}

// Keys are single words chosen by the program; a key that could not be read
// back as the same key (or would start a section) is refused.
bool IsValidKey(const QString &key) {
  if (key.isEmpty() || Trim(key) != key)
    return false;
  // Parse would take such a line for a comment and keep it raw, so the value could not be found
  // again.
  if (key.front() == QLatin1Char(';') || key.front() == QLatin1Char('#'))
    return false;
  // Parse splits at the first equals sign: a key "a=b" with value 1 would come back as key "a"
  // with value "b=1".
  for (QChar c : key) {
    if (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
        c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      return false;
  }
  return true;
}

// Settings files are small; anything far larger is not a settings file.
constexpr qint64 kMaxIniFileSize = 64 * 1024 * 1024;

QString DecodeFileText(const QByteArray &data) {
  // A byte-order mark selects the encoding and is cut off before decoding; without one the bytes
  // count as UTF-8. Flush writes UTF-8 without a mark, so a UTF-16 file changes its encoding when
  // it is written out.
  if (data.startsWith("\xFF\xFE")) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec(data.mid(2));
  }
  if (data.startsWith("\xFE\xFF")) {
    QStringDecoder dec(QStringDecoder::Utf16BE);
    return dec(data.mid(2));
  }
  QStringDecoder dec(QStringDecoder::Utf8);
  return dec(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
}

} // namespace

// ---------------------------------------------------------------------------
// TIniFile

void TIniFile::TSection::Reindex() {
  // QHash::insert replaces, so walk backwards to leave the first occurrence.
  Index.clear();
  for (int i = static_cast<int>(Lines.size()) - 1; i >= 0; --i) {
    if (!Lines[i].Key.isEmpty())
      Index.insert(IndexKey(Lines[i].Key), i);
  }
}

void TIniFile::Clear() {
  FSections.clear();
}

int TIniFile::FindSection(const QString &name) const {
  // Starts at 1 because slot 0 holds the lines before any header and must not be found by name,
  // not even by an empty one. The result is a position, valid until a section is erased.
  for (int i = 1; i < static_cast<int>(FSections.size()); ++i) {
    if (FSections[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int TIniFile::AddSection(const QString &name) {
  // After Clear, or before any Parse, the slot for leading lines is missing; without it the first
  // named section would land in slot 0, where FindSection does not look.
  if (FSections.empty())
    FSections.push_back(TSection{});
  // A header that repeats a name continues the first section of that name, so its lines are merged
  // there on the next write.
  const int found = FindSection(name);
  if (found >= 0)
    return found;
  FSections.push_back(TSection{name, {}, {}});
  return static_cast<int>(FSections.size()) - 1;
}

void TIniFile::Parse(const QString &text) {
  FSections.clear();
  FSections.push_back(TSection{});
  int current = 0;
  // The two-character line end comes first in the pattern, so that it counts as one break.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = text.split(lineBreak);
  for (const QString &line : lines) {
    const QString t = Trim(line);
    if (t.isEmpty())
      continue;
    if (t.front() == QLatin1Char('[')) {
      qsizetype close = t.indexOf(QLatin1Char(']'));
      // For "[main] x" close is 5 and the name is the 4 characters after the bracket; what follows
      // is dropped. Without a closing bracket the rest of the line is the name.
      const QString name = Trim(close < 0 ? t.mid(1) : t.mid(1, close - 1));
      current = AddSection(name);
      continue;
    }
    // Fetched anew for each line, since AddSection can grow the vector and leave an older
    // reference dangling.
    TSection &sec = FSections[current];
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    const bool comment = t.front() == QLatin1Char(';') || t.front() == QLatin1Char('#');
    // An eq of -1 means no equals sign and 0 means no key before it. Lines ahead of the first
    // header stay raw even when they look like "key=value", so lookups do not see them.
    if (comment || eq <= 0 || current == 0) {
      sec.Lines.push_back(TLine{QString(), line});
      continue;
    }
    const QString key = Trim(t.left(eq));
    sec.Lines.push_back(TLine{key, DecodeValue(t.mid(eq + 1))});
    const QString ik = IndexKey(key);
    // A later duplicate stays in Lines and is written back, but the index keeps pointing at the
    // first.
    if (!sec.Index.contains(ik))
      sec.Index.insert(ik, static_cast<int>(sec.Lines.size()) - 1);
  }
}

QString TIniFile::Text() const {
  QString out;
  for (size_t i = 0; i < FSections.size(); ++i) {
    const TSection &sec = FSections[i];
    if (i > 0) {
      // Parse drops blank lines, so the separator is put back here; a file without leading lines
      // starts directly with its first header.
      if (!out.isEmpty())
        out += QLatin1Char('\n');
      out += QLatin1Char('[') + sec.Name + QStringLiteral("]\n");
    }
    for (const TLine &l : sec.Lines) {
      if (l.Key.isEmpty())
        out += l.Value;
      else
        out += l.Key + QLatin1Char('=') + EncodeValue(l.Value);
      out += QLatin1Char('\n');
    }
  }
  return out;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  const int s = FindSection(section);
  return s >= 0 && FSections[s].Index.contains(IndexKey(key));
}

QString TIniFile::Value(const QString &section, const QString &key) const {
  const int s = FindSection(section);
  if (s < 0)
    return QString();
  const auto it = FSections[s].Index.constFind(IndexKey(key));
  if (it == FSections[s].Index.constEnd())
    return QString();
  const QString &v = FSections[s].Lines[*it].Value;
  // A null result is reserved for a missing key. ReadString relies on this to tell a stored empty
  // value from one that was never stored.
  return v.isNull() ? QStringLiteral("") : v;
}

void TIniFile::SetValue(const QString &section, const QString &key, const QString &value) {
  TSection &sec = FSections[AddSection(section)];
  const QString ik = IndexKey(key);
  const auto it = sec.Index.constFind(ik);
  if (it != sec.Index.constEnd()) {
    // Changing the line in place keeps its position in the file and the key's existing spelling.
    sec.Lines[*it].Value = value;
    return;
  }
  sec.Lines.push_back(TLine{Trim(key), value});
  sec.Index.insert(ik, static_cast<int>(sec.Lines.size()) - 1);
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
  const int s = FindSection(section);
  if (s < 0)
    return;
  TSection &sec = FSections[s];
  const QString ik = IndexKey(key);
  if (!sec.Index.contains(ik))
    return;
  // Duplicates go as well; otherwise Reindex would bring the next one forward and the deleted key
  // would seem to return with another value.
  sec.Lines.erase(
      std::remove_if(sec.Lines.begin(), sec.Lines.end(),
                     [&](const TLine &l) { return !l.Key.isEmpty() && IndexKey(l.Key) == ik; }),
      sec.Lines.end());
  // Erasing shifts the lines behind it, which makes the stored positions stale.
  sec.Reindex();
}

void TIniFile::EraseSection(const QString &section) {
  const int s = FindSection(section);
  if (s >= 0)
    FSections.erase(FSections.begin() + s);
}

std::vector<std::pair<QString, QString>> TIniFile::SectionValues(const QString &section) const {
  std::vector<std::pair<QString, QString>> out;
  const int s = FindSection(section);
  if (s < 0)
    return out;
  for (const TLine &l : FSections[s].Lines) {
    if (!l.Key.isEmpty())
      out.emplace_back(l.Key, l.Value);
  }
  return out;
}

// ---------------------------------------------------------------------------
// TStorage

TStorage::~TStorage() {
  Close();
}

void TStorage::Close() {
  // Flush needs both the file name and the content, so it has to run before they are cleared.
  if (IsOpen())
    Flush();
  FFileName.clear();
  FIni.Clear();
  FWritable = false;
}

void TStorage::AssignFile(const QString &aFileName) {
  Close();
  if (aFileName.isEmpty())
    return;
  FFileName = aFileName;
  FWritable = true;
  QFile f(aFileName);
  if (f.exists()) {
    // With FWritable false the Flush below returns before it opens the file, which keeps its
    // content. Reads then find nothing and give defaults, while later writes change memory only.
    if (f.size() > kMaxIniFileSize || !f.open(QIODevice::ReadOnly))
      FWritable = false;
    else
      FIni.Parse(DecodeFileText(f.readAll()));
  } else {
    FIni.Parse(QString());
  }
  Flush();
}

bool TStorage::Flush() {
  if (!IsOpen() || !FWritable)
    return false;
  QSaveFile f(FFileName);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  const QByteArray data = FIni.Text().toUtf8();
  // A short write, as on a full disk, discards the temporary file; the old settings stay in place
  // until commit succeeds.
  if (f.write(data) != data.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QString TStorage::ReadString(const QString &key, const QString &value) const {
  if (!IsOpen())
    return value;
  const QString v = FIni.Value(MainSection(), key);
  return v.isNull() ? value : v;
}

int TStorage::ReadInteger(const QString &key, int value) const {
  if (!IsOpen())
    return value;
  const QString v = FIni.Value(MainSection(), key);
  bool ok = false;
  // Missing, empty, non-numeric and out-of-range text all fail the conversion and give the
  // default.
  const int n = v.toInt(&ok, 10);
  return ok ? n : value;
}

bool IniTextToBoolean(const QString &v, bool value) {
  bool ok = false;
  // Numbers are tried first, so "2" and "-1" are true; a word such as "yes" falls through to the
  // default.
  const long long n = v.toLongLong(&ok, 10);
  if (ok)
    return n != 0;
  if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  return value;
}

bool TStorage::ReadBoolean(const QString &key, bool value) const {
  if (!IsOpen())
    return value;
  return IniTextToBoolean(FIni.Value(MainSection(), key), value);
}

void TStorage::WriteString(const QString &key, const QString &value) {
  // A refused key is dropped without a report; WriteInteger and WriteBoolean pass through the same
  // check.
  if (!IsOpen() || !IsValidKey(key))
    return;
  FIni.SetValue(MainSection(), key, value);
  Flush();
}

void TStorage::WriteInteger(const QString &key, int value) {
  WriteString(key, QString::number(value));
}

void TStorage::WriteBoolean(const QString &key, bool value) {
  WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TStorage::ReadStringList(const QString &key, QStringList &value) const {
  if (!IsOpen())
    return;
  value = IniSectionList(FIni, ListSection(key), ReadInteger(key, 0));
}

QStringList IniSectionList(const TIniFile &ini, const QString &section, int count) {
  QStringList list;
  if (count <= 0)
    return list;
  // Ordered by number, so item 10 follows item 9 whatever the order of the lines.
  std::map<int, QString> items;
  for (const auto &[k, v] : ini.SectionValues(section)) {
    bool ok = false;
    const int n = k.toInt(&ok, 10);
    // Converting the number back rejects other spellings: "01" parses as 1 but does not equal "1",
    // so it cannot take the place of the real item.
    if (!ok || n < 0 || n >= count || QString::number(n) != k)
      continue;
    items.emplace(n, v); // the first line with a key wins
  }
  for (const auto &[n, v] : items) {
    if (!v.isEmpty())
      list.append(v);
  }
  return list;
}

void TStorage::WriteStringList(const QString &key, const QStringList &value) {
  if (!IsOpen() || !IsValidKey(key))
    return;
  if (value.isEmpty())
    FIni.DeleteKey(MainSection(), key);
  else
    FIni.SetValue(MainSection(), key, QString::number(value.size()));
  const QString section = ListSection(key);
  // Removing the whole section first leaves no items behind from a longer earlier list. Empty
  // items are stored and counted but skipped on reading: a, empty, b is saved with count 3 and
  // reads back as a, b.
  FIni.EraseSection(section);
  for (int i = 0; i < value.size(); ++i)
    FIni.SetValue(section, QString::number(i), value[i]);
  // Written once at the end, so the file does not get a new count with only part of the items.
  Flush();
}

void TStorage::DeleteValue(const QString &key) {
  if (!IsOpen())
    return;
  FIni.DeleteKey(MainSection(), key);
  Flush();
}

// ---------------------------------------------------------------------------
// Store locations and the process-wide stores

QString RoamingAppDataFolder() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative path is ignored, as it would make the folder depend on the working directory.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
    return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString LocateStorageFile(const QString &aFileName) {
  const QString roaming = RoamingAppDataFolder();
  const QString direct = roaming + QLatin1Char('/') + aFileName;
  // A file directly in the roaming folder takes precedence, and in that case the subfolder is not
  // created.
  if (QFileInfo::exists(direct))
    return direct;
  const QString folder = roaming + QLatin1Char('/') + QLatin1String(kVendorFolderName);
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + aFileName;
}

TStorage &AppStorage() {
  // Built on first call; its destructor still writes the file out at exit if CloseStorage was not
  // called.
  static TStorage store;
  return store;
}

TStorage &SharedStorage() {
  static TStorage store;
  return store;
}

void OpenStorage(const QString &aAppName) {
  // AssignFile closes the previous file first, so a second call switches both stores to their new
  // files.
  AppStorage().AssignFile(LocateStorageFile(aAppName + QStringLiteral(".ini")));
  SharedStorage().AssignFile(LocateStorageFile(QLatin1String(kSharedStoreFileName)));
}

void CloseStorage() {
  AppStorage().Close();
  SharedStorage().Close();
}
