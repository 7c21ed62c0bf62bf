/*
 * Checks how TAmountHelper reads amounts from text: the loose conversion, the strict cell test,
 * the test for large exponent numbers, the clean-up, the display formats and the currency code
 * lists. Tables of cases run through parameterised suites; random texts from fixed seeds then
 * compare the clean-up shortcuts with the full clean-up, and the entry points with each other. The
 * regional separators and the forced separator are state outside the test objects, so a test that
 * changes them derives from AmountFixture or holds a TOwnConversion, and sets them before it
 * converts.
 */
#include "infra/Regional.h"
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Value the caller puts into d before a call, to see whether a failure left it.
constexpr double kPreset = 7.25;

// Every test starts from the English (United States) region with the decimal
// separator detected from the text, and leaves things that way.
class AmountFixture : protected TOwnConversion {};

// ---------------------------------------------------------------------------
// TryConvertAmount / ConvertAmount with words discarded.

enum class TFail { Zero, KeepsD };

// The defaults keep failing rows short: name, input and false already mean that d must become 0. A
// row that expects d untouched has to fill in the unused value as well, to reach the fail field.
struct ConvertCase {
  const char *name;
  QString input;
  bool ok;
  double value = 0;         // the value on success
  TFail fail = TFail::Zero; // what a failure does to d
};

// Runs one case through both entry points. d starts at 7.25 rather than 0, because otherwise a
// failure that writes 0 could not be told from one that returns before it touches d.
void CheckConvert(const ConvertCase &c) {
  double d = kPreset;
  const bool ok = TAmountHelper::TryConvertAmount(c.input, d, false);
  EXPECT_EQ(ok, c.ok) << "input " << c.input.toStdString();
  if (c.ok) {
    EXPECT_DOUBLE_EQ(d, c.value);
    EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(c.input), c.value);
  } else {
    // Here the two entry points differ: TryConvertAmount may leave the preset in d, but
    // ConvertAmount has no way to report a failure and gives 0. For "12.03.20" d stays 7.25 while
    // ConvertAmount returns 0.
    EXPECT_EQ(d, c.fail == TFail::KeepsD ? kPreset : 0.0);
    EXPECT_EQ(TAmountHelper::ConvertAmount(c.input), 0.0);
  }
}

// GoogleTest makes a new object for each case, so the fixture's starting region holds again for
// each row, whatever the row before it did.
class ConvertAmountTest : public AmountFixture, public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertAmountTest, GivesValueOrFailure) {
  CheckConvert(GetParam());
}

// With both marks present the later one is the decimal mark, so "1,234.56" and "1.234,56" are both
// 1234.56. A lone comma is judged by the digits after it: three make it a thousands mark ("1,234"
// is 1234 and even "0,123" is 123), while one, two or four make it decimal ("12,5" is 12.5). A
// lone dot is decimal even before three digits, so "1.234" is 1.234.
INSTANTIATE_TEST_SUITE_P(
    NationalSeparators, ConvertAmountTest,
    ::testing::Values(
        ConvertCase{"CommaThousandsDotDecimal", QStringLiteral("1,234.56"), true, 1234.56},
        ConvertCase{"DotThousandsCommaDecimal", QStringLiteral("1.234,56"), true, 1234.56},
        ConvertCase{"SpaceThousandsCommaDecimal", QStringLiteral("1 234,56"), true, 1234.56},
        ConvertCase{"ApostropheThousands", QStringLiteral("1'234.56"), true, 1234.56},
        ConvertCase{"IndianGrouping", QStringLiteral("1,00,000.00"), true, 100000},
        ConvertCase{"NoBreakSpaceThousands", QStringLiteral(u"1\u00A0234,56"), true, 1234.56},
        ConvertCase{"TwoDotGroupsCommaDecimal", QStringLiteral("1.234.567,89"), true, 1234567.89},
        ConvertCase{"SpaceGroupsDotDecimal", QStringLiteral("1 234 567.5"), true, 1234567.5},
        ConvertCase{"OneDecimalAfterComma", QStringLiteral("12,5"), true, 12.5},
        ConvertCase{"FourDecimalsAfterComma", QStringLiteral("1234,5678"), true, 1234.5678},
        ConvertCase{"ThreeAfterCommaIsThousands", QStringLiteral("1,234"), true, 1234},
        ConvertCase{"ZeroCommaThreeDigits", QStringLiteral("0,123"), true, 123},
        ConvertCase{"TwoCommaGroups", QStringLiteral("1,234,567"), true, 1234567},
        ConvertCase{"DotIsAlwaysDecimal", QStringLiteral("1.234"), true, 1.234},
        ConvertCase{"PlainInteger", QStringLiteral("42"), true, 42},
        ConvertCase{"LeadingDot", QStringLiteral(".5"), true, 0.5},
        ConvertCase{"TrailingDot", QStringLiteral("5."), true, 5},
        ConvertCase{"SurroundingControls", QStringLiteral("\t 12.50 \r\n"), true, 12.5}),
    CaseName());

// Symbols and codes may stand on either side and leave the sign alone: "CAD-12.00" is -12. The
// misdecoded rows hold the UTF-8 bytes of a sign read one by one as code page 1252: the euro's E2
// 82 AC become U+00E2, U+201A and U+00AC. The last row passes only because CheckConvert discards
// words; the strict test further down refuses such a text.
INSTANTIATE_TEST_SUITE_P(
    SymbolsAndCodes, ConvertAmountTest,
    ::testing::Values(
        ConvertCase{"Dollar", QStringLiteral("$1,234.56"), true, 1234.56},
        ConvertCase{"CodeBefore", QStringLiteral("USD 1,234.56"), true, 1234.56},
        ConvertCase{"EuroSignCommaDecimal", QStringLiteral(u"€1.234,56"), true, 1234.56},
        ConvertCase{"CodeAfterCommaDecimal", QStringLiteral("1.234,56 EUR"), true, 1234.56},
        ConvertCase{"LowerCaseCode", QStringLiteral("12.00 chf"), true, 12},
        ConvertCase{"Pound", QStringLiteral(u"£12.50"), true, 12.5},
        ConvertCase{"Yen", QStringLiteral(u"¥1000"), true, 1000},
        ConvertCase{"GenericCurrencySign", QStringLiteral(u"¤7"), true, 7},
        ConvertCase{"UsDollarMark", QStringLiteral("US$ 5.00"), true, 5},
        ConvertCase{"MisdecodedEuro", QStringLiteral(u"\u00E2\u201A\u00AC12,50"), true, 12.5},
        ConvertCase{"MisdecodedPound", QStringLiteral(u"\u00C2\u00A312.50"), true, 12.5},
        ConvertCase{"BrazilianReal", QStringLiteral("R$ 1.234,56"), true, 1234.56},
        ConvertCase{"Krona", QStringLiteral("kr 12,50"), true, 12.5},
        ConvertCase{"CodeWithSign", QStringLiteral("CAD-12.00"), true, -12},
        ConvertCase{"CryptoCode", QStringLiteral("0.5 BTC"), true, 0.5},
        ConvertCase{"PosPrefix", QStringLiteral("POS 12.00"), true, 12},
        ConvertCase{"WordsAroundDiscarded", QStringLiteral("Amount 12.50 only"), true, 12.5}),
    CaseName());

// Parentheses negate only as a pair, and only once: "(12.00" is 12 and "((5))" is -5. Two leading
// minus signs cancel, so "--5" is 5, but a minus on each end is a failure. Some characters stand
// for a minus when a bank's export garbles it, such as U+0096, the place of the en dash in code
// page 1252.
INSTANTIATE_TEST_SUITE_P(
    SignsAndParentheses, ConvertAmountTest,
    ::testing::Values(ConvertCase{"Parentheses", QStringLiteral("(12.00)"), true, -12},
                      ConvertCase{"ParenthesesWithThousands", QStringLiteral("(1,234.56)"), true,
                                  -1234.56},
                      ConvertCase{"ParenthesesAroundSymbol", QStringLiteral("($5.00)"), true, -5},
                      ConvertCase{"OpenParenthesisOnly", QStringLiteral("(12.00"), true, 12},
                      ConvertCase{"DoubleParentheses", QStringLiteral("((5))"), true, -5},
                      ConvertCase{"LeadingPlus", QStringLiteral("+12.00"), true, 12},
                      ConvertCase{"TrailingPlus", QStringLiteral("12.00+"), true, 12},
                      ConvertCase{"DoubleMinus", QStringLiteral("--5"), true, 5},
                      ConvertCase{"NumberSign", QStringLiteral("#12"), true, 12},
                      ConvertCase{"TrailingMinus", QStringLiteral("100.00-"), true, -100},
                      ConvertCase{"LeadingMinus", QStringLiteral("-42.10"), true, -42.1},
                      ConvertCase{"MinusBeforeSymbol", QStringLiteral("-$5.00"), true, -5},
                      ConvertCase{"MacronDollar", QStringLiteral(u"\u00AF$12.00"), true, -12},
                      ConvertCase{"UnderscoreDollar", QStringLiteral("_$5"), true, -5},
                      ConvertCase{"C1EnDash", QStringLiteral(u"\u009612.00"), true, -12},
                      ConvertCase{"MinusOnBothEnds", QStringLiteral("-5-"), false}),
    CaseName());

// The clean-up turns a suffix into a minus sign, so "100.00 DR" becomes "100.00-" and reads -100.
// Glued "100DR" becomes "100D" instead; the loose conversion then discards the letter and gives
// 100. In "(5.00) DR" the parentheses and the suffix each bring a sign, and the text fails just as
// "-5-" does.
INSTANTIATE_TEST_SUITE_P(
    DebitCreditSuffixes, ConvertAmountTest,
    ::testing::Values(ConvertCase{"SpaceDR", QStringLiteral("100.00 DR"), true, -100},
                      ConvertCase{"LowerCaseDR", QStringLiteral("100.00 dr"), true, -100},
                      ConvertCase{"SpaceCR", QStringLiteral("100.00 CR"), true, -100},
                      ConvertCase{"GluedCR", QStringLiteral("100.00CR"), true, -100},
                      ConvertCase{"LeadingCR", QStringLiteral("CR 100.00"), true, -100},
                      ConvertCase{"GluedD", QStringLiteral("100.00D"), true, -100},
                      ConvertCase{"SpaceD", QStringLiteral("100.00 D"), true, -100},
                      ConvertCase{"SpaceOD", QStringLiteral("250.00 OD"), true, -250},
                      ConvertCase{"SpaceDB", QStringLiteral("100.00 DB"), true, -100},
                      ConvertCase{"GluedC", QStringLiteral("100.00C"), true, 100},
                      ConvertCase{"GluedDRIsPositive", QStringLiteral("100DR"), true, 100},
                      ConvertCase{"ParenthesesAndDRGiveTwoSigns", QStringLiteral("(5.00) DR"),
                                  false}),
    CaseName());

// Two dots with a two-digit last group, as in "12.03.20", are refused before d is written, so the
// preset stays. With a four-digit year the text gets past this guard and fails later, which sets d
// to 0. Callers that look at d after a failure can therefore find either result.
INSTANTIATE_TEST_SUITE_P(
    DottedDateGuard, ConvertAmountTest,
    ::testing::Values(
        ConvertCase{"ShortDottedDate", QStringLiteral("12.03.20"), false, 0, TFail::KeepsD},
        ConvertCase{"ThreeDotGroups", QStringLiteral("1.234.56"), false, 0, TFail::KeepsD},
        ConvertCase{"LongDottedDateFailsLater", QStringLiteral("12.03.2020"), false},
        ConvertCase{"CommaBeforeDotPasses", QStringLiteral("1,234.56"), true, 1234.56},
        ConvertCase{"SingleDotPasses", QStringLiteral("12.50"), true, 12.5}),
    CaseName());

// The limit works on the positive side only: 99999999999999 fails, but the same number with a
// minus is accepted. The length is taken before blanks are trimmed: 115 blanks and "12.50" make
// 120 characters and pass, while one blank more makes 121 and is refused with d untouched. In
// "1.2.3,456" the dots before the comma mark it as decimal, so three digits after it do not make
// it a thousands mark.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ConvertAmountTest,
    ::testing::Values(
        ConvertCase{"Largest", QStringLiteral("999999999999.99"), true, 999999999999.99},
        ConvertCase{"TooLarge", QStringLiteral("99999999999999"), false},
        ConvertCase{"JustOverLimit", QStringLiteral("1000000000000"), false},
        ConvertCase{"NoLowerBound", QStringLiteral("-99999999999999"), true, -99999999999999.0},
        ConvertCase{"Exactly120Characters",
                    QString(115, QLatin1Char(' ')) + QStringLiteral("12.50"), true, 12.5},
        ConvertCase{"Over120CharactersKeepsD",
                    QString(116, QLatin1Char(' ')) + QStringLiteral("12.50"), false, 0,
                    TFail::KeepsD},
        ConvertCase{"Empty", QString(), false},
        ConvertCase{"MinusOnly", QStringLiteral("-"), false},
        ConvertCase{"DotOnly", QStringLiteral("."), false},
        ConvertCase{"Word", QStringLiteral("abc"), false},
        ConvertCase{"SymbolOnly", QStringLiteral("$"), false},
        ConvertCase{"TwoDotsLeft", QStringLiteral("1.2.3"), false},
        ConvertCase{"DotsBeforeCommaAreThousands", QStringLiteral("1.2.3,456"), true, 123.456}),
    CaseName());

// An exponent is refused even where the value would be small: "1.5E+3" is a failure, not 1500,
// although words are discarded in this mode. Large numbers of this kind are told apart by
// isThisEAmount.
INSTANTIATE_TEST_SUITE_P(
    ExponentTexts, ConvertAmountTest,
    ::testing::Values(ConvertCase{"SmallExponent", QStringLiteral("1.5E+3"), false},
                      ConvertCase{"LowerCaseExponent", QStringLiteral("2e5"), false},
                      ConvertCase{"LargeExponent", QStringLiteral("4.12345E+15"), false}),
    CaseName());

// ---------------------------------------------------------------------------
// The same routines under a "," decimal region.

class CommaRegionTest : public AmountFixture, public ::testing::TestWithParam<ConvertCase> {
protected:
  // The base class constructor has run by now, so these values replace the English region the
  // fixture starts with. They must be set here, before the test body converts anything.
  CommaRegionTest() {
    Regional().DecimalSeparator = QLatin1Char(',');
    Regional().ThousandSeparator = QLatin1Char('.');
  }
};

TEST_P(CommaRegionTest, GivesValueOrFailure) {
  CheckConvert(GetParam());
}

// A lone comma is decimal in this region whatever follows it, so "1,234" is 1.234 where the dot
// region gives 1234, and "1,234,567" fails because it would have two decimal marks. When both
// marks occur the later one still decides, so "1,234.56" stays 1234.56.
INSTANTIATE_TEST_SUITE_P(
    CommaRegion, CommaRegionTest,
    ::testing::Values(
        ConvertCase{"CommaStaysDecimal", QStringLiteral("1,234"), true, 1.234},
        ConvertCase{"TwoCommasFail", QStringLiteral("1,234,567"), false},
        ConvertCase{"DotThousandsCommaDecimal", QStringLiteral("1.234,56"), true, 1234.56},
        ConvertCase{"CommaThousandsDotDecimal", QStringLiteral("1,234.56"), true, 1234.56},
        ConvertCase{"DotDecimal", QStringLiteral("12.50"), true, 12.5},
        ConvertCase{"CommaDecimal", QStringLiteral("12,5"), true, 12.5},
        ConvertCase{"ParenthesesAndCode", QStringLiteral("(EUR 3,20)"), true, -3.2},
        ConvertCase{"SpaceThousands", QStringLiteral("1 234,56"), true, 1234.56},
        ConvertCase{"CommaOnly", QStringLiteral(","), false},
        ConvertCase{"DottedDate", QStringLiteral("12.03.20"), false, 0, TFail::KeepsD}),
    CaseName());

// Plain amounts (minus, digits, a decimal point or a two-digit decimal
// comma) are read by a shortcut; these shapes and their near misses must
// read as the full clean-up reads them, in both regions and with the point
// forced.
const auto kPlainShapes = ::testing::Values(
    ConvertCase{"Negative", QStringLiteral("-352.23"), true, -352.23},
    ConvertCase{"Blanks", QStringLiteral(" \t623.81 "), true, 623.81},
    ConvertCase{"Integer", QStringLiteral("1234"), true, 1234},
    ConvertCase{"NegativeZero", QStringLiteral("-0.00"), true, 0},
    ConvertCase{"LeadingZeros", QStringLiteral("007.5"), true, 7.5},
    ConvertCase{"ThreeDecimals", QStringLiteral("1.234"), true, 1.234},
    ConvertCase{"DecimalComma", QStringLiteral("623,81"), true, 623.81},
    ConvertCase{"NegativeDecimalComma", QStringLiteral("-0,50"), true, -0.5},
    ConvertCase{"TrailingPoint", QStringLiteral("12."), true, 12},
    ConvertCase{"LeadingPoint", QStringLiteral(".5"), true, 0.5},
    ConvertCase{"TrailingMinus", QStringLiteral("12.50-"), true, -12.5},
    ConvertCase{"PlusSign", QStringLiteral("+12.50"), true, 12.5},
    ConvertCase{"Limit", QStringLiteral("999999999999.99"), true, 999999999999.99},
    ConvertCase{"OverLimit", QStringLiteral("1000000000000.00"), false},
    ConvertCase{"TwoMinus", QStringLiteral("--5.00"), true, 5},
    ConvertCase{"MinusOnly", QStringLiteral("-"), false},
    ConvertCase{"BlanksOnly", QStringLiteral(" \t "), false},
    ConvertCase{"Nothing", QString(), false});

// The list is shared by three suites, so a shape may be added only if it reads the same in all of
// them. "1,234" could not be: it is 1234 with the dot region and 1.234 with the comma region.
INSTANTIATE_TEST_SUITE_P(PlainShapes, ConvertAmountTest, kPlainShapes, CaseName());
INSTANTIATE_TEST_SUITE_P(PlainShapes, CommaRegionTest, kPlainShapes, CaseName());

// Runs the shared shapes with the point forced as the decimal mark. A comma before two final
// digits is still decimal here: "623,81" stays 623.81, whereas "12,5" with the same setting gives
// 125 in ForcedSeparatorTest.
class ForcedPointTest : public AmountFixture, public ::testing::TestWithParam<ConvertCase> {
protected:
  ForcedPointTest() { TAmountHelper::SetDecimalSeparator(QStringLiteral(".")); }
  // The separator was set by a static call and does not belong to this object, so it would not go
  // away with it; this clears it after each case.
  ~ForcedPointTest() override { TAmountHelper::SetDecimalSeparator(QString()); }
};

TEST_P(ForcedPointTest, GivesValueOrFailure) {
  CheckConvert(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PlainShapes, ForcedPointTest, kPlainShapes, CaseName());

// Guards against keeping the separator from an earlier call. Only the region changes between the
// three conversions, so a stored value would make the second one give 1234 again instead of 1.234.
TEST(AmountRegionTest, ReadsTheRegionalSeparatorAtEachCall) {
  // A plain TEST has no AmountFixture behind it, so the test holds its own TOwnConversion for as
  // long as it changes the region.
  const TOwnConversion conversion;
  EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(QStringLiteral("1,234")), 1234);
  Regional().DecimalSeparator = QLatin1Char(',');
  EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(QStringLiteral("1,234")), 1.234);
  Regional().DecimalSeparator = QLatin1Char('.');
  EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(QStringLiteral("1,234")), 1234);
}

// ---------------------------------------------------------------------------
// The forced decimal separator.

struct ForcedCase {
  // Unlike ConvertCase there is no field for what a failure does to d, and value is compared in
  // either case.
  const char *name;
  const char *forced;
  QString input;
  bool ok;
  double value;
};

class ForcedSeparatorTest : public AmountFixture, public ::testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedSeparatorTest, OverridesDetection) {
  const ForcedCase &c = GetParam();
  TAmountHelper::SetDecimalSeparator(QString::fromLatin1(c.forced));
  // d is checked even when ok is false, so a failing row would have to give what the failure
  // leaves: 0, or 7.25 if d is not touched.
  double d = kPreset;
  EXPECT_EQ(TAmountHelper::TryConvertAmount(c.input, d, false), c.ok);
  EXPECT_DOUBLE_EQ(d, c.value);
}

// A forced mark switches off the judging of digits after a comma. With "," forced, the dot in
// "1.234" is a thousands mark and the result is 1234. With "." forced, the comma in "12,5" is
// dropped, giving 125. A value that is neither, here "x", has the same effect on the comma as "."
// does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedSeparatorTest,
    ::testing::Values(
        ForcedCase{"CommaMakesDotsThousands", ",", QStringLiteral("1.234"), true, 1234},
        ForcedCase{"CommaReadsComma", ",", QStringLiteral("1,234"), true, 1.234},
        ForcedCase{"DotDropsCommas", ".", QStringLiteral("12,5"), true, 125},
        ForcedCase{"DotKeepsDot", ".", QStringLiteral("1,234.5"), true, 1234.5},
        ForcedCase{"OtherValueSkipsDetection", "x", QStringLiteral("12,5"), true, 125},
        ForcedCase{"EmptyDetects", "", QStringLiteral("12,5"), true, 12.5}),
    CaseName());

// ---------------------------------------------------------------------------
// isThisAmount: words make a text fail.

struct StrictCase {
  // amount is only the verdict on the text; isThisAmount gives no value.
  const char *name;
  QString input;
  bool amount;
};

class IsThisAmountTest : public AmountFixture, public ::testing::TestWithParam<StrictCase> {};

TEST_P(IsThisAmountTest, ClassifiesCell) {
  EXPECT_EQ(TAmountHelper::isThisAmount(GetParam().input), GetParam().amount);
}

// What decides is whether letters are left after the clean-up. "100.00 DR" becomes "100.00-" and
// passes, but "100DR" becomes "100D" and fails, although the loose conversion reads it as 100. In
// the same way "Total 12.50" fails here, while "Amount 12.50 only" converts when words are
// discarded.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsThisAmountTest,
    ::testing::Values(StrictCase{"Plain", QStringLiteral("12.50"), true},
                      StrictCase{"SymbolAndThousands", QStringLiteral("$1,234.56"), true},
                      StrictCase{"CodeAfter", QStringLiteral("12.50 USD"), true},
                      StrictCase{"Parentheses", QStringLiteral("(5.00)"), true},
                      StrictCase{"DebitSuffix", QStringLiteral("100.00 DR"), true},
                      StrictCase{"GluedDRKeepsD", QStringLiteral("100DR"), false},
                      StrictCase{"PosPrefix", QStringLiteral("POS 12.00"), true},
                      StrictCase{"Word", QStringLiteral("abc"), false},
                      StrictCase{"WordBefore", QStringLiteral("Total 12.50"), false},
                      StrictCase{"WordAfter", QStringLiteral("12 apples"), false},
                      StrictCase{"Reference", QStringLiteral("ABC123"), false},
                      StrictCase{"DottedDate", QStringLiteral("12.03.20"), false},
                      StrictCase{"SlashedDate", QStringLiteral("12/03/2020"), false},
                      StrictCase{"Exponent", QStringLiteral("1.5E+3"), false},
                      StrictCase{"Empty", QString(), false},
                      StrictCase{"Blank", QStringLiteral("   "), false},
                      StrictCase{"MinusOnly", QStringLiteral("-"), false}),
    CaseName());

// ---------------------------------------------------------------------------
// isThisEAmount: exponent numbers too large to be amounts.

struct EAmountCase {
  // large is true only for a number with an exponent that lies above the amount limit; false
  // covers both smaller numbers and texts that are no such number.
  const char *name;
  QString input;
  bool large;
};

class IsThisEAmountTest : public AmountFixture, public ::testing::TestWithParam<EAmountCase> {};

TEST_P(IsThisEAmountTest, DetectsLargeExponentNumbers) {
  EXPECT_EQ(TAmountHelper::isThisEAmount(GetParam().input), GetParam().large);
}

// An exponent is required, so a plain run of 18 digits is not reported. The limit lies between
// 9.99E11, which is 999000000000, and 1E12. A value too big for a double, such as 1E400, still
// counts as large, while 1E-400 does not. The size of a negative number is ignored: -4E15 gives
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsThisEAmountTest,
    ::testing::Values(EAmountCase{"SmallValue", QStringLiteral("1.5E+3"), false},
                      EAmountCase{"SpreadsheetIdentifier", QStringLiteral("4.12345E+15"), true},
                      EAmountCase{"LowerCaseE", QStringLiteral("4.12345e+15"), true},
                      EAmountCase{"JustOverLimit", QStringLiteral("1E12"), true},
                      EAmountCase{"JustUnderLimit", QStringLiteral("9.99E11"), false},
                      EAmountCase{"Surrounded", QStringLiteral(" 4E15 "), true},
                      EAmountCase{"NegativeLarge", QStringLiteral("-4E15"), false},
                      EAmountCase{"OverflowsDouble", QStringLiteral("1E400"), true},
                      EAmountCase{"UnderflowsDouble", QStringLiteral("1E-400"), false},
                      EAmountCase{"NoExponent", QStringLiteral("123456789012345678"), false},
                      EAmountCase{"ExponentWithoutDigits", QStringLiteral("4E+"), false},
                      EAmountCase{"TwoDots", QStringLiteral("4.1.2E15"), false},
                      EAmountCase{"CommaNotRegional", QStringLiteral("4,5E15"), false},
                      EAmountCase{"Word", QStringLiteral("ABCDE"), false},
                      EAmountCase{"LetterOnly", QStringLiteral("E"), false}),
    CaseName());

// The exponent test follows the region strictly: with a comma region "4,12345E+15" is recognised
// and the dotted form is not. This is the reverse of the default region, where the same dotted
// text gives true.
TEST(AmountRegionTest, ExponentNumbersUseTheRegionalSeparator) {
  const TOwnConversion conversion;
  Regional().DecimalSeparator = QLatin1Char(',');
  EXPECT_TRUE(TAmountHelper::isThisEAmount(QStringLiteral("4,12345E+15")));
  EXPECT_FALSE(TAmountHelper::isThisEAmount(QStringLiteral("4.12345E+15")));
}

// ---------------------------------------------------------------------------
// AmountCleanup on its own.

struct CleanupCase {
  // expected is the cleaned text before it is converted, so it may still hold letters, blanks or
  // commas that the conversion has to deal with.
  const char *name;
  QString input;
  QString expected;
};

class AmountCleanupTest : public AmountFixture, public ::testing::TestWithParam<CleanupCase> {};

TEST_P(AmountCleanupTest, NormalisesMarks) {
  EXPECT_EQ(TAmountHelper::AmountCleanup(GetParam().input), GetParam().expected);
}

// Codes are removed in list order, and each removal can form another code. "EUUSDR" loses USD,
// becomes EUR and is then emptied, since EUR comes after USD. In "AEBTCD" the removal of BTC, near
// the end of the list, leaves AED, whose turn has passed; the final D then becomes a minus, giving
// "-AE". The comma of "1,234" stays because its meaning is settled only in the conversion.
// Reordering the list or the steps would change these results.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountCleanupTest,
    ::testing::Values(
        CleanupCase{"TrimsAndUpperCases", QStringLiteral(" 12 xyz "), QStringLiteral("12 XYZ")},
        CleanupCase{"OnlyAsciiUpperCased", QStringLiteral(u"café"), QStringLiteral(u"CAFé")},
        CleanupCase{"Parentheses", QStringLiteral("(12.00)"), QStringLiteral("-12.00")},
        CleanupCase{"CodeLeavesSpace", QStringLiteral(" usd 5 "), QStringLiteral(" 5")},
        CleanupCase{"DebitSuffix", QStringLiteral("100.00 DR"), QStringLiteral("100.00-")},
        CleanupCase{"OverdrawnSuffix", QStringLiteral("250.00 OD"), QStringLiteral("250.00 -")},
        CleanupCase{"FinalD", QStringLiteral("100.00D"), QStringLiteral("-100.00")},
        CleanupCase{"FinalC", QStringLiteral("100.00C"), QStringLiteral("100.00")},
        CleanupCase{"LeadingCR", QStringLiteral("CR 100"), QStringLiteral("-100")},
        CleanupCase{"GluedDR", QStringLiteral("100DR"), QStringLiteral("100D")},
        CleanupCase{"DecimalComma", QStringLiteral("1.234,56"), QStringLiteral("1234.56")},
        CleanupCase{"ThousandsCommaUntouched", QStringLiteral("1,234"), QStringLiteral("1,234")},
        CleanupCase{"NoBreakSpaceAndApostrophe", QStringLiteral(u"1\u00A0234'5"),
                    QStringLiteral("12345")},
        CleanupCase{"RemovedCodeJoinsLaterCode", QStringLiteral("EUUSDR"), QString()},
        CleanupCase{"RepeatedCodeRemovedAgain", QStringLiteral("UUSDSD 5"), QStringLiteral(" 5")},
        CleanupCase{"EarlierCodeFormedLateStays", QStringLiteral("AEBTCD"), QStringLiteral("-AE")},
        CleanupCase{"DotsAmongLastThree", QStringLiteral("1,.."), QStringLiteral("1,")},
        CleanupCase{"OnlyCommaAndDots", QStringLiteral(",.."), QStringLiteral(",")}),
    CaseName());

// ---------------------------------------------------------------------------
// Display formats.

struct FormatCase {
  const char *name;
  int decimals;
  QString expected;
};

class PrepareAmountFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The count is narrowed to quint8 for the call, so 255 is the largest a row can ask for.
TEST_P(PrepareAmountFormatTest, BuildsFixedDecimals) {
  EXPECT_EQ(TAmountHelper::PrepareAmountFormat(static_cast<quint8>(GetParam().decimals)),
            GetParam().expected);
}

// The result holds a positive and a negative section joined by a semicolon. The point stays even
// with no decimals, giving "0.;-0.", and counts above 13 are cut to 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareAmountFormatTest,
    ::testing::Values(
        FormatCase{"None", 0, QStringLiteral("0.;-0.")},
        FormatCase{"Two", 2, QStringLiteral("0.00;-0.00")},
        FormatCase{"Thirteen", 13, QStringLiteral("0.0000000000000;-0.0000000000000")},
        FormatCase{"CappedAtThirteen", 255, QStringLiteral("0.0000000000000;-0.0000000000000")}),
    CaseName());

// A semicolon already present means the format brings its own negative section, which must not be
// replaced: "(0.00)" stays as it is. Without one the whole text is repeated after ";-", so an
// empty format becomes ";-" and not an empty text.
TEST(NormalizeAmountFormatTest, AddsNegativeSectionOnlyWhenMissing) {
  EXPECT_EQ(TAmountHelper::NormalizeAmountFormat(QStringLiteral("0.00")),
            QStringLiteral("0.00;-0.00"));
  EXPECT_EQ(TAmountHelper::NormalizeAmountFormat(QStringLiteral("0.00;(0.00)")),
            QStringLiteral("0.00;(0.00)"));
  EXPECT_EQ(TAmountHelper::NormalizeAmountFormat(QString()), QStringLiteral(";-"));
}

// ---------------------------------------------------------------------------
// The shortcuts of the clean-up (plain numbers, texts without a currency code)
// give the same result as running every step in full.

// Texts built from pieces that make currency codes likely to appear, to join
// after a removal, or to be cut short.
QString CodeSoup(std::mt19937 &rng) {
  // Built once and kept, since the list is needed for each of the 40000 texts. Each code adds five
  // pieces: itself, its first letter, its first two, its last two, and its lower-case form. "U",
  // "USD" and "SD" drawn in a row make "UUSDSD", in which removing one code forms it again.
  static const QStringList pieces = [] {
    QStringList p = TAmountHelper::Currencies();
    for (const QString &code : TAmountHelper::Currencies()) {
      p << code.left(1) << code.left(2) << code.mid(1) << code.toLower();
    }
    p << QStringLiteral(" ") << QStringLiteral("1") << QStringLiteral("23") << QStringLiteral(".")
      << QStringLiteral(",") << QStringLiteral("-") << QStringLiteral("(") << QStringLiteral(")")
      << QStringLiteral("$") << QStringLiteral("RD") << QStringLiteral("DR") << QStringLiteral("CR")
      << QStringLiteral("POS") << QStringLiteral("US$") << QStringLiteral(u"\u00E9");
    return p;
  }();
  // Both ends of the range are included: zero pieces give an empty text, and the pick below needs
  // size minus one as its upper end.
  std::uniform_int_distribution<int> count(0, 12);
  std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
  QString s;
  for (int n = count(rng); n > 0; --n)
    s += pieces.at(pick(rng));
  return s;
}

TEST(CleanupShortcutTest, FastPathsMatchFullCleanup) {
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced. Another
  // standard library may draw others from the same seed, because the distributions are not fixed
  // by the standard.
  std::mt19937 rng(20261215);
  int withCodes = 0;
  for (int i = 0; i < 40000; ++i) {
    const QString s = CodeSoup(rng);
    // The second argument allows the shortcuts; with false each step runs, which makes that result
    // the reference for the first.
    const QString fast = AmountDetail::Cleanup(s, true);
    const QString full = AmountDetail::Cleanup(s, false);
    ASSERT_EQ(fast, full) << "input " << s.toStdString();
    // Lower-case pieces are in the mix and the clean-up removes codes in either case, so the
    // search has to look at the upper-case text.
    const QString upper = s.toUpper();
    for (const QString &code : TAmountHelper::Currencies())
      if (upper.contains(code)) {
        ++withCodes;
        // Leaving at the first code found counts a text once, however many codes it holds, so
        // withCodes is a number of texts out of 40000.
        break;
      }
  }
  // The inputs did exercise removals, not only the shortcut.
  EXPECT_GT(withCodes, 10000);
}

// CodeSoup rarely yields a plain number, so this test draws single characters from digits,
// separators, minus and blanks. Without letters, many texts have the shape the plain-number
// shortcut takes or just miss it, such as two commas or a minus in the middle.
TEST(CleanupShortcutTest, PlainNumbersMatchFullCleanup) {
  static const QString alphabet = QStringLiteral("0123456789.,- \t");
  std::mt19937 rng(1215);
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 40000; ++i) {
    QString s;
    for (int n = length(rng); n > 0; --n)
      s.append(alphabet.at(pick(rng)));
    ASSERT_EQ(AmountDetail::Cleanup(s, true), AmountDetail::Cleanup(s, false))
        << "input " << s.toStdString();
  }
}

// CodeSoup relies on this too: only for three letters are left(2) and mid(1) both true fragments
// of a code that can join into one again.
TEST(CleanupShortcutTest, CodeListIsThreeCapitalsEach) {
  for (const QString &code : TAmountHelper::Currencies()) {
    ASSERT_EQ(code.size(), 3) << code.toStdString();
    for (QChar c : code)
      EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << code.toStdString();
  }
}

// ---------------------------------------------------------------------------
// The currency code list.

TEST(CurrenciesTest, HoldsTheFullListInOrder) {
  // Order and repeats are part of what is checked, because the clean-up goes through the list in
  // this order. Seven codes stand in it twice, which is the whole difference between 176 entries
  // and 169 distinct ones.
  const QStringList &list = TAmountHelper::Currencies();
  ASSERT_EQ(list.size(), 176);
  EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), 169);
  EXPECT_EQ(list.first(), QStringLiteral("USD"));
  EXPECT_EQ(list.at(7), QStringLiteral("AED"));
  EXPECT_EQ(list.at(174), QStringLiteral("BTC"));
  EXPECT_EQ(list.last(), QStringLiteral("ETH"));
  for (const char *code : {"USD", "GBP", "EUR", "AUD", "CAD", "NZD", "BRL"})
    EXPECT_EQ(list.count(QString::fromLatin1(code)), 2) << code;
  EXPECT_EQ(list.count(QStringLiteral("JAD")), 1);
  // Equal addresses show that each call returns a reference to one stored list and does not build
  // a new one, so iterators taken from two calls belong together.
  EXPECT_EQ(&list, &TAmountHelper::Currencies());
}

TEST(CurrenciesTest, FillReplacesListContents) {
  // Starts with two foreign entries, so that a fill which only appends would fail the comparison.
  QStringList target{QStringLiteral("old"), QStringLiteral("items")};
  TAmountHelper::FillCurrencies(target);
  EXPECT_EQ(target, TAmountHelper::Currencies());
}

// ---------------------------------------------------------------------------
// Arbitrary input: nothing throws or crashes, and the results stay consistent.

QString RandomText(std::mt19937 &rng) {
  // The four kinds are drawn equally often. Lengths run to 130, past the 120 characters an amount
  // text may have, so the refusal of long texts is reached as well.
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> length(0, 130);
  std::uniform_int_distribution<int> byte(0, 255);
  const int n = length(rng);
  switch (kind(rng)) {
  case 0: { // bytes read as Latin-1
    QByteArray b;
    for (int i = 0; i < n; ++i)
      b.append(static_cast<char>(byte(rng)));
    return QString::fromLatin1(b);
  }
  case 1: { // bytes read as (often invalid) UTF-8
    QByteArray b;
    for (int i = 0; i < n; ++i)
      b.append(static_cast<char>(byte(rng)));
    return QString::fromUtf8(b);
  }
  case 2: { // any UTF-16 units, lone surrogates and NUL included
    // The distribution is made for int and the result cast, since the standard does not allow a
    // character type such as char16_t as its type.
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    QString s;
    for (int i = 0; i < n; ++i)
      s.append(QChar(static_cast<char16_t>(unit(rng))));
    return s;
  }
  default: { // characters that matter to amounts
    // Random units seldom form an amount. This set of digits, separators, signs, suffix letters,
    // currency signs and their misdecoded parts gives texts that get far into the conversion, and
    // some that are accepted.
    static const QString alphabet =
        QStringLiteral(u"0123456789.,-+()$ #'EeDRCOBKTPSU\u00A0\u00AF_\u0096\u20AC\u00A3\u00A5"
                       u"\u00C2\u00A8\u00A4\u00E2\u201A\u00ACdrcx ");
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString s;
    for (int i = 0; i < n; ++i)
      s.append(alphabet.at(pick(rng)));
    return s;
  }
  }
}

// region is the regional decimal separator and forced the text handed to SetDecimalSeparator; both
// are set once, before the first text.
struct FuzzSetting {
  const char *name;
  char16_t region;
  const char *forced;
};

class AmountFuzzTest : public AmountFixture, public ::testing::TestWithParam<FuzzSetting> {};

// Feeds the same 25000 texts to the entry points under each setting and checks relations between
// the results, since the right value of a random text is not known.
TEST_P(AmountFuzzTest, ArbitraryTextNeverThrowsAndStaysConsistent) {
  Regional().DecimalSeparator = QChar(GetParam().region);
  TAmountHelper::SetDecimalSeparator(QString::fromLatin1(GetParam().forced));
  std::mt19937 rng(4711);
  int accepted = 0;
  for (int i = 0; i < 25000; ++i) {
    const QString s = RandomText(rng);
    // An ASSERT that fails in this block returns from the whole test, so the first bad text ends
    // the run and is the one reported.
    EXPECT_NO_THROW({
      const QString cleaned = TAmountHelper::AmountCleanup(s);
      ASSERT_EQ(cleaned, AmountDetail::Cleanup(s, false));
      for (QChar c : cleaned)
        ASSERT_FALSE(c >= QLatin1Char('a') && c <= QLatin1Char('z'));

      double loose = kPreset;
      const bool looseOk = TAmountHelper::TryConvertAmount(s, loose, false);
      if (looseOk) {
        ++accepted;
        // A huge run of digits must not come through as infinity. Only the upper limit is checked
        // after this, as large negative amounts are accepted.
        ASSERT_TRUE(std::isfinite(loose));
        ASSERT_LE(loose, TAmountHelper::MaxAmount);
      } else {
        // A failure leaves one of two values in d: 0 when the conversion got as far as writing it,
        // or the preset when the text was refused earlier.
        ASSERT_TRUE(loose == 0.0 || loose == kPreset);
      }
      if (s.size() > TAmountHelper::MaxAmountTextLength) {
        // Too long a text must be refused before d is touched. As loose still equals the preset,
        // this also shows that no such text was converted.
        ASSERT_EQ(loose, kPreset);
      }

      double strict = kPreset;
      const bool strictOk = TAmountHelper::TryConvertAmount(s, strict, true);
      ASSERT_EQ(TAmountHelper::isThisAmount(s), strictOk && !s.isEmpty());
      // A text accepted with its words kept has none to discard.
      if (strictOk) {
        // Strict mode may only refuse more than loose mode, never read differently: where it
        // accepts a text, both must accept it with exactly the same value.
        ASSERT_TRUE(looseOk) << s.toStdString();
        ASSERT_EQ(strict, loose);
      }

      const double converted = TAmountHelper::ConvertAmount(s);
      ASSERT_EQ(converted, looseOk ? loose : 0.0);

      TAmountHelper::isThisEAmount(s);
      TAmountHelper::AmountCleanup(TAmountHelper::AmountCleanup(s));
      TAmountHelper::NormalizeAmountFormat(s);
      TCurrencyList::GetDescription(s);
    }) << "input "
       << s.toStdString();
  }
  // A conversion that refused everything would satisfy the checks above, so a minimum of accepted
  // texts is required. 100 of 25000 is set low to leave room for the different settings.
  EXPECT_GT(accepted, 100);
}

// ForcedComma and ForcedDot pair a region with the opposite forced mark, so the two sources
// disagree. SpaceRegion uses a decimal separator that also occurs in texts as a thousands mark.
INSTANTIATE_TEST_SUITE_P(Settings, AmountFuzzTest,
                         ::testing::Values(FuzzSetting{"DotRegion", u'.', ""},
                                           FuzzSetting{"CommaRegion", u',', ""},
                                           FuzzSetting{"SpaceRegion", u' ', ""},
                                           FuzzSetting{"ForcedComma", u'.', ","},
                                           FuzzSetting{"ForcedDot", u',', "."}),
                         CaseName());

TEST(FormatWidthTest, EveryDecimalCount) {
  // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
  for (int i = 0; i <= 255; ++i) {
    const QString f = TAmountHelper::PrepareAmountFormat(static_cast<quint8>(i));
    // Each section has "0." and its decimals, and the semicolon and the minus add two. Two
    // decimals give 2 * (2 + 2) + 2 = 10, the length of "0.00;-0.00"; from 13 upwards the length
    // stays at 32.
    EXPECT_EQ(f.size(), 2 * (2 + std::min(i, 13)) + 2);
  }
}

} // namespace

// The codes offered for a new choice: each once, the common ones first, no
// withdrawn code; the withdrawn ones are still known.
TEST(CurrenciesTest, ChoosableListHasEachCodeOnceAndNoWithdrawnOne) {
  const QStringList &list = TAmountHelper::ChoosableCurrencies();
  EXPECT_EQ(list.size(), QSet<QString>(list.begin(), list.end()).size());
  // The sequence is compared as well as the contents, as these seven are to stand at the top of a
  // choice.
  EXPECT_EQ(list.mid(0, 7), QStringList({"USD", "GBP", "EUR", "AUD", "CAD", "NZD", "BRL"}));
  for (const char *code : {"BYR", "LTL", "LVL", "VEF", "ZMK", "HRK", "MRO", "STD"}) {
    EXPECT_FALSE(list.contains(QLatin1String(code))) << code;
    // Withdrawn codes have to stay in the full list, because the clean-up removes only codes it
    // finds there and older texts may still carry them.
    EXPECT_TRUE(TAmountHelper::Currencies().contains(QLatin1String(code))) << code;
  }
  EXPECT_TRUE(list.contains(QStringLiteral("RUB")));
}
