/*
 * Finds, reads and parses language files and hands their numbered texts to registered objects. A
 * code is first resolved to a path; the bytes there become lines, the lines become sections, and
 * the section an object names is sent to it entry by entry. Lookups use the path list and current
 * code as they are at that moment, so a folder added later counts from the next lookup. The
 * translator replaces its parsed content on every load, while the free text functions parse into
 * locals.
 */
#include "infra/Translator.h"

#include "infra/SettingsHelper.h"
#include "infra/StrUtils.h"
#include "infra/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Language files hold a few hundred short lines; anything far larger is not
// one and is not read.
constexpr qint64 kMaxLanguageFileSize = 8 * 1024 * 1024;

// Language codes name files; only letters, digits, "-" and "_" can appear,
// so a code read from settings can never point outside the searched folders.
bool IsSafeLanguageCode(const QString &code) {
  if (code.isEmpty() || code.size() > 32)
    return false;
  for (QChar c : code) {
    // Plain ranges are used because QChar::isLetter also accepts letters outside ASCII. "en-CA"
    // passes; "de.old" fails at the dot, so GetFileLanguages does not list a file de.old.lng.
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    u == '-' || u == '_';
    if (!ok)
      return false;
  }
  return true;
}

// On failure lines keeps its former content, so GetLanguageFile empties the list beforehand.
bool ReadFileLines(const QString &fileName, QStringList &lines) {
  QFile f(fileName);
  if (f.size() > kMaxLanguageFileSize || !f.open(QIODevice::ReadOnly))
    return false;
  lines = LanguageFileLines(f.readAll());
  return true;
}

// Brings a folder to one spelling, so AddPath can find duplicates by comparing strings:
// "/a/b/../c" and "/a/c" give the same key.
QString FolderKey(const QString &folder) {
  return IncludeTrailingPathDelimiter(QDir::cleanPath(folder));
}

// The name of a locale's language in that language. Qt names some languages
// by their regional variant ("British English", "español de México",
// "Vlaams"); menus want the plain language name, one per language code, so
// the built-in languages have theirs here and any other language takes the
// name of its main locale.
QString NativeLanguageName(const QLocale &loc) {
  switch (loc.language()) {
  case QLocale::German:
    return QStringLiteral("Deutsch");
  case QLocale::English:
    return QStringLiteral("English");
  case QLocale::Spanish:
    return QStringLiteral("español");
  case QLocale::French:
    return QStringLiteral("français");
  case QLocale::Italian:
    return QStringLiteral("italiano");
  case QLocale::Polish:
    return QStringLiteral("polski");
  case QLocale::Portuguese:
    return QStringLiteral("português");
  case QLocale::Russian:
    return QStringLiteral("русский");
  case QLocale::Ukrainian:
    return QStringLiteral("українська");
  default:
    // Building the locale from the language alone drops the country, so all locales of one
    // language get the same name here.
    return QLocale(loc.language()).nativeLanguageName();
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Locale numbers

quint32 LocaleIDFromLocale(const QLocale &aLocale) {
  // Language starts at bit 20, script fills bits 10 to 19 and territory bits 0 to 9. Script and
  // territory must stay below 1024, or they would spill into the next field.
  return (static_cast<quint32>(aLocale.language()) << 20) |
         (static_cast<quint32>(aLocale.script()) << 10) | static_cast<quint32>(aLocale.territory());
}

QLocale LocaleFromLocaleID(quint32 aLocaleID) {
  const quint32 language = aLocaleID >> 20;
  const quint32 script = (aLocaleID >> 10) & 0x3FF;
  const quint32 territory = aLocaleID & 0x3FF;
  // The two special numbers arrive here by their layout: 1024 unpacks to language 0, script 1, and
  // 2048 to language 0, script 2. Both give the system locale.
  if (language == QLocale::AnyLanguage)
    return QLocale::system();
  // The bit fields can hold values beyond the Qt enumerations; such a number gives the C locale
  // instead of being cast to an enumerator that does not exist.
  if (language > QLocale::LastLanguage || script > QLocale::LastScript ||
      territory > QLocale::LastTerritory)
    return QLocale::c();
  return QLocale(static_cast<QLocale::Language>(language), static_cast<QLocale::Script>(script),
                 static_cast<QLocale::Territory>(territory));
}

std::vector<quint32> GetSystemLocaleIDs() {
  std::vector<quint32> ids;
  const QList<QLocale> all =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  ids.reserve(all.size());
  for (const QLocale &l : all) {
    if (l.language() != QLocale::C)
      ids.push_back(LocaleIDFromLocale(l));
  }
  return ids;
}

// ---------------------------------------------------------------------------
// Language-file parsing

QStringList LanguageFileLines(const QByteArray &data) {
  QStringDecoder dec(QStringDecoder::Utf8);
  QString text = dec(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
  // The two-character break stands first in the pattern; otherwise each Windows line end would
  // count as two breaks and add an empty line.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  // Text ending in a line break leaves an empty last piece, which is no line of the file. Empty
  // input therefore gives an empty list.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  return lines;
}

TLanguageFileContent ParseLanguageFile(const QStringList &lines) {
  TLanguageFileContent content;
  QSet<QString> seen; // lower-case names already recorded
  QString name = QLatin1String(kDefaultSectionName);
  QStringList entries;
  // Closes the section being collected. One without entries does not mark its name as seen, so a
  // later section of that name can still be recorded; a repeat of a recorded name is dropped, not
  // merged.
  auto record = [&]() {
    const QString key = name.toLower();
    if (!entries.isEmpty() && !seen.contains(key)) {
      seen.insert(key);
      content.push_back(TLanguageSection{name, entries});
    }
    entries.clear();
  };
  for (QString line : lines) {
    if (line.startsWith(QChar(0xFEFF)))
      line.remove(0, 1);
    if (Trim(line).isEmpty())
      continue;
    const qsizetype open = line.indexOf(QLatin1Char('['));
    if (open >= 0) {
      // The finished section must be stored before name changes, or its entries would go under the
      // new heading.
      record();
      const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
      name = Trim(close < 0 ? line.mid(open + 1) : line.mid(open + 1, close - open - 1));
      continue;
    }
    entries.append(line);
  }
  // No header follows the last section, so it is stored here.
  record();
  return content;
}

// The result points into content and is valid only while that object lives unchanged.
const QStringList *FindLanguageSection(const TLanguageFileContent &content, const QString &name) {
  for (const TLanguageSection &s : content) {
    if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
      return &s.Lines;
  }
  return nullptr;
}

void ParseLanguageEntry(const QString &line, quint16 &key, QString &text) {
  // Later equal signs stay in the text: "7 = a=b" gives 7 and "a=b". A line without one is read as
  // a number with an empty text.
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  const QString number = Trim(eq < 0 ? line : line.left(eq));
  text = eq < 0 ? QString() : Trim(line.mid(eq + 1));
  bool ok = false;
  const int n = number.toInt(&ok, 10);
  // A number outside the 16-bit range must not wrap onto a real entry.
  key = (ok && n >= 0 && n <= 0xFFFF) ? static_cast<quint16>(n) : 0;
}

// ---------------------------------------------------------------------------
// TPellowTranslator

TPellowTranslator::TPellowTranslator(const QString &aAppName, const QString &aProgramFolder)
    : FAppName(aAppName) {
  if (!aProgramFolder.isEmpty())
    FPathList.append(FolderKey(aProgramFolder));
  FDataFolder = InstalledDataFolder(aProgramFolder);
  // The search for a default language looks through the path list and the data folder, so both
  // must be set before this line.
  FLanguage = GetDefaultAvailableLanguage();
}

void TPellowTranslator::LoadCurrentLanguage() {
  QStringList lines;
  // The result needs no test: a failed read leaves lines empty, and parsing them clears the
  // sections of the language loaded before.
  GetLanguageFile(FLanguage, lines);
  FLanguageFileContent = ParseLanguageFile(lines);
}

QStringList TPellowTranslator::CurrentSectionLines(const QString &aName) const {
  const QStringList *lines = FindLanguageSection(FLanguageFileContent, aName);
  // The fallback applies when the whole section is missing, not when a single entry is.
  if (!lines)
    lines = FindLanguageSection(FLanguageFileContent, QLatin1String(kDefaultSectionName));
  return lines ? *lines : QStringList();
}

bool TPellowTranslator::Translate(ITranslatable *O) {
  if (!O)
    return true;
  const QString section = O->GetTranslateSectionName();
  LoadCurrentLanguage();
  // A copy is needed: if the object calls GetTranslateStrings during the loop, the parsed content
  // is replaced and a pointer into it would dangle.
  const QStringList lines = CurrentSectionLines(section);
  quint16 key = 0;
  QString text;
  for (const QString &line : lines) {
    ParseLanguageEntry(line, key, text);
    O->Translate(key, text);
  }
  O->PostTranslate();
  // Registering once keeps SetLanguage from translating the object twice. The list holds plain
  // pointers it does not own, so an object must be removed before it is destroyed.
  if (!IsRegistered(O))
    FTranslatedForms.push_back(O);
  return true;
}

void TPellowTranslator::RemoveForm(ITranslatable *O) {
  FTranslatedForms.erase(std::remove(FTranslatedForms.begin(), FTranslatedForms.end(), O),
                         FTranslatedForms.end());
}

bool TPellowTranslator::IsRegistered(const ITranslatable *O) const {
  return std::find(FTranslatedForms.begin(), FTranslatedForms.end(), O) != FTranslatedForms.end();
}

void TPellowTranslator::SetLanguage(const QString &aLanguage) {
  // Set before the loop because Translate loads whatever FLanguage names. The code is stored
  // unchecked; when it has no file, the objects get no entries, only PostTranslate.
  FLanguage = aLanguage;
  // A window may unregister itself (or another) while being translated:
  // work on a copy and skip whatever was removed meanwhile.
  const std::vector<ITranslatable *> forms = FTranslatedForms;
  for (ITranslatable *form : forms) {
    if (IsRegistered(form))
      Translate(form);
  }
}

TTranlationLanguageFileType TPellowTranslator::GetTranslationType(const QString &aLanguage) const {
  const QString code = aLanguage.isEmpty() ? FLanguage : aLanguage;
  if (!IsSafeLanguageCode(code))
    return tlftNotAvailable;
  // GetFileName can return a path that does not exist, so the file is tested here. A file in the
  // path list wins over a built-in language of the same code.
  const QString file = GetFileName(code);
  if (!file.isEmpty() && QFileInfo(file).isFile())
    return tlftFile;
  if (!GetBuiltInLanguageFileName(code).isEmpty())
    return tlftResource;
  return tlftNotAvailable;
}

bool TPellowTranslator::IsTranslationAvailable(const QString &aLanguage) const {
  return GetTranslationType(aLanguage) != tlftNotAvailable;
}

QString TPellowTranslator::GetFileName(const QString &aLang, const QString &aPath) const {
  const QString name = aLang + QStringLiteral(".lng");
  if (!aPath.isEmpty())
    return IncludeTrailingPathDelimiter(aPath) + name;
  QString candidate;
  for (const QString &folder : FPathList) {
    candidate = folder + name;
    if (QFileInfo(candidate).isFile())
      return candidate;
  }
  return candidate;
}

QString TPellowTranslator::GetResourceLanguageName(const QString &aLang) {
  QString code = aLang.toUpper();
  code.replace(QLatin1Char('-'), QLatin1Char('_'));
  return QStringLiteral("LNG_") + code;
}

QString TPellowTranslator::GetResourceLanguageFileName(const QString &aLang) {
  return QStringLiteral(":/lang/") + GetResourceLanguageName(aLang) + QStringLiteral(".lng");
}

bool TPellowTranslator::IsResourceLanguageFileAvailable(const QString &aLang) {
  return IsSafeLanguageCode(aLang) && QFileInfo(GetResourceLanguageFileName(aLang)).isFile();
}

QString TPellowTranslator::GetBuiltInLanguageFileName(const QString &aLang) const {
  if (!IsSafeLanguageCode(aLang))
    return QString();
  if (!FDataFolder.isEmpty()) {
    const QString installed = FDataFolder + QStringLiteral("lang/") +
                              GetResourceLanguageName(aLang) + QStringLiteral(".lng");
    if (QFileInfo(installed).isFile())
      return installed;
  }
  return IsResourceLanguageFileAvailable(aLang) ? GetResourceLanguageFileName(aLang) : QString();
}

QStringList TPellowTranslator::GetResourceLanguages() {
  QStringList codes;
  const QString prefix = QStringLiteral("LNG_");
  for (QString name : QDir(QStringLiteral(":/lang")).entryList({QStringLiteral("LNG_*.lng")})) {
    // "LNG_EN_CA.lng" loses its last four characters, then the prefix, and ends as "en-ca".
    name.chop(4);
    codes.append(name.mid(prefix.size()).toLower().replace(QLatin1Char('_'), QLatin1Char('-')));
  }
  codes.sort();
  return codes;
}

QStringList TPellowTranslator::GetFileLanguages() const {
  QStringList codes;
  for (const QString &folder : FPathList) {
    for (QString name : QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files)) {
      name.chop(4);
      // The comparison is exact, so "de" and "DE" count as two codes.
      if (IsSafeLanguageCode(name) && !codes.contains(name))
        codes.append(name);
    }
  }
  codes.sort();
  return codes;
}

bool TPellowTranslator::GetLanguageFile(const QString &aLanguage, QStringList &list) const {
  list.clear();
  const QString code = aLanguage.isEmpty() ? FLanguage : aLanguage;
  // An available language can still fail: a file that is too large or cannot be opened gives
  // false, and the built-in copy is not tried in its place.
  switch (GetTranslationType(code)) {
  case tlftFile:
    return ReadFileLines(GetFileName(code), list);
  case tlftResource:
    return ReadFileLines(GetBuiltInLanguageFileName(code), list);
  case tlftNotAvailable:
    break;
  }
  return false;
}

QStringList TPellowTranslator::GetTranslateStrings(const QString &Name) {
  LoadCurrentLanguage();
  return CurrentSectionLines(Name);
}

QString TPellowTranslator::GetLanguageForLocale(quint32 Locale, bool AddCountry) const {
  return GetMyLocaleInfo(Locale, AddCountry).CountryLanguage;
}

QString TPellowTranslator::GetDefaultAvailableLanguage() const {
  const quint32 locales[] = {GetInstallerLocale(), FCurrentLocale};
  for (quint32 locale : locales) {
    // The country form goes first: a Canadian English locale tries "en-ca", then "en".
    for (bool withCountry : {true, false}) {
      const QString code = GetLanguageForLocale(locale, withCountry);
      if (IsTranslationAvailable(code))
        return code;
    }
  }
  return QStringLiteral("default");
}

QString TPellowTranslator::GetDefaultCountry() const {
  return GetMyLocaleInfo(FCurrentLocale, true).Country;
}

TMyLocaleInfo TPellowTranslator::GetMyLocaleInfo(quint32 LocaleID, bool CaptionCountry) {
  const QLocale loc = LocaleFromLocaleID(LocaleID);
  TMyLocaleInfo info;
  info.LocaleID = LocaleID;
  // The script takes no part in the code, so locales that differ in script alone share one.
  info.Language = QLocale::languageToCode(loc.language()).toLower();
  if (loc.territory() != QLocale::AnyTerritory)
    info.Country = QLocale::territoryToCode(loc.territory()).toLower();
  QString languageName = NativeLanguageName(loc);
  if (languageName.isEmpty())
    languageName = info.Language;
  if (CaptionCountry) {
    QString countryName = loc.nativeTerritoryName();
    if (countryName.isEmpty())
      countryName = info.Country;
    info.CountryLanguage =
        info.Country.isEmpty() ? info.Language : info.Language + QLatin1Char('-') + info.Country;
    // German in Germany gives "de - Deutsch ( Deutschland )" with the code "de-de"; the other
    // branch gives "de - Deutsch" and "de".
    info.Caption = QStringLiteral("%1 - %2 ( %3 )").arg(info.Language, languageName, countryName);
  } else {
    info.CountryLanguage = info.Language;
    info.Caption = QStringLiteral("%1 - %2").arg(info.Language, languageName);
  }
  return info;
}

QString TPellowTranslator::GetPathToWrite() const {
  return FPathList.isEmpty() ? QString() : FPathList.front();
}

std::vector<TLanguageMenuItem> TPellowTranslator::GetLanguageMenuItems() const {
  std::vector<TLanguageMenuItem> items;
  QSet<QString> captions;
  // Many locales share a language: remember each code's availability once.
  QHash<QString, bool> available;
  auto isAvailable = [&](const QString &code) {
    auto it = available.constFind(code);
    if (it == available.constEnd())
      it = available.insert(code, IsTranslationAvailable(code));
    return *it;
  };
  for (quint32 id : GetSystemLocaleIDs()) {
    TMyLocaleInfo info = GetMyLocaleInfo(id, true);
    // With "de" but no "de-at" available, the Austrian locale is described again without its
    // country, as "de - Deutsch". Other German locales without their own file reach the same
    // caption, and the caption test below lets one through.
    if (!isAvailable(info.CountryLanguage)) {
      info = GetMyLocaleInfo(id, false);
      if (!isAvailable(info.CountryLanguage))
        continue;
    }
    if (captions.contains(info.Caption))
      continue;
    captions.insert(info.Caption);
    items.push_back(TLanguageMenuItem{info.CountryLanguage, info.Caption, false});
  }
  // Captions begin with the language code, so the menu is ordered by code, not by language name.
  std::sort(items.begin(), items.end(), [](const TLanguageMenuItem &a, const TLanguageMenuItem &b) {
    return a.Caption < b.Caption;
  });
  // The language the texts are in is ticked: the current code, or the
  // built-in English while the current one ("default", a code without a
  // file) has no translation; a code the menu lists only without its
  // country ticks that entry.
  const QString active =
      IsTranslationAvailable(FLanguage) ? FLanguage.toLower() : QStringLiteral("en");
  const auto tick = [&items](const QString &code) {
    for (TLanguageMenuItem &item : items)
      if (item.Code.compare(code, Qt::CaseInsensitive) == 0) {
        item.Checked = true;
        return true;
      }
    return false;
  };
  // With "de-at" active and just "de" in the menu, the first call finds nothing and the second
  // ticks "de".
  if (!tick(active))
    tick(active.section(QLatin1Char('-'), 0, 0));
  return items;
}

bool TPellowTranslator::ChooseLanguage(const QString &aCode) {
  // Picking the current language again neither translates nor stores anything, even if the letter
  // case differs.
  if (aCode.compare(FLanguage, Qt::CaseInsensitive) == 0)
    return false;
  SetLanguage(aCode);
  AppStorage().WriteString(QStringLiteral("language"), aCode);
  return true;
}

void TPellowTranslator::AddPath(const QString &aFolder) {
  if (aFolder.isEmpty())
    return;
  const QString folder = FolderKey(aFolder);
  // A folder already listed keeps its place; a new one goes first, is searched first and becomes
  // the result of GetPathToWrite.
  if (!FPathList.contains(folder))
    FPathList.prepend(folder);
}

// ---------------------------------------------------------------------------
// The process-wide translator

namespace {

QString &TranslatorAppName() {
  static QString name;
  return name;
}

} // namespace

void SetTranslatorAppName(const QString &aAppName) {
  TranslatorAppName() = aAppName;
}

TPellowTranslator &Translator() {
  // The arguments are evaluated once, at the first call, so SetTranslatorAppName has to run before
  // it to have an effect.
  static TPellowTranslator translator(TranslatorAppName(), GetProgramFolder());
  return translator;
}

// ---------------------------------------------------------------------------
// Texts of the core

QString TranslatedText(const QString &section, int key, const QString &english) {
  QStringList lines;
  const TPellowTranslator &translator = Translator();
  if (!translator.GetLanguageFile(QString(), lines))
    return english;
  // Parsing into a local leaves the translator's own sections alone, at the price of reading the
  // file on every call.
  const TLanguageFileContent content = ParseLanguageFile(lines);
  const QStringList *entries = FindLanguageSection(content, section);
  if (!entries)
    entries = FindLanguageSection(content, QLatin1String(kDefaultSectionName));
  if (!entries)
    return english;
  for (const QString &line : *entries) {
    quint16 k = 0;
    QString text;
    ParseLanguageEntry(line, k, text);
    // An empty text counts as missing, and the search goes on to later lines with the same number.
    // Lines without a valid number have key 0, so 0 is no usable entry number.
    if (k == key && !text.isEmpty())
      return text;
  }
  return english;
}

QString CoreText(int key, const char *english) {
  return TranslatedText(QStringLiteral("TfmMain"), key, QString::fromUtf8(english));
}

QString CountText(qsizetype n, int key, const char *one, const char *many) {
  const QString language = Translator().Language().toLower();
  int form = n == 1 ? 0 : 2;
  if (language.startsWith(QLatin1String("ru"))) {
    const qsizetype units = n % 10;
    // The last two digits settle the exceptions: 21 takes "one" but 11 takes "many"; 22 takes
    // "few" but 12 and 112 take "many".
    const qsizetype tens = n % 100;
    if (units == 1 && tens != 11)
      form = 0;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
      form = 1;
    else
      form = 2;
  }
  const char *english = form == 0 ? one : many;
  return CoreText(key + form, english).arg(n);
}

namespace {

// "de_DE.UTF-8@euro" -> "de-de"; empty for C and POSIX.
QString LocaleLanguageCode(QString value) {
  const qsizetype at = value.indexOf(QLatin1Char('@'));
  if (at >= 0)
    value.truncate(at);
  const qsizetype dot = value.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    value.truncate(dot);
  // Tested after the cuts, so "C.UTF-8" counts as C too.
  if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
    return QString();
  return value.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// The code itself, else its language without the country.
QString AvailableCode(const QString &code, const std::function<bool(const QString &)> &available) {
  if (code.isEmpty())
    return QString();
  if (available(code))
    return code;
  const qsizetype dash = code.indexOf(QLatin1Char('-'));
  if (dash > 0 && available(code.left(dash)))
    return code.left(dash);
  return QString();
}

} // namespace

QString LocaleMessageLanguage(const std::function<QString(const char *)> &variable,
                              const std::function<bool(const QString &)> &available) {
  QString locale;
  // An empty value counts as unset, so an empty LC_ALL leaves the choice to LC_MESSAGES and then
  // LANG.
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = variable(name);
    if (!locale.isEmpty())
      break;
  }
  // LANGUAGE has no effect on its own: without one of the three locale variables the search ends
  // here.
  if (locale.isEmpty())
    return QString();
  const QString localeCode = LocaleLanguageCode(locale);
  // C and POSIX ask for the program's own texts; LANGUAGE does not apply.
  if (localeCode.isEmpty())
    return QStringLiteral("en");
  // Each entry is tried with and without its country before the next one: "fr_CA:de" gives "fr"
  // when both "fr" and "de" are available but "fr-ca" is not. An entry naming C yields no code and
  // is passed over.
  for (const QString &entry : variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString code = AvailableCode(LocaleLanguageCode(entry), available);
    if (!code.isEmpty())
      return code;
  }
  const QString code = AvailableCode(localeCode, available);
  return code.isEmpty() ? QStringLiteral("en") : code;
}
