// Date shapes of real exports: a closing dot, a leading date followed by
// text, and two-digit-year statements that prove their own day-month order.
#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

namespace {

void UseTestState() {
  TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
  TDateHelper::SetCurrentYear(2026);
  TDateHelper::SetDefaultYear(2026);
  TDateHelper::SetCalendarYear(2026);
}

QString Convert(const QString &s) {
  TDateTime d = 0;
  if (!TDateHelper::ConvertDate(s, d, QString(), 0))
    return QStringLiteral("-");
  return DecodeDate(d).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

struct ShapeCase {
  const char *name;
  QString input;
  QString expected; // "yyyy-MM-dd" or "-"
};

class DateShapeTest : public ::testing::TestWithParam<ShapeCase> {
protected:
  DateShapeTest() { UseTestState(); }
};

TEST_P(DateShapeTest, Converts) {
  EXPECT_EQ(Convert(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateShapeTest,
    ::testing::Values(
        ShapeCase{"YearFirstClosingDot", QStringLiteral("2021.03.14."),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"YearFirstSpacedClosingDot", QStringLiteral("2021. 03. 14."),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"DayFirstClosingDot", QStringLiteral("14.03.2021."),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"AmountWithDotStaysNoDate", QStringLiteral("12."), QStringLiteral("-")},
        ShapeCase{"LeadingDateThenAsOf", QStringLiteral("03/14/2021 as of 03/12/2021"),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"LeadingDotDateThenText", QStringLiteral("14.03.2021 Kartenzahlung"),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"LeadingIsoDateThenText", QStringLiteral("2021-03-14 value 2021-03-12"),
                  QStringLiteral("2021-03-14")},
        ShapeCase{"TextBeforeTheDateStaysNoDate", QStringLiteral("Invoice 03/14/2021"),
                  QStringLiteral("-")},
        ShapeCase{"GroupedNumberThenCurrencyStaysNoDate", QStringLiteral("1.234.567 EUR"),
                  QStringLiteral("-")},
        ShapeCase{"MixedSeparatorsStayNoDate", QStringLiteral("03/14-2021 as of"),
                  QStringLiteral("-")},
        // A date and a time in one cell.
        ShapeCase{"DayFirstDotsWithTime", QStringLiteral("14.03.2023 08:30"),
                  QStringLiteral("2023-03-14")},
        ShapeCase{"MonthFirstWithTwelveHourTime", QStringLiteral("03/14/2023 8:30 PM"),
                  QStringLiteral("2023-03-14")},
        ShapeCase{"IsoWithTime", QStringLiteral("2023-03-14T08:30:00"),
                  QStringLiteral("2023-03-14")},
        // Year-first fields joined by colons.
        ShapeCase{"YearFirstColons", QStringLiteral("2012:03:01"), QStringLiteral("2012-03-01")},
        ShapeCase{"YearFirstColonsWithTime", QStringLiteral("2012:03:21 10:30"),
                  QStringLiteral("2012-03-21")},
        ShapeCase{"TimeAloneStaysNoDate", QStringLiteral("10:30:00"), QStringLiteral("-")},
        ShapeCase{"ColonsWithAShortYearStayNoDate", QStringLiteral("12:03:01"),
                  QStringLiteral("-")}),
    CaseName());

// A statement of D.M.YY dates whose years are long past: one day above 12
// anywhere in it proves the day-first order, and the re-read gives every row
// its day-first date.
TEST(TwoDigitYearStatementTest, DayAbove12AnywhereProvesDayFirst) {
  const TOwnConversion conversion;
  UseTestState();
  const QStringList dates{QStringLiteral("03.05.17"), QStringLiteral("04.05.17"),
                          QStringLiteral("31.05.17")};
  for (const QString &d : dates) {
    TDateTime v = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(d, v, 0)) << d.toStdString();
  }
  ASSERT_TRUE(TDateHelper::RescanNeeded());
  TDateHelper::SetConfirmedAsPreferredDateFormat();
  EXPECT_EQ(Convert(dates.first()), QStringLiteral("2017-05-03"));
  EXPECT_EQ(Convert(dates.at(1)), QStringLiteral("2017-05-04"));
}

// The same with the day above 12 only in the last row of an old month-first
// file: its order stays month-first.
TEST(TwoDigitYearStatementTest, MonthFirstFileStaysMonthFirst) {
  const TOwnConversion conversion;
  UseTestState();
  for (const QString &d : {QStringLiteral("03/05/09"), QStringLiteral("03/25/09")}) {
    TDateTime v = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(d, v, 0));
  }
  EXPECT_FALSE(TDateHelper::RescanNeeded());
  EXPECT_EQ(Convert(QStringLiteral("03/05/09")), QStringLiteral("2009-03-05"));
}

// Month names of the heading languages, full, genitive or abbreviated, with
// or without a dot, in any case; a day and month without a year take the
// year to use.
class ForeignMonthDateTest : public ::testing::TestWithParam<ShapeCase> {
protected:
  ForeignMonthDateTest() { UseTestState(); }
};

TEST_P(ForeignMonthDateTest, Converts) {
  EXPECT_EQ(Convert(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignMonthDateTest,
    ::testing::Values(
        ShapeCase{"FrenchAbbreviationWithDot", QStringLiteral("3 févr. 2024"),
                  QStringLiteral("2024-02-03")},
        ShapeCase{"RussianGenitive", QStringLiteral("12 мая 2024"), QStringLiteral("2024-05-12")},
        ShapeCase{"RussianAbbreviationUpperCase", QStringLiteral("05 ОКТ. 2023"),
                  QStringLiteral("2023-10-05")},
        ShapeCase{"GermanAbbreviationWithDot", QStringLiteral("5. Okt. 2023"),
                  QStringLiteral("2023-10-05")},
        ShapeCase{"SpanishAbbreviation", QStringLiteral("5 dic 2023"),
                  QStringLiteral("2023-12-05")},
        ShapeCase{"ItalianFullName", QStringLiteral("7 settembre 2022"),
                  QStringLiteral("2022-09-07")},
        ShapeCase{"PolishGenitive", QStringLiteral("14 marca 2024"), QStringLiteral("2024-03-14")},
        ShapeCase{"UkrainianGenitive", QStringLiteral("1 листопада 2021"),
                  QStringLiteral("2021-11-01")},
        ShapeCase{"DutchAbbreviationNoYear", QStringLiteral("01 mrt"),
                  QStringLiteral("2026-03-01")},
        ShapeCase{"DayMonthClosingDotNoYear", QStringLiteral("14.03."),
                  QStringLiteral("2026-03-14")},
        ShapeCase{"DayMonthNoYear", QStringLiteral("14.03"), QStringLiteral("2026-03-14")},
        // Near misses: a month-like word in a payee text is no date.
        ShapeCase{"PayeeWithMonthWordStaysNoDate", QStringLiteral("Mars Bar 12"),
                  QStringLiteral("-")},
        ShapeCase{"ShopNamedAfterMonthStaysNoDate", QStringLiteral("Sklep Lipiec 24"),
                  QStringLiteral("-")},
        ShapeCase{"AmountWithTwoDotsStaysNoDate", QStringLiteral("1.234."), QStringLiteral("-")}),
    CaseName());
