// Persistent user settings kept in small INI files.
//
// A `TStorage` wraps one INI file. Single values live in the section "main";
// a text list stored under the key K keeps its item count under K in "main"
// and its items in the section "main_" + K under the keys 0, 1, 2, ...
// Every write goes to disk at once, so the file is current even when the
// program is stopped. Two process-wide stores exist: the application store
// (the application name followed by ".ini") and the store shared by the
// maker's programs ("quorvex.ini"), whose folder is also the shared data
// folder (language files, the "CSV Mappings" profiles folder).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The folder that holds the maker's shared files inside the roaming
// application-data folder.
inline constexpr const char *kVendorFolderName = "Quorvex";
inline constexpr const char *kSharedStoreFileName = "quorvex.ini";

// One INI file held in memory. Section and key names compare without regard
// to ASCII letter case; the first occurrence of a key wins. Lines before the
// first section and comment lines are kept and written back unchanged.
class TIniFile {
public:
  // Replaces the content by the parsed text.
  void Parse(const QString &text);
  // The whole file as text, one "key=value" line per value.
  QString Text() const;
  void Clear();

  bool ValueExists(const QString &section, const QString &key) const;
  // The stored text of key, or a null string when it is missing.
  QString Value(const QString &section, const QString &key) const;
  void SetValue(const QString &section, const QString &key, const QString &value);
  void DeleteKey(const QString &section, const QString &key);
  void EraseSection(const QString &section);
  // The keys and values of a section in file order (comments left out).
  std::vector<std::pair<QString, QString>> SectionValues(const QString &section) const;

private:
  struct TLine {
    QString Key;   // empty for comments and other raw lines
    QString Value; // the value, or the raw line when Key is empty
  };
  struct TSection {
    QString Name;
    std::vector<TLine> Lines;
    QHash<QString, int> Index; // lower-case key -> first line holding it
    void Reindex();
  };
  std::vector<TSection> FSections; // FSections[0] holds the lines before any section
  int FindSection(const QString &name) const;
  int AddSection(const QString &name);
};

// A stored boolean: a whole number (non-zero is true) or "true"/"false" in
// any case; anything else gives value.
bool IniTextToBoolean(const QString &v, bool value);

// A stored list: the non-empty values of keys "0" .. count-1 of the section,
// in key order (the first line of a key wins). The section is walked rather
// than probed key by key, so a hand-edited count far beyond the stored items
// costs nothing.
QStringList IniSectionList(const TIniFile &ini, const QString &section, int count);

class TStorage {
public:
  TStorage() = default;
  ~TStorage();
  TStorage(const TStorage &) = delete;
  TStorage &operator=(const TStorage &) = delete;

  // Closes the current file (writing it out first), opens aFileName and
  // writes it out once, which creates it when missing. An empty name leaves
  // the store without a file.
  void AssignFile(const QString &aFileName);
  // Writes the file out and forgets it; reads then give the defaults.
  void Close();
  QString FileName() const { return FFileName; }
  bool IsOpen() const { return !FFileName.isEmpty(); }

  QString ReadString(const QString &key, const QString &value) const;
  int ReadInteger(const QString &key, int value) const;
  bool ReadBoolean(const QString &key, bool value) const;
  void WriteString(const QString &key, const QString &value);
  void WriteInteger(const QString &key, int value);
  void WriteBoolean(const QString &key, bool value);
  // Replaces value by the stored items, skipping empty ones; with no file
  // open, value is left as it is.
  void ReadStringList(const QString &key, QStringList &value) const;
  // Stores the count (or removes it when the list is empty), replaces the
  // list's section by the items and writes the file out.
  void WriteStringList(const QString &key, const QStringList &value);
  void DeleteValue(const QString &key);
  // Writes the file out; false when it could not be written.
  bool Flush();

private:
  QString FFileName;
  TIniFile FIni;
  // False when an existing file could not be read: writing it out then
  // would destroy the user's settings, so the store stays in memory only.
  bool FWritable = false;
};

// The roaming application-data folder: $XDG_CONFIG_HOME when it is set to an
// absolute path, else ~/.config. No trailing separator.
QString RoamingAppDataFolder();
// Where a store file named aFileName lives: directly in the roaming folder
// when it exists there, else in its "Quorvex" subfolder (created if missing).
QString LocateStorageFile(const QString &aFileName);

// The process-wide stores, created without a file on first use.
TStorage &AppStorage();
TStorage &SharedStorage();
// Assigns aAppName + ".ini" to the application store and "quorvex.ini" to
// the shared store, each located with LocateStorageFile.
void OpenStorage(const QString &aAppName);
// Writes out and releases both stores (the program's end).
void CloseStorage();
