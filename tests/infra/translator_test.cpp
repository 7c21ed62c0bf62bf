/*
 * Exercises the translator from the parsing of language files up to the choice of a language for a
 * user. Text lines become sections, a section's entries become a number and a text, and Translate
 * hands these to a form whose section name matches. Translate also registers the form, so a later
 * SetLanguage updates it without another call. Language files are searched in the path list first
 * and in the built-in languages after that. Most tests use real files in a temporary home and a
 * fake form that records what it receives.
 */
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"

#include "InfraTestEnv.h"
#include "TestUtil.h"

#include <map>

namespace {

// A window stand-in: remembers the texts it was given for the numbers it knows.
class TFakeForm : public ITranslatable {
public:
  explicit TFakeForm(QString section) : FSection(std::move(section)) {}
  // Entries whose number cannot be read arrive with key 0 (see LanguageEntryTest), so dropping 0
  // keeps them out of the comparisons.
  void Translate(quint16 iKey, const QString &value) override {
    if (iKey == 0)
      return; // not one of the window's numbers
    Texts[iKey] = value;
  }
  QString GetTranslateSectionName() const override { return FSection; }
  void PostTranslate() override { ++PostTranslateCount; }

  // Texts are only overwritten and never cleared, so a text that the next language lacks stays
  // visible to the tests.
  std::map<quint16, QString> Texts;
  // Counts the translation rounds that reached this form, including rounds that had no text for
  // it.
  int PostTranslateCount = 0;

private:
  QString FSection;
};

class TranslatorTest : public ::testing::Test, public TTempHomeTest {
protected:
  // Both folders exist but hold no language files at first. Tests pass FProgram to the constructor
  // and add FShared with AddPath where they need it.
  void SetUp() override {
    UseTemporaryHome();
    FShared = Path(QStringLiteral("shared"));
    FProgram = Path(QStringLiteral("program"));
    QDir().mkpath(FShared);
    QDir().mkpath(FProgram);
  }
  // The file name is the language code plus ".lng". This is the form used in the path list, while
  // built-in languages use names such as LNG_FR.lng.
  void WriteLanguage(const QString &folder, const QString &code, const QByteArray &text) {
    WriteFile(folder + QLatin1Char('/') + code + QStringLiteral(".lng"), text);
  }
  QString FShared;
  QString FProgram;
};

QStringList Lines(const char *text) {
  return LanguageFileLines(QByteArray(text));
}

} // namespace

// --- Language-file parsing -------------------------------------------------

struct ParseCase {
  const char *name;
  const char *file;
  // Expected sections as "name:line|line".
  QStringList expected;
};

class LanguageParseTest : public ::testing::TestWithParam<ParseCase> {};

// Each section is flattened into one string, so a single list comparison covers names, lines and
// the order of both.
TEST_P(LanguageParseTest, BuildsSections) {
  const TLanguageFileContent content = ParseLanguageFile(Lines(GetParam().file));
  QStringList got;
  for (const TLanguageSection &s : content)
    got.append(s.Name + QLatin1Char(':') + s.Lines.join(QLatin1Char('|')));
  EXPECT_EQ(got, GetParam().expected);
}

// A bracket anywhere in a line starts a section, so "2=see [B] here" opens B and entry 2 is lost.
// A section without lines is not recorded, which matters for repeated names: of two filled
// sections the first wins, regardless of case, but an empty [S] does not block a later [S] with
// entries. Lines before the first header go into a section called ---default---.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageParseTest,
    ::testing::Values(
        ParseCase{"Simple",
                  "[TfmMain]\n10003=Browse\n\n10015=Transactions\n",
                  {"TfmMain:10003=Browse|10015=Transactions"}},
        ParseCase{"EntriesBeforeFirstSection", "1=a\n[S]\n2=b\n", {"---default---:1=a", "S:2=b"}},
        ParseCase{
            "BracketAnywhereStartsSection", "[A]\n1=x\n2=see [B] here\n3=y\n", {"A:1=x", "B:3=y"}},
        ParseCase{"NoClosingBracket", "[Open\n1=x\n", {"Open:1=x"}},
        ParseCase{"EmptySectionNotRecorded", "[Empty]\n[Full]\n1=x\n", {"Full:1=x"}},
        ParseCase{"DuplicateKeepsFirst", "[S]\n1=first\n[s]\n1=second\n", {"S:1=first"}},
        ParseCase{"EmptyFirstOccurrenceSkipped", "[S]\n[T]\n1=t\n[S]\n1=s\n", {"T:1=t", "S:1=s"}},
        ParseCase{"BomAndCrLf", "\xEF\xBB\xBF[S]\r\n1=x\r\n\r\n2=y\r\n", {"S:1=x|2=y"}},
        ParseCase{"BlankLinesSkipped", "[S]\n   \n\t\n1=x\n", {"S:1=x"}}),
    CaseName());

struct EntryCase {
  const char *name;
  QString line;
  int key;
  QString text;
};

class LanguageEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LanguageEntryTest, SplitsAtFirstEquals) {
  // Starts at 99, a value no case expects, so a key that the parser leaves untouched is noticed.
  quint16 key = 99;
  QString text;
  ParseLanguageEntry(GetParam().line, key, text);
  EXPECT_EQ(key, GetParam().key);
  EXPECT_EQ(text, GetParam().text);
}

// The key must fit 16 bits. Cut to 16 bits, 75539 would become 75539 - 65536 = 10003 and overwrite
// the text of another control, so it has to yield 0 instead, as does a negative number. The text
// is still returned in both cases. Only the first equals sign separates, and spaces around both
// parts are removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageEntryTest,
    ::testing::Values(EntryCase{"Plain", "10003=Browse", 10003, "Browse"},
                      EntryCase{"Trimmed", "  10003 =  Browse  ", 10003, "Browse"},
                      EntryCase{"EqualsInText", "10007=a=b = c", 10007, "a=b = c"},
                      EntryCase{"NotANumber", "abc=text", 0, "text"},
                      EntryCase{"NoEquals", "10003", 10003, ""},
                      EntryCase{"Placeholders", "10028=Found %d of %s", 10028, "Found %d of %s"},
                      EntryCase{"BeyondSixteenBits", "75539=wraps", 0, "wraps"},
                      EntryCase{"Negative", "-1=x", 0, "x"}),
    CaseName());

// --- Finding and applying languages ----------------------------------------

TEST_F(TranslatorTest, DiskFileOverridesBuiltIn) {
  // No file exists yet, so French comes from the built-in languages.
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  EXPECT_EQ(t.GetTranslationType(QStringLiteral("fr")), tlftResource);

  TFakeForm form(QStringLiteral("TfmMain"));
  t.SetLanguage(QStringLiteral("fr"));
  t.Translate(&form);
  const QString builtIn = form.Texts[10003];
  EXPECT_FALSE(builtIn.isEmpty());
  // The built-in text must differ from the English one, or the test could not tell that a
  // translation had been applied.
  EXPECT_NE(builtIn, QStringLiteral("Browse"));

  WriteLanguage(FShared, QStringLiteral("fr"), "[TfmMain]\n10003=Parcourir (disque)\n");
  EXPECT_EQ(t.GetTranslationType(QStringLiteral("fr")), tlftFile);
  // SetLanguage is not called again here. The translator must notice by itself that a file has
  // appeared since the last translation.
  t.Translate(&form);
  EXPECT_EQ(form.Texts[10003], QStringLiteral("Parcourir (disque)"));
}

// Installed as "<prefix>/bin/ledgrix", the program reads the languages that
// come with it from "<prefix>/share/ledgrix/lang/"; the built-in copy serves
// a language the installed folder lacks. They stay built-in languages: a
// file in the path list still wins, and new files go to the shared folder.
TEST_F(TranslatorTest, InstalledDataFolderServesBuiltInLanguages) {
  // The data folder is found relative to the program's own folder: from prefix/bin one step up and
  // then into share/ledgrix. This is why the translator is built with bin and not with FProgram.
  const QString bin = Path(QStringLiteral("prefix/bin"));
  const QString lang = Path(QStringLiteral("prefix/share/ledgrix/lang"));
  QDir().mkpath(bin);
  QDir().mkpath(lang);
  WriteFile(lang + QStringLiteral("/LNG_FR.lng"), "[TfmMain]\n10003=Parcourir (installé)\n");
  WriteFile(lang + QStringLiteral("/LNG_NL.lng"), "[TfmMain]\n10003=Bladeren\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), bin);
  t.AddPath(FShared);
  EXPECT_EQ(t.DataFolder(), Path(QStringLiteral("prefix/share/ledgrix/")));
  // Adding a path decides where new files are written. The data folder is never offered for that.
  EXPECT_EQ(t.GetPathToWrite(), FShared + QLatin1Char('/'));

  EXPECT_EQ(t.GetBuiltInLanguageFileName(QStringLiteral("fr")),
            lang + QStringLiteral("/LNG_FR.lng"));
  // A path starting with ":/" is a Qt resource, compiled into the program. German has no file in
  // the data folder, so the lookup ends there.
  EXPECT_EQ(t.GetBuiltInLanguageFileName(QStringLiteral("de")),
            QStringLiteral(":/lang/LNG_DE.lng"));
  EXPECT_EQ(t.GetBuiltInLanguageFileName(QStringLiteral("xx")), QString());
  // A file named LNG_FR does exist in the lang folder, so this code is refused for its form and
  // not because nothing was found.
  EXPECT_EQ(t.GetBuiltInLanguageFileName(QStringLiteral("../lang/LNG_FR")), QString());

  TFakeForm form(QStringLiteral("TfmMain"));
  t.SetLanguage(QStringLiteral("fr"));
  t.Translate(&form);
  // The text comes from a file on disk, yet the type is that of a built-in language. Only files
  // from the path list count as tlftFile.
  EXPECT_EQ(t.GetTranslationType(), tlftResource);
  EXPECT_EQ(form.Texts[10003], QStringLiteral("Parcourir (installé)"));
  // A language only the installed folder has is available and listed.
  t.SetLanguage(QStringLiteral("nl"));
  EXPECT_EQ(t.GetTranslationType(), tlftResource);
  // The form was registered by the Translate call above, so changing the language is enough to
  // give it the Dutch text.
  EXPECT_EQ(form.Texts[10003], QStringLiteral("Bladeren"));
  bool listed = false;
  for (const TLanguageMenuItem &item : t.GetLanguageMenuItems())
    listed = listed || item.Code == QStringLiteral("nl");
  EXPECT_TRUE(listed);
  // A language the installed folder lacks comes from the program itself.
  t.SetLanguage(QStringLiteral("de"));
  EXPECT_EQ(form.Texts[10003], QStringLiteral("Durchsuchen"));
  // A language file in the shared folder still wins.
  WriteLanguage(FShared, QStringLiteral("fr"), "[TfmMain]\n10003=Parcourir (disque)\n");
  t.SetLanguage(QStringLiteral("fr"));
  EXPECT_EQ(t.GetTranslationType(), tlftFile);
  EXPECT_EQ(form.Texts[10003], QStringLiteral("Parcourir (disque)"));
}

TEST_F(TranslatorTest, SharedFolderGoesFirstOnce) {
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  // The same folder with a trailing slash must not be added twice. Paths are kept with a closing
  // slash, which makes both spellings equal.
  t.AddPath(FShared + QLatin1Char('/'));
  EXPECT_EQ(t.PathList(), QStringList({FShared + QLatin1Char('/'), FProgram + QLatin1Char('/')}));
  EXPECT_EQ(t.GetPathToWrite(), FShared + QLatin1Char('/'));

  // The shared folder wins over the program folder.
  WriteLanguage(FProgram, QStringLiteral("xx"), "[S]\n1=program\n");
  // The shared folder comes first but has no xx.lng yet, so the search moves on to the program
  // folder.
  EXPECT_EQ(t.GetFileName(QStringLiteral("xx")), FProgram + QStringLiteral("/xx.lng"));
  WriteLanguage(FShared, QStringLiteral("xx"), "[S]\n1=shared\n");
  EXPECT_EQ(t.GetFileName(QStringLiteral("xx")), FShared + QStringLiteral("/xx.lng"));
  // With no file anywhere the last candidate is named.
  EXPECT_EQ(t.GetFileName(QStringLiteral("yy")), FProgram + QStringLiteral("/yy.lng"));
  // A folder given by the caller replaces the path list, and the name is built whether or not the
  // file exists.
  EXPECT_EQ(t.GetFileName(QStringLiteral("yy"), QStringLiteral("/some/where")),
            QStringLiteral("/some/where/yy.lng"));
}

TEST_F(TranslatorTest, ReTranslationKeepsTextsTheNewLanguageLacks) {
  WriteLanguage(FShared, QStringLiteral("xx"), "[TfmMain]\n1=A1\n2=A2\n[TfmFiDir]\n1=F\n");
  WriteLanguage(FShared, QStringLiteral("yy"), "[TfmMain]\n1=B1\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  // No form is registered at this point, so this call does not add to the PostTranslate counts
  // checked below.
  t.SetLanguage(QStringLiteral("xx"));

  TFakeForm main(QStringLiteral("TfmMain"));
  TFakeForm other(QStringLiteral("tfmfidir")); // section names ignore case
  EXPECT_TRUE(t.Translate(&main));
  EXPECT_TRUE(t.Translate(&other));
  EXPECT_EQ(main.Texts, (std::map<quint16, QString>{{1, "A1"}, {2, "A2"}}));
  EXPECT_EQ(other.Texts, (std::map<quint16, QString>{{1, "F"}}));

  t.SetLanguage(QStringLiteral("yy"));
  EXPECT_EQ(t.Language(), QStringLiteral("yy"));
  // The language yy has only entry 1. Number 1 changes from A1 to B1, and number 2 keeps A2 from
  // the earlier language.
  EXPECT_EQ(main.Texts, (std::map<quint16, QString>{{1, "B1"}, {2, "A2"}}));
  // One round comes from Translate and one from SetLanguage.
  EXPECT_EQ(main.PostTranslateCount, 2);
  EXPECT_EQ(other.PostTranslateCount, 2); // translated again, with nothing to apply

  // From here on a language change must skip this form: its count stays at 2 while the other one
  // rises to 3. A form has to be taken out this way before it goes away, or the translator would
  // go on using it.
  t.RemoveForm(&other);
  t.SetLanguage(QStringLiteral("xx"));
  EXPECT_EQ(main.PostTranslateCount, 3);
  EXPECT_EQ(other.PostTranslateCount, 2);
  EXPECT_FALSE(t.IsRegistered(&other));
}

// A form whose section is not in the file gets the entries that stand before the first header.
// Number 7 therefore reads "default text" and not "other", which belongs to a section of its own.
TEST_F(TranslatorTest, MissingSectionUsesDefaultSection) {
  WriteLanguage(FShared, QStringLiteral("xx"), "7=default text\nbad=ignored\n[Other]\n7=other\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  t.SetLanguage(QStringLiteral("xx"));
  TFakeForm form(QStringLiteral("TfmUnknown"));
  t.Translate(&form);
  EXPECT_EQ(form.Texts, (std::map<quint16, QString>{{7, "default text"}}));
  EXPECT_EQ(t.GetTranslateStrings(QStringLiteral("other")), QStringList{"7=other"});
  // GetTranslateStrings returns the unparsed lines, so the entry with the unreadable number is
  // still listed here although the form above never showed it.
  EXPECT_EQ(t.GetTranslateStrings(QStringLiteral("none")),
            QStringList({"7=default text", "bad=ignored"}));
}

TEST_F(TranslatorTest, UnavailableLanguageKeepsBuiltInTexts) {
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  TFakeForm form(QStringLiteral("TfmMain"));
  form.Texts[10003] = QStringLiteral("Browse");
  // No built-in language and no file has this code. The language is set all the same, but it has
  // no texts to apply.
  t.SetLanguage(QStringLiteral("zz"));
  EXPECT_FALSE(t.IsTranslationAvailable());
  t.Translate(&form);
  EXPECT_EQ(form.Texts, (std::map<quint16, QString>{{10003, "Browse"}}));
  // PostTranslate runs even when nothing was translated, so a form can rely on it after every
  // Translate call.
  EXPECT_EQ(form.PostTranslateCount, 1);
  // Filled beforehand to show that a failed read empties the list and leaves no old lines behind.
  QStringList raw{QStringLiteral("stale")};
  EXPECT_FALSE(t.GetLanguageFile(QString(), raw));
  EXPECT_TRUE(raw.isEmpty());
}

// While SetLanguage goes through its forms, the first one removes the second from the list. The
// loop must survive a list that shrinks under it and must not call a form that has just been
// removed.
TEST_F(TranslatorTest, FormRemovingItselfDuringLanguageChange) {
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  // The count is 1 after the plain Translate call and 2 during SetLanguage, so the removal happens
  // only inside the loop.
  struct TSelfRemoving : TFakeForm {
    TSelfRemoving(TPellowTranslator &tr, TFakeForm *victim)
        : TFakeForm(QStringLiteral("TfmMain")), Tr(tr), Victim(victim) {}
    void PostTranslate() override {
      TFakeForm::PostTranslate();
      if (PostTranslateCount == 2)
        Tr.RemoveForm(Victim);
    }
    TPellowTranslator &Tr;
    TFakeForm *Victim;
  };
  TFakeForm victim(QStringLiteral("TfmMain"));
  TSelfRemoving first(t, &victim);
  // The order of these two calls matters: the removing form has to be reached before its victim,
  // or the victim would already have been translated a second time.
  t.Translate(&first);
  t.Translate(&victim);
  t.SetLanguage(QStringLiteral("de"));
  EXPECT_EQ(first.PostTranslateCount, 2);
  // Only the Translate call above counted. A 2 here would mean that the loop still used the
  // removed form.
  EXPECT_EQ(victim.PostTranslateCount, 1);
}

struct CodeCase {
  const char *name;
  QString code;
  QString resourceName;
  bool available;
};

class ResourceNameTest : public ::testing::TestWithParam<CodeCase> {};

// Building the name and checking that the language exists are separate steps, so a code without a
// built-in language still gets a name.
TEST_P(ResourceNameTest, NamesBuiltInLanguage) {
  EXPECT_EQ(TPellowTranslator::GetResourceLanguageName(GetParam().code), GetParam().resourceName);
  EXPECT_EQ(TPellowTranslator::IsResourceLanguageFileAvailable(GetParam().code),
            GetParam().available);
}

// The name is LNG_ plus the code in capitals, with each hyphen turned into an underscore: en-ca
// gives LNG_EN_CA. Slashes and dots pass through unchanged, so the availability check has to turn
// down a path-like code.
INSTANTIATE_TEST_SUITE_P(Cases, ResourceNameTest,
                         ::testing::Values(CodeCase{"CanadianEnglish", "en-ca", "LNG_EN_CA", true},
                                           CodeCase{"French", "fr", "LNG_FR", true},
                                           CodeCase{"UpperCaseCode", "DE", "LNG_DE", true},
                                           CodeCase{"FrenchCanada", "fr-ca", "LNG_FR_CA", false},
                                           CodeCase{"Unknown", "default", "LNG_DEFAULT", false},
                                           CodeCase{"PathLike", "../LNG_FR", "LNG_../LNG_FR",
                                                    false}),
                         CaseName());

TEST_F(TranslatorTest, PathLikeCodesAreNeverFiles) {
  // This file lies one level above the shared folder, exactly where "../evil" would lead from
  // there. The codes below must be refused although the file can be read.
  WriteFile(Path(QStringLiteral("evil.lng")), "[TfmMain]\n1=x\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  EXPECT_FALSE(t.IsTranslationAvailable(QStringLiteral("../evil")));
  EXPECT_FALSE(t.IsTranslationAvailable(QStringLiteral("x/../../evil")));
}

// --- Default language and locales -------------------------------------------

struct DefaultLanguageCase {
  const char *name;
  QLocale::Language language;
  QLocale::Territory territory;
  QString expected;
  QString country;
};

class DefaultLanguageTest : public TranslatorTest,
                            public ::testing::WithParamInterface<DefaultLanguageCase> {};

TEST_P(DefaultLanguageTest, ChoosesFromUserLocale) {
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  // The locale is set explicitly, so the result does not depend on the machine that runs the test.
  t.SetCurrentLocale(LocaleIDFromLocale(QLocale(GetParam().language, GetParam().territory)));
  EXPECT_EQ(t.GetDefaultAvailableLanguage(), GetParam().expected);
  EXPECT_EQ(t.GetDefaultCountry(), GetParam().country);
}

// The language with its country is tried first and the language alone after that. English in
// Canada finds en-ca, while French in Canada finds no fr-ca and settles for fr. When neither
// exists, as for Japanese, the answer is the word "default". The country comes from the territory
// alone and is given even then.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultLanguageTest,
    ::testing::Values(
        DefaultLanguageCase{"FrenchCanadaFallsBackToFrench", QLocale::French, QLocale::Canada, "fr",
                            "ca"},
        DefaultLanguageCase{"EnglishCanada", QLocale::English, QLocale::Canada, "en-ca", "ca"},
        DefaultLanguageCase{"EnglishUS", QLocale::English, QLocale::UnitedStates, "en", "us"},
        DefaultLanguageCase{"GermanAustria", QLocale::German, QLocale::Austria, "de", "at"},
        DefaultLanguageCase{"PortugueseBrazil", QLocale::Portuguese, QLocale::Brazil, "pt", "br"},
        DefaultLanguageCase{"Ukrainian", QLocale::Ukrainian, QLocale::Ukraine, "uk", "ua"},
        DefaultLanguageCase{"JapaneseHasNone", QLocale::Japanese, QLocale::Japan, "default", "jp"}),
    CaseName());

// The same locale gives fr in the case above. A file for fr-ca in the shared folder is enough to
// make the fuller code available, and it then comes before the built-in fr.
TEST_F(TranslatorTest, DiskFileWithCountryWinsForDefault) {
  WriteLanguage(FShared, QStringLiteral("fr-ca"), "[TfmMain]\n10003=Parcourir\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  t.SetCurrentLocale(LocaleIDFromLocale(QLocale(QLocale::French, QLocale::Canada)));
  EXPECT_EQ(t.GetDefaultAvailableLanguage(), QStringLiteral("fr-ca"));
}

struct LocaleInfoCase {
  const char *name;
  QLocale::Language language;
  QLocale::Territory territory;
  bool withCountry;
  QString code;
  QString caption;
};

class LocaleInfoTest : public ::testing::TestWithParam<LocaleInfoCase> {};

// The locale travels as a numeric id, so each case also shows that the id leads back to the right
// language and territory.
TEST_P(LocaleInfoTest, DescribesLocale) {
  const quint32 id = LocaleIDFromLocale(QLocale(GetParam().language, GetParam().territory));
  const TMyLocaleInfo info = TPellowTranslator::GetMyLocaleInfo(id, GetParam().withCountry);
  EXPECT_EQ(info.LocaleID, id);
  EXPECT_EQ(info.CountryLanguage, GetParam().code);
  EXPECT_EQ(info.Caption, GetParam().caption);
}

// The country changes the code and the end of the caption, but the caption always begins with the
// language part alone: the code is fr-ca, the caption starts with "fr - ". Names are written in
// the language itself. Without the country, British English is plain "English".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleInfoTest,
    ::testing::Values(LocaleInfoCase{"FrenchCanadaWithCountry", QLocale::French, QLocale::Canada,
                                     true, "fr-ca", "fr - français ( Canada )"},
                      LocaleInfoCase{"FrenchCanadaLanguageOnly", QLocale::French, QLocale::Canada,
                                     false, "fr", "fr - français"},
                      LocaleInfoCase{"BritishEnglish", QLocale::English, QLocale::UnitedKingdom,
                                     false, "en", "en - English"},
                      LocaleInfoCase{"UkrainianWithCountry", QLocale::Ukrainian, QLocale::Ukraine,
                                     true, "uk-ua", "uk - українська ( Україна )"}),
    CaseName());

TEST(LocaleIdTest, RoundTripsAndUserDefault) {
  const QLocale pl(QLocale::Polish, QLocale::Poland);
  EXPECT_EQ(LocaleFromLocaleID(LocaleIDFromLocale(pl)), pl);
  EXPECT_EQ(LocaleFromLocaleID(kLocaleUserDefault), QLocale::system());
  // An id that stands for no locale gives the C locale, so callers get a usable QLocale and not an
  // error.
  EXPECT_EQ(LocaleFromLocaleID(0xFFFFFFFFu), QLocale::c());
}

TEST_F(TranslatorTest, LanguageMenuListsBuiltInLanguagesOnce) {
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  // The code is given in capitals while the menu lists en-ca, so marking the current language must
  // not depend on case.
  t.SetLanguage(QStringLiteral("EN-CA"));
  QStringList codes;
  QStringList checked;
  QStringList captions;
  for (const TLanguageMenuItem &item : t.GetLanguageMenuItems()) {
    codes.append(item.Code);
    captions.append(item.Caption);
    if (item.Checked)
      checked.append(item.Code);
  }
  QStringList sortedCaptions = captions;
  std::sort(sortedCaptions.begin(), sortedCaptions.end());
  // The menu is ordered by caption and not by code, so the captions are checked in the order they
  // came and the codes are sorted before the comparison.
  EXPECT_EQ(captions, sortedCaptions);
  codes.sort();
  EXPECT_EQ(codes, QStringList({"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"}));
  // Exactly one entry is checked. The plain en must stay unchecked although it shares the language
  // part.
  EXPECT_EQ(checked, QStringList{"en-ca"});
}

// Dutch is spoken in several countries and Qt names Belgian Dutch "Vlaams";
// a file nl.lng is still one entry, under the language's own name.
TEST_F(TranslatorTest, FileLanguageAppearsOnceInTheMenu) {
  WriteLanguage(FShared, QStringLiteral("nl"), "[TfmMain]\n10003=Bladeren\n");
  WriteLanguage(FShared, QStringLiteral("sr"), "[TfmMain]\n10003=x\n");
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  QStringList dutch;
  int serbian = 0;
  for (const TLanguageMenuItem &item : t.GetLanguageMenuItems()) {
    if (item.Code == QLatin1String("nl"))
      dutch.append(item.Caption);
    // The comparison adds 1 for each match. Like Dutch, Serbian belongs to several locales in Qt,
    // and a menu built from locales without merging them would list sr repeatedly.
    serbian += item.Code == QLatin1String("sr");
  }
  EXPECT_EQ(dutch, QStringList{"nl - Nederlands"});
  EXPECT_EQ(serbian, 1);
}

TEST_F(TranslatorTest, ProcessWideTranslatorUsesAppName) {
  SetTranslatorAppName(QStringLiteral("Ledgrix"));
  EXPECT_EQ(Translator().AppName(), QStringLiteral("Ledgrix"));
  // Every call must return the same object, since forms registered through one call have to be
  // found by the next.
  EXPECT_EQ(&Translator(), &Translator());
}

TEST_F(TranslatorTest, ChosenLanguageIsStoredAndApplied) {
  // ChooseLanguage writes to the application's store, so it has to be open first. It lies in the
  // temporary home and leaves the user's own settings alone.
  OpenStorage(QStringLiteral("Ledgrix"));
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.SetLanguage(QStringLiteral("en"));
  TFakeForm form(QStringLiteral("TfmFiDir"));
  t.Translate(&form);
  EXPECT_EQ(form.Texts[17006], QStringLiteral("Close"));

  // "EN" is the current language in another case, so there is nothing to change: the call returns
  // false, and the next line shows that nothing was stored.
  EXPECT_FALSE(t.ChooseLanguage(QStringLiteral("EN")));
  EXPECT_EQ(AppStorage().ReadString(QStringLiteral("language"), QString()), QString());

  // A real change does three things in one call: it returns true, translates the registered form
  // again and stores the code for the next start.
  EXPECT_TRUE(t.ChooseLanguage(QStringLiteral("de")));
  EXPECT_EQ(form.Texts[17006], QStringLiteral("Schließen"));
  EXPECT_EQ(AppStorage().ReadString(QStringLiteral("language"), QString()), QStringLiteral("de"));
  CloseStorage();
}

// The two lists are independent: GetResourceLanguages names what is built into the program, and
// GetFileLanguages names only what is found in the path list.
TEST_F(TranslatorTest, ListsBuiltInAndFileLanguages) {
  EXPECT_EQ(TPellowTranslator::GetResourceLanguages(),
            QStringList({"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"}));
  TPellowTranslator t(QStringLiteral("Ledgrix"), FProgram);
  t.AddPath(FShared);
  WriteLanguage(FShared, QStringLiteral("fr-ca"), "[S]\n1=x\n");
  // The same code also lies in the program folder, yet it must be listed once.
  WriteLanguage(FShared, QStringLiteral("eo"), "[S]\n1=x\n");
  WriteLanguage(FProgram, QStringLiteral("eo"), "[S]\n1=y\n");
  // A file name with a space is no language code and is left out. The folder made below, whose
  // name ends in .lng, must be passed over too, because only files count.
  WriteLanguage(FProgram, QStringLiteral("bad code"), "[S]\n1=y\n");
  QDir().mkpath(FShared + QStringLiteral("/folder.lng"));
  EXPECT_EQ(t.GetFileLanguages(), QStringList({"eo", "fr-ca"}));
}

// --- The language of the command line's messages ---------------------------------

struct LocaleCase {
  const char *name;
  // Stands in for the environment, so the cases neither read nor change the real variables of the
  // process.
  std::map<std::string, QString> vars;
  QString language;
};

class LocaleMessageLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleMessageLanguageTest, GettextOrder) {
  // A variable missing from the map is reported as an empty string, which LocaleMessageLanguage
  // has to treat as not set.
  const auto variable = [](const char *name) {
    const auto it = GetParam().vars.find(name);
    return it == GetParam().vars.end() ? QString() : it->second;
  };
  // A small fixed set of languages, so the expected results do not change when the program gains a
  // translation. It has en-ca but no pt-br, which covers both a full match and a fallback to the
  // language alone.
  const auto available = [](const QString &code) {
    return QStringList({"de", "en", "en-ca", "pt", "ru"}).contains(code);
  };
  EXPECT_EQ(LocaleMessageLanguage(variable, available), GetParam().language);
}

// LC_ALL comes before LC_MESSAGES and that before LANG. The encoding and modifier are cut off, so
// pt_BR.UTF-8@latin becomes pt-br and, with no such translation, pt. LANGUAGE is a list tried
// before the locale itself: in ja:ru_UA:de, ja is not available, ru_UA falls back to ru, and de is
// never reached. It counts only beside a real locale, so C still gives English, and LANGUAGE alone
// gives an empty result. A locale without a translation gives en, not empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleMessageLanguageTest,
    ::testing::Values(
        LocaleCase{"NothingSet", {}, QString()},
        LocaleCase{"Lang", {{"LANG", "de_DE.UTF-8"}}, "de"},
        LocaleCase{"LangWithCountryFile", {{"LANG", "en_CA.UTF-8"}}, "en-ca"},
        LocaleCase{"Modifier", {{"LANG", "pt_BR.UTF-8@latin"}}, "pt"},
        LocaleCase{"CIsEnglish", {{"LANG", "C.UTF-8"}}, "en"},
        LocaleCase{"PosixIsEnglish", {{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, "en"},
        LocaleCase{"NoTranslationIsEnglish", {{"LANG", "ja_JP.UTF-8"}}, "en"},
        LocaleCase{"LcAllBeforeLcMessages",
                   {{"LC_ALL", "ru_RU"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "en_CA"}},
                   "ru"},
        LocaleCase{"LcMessagesBeforeLang", {{"LC_MESSAGES", "de_AT"}, {"LANG", "ru_RU"}}, "de"},
        LocaleCase{"LanguageList", {{"LANGUAGE", "ja:ru_UA:de"}, {"LANG", "de_DE"}}, "ru"},
        LocaleCase{"LanguageWithoutTranslation", {{"LANGUAGE", "ja"}, {"LANG", "de_DE"}}, "de"},
        LocaleCase{"LanguageIgnoredUnderC", {{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "en"},
        LocaleCase{"LanguageAloneIsNoLocale", {{"LANGUAGE", "de"}}, QString()}),
    CaseName());
