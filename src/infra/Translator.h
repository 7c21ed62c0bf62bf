// Translation of the user interface.
//
// Texts come from language files: UTF-8 text with one section per window and
// numbered entries ("10003=Browse"). A language is looked up first as a file
// "<code>.lng" in the folders of the path list, then among the languages
// that come with the program: "lang/LNG_<CODE>.lng" in the installed data
// folder ("<prefix>/share/ledgrix/"), else the copy built into the program
// (Qt resources ":/lang/LNG_<CODE>.lng"). A window
// takes part by implementing ITranslatable; the process-wide translator hands
// it the entries of its section and re-translates every registered window
// when the language changes. Nothing here needs a window: any object that
// implements the interface can be registered.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The interface of a translatable window.
class ITranslatable {
public:
  // Interface identifier, kept for translation tools that name it.
  static constexpr const char *IID = "{3FA6E4D5-843D-49EC-945C-D4FAFBEEAF8B}";

  virtual ~ITranslatable() = default;
  // Puts value where the entry number iKey belongs; unknown numbers are ignored.
  virtual void Translate(quint16 iKey, const QString &value) = 0;
  // The window's section name: its class name ("TfmMain", "TfmFiDir").
  virtual QString GetTranslateSectionName() const = 0;
  // Called once after all entries, for layout adjustments.
  virtual void PostTranslate() = 0;
};

// One system locale as the translator describes it.
struct TMyLocaleInfo {
  quint32 LocaleID = 0;
  QString Language;        // ISO 639 code, lower case
  QString Country;         // ISO 3166 code, lower case
  QString CountryLanguage; // the translator's language code
  QString Caption;         // text for menus
};

enum TTranlationLanguageFileType { tlftFile, tlftResource, tlftNotAvailable };

// One parsed section of a language file with its entry lines in file order.
struct TLanguageSection {
  QString Name;
  QStringList Lines;
};
using TLanguageFileContent = std::vector<TLanguageSection>;

// The section that holds entry lines written before any section header.
inline constexpr const char *kDefaultSectionName = "---default---";

// Locale numbers. The translator names locales by 32-bit numbers: 1024 is the
// user's default locale and 2048 the system's; any other number encodes a Qt
// locale (language, script and territory; see LocaleIDFromLocale).
inline constexpr quint32 kLocaleUserDefault = 0x400;
inline constexpr quint32 kLocaleSystemDefault = 0x800;
quint32 LocaleIDFromLocale(const QLocale &aLocale);
QLocale LocaleFromLocaleID(quint32 aLocaleID);
// Every locale the system knows, as locale numbers.
std::vector<quint32> GetSystemLocaleIDs();

// Splits the bytes of a language file into lines (UTF-8; a byte-order mark
// is allowed and dropped).
QStringList LanguageFileLines(const QByteArray &data);
// Parses language-file lines: a line containing "[" starts a section named by
// the text between its first "[" and the next "]"; other non-empty lines are
// entries of the current section ("---default---" before any header);
// sections without entries are dropped and a repeated name keeps the first.
TLanguageFileContent ParseLanguageFile(const QStringList &lines);
// The entry lines of the named section (letter case ignored), or nullptr.
const QStringList *FindLanguageSection(const TLanguageFileContent &content, const QString &name);
// Splits an entry line "number = text" at its first "=". Both parts are
// trimmed; a number that is not an integer from 0 to 65535 gives 0.
void ParseLanguageEntry(const QString &line, quint16 &key, QString &text);

// An entry of the language menu.
struct TLanguageMenuItem {
  QString Code;
  QString Caption;
  bool Checked = false;
};

class TPellowTranslator {
public:
  // Starts with the program's folder in the path list, the installed data
  // folder beside it (see InstalledDataFolder) and the default available
  // language.
  explicit TPellowTranslator(const QString &aAppName, const QString &aProgramFolder);

  // Translates the object with the current language and registers it.
  // Always true.
  bool Translate(ITranslatable *O);
  // Forgets the object; every window calls it when it is destroyed.
  void RemoveForm(ITranslatable *O);
  bool IsRegistered(const ITranslatable *O) const;

  QString Language() const { return FLanguage; }
  // Stores the code and re-translates every registered object at once.
  void SetLanguage(const QString &aLanguage);

  // Where the language is found (an empty code means the current language).
  TTranlationLanguageFileType GetTranslationType(const QString &aLanguage = QString()) const;
  bool IsTranslationAvailable(const QString &aLanguage = QString()) const;
  // aPath + code + ".lng" when a folder is given; otherwise the first
  // existing candidate of the path list (the last candidate when none exists).
  QString GetFileName(const QString &aLang, const QString &aPath = QString()) const;
  // "LNG_" + the code in upper case with "-" replaced by "_".
  static QString GetResourceLanguageName(const QString &aLang);
  // The resource path of a built-in language (":/lang/LNG_EN_CA.lng").
  static QString GetResourceLanguageFileName(const QString &aLang);
  static bool IsResourceLanguageFileAvailable(const QString &aLang);
  // The file of a language that comes with the program: its copy in the
  // installed data folder when there is one, else the built-in resource;
  // empty when the language has neither.
  QString GetBuiltInLanguageFileName(const QString &aLang) const;
  // The installed data folder (with a trailing separator), or empty.
  QString DataFolder() const { return FDataFolder; }
  // The codes of the languages built into the program ("de", "en-ca"), sorted.
  static QStringList GetResourceLanguages();
  // The codes of the language files in the folders of the path list, each
  // once, sorted.
  QStringList GetFileLanguages() const;
  // The raw lines of a language's file or resource; false when the language
  // is not available (list is then emptied).
  bool GetLanguageFile(const QString &aLanguage, QStringList &list) const;
  // The entry lines of a section of the current language ("---default---"
  // when the section is missing, none when that is missing too).
  QStringList GetTranslateStrings(const QString &Name);

  // There is no installer-recorded language here: the current locale serves.
  quint32 GetInstallerLocale() const { return FCurrentLocale; }
  QString GetLanguageForLocale(quint32 Locale, bool AddCountry) const;
  QString GetDefaultAvailableLanguage() const;
  // The lower-case country code of the current locale ("ca", "us").
  QString GetDefaultCountry() const;
  static TMyLocaleInfo GetMyLocaleInfo(quint32 LocaleID, bool CaptionCountry);
  // The first folder of the path list (where new language files go).
  QString GetPathToWrite() const;

  // The language menu: one item per available language of the system's
  // locales, captions unique and sorted, the language the texts are in
  // checked (English while the current code has no translation).
  std::vector<TLanguageMenuItem> GetLanguageMenuItems() const;

  // A language picked from the menu: when its code differs from the current
  // one, switches to it and stores the code under "language" in the
  // application store. True when the language changed.
  bool ChooseLanguage(const QString &aCode);

  // Puts aFolder in front of the path list unless it is already listed.
  void AddPath(const QString &aFolder);
  const QStringList &PathList() const { return FPathList; }
  quint32 CurrentLocale() const { return FCurrentLocale; }
  void SetCurrentLocale(quint32 aLocale) { FCurrentLocale = aLocale; }
  QString AppName() const { return FAppName; }

private:
  QString FLanguage = QStringLiteral("default");
  quint32 FCurrentLocale = kLocaleUserDefault;
  QString FAppName;
  std::vector<ITranslatable *> FTranslatedForms;
  TLanguageFileContent FLanguageFileContent;
  QStringList FPathList;
  QString FDataFolder;

  void LoadCurrentLanguage();
  QStringList CurrentSectionLines(const QString &aName) const;
};

// The process-wide translator. SetTranslatorAppName gives the application
// name to use when it is created; Translator() creates it on first use with
// the program's folder in its path list.
void SetTranslatorAppName(const QString &aAppName);
TPellowTranslator &Translator();

// The text of entry `key` in `section` of the current language; `english`
// when the language has none. Reads the language file and changes nothing,
// so the core may ask from any thread.
QString TranslatedText(const QString &section, int key, const QString &english);
// The same for the section of the main window ("TfmMain"), where the texts
// the core says (doubts, notes, the command line's messages) live.
QString CoreText(int key, const char *english);
// A count in words, "1 row", "5 rows": the entry for the number's plural
// form. Entries key, key + 1 and key + 2 hold the forms "one", "few" and
// "many" with "%1" for the number; languages with two forms repeat "many" as
// "few". Russian takes "few" for 2 to 4 (not 12 to 14) and
// "one" for 21, 31 …; the others "one" for 1 only.
QString CountText(qsizetype n, int key, const char *one, const char *many);
// The message language named by the locale variables, in the order gettext
// reads them: LANGUAGE (a colon-separated list, unless the locale is C or
// POSIX), then the first set of LC_ALL, LC_MESSAGES and LANG. Returns the
// code of the first language `available` accepts ("de", "pt-br"), "en" when
// the locale names C, POSIX or a language without a translation, and an
// empty string when no variable is set.
QString LocaleMessageLanguage(const std::function<QString(const char *)> &variable,
                              const std::function<bool(const QString &)> &available);
