/*
 * Checks how TDateHelper turns text into dates and how it learns the day-month order, mostly with
 * tables of named cases. The helper keeps state between calls: preferred and confirmed order, a
 * weight for each order, three years and the dot switch. A conversion can change the confirmed
 * order and the weights, so a test sets a known state first, through DateStateTest or by calling
 * UseTestState itself. Convert reduces one conversion to a short string and checks the returned
 * value on the way. Later tests cover the re-scan decision, the format and separator helpers, and
 * random input.
 */
#include "infra/Regional.h"
#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

// Puts the date state into the situation the cases below assume: English
// regional settings, "m/d/y" preferred, dots counting as separators, and 2019
// as current, default and calendar year.
void UseTestState() {
  // This also sets the confirmed order to the preferred one and clears the weights, so nothing
  // proven by earlier conversions stays behind.
  TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
  // The three years do different work: the current year places the window for two-digit years, the
  // default year completes dates written without one, and the calendar year limits numbers around
  // a space.
  TDateHelper::SetCurrentYear(2019);
  TDateHelper::SetDefaultYear(2019);
  TDateHelper::SetCalendarYear(2019);
}

// The result of one conversion as "yyyy-MM-dd", or "-" for no date. Also
// checks the contract: 13:00 on success, 0 otherwise.
QString Convert(const QString &s, const QString &format = QString(), int yearToUse = 0) {
  // Starts away from 0, so the check on failure shows that ConvertDate itself resets the value.
  TDateTime d = 12345;
  const bool ok = TDateHelper::ConvertDate(s, d, format, yearToUse);
  if (!ok) {
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_EQ(d, 0.0) << s.toStdString();
    return QStringLiteral("-");
  }
  // The whole part counts days and the rest is the time of day, so 13:00 is 13/24, about 0.541667.
  // The tolerance of 1e-9 days is less than a tenth of a millisecond.
  const double fraction = d - std::floor(d);
  EXPECT_NEAR(fraction, 13.0 / 24.0, 1e-9) << s.toStdString();
  return DecodeDate(d).toString(QStringLiteral("yyyy-MM-dd"));
}

// Mixed into the parameterised fixtures as a second base. TOwnConversion is constructed before the
// body of this constructor runs, so the state is set inside the test's own conversion. GoogleTest
// builds a new fixture for each case, and no case sees the order proven by another.
class DateStateTest : protected TOwnConversion {
protected:
  DateStateTest() { UseTestState(); }
};

} // namespace

// ---------------------------------------------------------------------------
// Conversion tables
// ---------------------------------------------------------------------------

struct DateCase {
  // Used for the readable test name, so it has to be unique within its table and made of letters,
  // digits or underscores.
  const char *name;
  QString input;
  QString expected; // "yyyy-MM-dd" or "-"
  // Empty means the preferred order, which the fixture has set to "m/d/y". The defaults let a row
  // leave out this field and the next.
  QString format = QString();
  // 0 takes the default year, here 2019; a positive number replaces it; -1 refuses a date without
  // a year. A year written in the text wins over this one.
  int yearToUse = 0;
};

class DateConvertTest : public ::testing::TestWithParam<DateCase>, protected DateStateTest {};

// Each case is a single conversion in a new state, so the format of its row and the fixture's
// settings alone decide the order. Convert adds the check of the time of day.
TEST_P(DateConvertTest, Converts) {
  const DateCase &c = GetParam();
  EXPECT_EQ(Convert(c.input, c.format, c.yearToUse), c.expected);
}

// The behaviours documented for the parser, each as written there; they guard
// every other change, including the odd-looking ones.
INSTANTIATE_TEST_SUITE_P(
    Documented, DateConvertTest,
    ::testing::Values(
        DateCase{"MonthFirstPreferred", QStringLiteral("03/12/2020"), QStringLiteral("2020-03-12")},
        DateCase{"DayFirstPreferred", QStringLiteral("03/12/2020"), QStringLiteral("2020-12-03"),
                 QStringLiteral("d/m/y")},
        DateCase{"DayAbove12", QStringLiteral("25/03/2020"), QStringLiteral("2020-03-25")},
        DateCase{"TwoDigitRecentYear", QStringLiteral("13/03/19"), QStringLiteral("2019-03-13")},
        DateCase{"TwoDigitOlderYear", QStringLiteral("13/03/10"), QStringLiteral("2010-03-13")},
        DateCase{"IsoDashes", QStringLiteral("2020-03-12"), QStringLiteral("2020-03-12")},
        DateCase{"IsoSlashShort", QStringLiteral("2020/3/12"), QStringLiteral("2020-03-12")},
        DateCase{"IsoDots", QStringLiteral("2020.03.12"), QStringLiteral("2020-03-12")},
        DateCase{"IsoCompact", QStringLiteral("20200312"), QStringLiteral("2020-03-12")},
        DateCase{"IsoWithTime", QStringLiteral("2020-03-12T10:30:00"),
                 QStringLiteral("2020-03-12")},
        DateCase{"TimeDropped", QStringLiteral("12/03/2020 10:30"), QStringLiteral("2020-12-03")},
        DateCase{"TimeWithAmPmDropped", QStringLiteral("3/12/2020 9:30 AM"),
                 QStringLiteral("2020-03-12")},
        DateCase{"EightDigitsDayMonthYear", QStringLiteral("12032020"),
                 QStringLiteral("2020-12-03")},
        DateCase{"SixDigits", QStringLiteral("030320"), QStringLiteral("2020-03-03")},
        DateCase{"EightDigitsYearFirstFormat", QStringLiteral("12032020"), QStringLiteral("-"),
                 QStringLiteral("Y/M/D")},
        DateCase{"MonthNameComma", QStringLiteral("Mar 12, 2020"), QStringLiteral("2020-03-12")},
        DateCase{"FullMonthNoComma", QStringLiteral("March 12 2020"), QStringLiteral("2020-03-12")},
        DateCase{"MonthDotted", QStringLiteral("MAR.12.2020"), QStringLiteral("2020-03-12")},
        DateCase{"DayMonthName", QStringLiteral("12 Mar 2020"), QStringLiteral("2020-03-12")},
        DateCase{"DashedMonthTwoDigitYear", QStringLiteral("12-MAR-20"),
                 QStringLiteral("2020-03-12")},
        DateCase{"OrdinalSt", QStringLiteral("1st March 2020"), QStringLiteral("2020-03-01")},
        DateCase{"OrdinalTh", QStringLiteral("4th July 2020"), QStringLiteral("2020-07-04")},
        DateCase{"DecemberNoComma", QStringLiteral("December 12 2020"),
                 QStringLiteral("2020-12-12")},
        DateCase{"French", QStringLiteral("15 janvier 2020"), QStringLiteral("2020-01-15")},
        DateCase{"GermanDotted", QStringLiteral("5. Mai 2020"), QStringLiteral("2020-05-05")},
        DateCase{"GermanUmlaut", QStringLiteral("M\u00E4rz 5, 2020"), QStringLiteral("2020-03-05")},
        DateCase{"NoYearNumeric", QStringLiteral("3/12"), QStringLiteral("2019-03-12")},
        DateCase{"NoYearMonthFirst", QStringLiteral("Mar 12"), QStringLiteral("2019-03-12")},
        DateCase{"NoYearDayFirst", QStringLiteral("12 March"), QStringLiteral("2019-03-12")},
        DateCase{"NoYearDashed", QStringLiteral("Jan-1"), QStringLiteral("2019-01-01")},
        DateCase{"NoYearRejectedNumeric", QStringLiteral("3/12"), QStringLiteral("-"), QString(),
                 -1},
        DateCase{"NoYearRejectedMonthFirst", QStringLiteral("Mar 12"), QStringLiteral("-"),
                 QString(), -1},
        DateCase{"NoYearRejectedDayFirst", QStringLiteral("12 March"), QStringLiteral("-"),
                 QString(), -1},
        DateCase{"NoYearRejectedDashed", QStringLiteral("Jan-1"), QStringLiteral("-"), QString(),
                 -1},
        DateCase{"WeekdayTimeZoneLosesYear", QStringLiteral("Tue Mar 12 10:30:00 EST 2020"),
                 QStringLiteral("2019-03-12")},
        DateCase{"Window48", QStringLiteral("12/31/48"), QStringLiteral("2048-12-31")},
        DateCase{"Window49", QStringLiteral("12/31/49"), QStringLiteral("-")},
        DateCase{"Window70", QStringLiteral("12/31/70"), QStringLiteral("1970-12-31")},
        DateCase{"Year1901", QStringLiteral("12/03/1901"), QStringLiteral("-")},
        DateCase{"Feb29InCommonYear", QStringLiteral("29/02/2019"), QStringLiteral("2019-02-28")},
        DateCase{"Month13", QStringLiteral("13/13/2020"), QStringLiteral("-")},
        DateCase{"Zeros", QStringLiteral("0/0/0"), QStringLiteral("-")},
        DateCase{"DecimalComma", QStringLiteral("12,50"), QStringLiteral("-")},
        DateCase{"DollarAmount", QStringLiteral("$12.03"), QStringLiteral("-")},
        DateCase{"TwoBigNumbers", QStringLiteral("12345 67890"), QStringLiteral("-")},
        DateCase{"TimeOnly", QStringLiteral("12:30"), QStringLiteral("-")},
        DateCase{"BalanceLine", QStringLiteral("Balance 12/03/2020"), QStringLiteral("-")}),
    CaseName());

// One table per family of date shapes.
INSTANTIATE_TEST_SUITE_P(
    Orders, DateConvertTest,
    ::testing::Values(
        DateCase{"AmbiguousDayFirst", QStringLiteral("04/05/2020"), QStringLiteral("2020-05-04"),
                 QStringLiteral("d/m/y")},
        DateCase{"UpperCaseFormat", QStringLiteral("04/05/2020"), QStringLiteral("2020-05-04"),
                 QStringLiteral("D/M/Y")},
        DateCase{"UnknownFormatStartsMonthFirst", QStringLiteral("04/05/2020"),
                 QStringLiteral("2020-04-05"), QStringLiteral("dd.MM.yyyy")},
        DateCase{"MonthFirstFallsBackToDayFirst", QStringLiteral("31/01/2020"),
                 QStringLiteral("2020-01-31")},
        DateCase{"DayFirstFallsBackToMonthFirst", QStringLiteral("01/31/2020"),
                 QStringLiteral("2020-01-31"), QStringLiteral("d/m/y")},
        DateCase{"YearFirstWithDayFirstPreferred", QStringLiteral("2020/03/12"),
                 QStringLiteral("2020-03-12"), QStringLiteral("d/m/y")},
        DateCase{"YearFirstPreferredTwoDigits", QStringLiteral("20/03/12"),
                 QStringLiteral("2020-03-12"), QStringLiteral("y/m/d")},
        DateCase{"DashesDayFirst", QStringLiteral("31-12-2019"), QStringLiteral("2019-12-31")},
        DateCase{"SpacedDashes", QStringLiteral("31 - 12 - 2019"), QStringLiteral("2019-12-31")},
        DateCase{"Apostrophe", QStringLiteral("Mar 12 '20"), QStringLiteral("2020-03-12")},
        DateCase{"InvalidDayOfMonth", QStringLiteral("02/30/2020"), QStringLiteral("-")},
        DateCase{"ThreeDigitDay", QStringLiteral("100/1/2020"), QStringLiteral("-")},
        DateCase{"FiveDigitYear", QStringLiteral("1/2/20200"), QStringLiteral("-")},
        DateCase{"FourFields", QStringLiteral("1/2/3/4"), QStringLiteral("-")},
        DateCase{"Empty", QString(), QStringLiteral("-")},
        DateCase{"Blank", QStringLiteral("   "), QStringLiteral("-")}),
    CaseName());

// Texts without separators are cut by their length. 15122019 gives 15, 12, 2019, but 25122019
// begins like a year and is cut into 2512, 20, 19, where month 20 fails. Seven or nine digits give
// no date. Letter case of the format matters here: "y/m/d" still reads 12032020 as 3 December,
// while "Y/M/D" refuses it in the Documented table.
INSTANTIATE_TEST_SUITE_P(
    CompactForms, DateConvertTest,
    ::testing::Values(
        DateCase{"IsoCompactYearFirstFormat", QStringLiteral("20200312"),
                 QStringLiteral("2020-03-12"), QStringLiteral("Y/M/D")},
        DateCase{"EightDigitsLowerYearFormat", QStringLiteral("12032020"),
                 QStringLiteral("2020-12-03"), QStringLiteral("y/m/d")},
        DateCase{"EightDigitsDayFirst", QStringLiteral("15122019"), QStringLiteral("2019-12-15")},
        DateCase{"EightDigitsStartingLikeAYearAreYearFirst", QStringLiteral("25122019"),
                 QStringLiteral("-")},
        DateCase{"SixDigitsDayFirst", QStringLiteral("251219"), QStringLiteral("2019-12-25")},
        DateCase{"SixDigitsYearFirst", QStringLiteral("191225"), QStringLiteral("2019-12-25"),
                 QStringLiteral("y/m/d")},
        DateCase{"SixCharacterCodeWithLetter", QStringLiteral("1/3/9Z"),
                 QStringLiteral("2009-01-03")},
        DateCase{"SixCharacterCodeKeepsFive", QStringLiteral("03/12X"),
                 QStringLiteral("2019-03-12")},
        DateCase{"SevenDigits", QStringLiteral("1203202"), QStringLiteral("-")},
        DateCase{"NineDigits", QStringLiteral("120320201"), QStringLiteral("-")},
        DateCase{"CompactMonthName", QStringLiteral("12MAR2020"), QStringLiteral("2020-03-12")},
        DateCase{"CompactMonthNameShortYear", QStringLiteral("05JAN19"),
                 QStringLiteral("2019-01-05")},
        DateCase{"RepeatedMonth", QStringLiteral("MAR12/MAR/2020"), QStringLiteral("2019-03-12")}),
    CaseName());

// The regional settings stay English, so the other languages come from names the reader knows by
// itself. FrenchGarbledAccent has U+017D where the accented letter belongs and must still give
// February. An unknown word between day and year makes the whole text no date.
INSTANTIATE_TEST_SUITE_P(
    MonthNames, DateConvertTest,
    ::testing::Values(
        DateCase{"EnglishAbbrev", QStringLiteral("5 Oct 2020"), QStringLiteral("2020-10-05")},
        DateCase{"EnglishLowerCase", QStringLiteral("june 3, 2020"), QStringLiteral("2020-06-03")},
        DateCase{"Afrikaans", QStringLiteral("5 Maart 2020"), QStringLiteral("2020-03-05")},
        DateCase{"AfrikaansDesember", QStringLiteral("24 Desember 2020"),
                 QStringLiteral("2020-12-24")},
        DateCase{"Portuguese", QStringLiteral("7 fevereiro 2020"), QStringLiteral("2020-02-07")},
        DateCase{"PortugueseCedilla", QStringLiteral("7 mar\u00E7o 2020"),
                 QStringLiteral("2020-03-07")},
        DateCase{"Spanish", QStringLiteral("9 septiembre 2020"), QStringLiteral("2020-09-09")},
        DateCase{"SpanishDashedAbbrev", QStringLiteral("09-ene-2020"),
                 QStringLiteral("2020-01-09")},
        DateCase{"SpanishDiciembre", QStringLiteral("24-dic-2020"), QStringLiteral("2020-12-24")},
        DateCase{"French", QStringLiteral("3 f\u00E9vrier 2020"), QStringLiteral("2020-02-03")},
        DateCase{"FrenchAbbrev", QStringLiteral("3 avr 2020"), QStringLiteral("2020-04-03")},
        DateCase{"FrenchGarbledAccent", QStringLiteral("3 f\u017Dvr 2020"),
                 QStringLiteral("2020-02-03")},
        DateCase{"German", QStringLiteral("24. Dezember 2020"), QStringLiteral("2020-12-24")},
        DateCase{"GermanOktober", QStringLiteral("3 Oktober 2020"), QStringLiteral("2020-10-03")},
        DateCase{"Dutch", QStringLiteral("3 mei 2020"), QStringLiteral("2020-05-03")},
        DateCase{"DutchAbbrev", QStringLiteral("3 MYE 2020"), QStringLiteral("2020-05-03")},
        DateCase{"UnknownWord", QStringLiteral("3 Foo 2020"), QStringLiteral("-")}),
    CaseName());

// Suffixes, weekdays, zones, the filler "de" and signs such as # and * must drop out without
// disturbing the numbers. The note in UtcNote brings digits and a colon of its own, which may be
// taken neither for date fields nor for a time. A no-break space has to separate like a plain one.
INSTANTIATE_TEST_SUITE_P(
    OrdinalsWeekdaysZones, DateConvertTest,
    ::testing::Values(
        DateCase{"OrdinalNd", QStringLiteral("2nd January 2020"), QStringLiteral("2020-01-02")},
        DateCase{"OrdinalRd", QStringLiteral("23rd Feb 2020"), QStringLiteral("2020-02-23")},
        DateCase{"OrdinalAfterMonth", QStringLiteral("March 21st, 2020"),
                 QStringLiteral("2020-03-21")},
        DateCase{"SpanishFiller", QStringLiteral("5 de marzo 2020"), QStringLiteral("2020-03-05")},
        DateCase{"WeekdayFirst", QStringLiteral("Monday 3/9/2020"), QStringLiteral("2020-03-09")},
        DateCase{"WeekdayAbbrev", QStringLiteral("Wed 03/11/2020"), QStringLiteral("2020-03-11")},
        DateCase{"ThursdayWord", QStringLiteral("Thursday 03/12/2020"),
                 QStringLiteral("2020-03-12")},
        DateCase{"ZoneAfterDate", QStringLiteral("03/12/2020 EST"), QStringLiteral("2020-03-12")},
        DateCase{"UtcNote", QStringLiteral("03/12/2020 (UTC+01:00) Amsterdam"),
                 QStringLiteral("2020-03-12")},
        DateCase{"NumberSign", QStringLiteral("#03/12/2020"), QStringLiteral("2020-03-12")},
        DateCase{"Asterisk", QStringLiteral("03/12/2020*"), QStringLiteral("2020-03-12")},
        DateCase{"NoBreakSpace", QStringLiteral("12\u00A0Mar\u00A02020"),
                 QStringLiteral("2020-03-12")}),
    CaseName());

// A time is removed before the date fields are read. In 12MAR202010:30:00 nothing separates the
// two, and taking 10:30:00 off the end leaves 12MAR2020. In 2020-03-12-10:30:00 the dash before
// the time stays and opens an empty fourth field, so the text is no date. An underscore does not
// separate a time from its date.
INSTANTIATE_TEST_SUITE_P(
    Times, DateConvertTest,
    ::testing::Values(
        DateCase{"SecondsAfterSpace", QStringLiteral("03/12/2020 23:59:59"),
                 QStringLiteral("2020-03-12")},
        DateCase{"EmbeddedTime", QStringLiteral("12MAR202010:30:00"), QStringLiteral("2020-03-12")},
        DateCase{"TimeAfterTrailingDashLeavesEmptyField", QStringLiteral("2020-03-12-10:30:00"),
                 QStringLiteral("-")},
        DateCase{"IsoWithZoneOffset", QStringLiteral("2020-03-12T10:30:00+01:00"),
                 QStringLiteral("2020-03-12")},
        DateCase{"TimeOnlyWithSeconds", QStringLiteral("10:30:00"), QStringLiteral("-")},
        DateCase{"TimeWithoutSpace", QStringLiteral("3/12/2020_9:30"), QStringLiteral("-")}),
    CaseName());

// With 2019 as current year, 00 is 2000 and 99 is 1999, while 69 falls into the gap between the
// two ends of the window and is refused. The Documented table holds the edges: 48 and 70 are
// dates, 49 is not. Among written four-digit years 1902 is accepted and 1901 refused.
INSTANTIATE_TEST_SUITE_P(
    YearWindow, DateConvertTest,
    ::testing::Values(DateCase{"Year00", QStringLiteral("1/2/00"), QStringLiteral("2000-01-02")},
                      DateCase{"Year69Fails", QStringLiteral("1/2/69"), QStringLiteral("-")},
                      DateCase{"Year99", QStringLiteral("1/2/99"), QStringLiteral("1999-01-02")},
                      DateCase{"Year1902", QStringLiteral("1/2/1902"),
                               QStringLiteral("1902-01-02")},
                      DateCase{"YearToUseGiven", QStringLiteral("3/12"),
                               QStringLiteral("2017-03-12"), QString(), 2017},
                      DateCase{"YearToUseIgnoredWhenWritten", QStringLiteral("3/12/2020"),
                               QStringLiteral("2020-03-12"), QString(), 2017}),
    CaseName());

// What marks an amount outweighs a readable date: 12/03 alone would be 3 December, but with a
// currency sign in front it is no date. The word "balance" does the same to 3/12, whatever its
// letter case.
INSTANTIATE_TEST_SUITE_P(
    AmountLike, DateConvertTest,
    ::testing::Values(DateCase{"ShortDecimalComma", QStringLiteral("1,50"), QStringLiteral("-")},
                      DateCase{"PlusSign", QStringLiteral("+12.03"), QStringLiteral("-")},
                      DateCase{"PoundSign", QStringLiteral("\u00A312.03"), QStringLiteral("-")},
                      DateCase{"YenSign", QStringLiteral("\u00A512/03"), QStringLiteral("-")},
                      DateCase{"CurrencySign", QStringLiteral("\u00A412/03"), QStringLiteral("-")},
                      DateCase{"OnlyZeros", QStringLiteral("00/00/0000"), QStringLiteral("-")},
                      DateCase{"PlainNumber", QStringLiteral("12345"), QStringLiteral("-")},
                      DateCase{"Decimal", QStringLiteral("1234.56"), QStringLiteral("-")},
                      DateCase{"BalanceLowerCase", QStringLiteral("closing balance 3/12"),
                               QStringLiteral("-")}),
    CaseName());

// Full month names and "Sept" followed by day and year without a comma.
INSTANTIATE_TEST_SUITE_P(
    MonthWithoutComma, DateConvertTest,
    ::testing::Values(
        DateCase{"August", QStringLiteral("August 5 2020"), QStringLiteral("2020-08-05")},
        DateCase{"AugustTwoDigitDay", QStringLiteral("August 15 2020"),
                 QStringLiteral("2020-08-15")},
        DateCase{"Sept", QStringLiteral("Sept 5 2020"), QStringLiteral("2020-09-05")},
        DateCase{"SeptDayFirstPreferred", QStringLiteral("Sept 5 2020"),
                 QStringLiteral("2020-09-05"), QStringLiteral("d/m/y")},
        DateCase{"AugustNoYear", QStringLiteral("August 5"), QStringLiteral("2019-08-05")},
        DateCase{"DayThenAugust", QStringLiteral("5 August 2020"), QStringLiteral("2020-08-05")},
        DateCase{"OctoberShortened", QStringLiteral("Octo 5 2020"), QStringLiteral("2020-10-05")},
        DateCase{"NotAMonthPrefix", QStringLiteral("Marchx 5 2020"), QStringLiteral("-")},
        // Texts that were dates already keep their results.
        DateCase{"DoubleSpaceKept", QStringLiteral("August  12"), QStringLiteral("2019-08-12")},
        DateCase{"DotAfterDayKept", QStringLiteral("August 12. 2020"),
                 QStringLiteral("2020-08-12")},
        DateCase{"OrdinalYearLikeKept", QStringLiteral("August 1 2nd"),
                 QStringLiteral("2019-08-12")}),
    CaseName());

// ---------------------------------------------------------------------------
// Dots as separators
// ---------------------------------------------------------------------------

class DotSwitchTest : public ::testing::TestWithParam<DateCase>, protected DateStateTest {};

// Reuses DateCase but passes only text and format to Convert; a yearToUse given in a row of this
// table would have no effect.
TEST_P(DotSwitchTest, DotsNoLongerSeparate) {
  TDateHelper::ConsiderDotAsSeparator(false);
  EXPECT_EQ(Convert(GetParam().input, GetParam().format), GetParam().expected);
  // The confirmed switch lets dots separate again.
  TDateHelper::DateDotSeparatorConfirmed(true);
  // The switch itself was turned off above and is not turned on again: the confirmation alone is
  // enough to bring the dot back.
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
  // The list of separators has to follow the same decision as the query above, since callers may
  // ask either one.
  EXPECT_TRUE(TDateHelper::GetDateSeparators().contains(QStringLiteral(".")));
}

// Turning dots off stops purely numeric dotted dates. With a month name the dot is mere
// punctuation, so MAR.12.2020 and "Mar. 12, 2020" remain dates.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotSwitchTest,
    ::testing::Values(
        DateCase{"DayFirstDotted", QStringLiteral("12.03.2020"), QStringLiteral("-")},
        DateCase{"DayAbove12Dotted", QStringLiteral("31.12.2019"), QStringLiteral("-")},
        DateCase{"IsoDotted", QStringLiteral("2020.03.12"), QStringLiteral("-")},
        DateCase{"MonthNameDotted", QStringLiteral("MAR.12.2020"), QStringLiteral("2020-03-12")},
        DateCase{"AbbrevWithDot", QStringLiteral("Mar. 12, 2020"), QStringLiteral("2020-03-12")},
        DateCase{"SlashesUnaffected", QStringLiteral("03/12/2020"), QStringLiteral("2020-03-12")}),
    CaseName());

// ---------------------------------------------------------------------------
// Confirmation of the day-month order
// ---------------------------------------------------------------------------

struct ConfirmCase {
  const char *name;
  QString input;
  QString expectedDate;
  // Letter case tells the two situations apart: a proven order is stored in upper case, while the
  // untouched value is the lower-case preferred one. The comparison is case-sensitive.
  QString expectedConfirmed; // "m/d/y" when nothing confirmed
  QString weightedOrder;     // the order whose weight is 1, or empty
};

// The fixture clears the weights and each case converts one text, so a weight can only be 0 or 1
// here.
class DateConfirmTest : public ::testing::TestWithParam<ConfirmCase>, protected DateStateTest {};

TEST_P(DateConfirmTest, ConfirmsOnlyUnambiguousRecentDates) {
  const ConfirmCase &c = GetParam();
  EXPECT_EQ(Convert(c.input), c.expectedDate);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.expectedConfirmed);
  // The three orders are all looked at, so a weight given to the wrong order fails as well as a
  // missing one.
  for (const char *order : {"M/D/Y", "D/M/Y", "Y/M/D"}) {
    const QString o = QString::fromLatin1(order);
    // An empty weightedOrder equals none of the three, which makes 0 the expected weight
    // throughout. The names in the table must be in upper case to match.
    EXPECT_EQ(TDateHelper::DateFormatWeight(o), o == c.weightedOrder ? 1 : 0) << order;
  }
}

// Only a day above 12 proves an order: 2020/03/25 does, 2020/03/12 does not. The year matters too:
// 13/03/1999 proves nothing although 13/03/10 does, and 2150 counts with slashes but not in "Mar
// 25 2150". Eight bare digits count only in the year-first form, and a text that gives no date
// leaves confirmed order and weights alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateConfirmTest,
    ::testing::Values(
        ConfirmCase{"DayAbove12ConfirmsDayFirst", QStringLiteral("25/03/2020"),
                    QStringLiteral("2020-03-25"), QStringLiteral("D/M/Y"), QStringLiteral("D/M/Y")},
        ConfirmCase{"DayAbove12ConfirmsMonthFirst", QStringLiteral("12/25/2020"),
                    QStringLiteral("2020-12-25"), QStringLiteral("M/D/Y"), QStringLiteral("M/D/Y")},
        ConfirmCase{"YearFirstConfirms", QStringLiteral("2020/03/25"), QStringLiteral("2020-03-25"),
                    QStringLiteral("Y/M/D"), QStringLiteral("Y/M/D")},
        ConfirmCase{"Day12DoesNotConfirm", QStringLiteral("2020/03/12"),
                    QStringLiteral("2020-03-12"), QStringLiteral("m/d/y"), QString()},
        ConfirmCase{"RecentTwoDigitYear", QStringLiteral("13/03/19"), QStringLiteral("2019-03-13"),
                    QStringLiteral("D/M/Y"), QStringLiteral("D/M/Y")},
        // A two-digit year of any age proves the order of its own file.
        ConfirmCase{"FiveYearsBackTwoDigitYearConfirms", QStringLiteral("13/03/14"),
                    QStringLiteral("2014-03-13"), QStringLiteral("D/M/Y"), QStringLiteral("D/M/Y")},
        ConfirmCase{"OlderTwoDigitYearConfirms", QStringLiteral("13/03/10"),
                    QStringLiteral("2010-03-13"), QStringLiteral("D/M/Y"), QStringLiteral("D/M/Y")},
        ConfirmCase{"FourDigitYearBefore2001", QStringLiteral("13/03/1999"),
                    QStringLiteral("1999-03-13"), QStringLiteral("m/d/y"), QString()},
        ConfirmCase{"BareDigitsNeverConfirm", QStringLiteral("13032020"),
                    QStringLiteral("2020-03-13"), QStringLiteral("m/d/y"), QString()},
        ConfirmCase{"CompactIsoConfirms", QStringLiteral("20200325"), QStringLiteral("2020-03-25"),
                    QStringLiteral("Y/M/D"), QStringLiteral("Y/M/D")},
        ConfirmCase{"NoSeparatorFarFutureYear", QStringLiteral("Mar 25 2150"),
                    QStringLiteral("2150-03-25"), QStringLiteral("m/d/y"), QString()},
        ConfirmCase{"NoSeparatorNearYear", QStringLiteral("Mar 25 2020"),
                    QStringLiteral("2020-03-25"), QStringLiteral("M/D/Y"), QStringLiteral("M/D/Y")},
        ConfirmCase{"SlashFarFutureYear", QStringLiteral("25/03/2150"),
                    QStringLiteral("2150-03-25"), QStringLiteral("D/M/Y"), QStringLiteral("D/M/Y")},
        ConfirmCase{"DefaultYearConfirms", QStringLiteral("Mar 25"), QStringLiteral("2019-03-25"),
                    QStringLiteral("M/D/Y"), QStringLiteral("M/D/Y")},
        ConfirmCase{"FailedTextDoesNotConfirm", QStringLiteral("25/25/2020"), QStringLiteral("-"),
                    QStringLiteral("m/d/y"), QString()}),
    CaseName());

// A statement's dates one after another, as the row reader converts them, and
// what the re-scan at its end decides.
struct RescanCase {
  const char *name;
  // Set in the test body, where it replaces the "m/d/y" of the fixture.
  QString preferred;
  // Converted in this order. The sequence matters, because the last unambiguous date determines
  // the confirmed order.
  QStringList dates;
  // Upper case when some date proved an order, otherwise the lower-case preferred order that
  // setting the state left there.
  QString confirmed;
  std::array<int, 3> weights; // M/D/Y, D/M/Y, Y/M/D
  // Expected before the switch. It is true when confirmed and preferred order differ, letter case
  // aside: "M/D/Y" against "m/d/y" asks for nothing.
  bool rescan;
  QString preferredAfter; // after SetConfirmedAsPreferredDateFormat
  QString firstDateAfter; // the first date converted again with the short form
};

class DateRescanTest : public ::testing::TestWithParam<RescanCase>, protected DateStateTest {};

// Follows a statement through its whole course: set the preferred order, convert the dates, look
// at what was proven, switch over, and read the first date again under the new order.
TEST_P(DateRescanTest, ProvenOrderReplacesPreferredOne) {
  const RescanCase &c = GetParam();
  // Clears weights and confirmed order once more, so the counts below come from the dates of this
  // case alone.
  TDateHelper::SetPreferredDateFormat(c.preferred);
  for (const QString &d : c.dates) {
    // The short form takes no order of its own. It uses the current one, which is why the same
    // call can give another date after the switch.
    TDateTime v = 0;
    EXPECT_TRUE(TDateHelper::ConvertDate(d, v, 0)) << d.toStdString();
  }
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.confirmed);
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("M/D/Y")), c.weights[0]);
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("D/M/Y")), c.weights[1]);
  // Asked in lower case on purpose: the lookup of a weight does not depend on letter case.
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("y/m/d")), c.weights[2]);
  // Has to be read before the switch, since afterwards the confirmed order is the preferred one
  // and the answer is false.
  EXPECT_EQ(TDateHelper::RescanNeeded(), c.rescan);
  // Picks the order with the highest weight, which need not be the confirmed one. When the weights
  // are all 0, it takes the confirmed text instead.
  TDateHelper::SetConfirmedAsPreferredDateFormat();
  EXPECT_EQ(TDateHelper::PreferredDateFormat(), c.preferredAfter);
  EXPECT_FALSE(TDateHelper::RescanNeeded());
  TDateTime v = 0;
  // Comes after the checks of the state because this conversion may itself prove an order and add
  // a weight. ASSERT stops here on failure, so a value of 0 is not decoded as a date.
  ASSERT_TRUE(TDateHelper::ConvertDate(c.dates.first(), v, 0));
  EXPECT_EQ(DecodeDate(v).toString(QStringLiteral("yyyy-MM-dd")), c.firstDateAfter);
}

// In DayFirstStatement 03/04/2020 is first read as 4 March. 25/04 and 30/05 each add 1 to D/M/Y
// while 05/05 proves nothing, so the weights are 0, 2, 0 and the first date becomes 3 April. In
// HighestWeightWinsOverLastConfirmed the last date confirms M/D/Y, yet D/M/Y is chosen with 2
// against 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRescanTest,
    ::testing::Values(RescanCase{"DayFirstStatement",
                                 QStringLiteral("M/D/Y"),
                                 {QStringLiteral("03/04/2020"), QStringLiteral("25/04/2020"),
                                  QStringLiteral("05/05/2020"), QStringLiteral("30/05/2020")},
                                 QStringLiteral("D/M/Y"),
                                 {0, 2, 0},
                                 true,
                                 QStringLiteral("D/M/Y"),
                                 QStringLiteral("2020-04-03")},
                      RescanCase{"MonthFirstStatementStays",
                                 QStringLiteral("M/D/Y"),
                                 {QStringLiteral("03/04/2020"), QStringLiteral("04/25/2020")},
                                 QStringLiteral("M/D/Y"),
                                 {1, 0, 0},
                                 false,
                                 QStringLiteral("M/D/Y"),
                                 QStringLiteral("2020-03-04")},
                      RescanCase{"NothingProven",
                                 QStringLiteral("D/M/Y"),
                                 {QStringLiteral("03/04/2020"), QStringLiteral("05/06/2020")},
                                 QStringLiteral("d/m/y"),
                                 {0, 0, 0},
                                 false,
                                 QStringLiteral("d/m/y"),
                                 QStringLiteral("2020-04-03")},
                      RescanCase{"HighestWeightWinsOverLastConfirmed",
                                 QStringLiteral("Y/M/D"),
                                 {QStringLiteral("01/02/2020"), QStringLiteral("25/01/2020"),
                                  QStringLiteral("26/01/2020"), QStringLiteral("01/27/2020")},
                                 QStringLiteral("M/D/Y"),
                                 {1, 2, 0},
                                 true,
                                 QStringLiteral("D/M/Y"),
                                 QStringLiteral("2020-02-01")},
                      // The last unambiguous date decides whether a re-scan is asked for,
                      // even when more dates proved the other order.
                      RescanCase{"LastConfirmationMatchingPreferredAsksNoRescan",
                                 QStringLiteral("M/D/Y"),
                                 {QStringLiteral("25/01/2020"), QStringLiteral("26/01/2020"),
                                  QStringLiteral("01/27/2020")},
                                 QStringLiteral("M/D/Y"),
                                 {1, 2, 0},
                                 false,
                                 QStringLiteral("D/M/Y"),
                                 QStringLiteral("2020-01-25")}),
    CaseName());

// ---------------------------------------------------------------------------
// Formats, separators and state operations
// ---------------------------------------------------------------------------

struct FormatIndexCase {
  const char *name;
  QString format;
  // Position in the list of default orders: 0 for month first, 1 for day first, 2 for year first,
  // and -1 when the first letter fits none of them.
  int index;
  // What the index gives when it is turned back into an order. For -1 this is the first order, so
  // an unknown format comes back as month first.
  QString byIndex;
};

class DateFormatIndexTest : public ::testing::TestWithParam<FormatIndexCase>,
                            protected DateStateTest {};

TEST_P(DateFormatIndexTest, FindsOrderByFirstLetter) {
  // Differs from the fixture's "m/d/y", so that the empty format gives 2; with index 0 it could
  // not be told from a plain fallback to the first order.
  TDateHelper::SetPreferredDateFormat(QStringLiteral("y/m/d"));
  EXPECT_EQ(TDateHelper::GetDateFormatIndex(GetParam().format), GetParam().index);
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(GetParam().index), GetParam().byIndex);
}

// Only the first letter counts, in either case. "x/y/z" stays unknown although a y follows, and
// long regional forms such as "dd.MM.yyyy" fall into one of the three short orders.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFormatIndexTest,
    ::testing::Values(
        FormatIndexCase{"GermanRegional", QStringLiteral("dd.MM.yyyy"), 1, QStringLiteral("d/m/y")},
        FormatIndexCase{"UsRegional", QStringLiteral("MM/dd/yyyy"), 0, QStringLiteral("m/d/y")},
        FormatIndexCase{"IsoUpper", QStringLiteral("Y/M/D"), 2, QStringLiteral("y/m/d")},
        FormatIndexCase{"EmptyMeansPreferred", QString(), 2, QStringLiteral("y/m/d")},
        FormatIndexCase{"UnknownLetter", QStringLiteral("x/y/z"), -1, QStringLiteral("m/d/y")}),
    CaseName());

// The two ends behave differently: an index below 0 gives the first order, one past the end gives
// an empty string. Callers that pass a computed index have to expect both.
TEST(DateFormatTest, ByIndexBounds) {
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(-5), QStringLiteral("m/d/y"));
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(3), QString());
  // A list passed by the caller replaces the default orders, and its own length sets the upper
  // bound.
  const QStringList own = {QStringLiteral("a"), QStringLiteral("b")};
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1, own), QStringLiteral("b"));
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(2, own), QString());
  // The sequence is part of the contract, because the index of an order is its place in this list.
  EXPECT_EQ(
      TDateHelper::GetDefaultDateFormats(),
      QStringList({QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")}));
}

struct PreferredCase {
  const char *name;
  // Set first, so that a row with an empty new format has a value to keep that differs from the
  // fallback "m/d/y".
  QString before;
  QString set;
  // Also the expected confirmed order, as setting the one sets the other.
  QString preferred;
  // The order that conversions without a format of their own use.
  QString current;
};

class DatePreferredTest : public ::testing::TestWithParam<PreferredCase>,
                          protected DateStateTest {};

// Choosing a preferred order starts the proof afresh: confirmed order and weights from before must
// not bring about a re-scan against the new choice.
TEST_P(DatePreferredTest, SetsPreferredConfirmedAndClearsWeights) {
  const PreferredCase &c = GetParam();
  TDateHelper::SetPreferredDateFormat(c.before);
  // Leaves something to clear: without this call the confirmed order and the weight of D/M/Y would
  // already be in the expected state.
  TDateHelper::SetConfirmedDateFormat(QStringLiteral("d/m/y"));
  TDateHelper::SetPreferredDateFormat(c.set);
  EXPECT_EQ(TDateHelper::PreferredDateFormat(), c.preferred);
  // Lower case like the preferred order, so the "D/M/Y" stored by the call above has really been
  // replaced.
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.preferred);
  EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), c.current);
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("D/M/Y")), 0);
  EXPECT_FALSE(TDateHelper::RescanNeeded());
}

// The first letter decides, so "yyyy-MM-dd" is shortened to "y/m/d". A letter that fits no order
// gives month first even after "d/m/y", while an empty string changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatePreferredTest,
    ::testing::Values(
        PreferredCase{"UpperDayFirst", QStringLiteral("m/d/y"), QStringLiteral("D/M/Y"),
                      QStringLiteral("d/m/y"), QStringLiteral("d/m/y")},
        PreferredCase{"RegionalFormat", QStringLiteral("m/d/y"), QStringLiteral("yyyy-MM-dd"),
                      QStringLiteral("y/m/d"), QStringLiteral("y/m/d")},
        PreferredCase{"UnknownLetterGivesMonthFirst", QStringLiteral("d/m/y"), QStringLiteral("Q"),
                      QStringLiteral("m/d/y"), QStringLiteral("m/d/y")},
        PreferredCase{"EmptyKeepsCurrent", QStringLiteral("d/m/y"), QString(),
                      QStringLiteral("d/m/y"), QStringLiteral("d/m/y")}),
    CaseName());

TEST(DateFormatTest, ConfirmedFormatCountsOnlyKnownOrders) {
  // A plain TEST has no fixture, so the own conversion is made here, before the state is set.
  const TOwnConversion conversion;
  UseTestState();
  // Lower case is accepted, stored in upper case and counted as 1 for D/M/Y.
  TDateHelper::SetConfirmedDateFormat(QStringLiteral("d/m/y"));
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("D/M/Y"));
  EXPECT_TRUE(TDateHelper::RescanNeeded());
  // Starts with a d but is not one of the three orders as a whole. It becomes the confirmed text
  // without adding a weight, so D/M/Y stays at 1 below.
  TDateHelper::SetConfirmedDateFormat(QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("DD.MM.YYYY"));
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("D/M/Y")), 1);
  // Clears the counts only; the confirmed text remains and is what the next step falls back on.
  TDateHelper::ResetDateFormatWeights();
  EXPECT_EQ(TDateHelper::DateFormatWeight(QStringLiteral("D/M/Y")), 0);
  // With all weights 0 the confirmed text itself becomes preferred.
  TDateHelper::SetConfirmedAsPreferredDateFormat();
  EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("DD.MM.YYYY"));
  // The preferred text may be a form the reader has no order for; the current format is reduced by
  // its first letter to one of the short orders, so conversions still have a usable one.
  EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
  UseTestState();
}

struct StartupCase {
  const char *name;
  // Short date format as the regional settings give it, from which InitDateState takes the order.
  QString regionalFormat;
  QString preferred;
};

class DateStartupTest : public ::testing::TestWithParam<StartupCase>, protected DateStateTest {};

TEST_P(DateStartupTest, PreferredOrderFromRegionalFormat) {
  // Must come before InitDateState, which reads the regional format at that moment; a later change
  // would not alter the order already chosen.
  Regional().ShortDateFormat = GetParam().regionalFormat;
  // Overwrites what the fixture has set: the years come from the system clock again instead of
  // 2019, and dots count as separators.
  TDateHelper::InitDateState();
  EXPECT_EQ(TDateHelper::PreferredDateFormat(), GetParam().preferred);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), GetParam().preferred);
  EXPECT_EQ(TDateHelper::CurrentYear(), QDate::currentDate().year());
  EXPECT_EQ(TDateHelper::DefaultYear(), QDate::currentDate().year());
  EXPECT_EQ(TDateHelper::CalendarYear(), QDate::currentDate().year());
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
}

// Only a leading d gives day first. "yyyy-MM-dd" starts as month first here, while
// SetPreferredDateFormat turns the same text into "y/m/d". An empty format ends up as month first
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateStartupTest,
    ::testing::Values(StartupCase{"UnitedStates", QStringLiteral("M/d/yyyy"),
                                  QStringLiteral("m/d/y")},
                      StartupCase{"Germany", QStringLiteral("dd.MM.yyyy"), QStringLiteral("d/m/y")},
                      StartupCase{"YearFirstGivesMonthFirst", QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("m/d/y")},
                      StartupCase{"Empty", QString(), QStringLiteral("m/d/y")}),
    CaseName());

TEST(DateYearTest, YearsAreSettable) {
  const TOwnConversion conversion;
  UseTestState();
  // Shows that a missing year comes from the default year and not from the current one, which is
  // still 2019.
  TDateHelper::SetDefaultYear(2005);
  EXPECT_EQ(Convert(QStringLiteral("3/12")), QStringLiteral("2005-03-12"));
  // The window moves with the current year: with 2040, "49" is 2049. A year
  // from 50 on is always read as 19xx once the window lets it in.
  TDateHelper::SetCurrentYear(2040);
  // Under 2019 this two-digit year is refused, as the Documented table shows, so the answer proves
  // that the window has moved.
  EXPECT_EQ(Convert(QStringLiteral("1/2/49")), QStringLiteral("2049-01-02"));
  EXPECT_EQ(Convert(QStringLiteral("1/2/69")), QStringLiteral("1969-01-02"));
  // Goes back to the year of the system clock, undoing the 2040 set above.
  TDateHelper::InitCurrentYear();
  EXPECT_EQ(TDateHelper::CurrentYear(), QDate::currentDate().year());
  // The calendar year bounds the numbers around a space.
  TDateHelper::SetCalendarYear(2019);
  // 2200 lies too far beyond the calendar year 2019 to be taken for a year next to a space.
  EXPECT_EQ(Convert(QStringLiteral("3 2200")), QStringLiteral("-"));
  TDateHelper::SetCalendarYear(2200);
  EXPECT_EQ(TDateHelper::CalendarYear(), 2200);
  // 0 is not stored as a year: it asks for the year of the system clock.
  TDateHelper::SetCalendarYear(0);
  EXPECT_EQ(TDateHelper::CalendarYear(), QDate::currentDate().year());
  UseTestState();
}

struct SeparatorCase {
  const char *name;
  // Comes first in the result, and once only even when it is one of the common separators too.
  QChar regional;
  // Governs the common dot only. A dot that is the regional separator stays in the list when this
  // is false.
  bool dots;
  QStringList expected;
};

class DateSeparatorTest : public ::testing::TestWithParam<SeparatorCase>,
                          protected DateStateTest {};

TEST_P(DateSeparatorTest, RegionalFirstThenCommonOnes) {
  // Changed after the fixture has set its state: the list is put together from the regional
  // settings when it is asked for.
  Regional().DateSeparator = GetParam().regional;
  TDateHelper::ConsiderDotAsSeparator(GetParam().dots);
  EXPECT_EQ(TDateHelper::GetDateSeparators(), GetParam().expected);
}

// Behind the regional separator the rest keep the sequence slash, dash, dot, apostrophe. With a
// dash as regional separator the list is therefore dash, slash, dot, apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateSeparatorTest,
    ::testing::Values(SeparatorCase{"SlashWithDots",
                                    QLatin1Char('/'),
                                    true,
                                    {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."),
                                     QStringLiteral("'")}},
                      SeparatorCase{
                          "SlashWithoutDots",
                          QLatin1Char('/'),
                          false,
                          {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("'")}},
                      SeparatorCase{"DotRegionalKeepsDot",
                                    QLatin1Char('.'),
                                    false,
                                    {QStringLiteral("."), QStringLiteral("/"), QStringLiteral("-"),
                                     QStringLiteral("'")}},
                      SeparatorCase{"DashRegional",
                                    QLatin1Char('-'),
                                    true,
                                    {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("."),
                                     QStringLiteral("'")}}),
    CaseName());

struct NormalizeFormatCase {
  const char *name;
  QString input;
  QString expected;
};

class NormalizeDateFormatTest : public ::testing::TestWithParam<NormalizeFormatCase> {};

// Quotes already in the format are taken out before the separators are quoted again. That is why
// yyyy"-"MM comes back unchanged and a format can be normalised twice without gaining quotes.
TEST_P(NormalizeDateFormatTest, QuotesEverythingButDateLetters) {
  EXPECT_EQ(TDateHelper::NormalizeDateFormat(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeDateFormatTest,
    ::testing::Values(NormalizeFormatCase{"Slashes", QStringLiteral("MM/DD/YYYY"),
                                          QStringLiteral("MM\"/\"DD\"/\"YYYY")},
                      NormalizeFormatCase{"DotsLowerCase", QStringLiteral("dd.mm.yy"),
                                          QStringLiteral("dd\".\"mm\".\"yy")},
                      NormalizeFormatCase{"QuotesRemovedFirst", QStringLiteral("yyyy\"-\"MM"),
                                          QStringLiteral("yyyy\"-\"MM")},
                      NormalizeFormatCase{"Empty", QString(), QString()}),
    CaseName());

// ---------------------------------------------------------------------------
// IsDate, the regional layer and arbitrary input
// ---------------------------------------------------------------------------

TEST(DateIsDateTest, ShortFormUsesCurrentOrderAndDefaultYear) {
  // Keeps the changes of order made below within this test.
  const TOwnConversion conversion;
  UseTestState();
  // A date without a year counts as one, since the short form completes it from the default year.
  EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("3/12")));
  EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("2020-03-12")));
  EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("12,50")));
  EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("Grocery store")));
  // From here on texts are read day first, so 03/12/2020 is 3 December and not 12 March.
  TDateHelper::SetPreferredDateFormat(QStringLiteral("D/M/Y"));
  TDateTime v = 0;
  ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/12/2020"), v, 0));
  EXPECT_EQ(DecodeDate(v), QDate(2020, 12, 3));
  // The same day and month without a year are refused under -1. The variable still holds the
  // December date from above, so the 0 checked next shows that a failure overwrites an old value.
  ASSERT_FALSE(TDateHelper::ConvertDate(QStringLiteral("03/12"), v, -1));
  EXPECT_EQ(v, 0.0);
  UseTestState();
}

TEST(DateRegionalTest, RegionalMonthNamesAreRead) {
  // The own conversion covers the date state, while the inner block limits the life of the changed
  // month names.
  const TOwnConversion conversion;
  // Turkish names: a language the reader does not know by itself.
  UseTestState();
  {
    // Puts the former regional settings back at the end of the block; the check after the block
    // depends on it.
    TRegionalScope scope;
    // The place in the list is the month number: "Eki" is the tenth name and "Ara" the twelfth,
    // which the two conversions below expect.
    Regional().ShortMonthNames = {
        QStringLiteral("Oca"), QStringLiteral("\u015Eub"), QStringLiteral("Mar"),
        QStringLiteral("Nis"), QStringLiteral("May"),      QStringLiteral("Haz"),
        QStringLiteral("Tem"), QStringLiteral("A\u011Fu"), QStringLiteral("Eyl"),
        QStringLiteral("Eki"), QStringLiteral("Kas"),      QStringLiteral("Ara")};
    EXPECT_EQ(Convert(QStringLiteral("15 Eki 2020")), QStringLiteral("2020-10-15"));
    EXPECT_EQ(Convert(QStringLiteral("15-Ara-2020")), QStringLiteral("2020-12-15"));
  }
  // Read before as 15 October, this text is no date once the names are gone. An answer kept from
  // inside the block would fail here.
  EXPECT_EQ(Convert(QStringLiteral("15 Eki 2020")), QStringLiteral("-"));
  UseTestState();
}

TEST(DateRobustnessTest, FuzzFoundTextsKeepTheContract) {
  // Texts the date fuzz target once failed on, with the order and year it
  // read them under; Convert checks 13:00 on success and 0 otherwise.
  UseTestState();
  const struct {
    // Built with its length given as 20, because the text contains a null character: without the
    // length, reading would stop there and drop the last characters.
    QString text;
    QString format;
    int year;
  } cases[] = {
      {QString::fromUtf16(u"2 2.December 12 2\u0002\u0000\u0010", 20), QStringLiteral("Y/M/D"),
       1999},
  };
  for (const auto &c : cases) {
    // The returned string is ignored on purpose. What a case has to show is checked inside
    // Convert, on the value that comes back.
    Convert(c.text, c.format, c.year);
    // Once more with the preferred order and the default year, since a text can take another path
    // through the reader there.
    Convert(c.text);
    EXPECT_NO_THROW(TDateHelper::IsDate(c.text));
  }
  UseTestState();
}

// Throws mixed texts at the reader and checks what must hold for whatever comes out: no exception,
// 13:00 on success and 0 on failure. The dates themselves are not compared, as a random text has
// no known answer.
TEST(DateRobustnessTest, ArbitraryTextsNeverThrowAndKeepTheContract) {
  const TOwnConversion conversion;
  UseTestState();
  // The ten digits are repeated four times so that numbers turn up often enough to resemble dates.
  // The special letters include some whose upper or lower case is another letter or a longer text,
  // and the last character is a surrogate pair, of which a single pick takes only half.
  static const char16_t kAlphabet[] = u"0123456789012345678901234567890123456789/-.,: '#()*$+"
                                      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      u"\u00A0\u00C2\u00E4\u00E9\u00E7\u00FB\u017D\u017E"
                                      u"\u00A3\u00A5\u00A4\u0080\u00DF\u0130\u0131\u017F\u212A"
                                      u"\uFB00\t\r\n\u0000\U0001F600";
  // Whole words and fragments the reader reacts to, which single random letters would hardly ever
  // spell out.
  static const char *const kPieces[] = {
      "MAR", "MARCH", "SEPT",    "AUGUST",   "janvier", "Mai", "12",    "2020", "31",
      "T",   ":",     "::",      "10:30:00", "ST",      "TH",  "DE ",   "UTC",  "(",
      ". ",  "'",     "BALANCE", "-",        "/",       " ",   "29/02/"};
  // Leaves out the terminating zero of the literal. The null character inside the alphabet still
  // counts, because the size is that of the array and not the length up to the first zero.
  const int alphabetSize = static_cast<int>(std::size(kAlphabet)) - 1;
  // The fixed seed gives the same texts in each run, so a failing one can be met again.
  QRandomGenerator rng(20190312);
  // Holds the year-first order in both letter cases, because the reader treats them differently
  // for bare digits, and "xyz" as a format it does not know.
  const QString formats[] = {QString(),
                             QStringLiteral("m/d/y"),
                             QStringLiteral("D/M/Y"),
                             QStringLiteral("Y/M/D"),
                             QStringLiteral("y/m/d"),
                             QStringLiteral("xyz")};
  // The state is not reset between rounds, so later texts are read with the orders confirmed and
  // the dot switch left by earlier ones.
  for (int i = 0; i < 20000; ++i) {
    QString s;
    // The upper bound is excluded: a text has one to seven parts.
    const int parts = rng.bounded(1, 8);
    for (int p = 0; p < parts; ++p) {
      if (rng.bounded(2) == 0) {
        s += QString::fromLatin1(kPieces[rng.bounded(static_cast<int>(std::size(kPieces)))]);
      } else {
        // Zero to five characters. A part may add nothing, so empty texts occur as well.
        const int n = rng.bounded(0, 6);
        for (int k = 0; k < n; ++k)
          s += QChar(kAlphabet[rng.bounded(alphabetSize)]);
      }
    }
    // Lone surrogates, as broken input may carry them.
    if (i % 7 == 0)
      s.insert(rng.bounded(static_cast<int>(s.size()) + 1), QChar(i % 2 ? 0xD83D : 0xDC00));
    // Changes the switch in every third round only; the value then holds for the rounds in
    // between.
    if (i % 3 == 0)
      TDateHelper::ConsiderDotAsSeparator(rng.bounded(2) == 0);
    // The lists of orders and years differ in length, so an order meets more than one year: the
    // empty order goes with 0 in round 0 and with 2019 in round 6.
    const int years[] = {0, -1, 2019, 1};
    // Not 0 at the start of each round, so a failed conversion has to write the 0 itself.
    TDateTime v = 1;
    bool ok = false;
    // The result is assigned inside the macro because the macro returns nothing. If the call
    // throws, ok stays false and the round goes on with the next check.
    EXPECT_NO_THROW(ok = TDateHelper::ConvertDate(s, v, formats[i % 6], years[i % 4]));
    if (ok) {
      EXPECT_NEAR(v - std::floor(v), 13.0 / 24.0, 1e-9) << s.toStdString();
    } else {
      EXPECT_EQ(v, 0.0) << s.toStdString();
    }
    // Run on the same text for exceptions alone; the answers are dropped.
    EXPECT_NO_THROW(TDateHelper::IsDate(s));
    EXPECT_NO_THROW(TDateHelper::LocateMonth(s));
    EXPECT_NO_THROW(TDateHelper::MonthMatch(s, true, true, QString()));
  }
  UseTestState();
}
