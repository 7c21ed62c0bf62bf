#include "infra/Regional.h"
#include "recognition/DateHelper.h"

#include "TestUtil.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

// Puts the date state into the situation the cases below assume: English
// regional settings, "m/d/y" preferred, dots counting as separators, and 2019
// as current, default and calendar year.
void UseTestState() {
  ResetRegional();
  TDateHelper::InitDateState();
  TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
  TDateHelper::SetCurrentYear(2019);
  TDateHelper::SetDefaultYear(2019);
  TDateHelper::SetCalendarYear(2019);
}

// The result of one conversion as "yyyy-MM-dd", or "-" for no date. Also
// checks the contract: 13:00 on success, 0 otherwise.
QString Convert(const QString &s, const QString &format = QString(), int yearToUse = 0) {
  TDateTime d = 12345;
  const bool ok = TDateHelper::ConvertDate(s, d, format, yearToUse);
  if (!ok) {
    EXPECT_EQ(d, 0.0) << s.toStdString();
    return QStringLiteral("-");
  }
  const double fraction = d - std::floor(d);
  EXPECT_NEAR(fraction, 13.0 / 24.0, 1e-9) << s.toStdString();
  return DecodeDate(d).toString(QStringLiteral("yyyy-MM-dd"));
}

class DateStateTest {
protected:
  DateStateTest() { UseTestState(); }
  ~DateStateTest() {
    ResetRegional();
    TDateHelper::InitDateState();
  }
};

} // namespace

// ---------------------------------------------------------------------------
// Conversion tables
// ---------------------------------------------------------------------------

struct DateCase {
  const char *name;
  QString input;
  QString expected; // "yyyy-MM-dd" or "-"
  QString format = QString();
  int yearToUse = 0;
};

class DateConvertTest : public ::testing::TestWithParam<DateCase>, protected DateStateTest {};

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
        DateCase{"NotAMonthPrefix", QStringLiteral("Marchx 5 2020"), QStringLiteral("-")}),
    CaseName());

// ---------------------------------------------------------------------------
// Dots as separators
// ---------------------------------------------------------------------------

class DotSwitchTest : public ::testing::TestWithParam<DateCase>, protected DateStateTest {};

TEST_P(DotSwitchTest, DotsNoLongerSeparate) {
  TDateHelper::ConsiderDotAsSeparator(false);
  EXPECT_EQ(Convert(GetParam().input, GetParam().format), GetParam().expected);
  // The confirmed switch lets dots separate again.
  TDateHelper::DateDotSeparatorConfirmed(true);
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
  EXPECT_TRUE(TDateHelper::GetDateSeparators().contains(QStringLiteral(".")));
}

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
