/*
 * Loads each built-in language file from the resources and compares it with the English one. The
 * lines are parsed into sections, and each section is turned into a map from entry number to text.
 * On these maps the tests check that both languages have the same numbers and placeholders. A
 * separate test pins some English texts, since comparing English with itself cannot reveal a
 * changed wording.
 */
#include "infra/Translator.h"

#include "TestUtil.h"

#include <QFile>
#include <QRegularExpression>

#include <set>

namespace {

QStringList ResourceLines(const QString &code) {
  QFile f(TPellowTranslator::GetResourceLanguageFileName(code));
  // A resource that cannot be opened gives an empty list, which the test reports before it parses
  // anything.
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return LanguageFileLines(f.readAll());
}

// number -> text of one section.
std::map<quint16, QString> Entries(const TLanguageFileContent &content, const QString &section) {
  std::map<quint16, QString> out;
  // A missing section gives an empty map, not an error.
  if (const QStringList *lines = FindLanguageSection(content, section)) {
    for (const QString &line : *lines) {
      // Reset for each line, so a line from which no number is read is filed under 0, which the
      // test rejects.
      quint16 key = 0;
      QString text;
      ParseLanguageEntry(line, key, text);
      // A repeated number overwrites the earlier text, so the map then has fewer entries than the
      // section has lines.
      out[key] = text;
    }
  }
  return out;
}

// The order is kept, so a built-in translation that swaps %d and %s counts as different from
// English.
QStringList Placeholders(const QString &text) {
  static const QRegularExpression re(QStringLiteral("%[ds]"));
  QStringList found;
  for (auto it = re.globalMatch(text); it.hasNext();)
    found.append(it.next().captured());
  return found;
}

struct BuiltInCase {
  const char *name;
  QString code;
};

class BuiltInLanguageTest : public ::testing::TestWithParam<BuiltInCase> {};

} // namespace

TEST_P(BuiltInLanguageTest, MatchesEnglishEntries) {
  const QStringList lines = ResourceLines(GetParam().code);
  ASSERT_FALSE(lines.isEmpty()) << "resource missing";
  const TLanguageFileContent content = ParseLanguageFile(lines);
  const TLanguageFileContent english = ParseLanguageFile(ResourceLines(QStringLiteral("en")));

  // Exactly the sections credits, TfmMain, TfmFiDir, TfmCSVMapper and
  // TfmTranslation; nothing before them.
  QStringList names;
  for (const TLanguageSection &s : content)
    names.append(s.Name);
  EXPECT_EQ(names,
            QStringList({"credits", "TfmMain", "TfmFiDir", "TfmCSVMapper", "TfmTranslation"}));

  for (const char *section : {"TfmMain", "TfmFiDir", "TfmCSVMapper", "TfmTranslation"}) {
    const auto own = Entries(content, QLatin1String(section));
    const auto base = Entries(english, QLatin1String(section));
    // Equal sizes, together with finding every English number below, mean that both sections hold
    // the same numbers. A section missing only in this language stops here, before the pointer on
    // the next line is used.
    ASSERT_EQ(own.size(), base.size()) << section;
    std::size_t lineCount = FindLanguageSection(content, QLatin1String(section))->size();
    EXPECT_EQ(lineCount, own.size()) << section << ": repeated or unnumbered entries";
    for (const auto &[key, text] : base) {
      const auto it = own.find(key);
      // Has to be fatal, because the checks below dereference the iterator.
      ASSERT_NE(it, own.end()) << section << " " << key;
      EXPECT_NE(key, 0);
      EXPECT_FALSE(it->second.isEmpty()) << key;
      EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << key;
      // U+FFFD is what a decoder inserts for invalid bytes, so finding it points to a wrongly
      // encoded file.
      EXPECT_FALSE(it->second.contains(QChar(0xFFFD))) << key;
    }
  }
  // The mapping dialog tells its role rows apart by these captions.
  const auto main = Entries(content, QStringLiteral("TfmMain"));
  // Equal captions collapse in the set, so two roles with the same text would leave only nine.
  std::set<QString> captions;
  for (quint16 key : {10019, 10073, 10022, 10426, 10062, 10053, 10070, 10067, 10064, 10068})
    captions.insert(main.at(key));
  EXPECT_EQ(captions.size(), 10u);

  const auto credits = Entries(content, QStringLiteral("credits"));
  // Checked first because at() throws when the number is missing.
  ASSERT_TRUE(credits.count(1));
  ASSERT_TRUE(credits.count(3));
  EXPECT_TRUE(credits.at(3).contains(QStringLiteral("native speaker")))
      << credits.at(3).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInLanguageTest,
    ::testing::Values(BuiltInCase{"German", "de"}, BuiltInCase{"English", "en"},
                      BuiltInCase{"CanadianEnglish", "en-ca"}, BuiltInCase{"Spanish", "es"},
                      BuiltInCase{"French", "fr"}, BuiltInCase{"Italian", "it"},
                      BuiltInCase{"Polish", "pl"}, BuiltInCase{"Portuguese", "pt"},
                      BuiltInCase{"Russian", "ru"}, BuiltInCase{"Ukrainian", "uk"}),
    CaseName());

TEST(BuiltInEnglishTest, HoldsTheWindowsOwnTexts) {
  const TLanguageFileContent english = ParseLanguageFile(ResourceLines(QStringLiteral("en")));
  const auto main = Entries(english, QStringLiteral("TfmMain"));
  EXPECT_EQ(main.at(10003), QStringLiteral("Browse"));
  EXPECT_EQ(
      main.at(10028),
      QStringLiteral("The file is loaded and %d bank or credit card transactions are found."));
  EXPECT_EQ(main.at(10421), QStringLiteral("auto"));
  // Seven entries plus the ten from 17011 to 17020 make 17.
  const auto fidir = Entries(english, QStringLiteral("TfmFiDir"));
  // The dialog's seven long-standing entries and 17011 to 17020.
  EXPECT_EQ(fidir.size(), 17u);
  EXPECT_EQ(fidir.at(17018), QStringLiteral("Open directory file..."));
  EXPECT_EQ(fidir.at(17010), QStringLiteral("Type here to search..."));
}
