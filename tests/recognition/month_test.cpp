/*
 * Pins down how month names are found in text: foreign names rewritten to English, a month number
 * located from a name or prefix, and a whole word judged to be a month. Tables of cases feed tests
 * that compare TDateHelper's answers with expected ones. LocateMonth translates first and then
 * compares with the English names and those held in Regional(). IsMonthWord must answer as an
 * exact MonthMatch does. Regional() is shared state, so tests that change it create a
 * TRegionalScope first.
 */
#include "infra/Regional.h"
#include "recognition/DateHelper.h"
#include "recognition/MonthNames.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QRandomGenerator>

#include <utility>

struct TranslateCase {
  const char *name;
  QString input;
  QString expected;
};

class MonthToEnglishTest : public ::testing::TestWithParam<TranslateCase> {};

// The comparison is case-sensitive, so each case also fixes the spelling of the output: FEBRUARY
// must stay in capitals, while JANUAR must come out as January.
TEST_P(MonthToEnglishTest, ReplacesForeignNames) {
  EXPECT_EQ(TDateHelper::MonthToEnglish(GetParam().input), GetParam().expected);
}

// Names are replaced anywhere in the text, not only as whole words: ago inside Chicago gives
// ChicAug. The replacement is written as its rule spells it, so ABR gives a lower-case apr.
// English names must survive although they contain foreign ones: January begins with the German
// Januar, yet must not become Januaryy. In MarzoTwice the first rule writes March, the later marzo
// rule writes mar, and the third marzo finds no rule left; juin goes the same way with June and
// Jun.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthToEnglishTest,
    ::testing::Values(
        TranslateCase{"FrenchInDate", QStringLiteral("15 janvier 2020"),
                      QStringLiteral("15 January 2020")},
        TranslateCase{"GermanInDate", QStringLiteral("5. Mai 2020"), QStringLiteral("5. May 2020")},
        TranslateCase{"EnglishUnchanged", QStringLiteral("January"), QStringLiteral("January")},
        TranslateCase{"EnglishFebruaryUnchanged", QStringLiteral("FEBRUARY"),
                      QStringLiteral("FEBRUARY")},
        TranslateCase{"GermanJanuar", QStringLiteral("JANUAR"), QStringLiteral("January")},
        TranslateCase{"GermanFebruar", QStringLiteral("Februar"), QStringLiteral("February")},
        TranslateCase{"AfrikaansJanuarie", QStringLiteral("Januarie"), QStringLiteral("January")},
        TranslateCase{"AfrikaansMaart", QStringLiteral("maart"), QStringLiteral("March")},
        TranslateCase{"AfrikaansMei", QStringLiteral("MEI"), QStringLiteral("May")},
        TranslateCase{"AfrikaansAugustus", QStringLiteral("Augustus"), QStringLiteral("August")},
        TranslateCase{"PortugueseMarco", QStringLiteral("mar\u00E7o"), QStringLiteral("March")},
        TranslateCase{"PortugueseUpperCedilla", QStringLiteral("MAR\u00C7O"),
                      QStringLiteral("March")},
        TranslateCase{"PortugueseOutubro", QStringLiteral("outubro"), QStringLiteral("October")},
        TranslateCase{"SpanishEnero", QStringLiteral("ENERO"), QStringLiteral("January")},
        TranslateCase{"SpanishSeptiembre", QStringLiteral("septiembre"),
                      QStringLiteral("September")},
        TranslateCase{"FrenchFevrier", QStringLiteral("f\u00E9vrier"), QStringLiteral("February")},
        TranslateCase{"FrenchAout", QStringLiteral("ao\u00FBt"), QStringLiteral("August")},
        TranslateCase{"FrenchJuillet", QStringLiteral("juillet"), QStringLiteral("July")},
        TranslateCase{"FrenchDecembre", QStringLiteral("D\u00C9CEMBRE"),
                      QStringLiteral("December")},
        TranslateCase{"GarbledFevr", QStringLiteral("f\u017Dvr"), QStringLiteral("Feb")},
        TranslateCase{"GarbledFevrUpper", QStringLiteral("F\u017DVR"), QStringLiteral("Feb")},
        TranslateCase{"GarbledAout", QStringLiteral("ao\u017Et"), QStringLiteral("Aug")},
        TranslateCase{"GarbledDec", QStringLiteral("d\u017Dc"), QStringLiteral("Dec")},
        TranslateCase{"AbbrevFev", QStringLiteral("fev"), QStringLiteral("Feb")},
        TranslateCase{"AbbrevAvr", QStringLiteral("AVR"), QStringLiteral("Apr")},
        TranslateCase{"AbbrevAgo", QStringLiteral("ago"), QStringLiteral("Aug")},
        TranslateCase{"AbbrevEne", QStringLiteral("ene"), QStringLiteral("Jan")},
        TranslateCase{"AbbrevDic", QStringLiteral("DIC"), QStringLiteral("Dec")},
        TranslateCase{"AbbrevJuil", QStringLiteral("juil"), QStringLiteral("Jul")},
        TranslateCase{"AbbrevAbrKeepsLowerCase", QStringLiteral("ABR"), QStringLiteral("apr")},
        TranslateCase{"GermanMaerz", QStringLiteral("M\u00C4RZ"), QStringLiteral("March")},
        TranslateCase{"DutchMye", QStringLiteral("mye"), QStringLiteral("May")},
        TranslateCase{"GermanJuni", QStringLiteral("Juni"), QStringLiteral("June")},
        TranslateCase{"GermanOktober", QStringLiteral("OKTOBER"), QStringLiteral("October")},
        TranslateCase{"GermanDezember", QStringLiteral("Dezember"), QStringLiteral("December")},
        // Each rule replaces one occurrence; names listed twice replace two.
        TranslateCase{"OnlyFirstOccurrence", QStringLiteral("mars mars"),
                      QStringLiteral("March mars")},
        // The third "abril" still meets the abbreviation rule "abr".
        TranslateCase{"AbrilTwice", QStringLiteral("abril abril abril"),
                      QStringLiteral("April April april")},
        TranslateCase{"MarzoTwice", QStringLiteral("marzo marzo marzo"),
                      QStringLiteral("March mar marzo")},
        TranslateCase{"JuinTwice", QStringLiteral("juin juin juin"),
                      QStringLiteral("June Jun juin")},
        TranslateCase{"InsideLongerWord", QStringLiteral("Chicago"), QStringLiteral("ChicAug")},
        TranslateCase{"NoLetters", QStringLiteral("12/03/2020"), QStringLiteral("12/03/2020")},
        TranslateCase{"Empty", QString(), QString()}),
    CaseName());

struct LocateCase {
  const char *name;
  QString input;
  // Counts from 1 for January to 12 for December; 0 means that no month was found.
  int month;
};

class LocateMonthTest : public ::testing::TestWithParam<LocateCase> {
protected:
};

TEST_P(LocateMonthTest, FindsMonthByPrefix) {
  EXPECT_EQ(TDateHelper::LocateMonth(GetParam().input), GetParam().month);
  // HasMonth gets the same input, so the two functions cannot drift apart: it must be true exactly
  // when LocateMonth gives more than 0.
  EXPECT_EQ(TDateHelper::HasMonth(GetParam().input), GetParam().month > 0);
}

// After trimming and translation the text must be a prefix of a month name with at least three
// letters. MARC is part of March and gives 3, MARCHE is longer than the name and gives 0, and MA
// could be March or May. Punctuation is not skipped, so "dec." gives 0. AUGU is August without
// "st", the letters that also end "1st", and still gives 8. Translation turns juin into June,
// hence 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateMonthTest,
    ::testing::Values(LocateCase{"SpanishAbbrev", QStringLiteral("ene"), 1},
                      LocateCase{"FrenchAbbrev", QStringLiteral("d\u00E9c"), 12},
                      LocateCase{"Sept", QStringLiteral("sept"), 9},
                      LocateCase{"GermanOktNotRegional", QStringLiteral("Okt"), 0},
                      LocateCase{"Empty", QString(), 0},
                      LocateCase{"TwoLetters", QStringLiteral("MA"), 0},
                      LocateCase{"Abbrev", QStringLiteral("MAR"), 3},
                      LocateCase{"Prefix", QStringLiteral("MARC"), 3},
                      LocateCase{"Full", QStringLiteral("March"), 3},
                      LocateCase{"TooLong", QStringLiteral("MARCHE"), 0},
                      LocateCase{"WhatOrdinalRemovalLeaves", QStringLiteral("AUGU"), 8},
                      LocateCase{"TrailingLetter", QStringLiteral("Marchx"), 0},
                      LocateCase{"Trimmed", QStringLiteral("  may\t"), 5},
                      LocateCase{"Translated", QStringLiteral("juin"), 6},
                      LocateCase{"TranslatedFull", QStringLiteral("Januarie"), 1},
                      LocateCase{"WithDot", QStringLiteral("dec."), 0},
                      LocateCase{"Digits", QStringLiteral("123"), 0}),
    CaseName());

// Shows that LocateMonth reads Regional() at the time of the call. The order matters: names are
// set, looked up, changed and looked up again, so an answer kept from the first lookup would make
// the last check fail.
TEST(LocateMonthRegionalTest, RegionalNamesAreSearchedAfterEnglish) {
  const TOwnConversion conversion;
  TRegionalScope scope;
  // The lists are indexed from 0 while LocateMonth counts from 1: okt at index 9 must give 10 and
  // mrt at index 2 must give 3. Neither word has a translation rule of its own, so only these
  // names can supply the answer.
  Regional().ShortMonthNames = {
      QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mrt"), QStringLiteral("apr"),
      QStringLiteral("mei"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
      QStringLiteral("sep"), QStringLiteral("okt"), QStringLiteral("nov"), QStringLiteral("dec")};
  // The long names begin with their short forms except for maart, which does not start with mrt.
  // MRT can therefore be found only through the short list.
  Regional().LongMonthNames = {
      QStringLiteral("januari"), QStringLiteral("februari"), QStringLiteral("maart"),
      QStringLiteral("april"),   QStringLiteral("mei"),      QStringLiteral("juni"),
      QStringLiteral("juli"),    QStringLiteral("augustus"), QStringLiteral("september"),
      QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("december")};
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Okt")), 10);
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("MRT")), 3);
  // Translation comes first: "januari" turns into "Januaryi", which names no
  // month.
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("januari")), 0);
  // Changed settings are seen at the next call.
  Regional().ShortMonthNames[9] = QStringLiteral("Oct");
  // Both lists have to change because oktober begins with okt as well: with only the short name
  // replaced, the long one could still match as a prefix.
  Regional().LongMonthNames[9] = QStringLiteral("October");
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Okt")), 0);
}

struct MonthMatchCase {
  const char *name;
  QString input;
  // True asks for a text that is a month word as a whole; false also accepts a text that only
  // starts with one, as "MAR 12" does.
  bool exact;
  // One further word that counts as a month for this call. SEPT is no month word by itself but
  // matches once it is passed here, and letter case is ignored, as Sept fits SEPT.
  QString extra;
  bool expected;
};

class MonthMatchTest : public ::testing::TestWithParam<MonthMatchCase> {};

TEST_P(MonthMatchTest, MatchesEnglishMonthWords) {
  const MonthMatchCase &c = GetParam();
  EXPECT_EQ(TDateHelper::MonthMatch(c.input, c.exact, true, c.extra), c.expected);
  // IsMonthWord takes neither a mode nor an extra word, so only an exact match without extras can
  // serve as its reference.
  if (c.exact && c.extra.isEmpty()) {
    // The parser's quick test answers the same, also when asked again.
    EXPECT_EQ(IsMonthWord(c.input), c.expected);
    EXPECT_EQ(IsMonthWord(c.input), c.expected);
  }
}

// Unlike LocateMonth, the match ignores punctuation around the word, so "Mar." and "-Sep-" fit. It
// takes the abbreviation or the full name but no prefix in between: SEPT is refused here, though
// LocateMonth gives 9 for it. Foreign words are translated first, so mars counts as March and
// Dezember as December.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthMatchTest,
    ::testing::Values(MonthMatchCase{"Abbrev", QStringLiteral("MAR"), true, {}, true},
                      MonthMatchCase{"AbbrevWithDot", QStringLiteral("Mar."), true, {}, true},
                      MonthMatchCase{"Full", QStringLiteral("MARCH"), true, {}, true},
                      MonthMatchCase{"French", QStringLiteral("mars"), true, {}, true},
                      MonthMatchCase{"German", QStringLiteral("Dezember"), true, {}, true},
                      MonthMatchCase{"MayOnce", QStringLiteral("may"), true, {}, true},
                      MonthMatchCase{"Dashed", QStringLiteral("-Sep-"), true, {}, true},
                      MonthMatchCase{"Sept", QStringLiteral("SEPT"), true, {}, false},
                      MonthMatchCase{"WithDay", QStringLiteral("MAR 12"), true, {}, false},
                      MonthMatchCase{"Number", QStringLiteral("12"), true, {}, false},
                      MonthMatchCase{"Empty", QString(), true, {}, false},
                      MonthMatchCase{"StartsWithMonth", QStringLiteral("MAR 12"), false, {}, true},
                      MonthMatchCase{"ExtraWord", QStringLiteral("Sept"), true,
                                     QStringLiteral("SEPT"), true}),
    CaseName());

TEST(MonthWordTest, WordListHasTwentyThreeWords) {
  // Twelve short and twelve full names make 24, but May is both, which leaves 23 words with 22
  // commas between them.
  EXPECT_EQ(MonthWordList().count(QLatin1Char(',')), 22);
  // The quotes make the pattern match a whole entry. A count of 1 shows that May was not entered
  // once as a short and once as a full name.
  EXPECT_EQ(MonthWordList().count(QStringLiteral("\"MAY\"")), 1);
}

// Every rule of the translation table on its own word, in table order. Names
// listed twice are taken by their first rule.
TEST(MonthToEnglishTableTest, EveryRuleTranslatesItsWord) {
  // The order matters, because a short rule that ran before a longer one would spoil it: Januar
  // applied to Januarie would give Januaryie, and ene applied to enero would give Janro. The words
  // abril, agosto, juin and marzo stand here twice, both times with the result of the first rule,
  // as a single word leaves nothing for the second.
  const std::pair<const char16_t *, const char16_t *> rules[] = {{u"Januarie", u"January"},
                                                                 {u"Februarie", u"February"},
                                                                 {u"Maart", u"March"},
                                                                 {u"Mei", u"May"},
                                                                 {u"Junie", u"June"},
                                                                 {u"Julie", u"July"},
                                                                 {u"Augustus", u"August"},
                                                                 {u"Desember", u"December"},
                                                                 {u"janeiro", u"January"},
                                                                 {u"fevereiro", u"February"},
                                                                 {u"mar\u00E7o", u"March"},
                                                                 {u"abril", u"April"},
                                                                 {u"maio", u"May"},
                                                                 {u"junho", u"June"},
                                                                 {u"julho", u"July"},
                                                                 {u"agosto", u"August"},
                                                                 {u"setembro", u"September"},
                                                                 {u"outubro", u"October"},
                                                                 {u"novembro", u"November"},
                                                                 {u"dezembro", u"December"},
                                                                 {u"enero", u"January"},
                                                                 {u"febrero", u"February"},
                                                                 {u"marzo", u"March"},
                                                                 {u"abril", u"April"},
                                                                 {u"mayo", u"May"},
                                                                 {u"junio", u"June"},
                                                                 {u"julio", u"July"},
                                                                 {u"agosto", u"August"},
                                                                 {u"septiembre", u"September"},
                                                                 {u"octubre", u"October"},
                                                                 {u"noviembre", u"November"},
                                                                 {u"diciembre", u"December"},
                                                                 {u"janvier", u"January"},
                                                                 {u"f\u00E9vrier", u"February"},
                                                                 {u"mars", u"March"},
                                                                 {u"avril", u"April"},
                                                                 {u"mai", u"May"},
                                                                 {u"juin", u"June"},
                                                                 {u"juillet", u"July"},
                                                                 {u"ao\u00FBt", u"August"},
                                                                 {u"septembre", u"September"},
                                                                 {u"octobre", u"October"},
                                                                 {u"novembre", u"November"},
                                                                 {u"d\u00E9cembre", u"December"},
                                                                 {u"f\u017Dvr", u"Feb"},
                                                                 {u"f\u00E9v", u"Feb"},
                                                                 {u"fev", u"Feb"},
                                                                 {u"avr", u"Apr"},
                                                                 {u"ao\u00FB", u"Aug"},
                                                                 {u"ao\u017Et", u"Aug"},
                                                                 {u"aou", u"Aug"},
                                                                 {u"ago", u"Aug"},
                                                                 {u"ene", u"Jan"},
                                                                 {u"d\u00E9c", u"Dec"},
                                                                 {u"d\u017Dc", u"Dec"},
                                                                 {u"dic", u"Dec"},
                                                                 {u"juin", u"June"},
                                                                 {u"juil", u"Jul"},
                                                                 {u"abr", u"apr"},
                                                                 {u"marzo", u"March"},
                                                                 {u"Januar", u"January"},
                                                                 {u"Februar", u"February"},
                                                                 {u"M\u00E4rz", u"March"},
                                                                 {u"MYE", u"May"},
                                                                 {u"Juni", u"June"},
                                                                 {u"Juli", u"July"},
                                                                 {u"Oktober", u"October"},
                                                                 {u"Dezember", u"December"}};
  // 68 entries with four repeats make 64 different words. ASSERT_EQ ends the test on a wrong
  // count, so an entry added or lost is noticed before the loop starts.
  ASSERT_EQ(std::size(rules), 68u);
  for (const auto &[from, to] : rules) {
    const QString word = QString::fromUtf16(from);
    SCOPED_TRACE(word.toStdString());
    EXPECT_EQ(TDateHelper::MonthToEnglish(word), QString::fromUtf16(to));
    // The same word in upper case and inside a date: "1 ENERO 2020" must become "1 January 2020".
    // This covers letters outside ASCII too, since toUpper() turns accented ones into their
    // capitals, and it shows that the text on both sides stays in place.
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("1 ") + word.toUpper() +
                                          QStringLiteral(" 2020")),
              QStringLiteral("1 ") + QString::fromUtf16(to) + QStringLiteral(" 2020"));
  }
}

// The remembered answers of the quick month tests agree with the full
// lookups, for arbitrary texts and after the regional names change.
TEST(MonthWordTest, RememberedAnswersAgreeWithFullMatch) {
  const TOwnConversion conversion;
  // Joined at random, the pieces make months such as Ju + ne and SEPT + ember, near misses and
  // plain noise. Three are awkward for code that ignores case: U+212A lowers to k, U+017F raises
  // to S, and U+FB00 raises to the two letters FF, which changes the length.
  const QString pieces[] = {
      QStringLiteral("mar"),    QStringLiteral("SEPT"),   QStringLiteral("ao\u00FBt"),
      QStringLiteral("."),      QStringLiteral(" "),      QStringLiteral("12"),
      QStringLiteral("-"),      QStringLiteral("Okt"),    QStringLiteral("\u212A"),
      QStringLiteral("\u017F"), QStringLiteral("\uFB00"), QStringLiteral("ember"),
      QStringLiteral("Ju"),     QStringLiteral("ne")};
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  QRandomGenerator rng(31);
  // One to three of 14 pieces allow 14 + 196 + 2744 = 2954 sequences. In 5000 rounds some must
  // come up again, so remembered answers are tested in later rounds too.
  for (int i = 0; i < 5000; ++i) {
    QString s;
    // The upper bound is exclusive, so n is 1, 2 or 3 and the text is never empty.
    const int n = rng.bounded(1, 4);
    for (int k = 0; k < n; ++k)
      s += pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
    SCOPED_TRACE(s.toStdString());
    EXPECT_EQ(IsMonthWord(s), TDateHelper::MonthMatch(s, true, true, QString()));
    EXPECT_EQ(IsMonthWord(s), IsMonthWord(s));
    // No expected month is at hand for a random text, so only the agreement of two calls is
    // checked.
    const int first = TDateHelper::LocateMonth(s);
    EXPECT_EQ(TDateHelper::LocateMonth(s), first);
  }
  TRegionalScope scope;
  // This lookup must come before the change: it gives LocateMonth the chance to remember 0 for
  // Okt, and the last line proves that such an answer is dropped once the names differ.
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Okt")), 0);
  Regional().ShortMonthNames[9] = QStringLiteral("Okt");
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Okt")), 10);
}
