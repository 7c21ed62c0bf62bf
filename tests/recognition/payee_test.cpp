/*
 * Pins down how a payee and a check number are read out of bank memo text and how mapping rules
 * rewrite a name. RemoveBankPhrases strips stock phrases and dates at either end; PayeeFromMemo
 * also cuts purchase markers, codes and long numbers, but must keep some text of a non-empty memo.
 * ApplyMappingRule lets the first fitting rule decide, and ExtractCheckNumber returns digits as
 * text. Tables of cases drive the tests. TDateHelper keeps date state between calls, so the test
 * that inspects it resets it before and after.
 */
#include "recognition/ParserCommons.h"

#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

namespace {

// Shared by the suites whose function takes one text and returns one. An empty expected value fits
// a null as well as an empty result, because QString compares the two as equal.
struct TextCase {
  const char *name;
  QString input;
  QString expected;
};

// --- RemoveBankPhrases ------------------------------------------------------

class RemoveBankPhrasesTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RemoveBankPhrasesTest, StripsBoilerplateAndEdgeDates) {
  EXPECT_EQ(RemoveBankPhrases(GetParam().input), GetParam().expected);
}

// A phrase goes together with what ties it to the name: "to" after Direct Debit, the comma after
// Online Bill Payment. The rest keeps its letter case, so THAMES WATER stays in capitals. A caret
// vanishes but a hash becomes a space, so ^SHOP#12^ gives "SHOP 12" and not SHOP12.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveBankPhrasesTest,
    ::testing::Values(TextCase{"Empty", QString(), QString()},
                      TextCase{"DirectDebitTo", QStringLiteral("Direct Debit to British Gas"),
                               QStringLiteral("British Gas")},
                      TextCase{"PhraseIgnoresCase", QStringLiteral("bill payment to THAMES WATER"),
                               QStringLiteral("THAMES WATER")},
                      TextCase{"PhraseWithComma", QStringLiteral("Online Bill Payment, HYDRO ONE"),
                               QStringLiteral("HYDRO ONE")},
                      // A short first word is never taken for a date, even when it is one.
                      TextCase{"ShortLeadingDateKept", QStringLiteral("3/12 NETFLIX"),
                               QStringLiteral("3/12 NETFLIX")},
                      TextCase{"LongFirstWordNotDate", QStringLiteral("SAINSBURYS LONDON"),
                               QStringLiteral("SAINSBURYS LONDON")},
                      TextCase{"CaretRemovedHashSpaced", QStringLiteral("^SHOP#12^"),
                               QStringLiteral("SHOP 12")},
                      // The phrase leaves a bare date, shorter than the date-with-space the
                      // trailing test looks for: it stays and nothing is read before it.
                      TextCase{"BareDateAfterPhrase", QStringLiteral("Direct Debit to 03/12/2020"),
                               QStringLiteral("03/12/2020")}),
    CaseName());

// --- PayeeFromMemo ----------------------------------------------------------

class PayeeFromMemoTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PayeeFromMemoTest, DerivesPayee) {
  EXPECT_EQ(PayeeFromMemo(GetParam().input), GetParam().expected);
}

// UsPosPurchase shows several steps together: the marker goes with its date 03/12 and time 10:30A,
// and #1234 goes as a long number, which leaves WALMART SPRINGFIELD. For short numbers the place
// counts: 12 stays in the middle of CINEMA 12 DOWNTOWN, while the 33 at the end of TIM HORTONS #33
// goes. In "AMZN Mktp US*2K4L" only the star is dropped and 2K4L stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayeeFromMemoTest,
    ::testing::Values(
        TextCase{"Empty", QString(), QString()},
        TextCase{"BlankMemoReturnedAsIs", QStringLiteral("   "), QStringLiteral("   ")},
        // Card purchases as US, UK and Canadian banks write them.
        TextCase{"UsPosPurchase",
                 QStringLiteral("POS PURCHASE 03/12 10:30A WALMART #1234 SPRINGFIELD"),
                 QStringLiteral("WALMART SPRINGFIELD")},
        TextCase{"UkDebitCardPurchase", QStringLiteral("Debit Card Purchase, Tesco Stores 3217"),
                 QStringLiteral("Tesco Stores")},
        TextCase{"CanadianInterac", QStringLiteral("INTERAC PURCHASE - 1234 TIM HORTONS #33"),
                 QStringLiteral("TIM HORTONS")},
        TextCase{"MarkerSwallowsAt", QStringLiteral("DEBIT CARD PURCHASE 03/12 AT STARBUCKS"),
                 QStringLiteral("STARBUCKS")},
        TextCase{"MarkerSwallowsCodeLetter", QStringLiteral("MOBILE PURCHASE 0312 T1234 SAFEWAY"),
                 QStringLiteral("SAFEWAY")},
        TextCase{"MonthMarkerWithDate", QStringLiteral("NETFLIX.COM MAR 12 2020"),
                 QStringLiteral("NETFLIX.COM")},
        // A marker directly followed by a letter is part of a word and stays.
        TextCase{"MarkerInsideWordStays", QStringLiteral("DEPOSITORY TRUST"),
                 QStringLiteral("DEPOSITORY TRUST")},
        // Only boilerplate: the text before the step that emptied it is kept.
        TextCase{"OnlyBoilerplate", QStringLiteral("Bill Payment"), QStringLiteral("Bill Payment")},
        TextCase{"OnlyAchDebit", QStringLiteral("ACH DEBIT"), QStringLiteral("ACH DEBIT")},
        TextCase{"LoanPaymentKept", QStringLiteral("LOAN PAYMENT NO. 4471"),
                 QStringLiteral("LOAN PAYMENT")},
        // Digits before the first space are kept, a run of 3 or more after it goes.
        TextCase{"MerchantStartsWithDigits", QStringLiteral("7 ELEVEN 123 MAIN ST"),
                 QStringLiteral("7 ELEVEN MAIN ST")},
        TextCase{"ShortRunKept", QStringLiteral("CINEMA 12 DOWNTOWN"),
                 QStringLiteral("CINEMA 12 DOWNTOWN")},
        TextCase{"RunBeforeLettersAtEndKept", QStringLiteral("AMZN Mktp US*2K4L"),
                 QStringLiteral("AMZN Mktp US2K4L")},
        // "CARD" is a phrase even at the end of a card network's name.
        TextCase{"CardNetworkEndsInPhrase", QStringLiteral("PAYMENTS TO MASTERCARD"),
                 QStringLiteral("PAYMENTS TO MASTER")},
        // Phrases go in list order: removing "XXXX" leaves "DEBIT", a later phrase.
        TextCase{"PhraseFormedByEarlierRemoval", QStringLiteral("DEBXXXXIT SHOP"),
                 QStringLiteral("SHOP")},
        TextCase{"PurchaseRemoved", QStringLiteral("SHELL OIL PURCHASE"),
                 QStringLiteral("SHELL OIL")},
        TextCase{"PurchasesKept", QStringLiteral("AMAZON PURCHASES"),
                 QStringLiteral("AMAZON PURCHASES")},
        TextCase{"EntityNormalised", QStringLiteral("SMITH &amp; SONS"),
                 QStringLiteral("SMITH and SONS")},
        TextCase{"DashesAndCommasTidied", QStringLiteral("- AMAZON, SEATTLE -"),
                 QStringLiteral("AMAZON SEATTLE")},
        TextCase{"SpaceRunsCollapsed", QStringLiteral("ACME   WIDGETS ,,  CO   12345"),
                 QStringLiteral("ACME WIDGETS CO")},
        TextCase{"SpaceRunsAfterMarker", QStringLiteral("POS PURCHASE   SHELL    OIL   5743"),
                 QStringLiteral("SHELL OIL")},
        TextCase{"LoanPaymentAnyCase", QStringLiteral("Loan Payment No. 778"),
                 QStringLiteral("Loan Payment")}),
    CaseName());

// Whatever the memo, a non-empty memo gives a non-empty payee.
class PayeeNeverEmptyTest : public ::testing::TestWithParam<TextCase> {};

// Makes the same comparison as PayeeFromMemoTest, for memos that the clean-up could empty. The
// expected text is spelled out, so a change in what remains is caught as well, not just an empty
// result.
TEST_P(PayeeNeverEmptyTest, OddMemoGivesText) {
  EXPECT_EQ(PayeeFromMemo(GetParam().input), GetParam().expected);
}

// A memo made only of characters that would be stripped comes back as it was. If a marker has no
// merchant behind it, some of its words remain: "POS PURCHASE 1234" loses PURCHASE and the number
// and keeps POS. The emoji lies outside the basic plane and takes two QChars, a surrogate pair,
// which must not be split.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayeeNeverEmptyTest,
    ::testing::Values(TextCase{"OnlyHash", QStringLiteral("#"), QStringLiteral("#")},
                      TextCase{"OnlyCarets", QStringLiteral("^^^"), QStringLiteral("^^^")},
                      TextCase{"OnlyDashes", QStringLiteral("---"), QStringLiteral("---")},
                      TextCase{"OnlyCommas", QStringLiteral(",,,"), QStringLiteral(",,,")},
                      TextCase{"OnlyStar", QStringLiteral("*"), QStringLiteral("*")},
                      TextCase{"MarkerAtEnd", QStringLiteral("AMAZON POS PURCHASE"),
                               QStringLiteral("AMAZON POS")},
                      TextCase{"MarkerAndNumberOnly", QStringLiteral("POS PURCHASE 1234"),
                               QStringLiteral("POS")},
                      TextCase{"DigitsOnly", QStringLiteral("12345"), QStringLiteral("12345")},
                      TextCase{"NonBmpKept", QStringLiteral("\U0001F600 CAFE 123"),
                               QStringLiteral("\U0001F600 CAFE")}),
    CaseName());

// --- Leading and trailing dates ---------------------------------------------

class EdgeDateTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EdgeDateTest, BankPhrasesDropEdgeDates) {
  EXPECT_EQ(RemoveBankPhrases(GetParam().input), GetParam().expected);
}

// The date 03/12/2020 is valid whether day or month comes first, so these cases do not depend on
// which order is assumed. The leading dates have ten characters; the four of 3/12 in the suite
// above are too few for a first word to be taken as a date. The space next to the date goes with
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeDateTest,
    ::testing::Values(
        TextCase{"LeadingDate", QStringLiteral("03/12/2020 NETFLIX"), QStringLiteral("NETFLIX")},
        TextCase{"LeadingIsoDate", QStringLiteral("2020-03-12 NETFLIX"), QStringLiteral("NETFLIX")},
        TextCase{"TrailingDate", QStringLiteral("AMAZON MARKETPLACE 03/12/2020"),
                 QStringLiteral("AMAZON MARKETPLACE")}),
    CaseName());

class PayeeEdgeDateTest : public ::testing::TestWithParam<TextCase> {};

// The same edge dates must also vanish on the longer way through PayeeFromMemo, and the dot in
// NETFLIX.COM must survive it.
TEST_P(PayeeEdgeDateTest, PayeeLosesEdgeDates) {
  EXPECT_EQ(PayeeFromMemo(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayeeEdgeDateTest,
    ::testing::Values(TextCase{"LeadingDate", QStringLiteral("03/12/2020 NETFLIX.COM"),
                               QStringLiteral("NETFLIX.COM")},
                      TextCase{"TrailingDate", QStringLiteral("SPOTIFY 03/12/2020"),
                               QStringLiteral("SPOTIFY")}),
    CaseName());

// The payee derivation asks the full date test only about words that may be
// dates: a word without a digit 1 to 9 is no date, and testing it confirms
// no day-month order.
struct MayBeDateCase {
  const char *name;
  QString text;
  // False is a firm no, true only a maybe: "ABC 9" gives true for its digit alone, without being a
  // date.
  bool mayBe;
};

class MayBeDateTest : public ::testing::TestWithParam<MayBeDateCase> {};

TEST_P(MayBeDateTest, OnlyTextsWithoutDateDigitsAreTurnedAway) {
  const TOwnConversion conversion;
  const MayBeDateCase &c = GetParam();
  EXPECT_EQ(TDateHelper::MayBeDate(c.text), c.mayBe);
  // A true answer makes no promise, so there is nothing more to check. The rest is for texts that
  // are turned away, where leaving out the IsDate call must make no difference.
  if (c.mayBe)
    return;
  // Clears what earlier tests may have left, so that a weight found below can only come from the
  // IsDate call on the next line.
  TDateHelper::InitDateState();
  EXPECT_FALSE(TDateHelper::IsDate(c.text));
  // IsDate can confirm a day-month order as a side effect. A text turned away must leave these
  // three weights at 0, otherwise leaving out the call would result in a different state. The
  // order is added to the failure message because the passes of the loop share one check.
  for (const char *order : {"M/D/Y", "D/M/Y", "Y/M/D"})
    EXPECT_EQ(TDateHelper::DateFormatWeight(QLatin1String(order)), 0) << order;
  // Leaves a fresh state to the tests that run after this one in the same process.
  TDateHelper::InitDateState();
}

// What counts is a digit from 1 to 9, not the look of the text: 00/00/0000 has the shape of a date
// and "MONDAY, MARCH" holds words found in dates, yet both are turned away, since a day number
// needs a digit other than zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, MayBeDateTest,
    ::testing::Values(MayBeDateCase{"Empty", QString(), false},
                      MayBeDateCase{"CityAndState", QStringLiteral("SEATTLE WA"), false},
                      MayBeDateCase{"Zeros", QStringLiteral("00/00/0000"), false},
                      MayBeDateCase{"MonthWords", QStringLiteral("MONDAY, MARCH"), false},
                      MayBeDateCase{"ZeroCode", QStringLiteral("MAR00A"), false},
                      MayBeDateCase{"Date", QStringLiteral("13/03/2021"), true},
                      MayBeDateCase{"OneDigit", QStringLiteral("ABC 9"), true}),
    CaseName());

// --- ApplyMappingRule -------------------------------------------------------

struct RuleCase {
  const char *name;
  QString text;
  // Tried in list order, each written as name=value. A star at one end of the name stands for the
  // rest of the text on that side. Blanks around the name and its letter case do not count, so "
  // amzn " fits Amzn.
  QStringList rules;
  // Returned when no rule fits, and also the text that star rules edit. The cases with wholeValue
  // false pass the text itself here.
  QString defaultValue;
  // Decides for a name without stars: true gives just the rule's value, false swaps only the
  // matched part. The *MKTP and *MKTP* cases come out the same in both modes.
  bool wholeValue;
  QString expected;
};

class ApplyMappingRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ApplyMappingRuleTest, FirstFittingRuleDecides) {
  const RuleCase &c = GetParam();
  EXPECT_EQ(ApplyMappingRule(c.text, c.rules, c.defaultValue, c.wholeValue), c.expected);
}

// The character positions matter for the star rules: AMZN fills 0 to 3, MKTP 5 to 8 and US 10 to
// 11, twelve characters in all.
const QString kAmzn = QStringLiteral("AMZN MKTP US");

// A match is found in the text, but its position is applied to the default value. *MKTP covers
// everything before position 9, so the nine characters "Shopping:" give way to Online, which makes
// OnlineMisc. MKTP* starts at 5, so Shopp stays and ShoppOnline results. *US ends at 12, beyond
// the four letters of Food, and replaces them all. In EmptyValueOrNameSkipped the first rule lacks
// a value, the second a name and the third an equals sign, so MKTP=Market decides. AMZN=A=Z is
// split at its first equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyMappingRuleTest,
    ::testing::Values(RuleCase{"PlainReplacesPart",
                               kAmzn,
                               {QStringLiteral("AMZN=Amazon")},
                               kAmzn,
                               false,
                               QStringLiteral("Amazon MKTP US")},
                      RuleCase{"PlainWholeValue",
                               kAmzn,
                               {QStringLiteral("AMZN=Amazon")},
                               kAmzn,
                               true,
                               QStringLiteral("Amazon")},
                      RuleCase{"PlainIgnoresCase",
                               QStringLiteral("Amzn Mktp"),
                               {QStringLiteral(" amzn =Amazon")},
                               QStringLiteral("Amzn Mktp"),
                               false,
                               QStringLiteral("Amazon Mktp")},
                      RuleCase{"TrailingStarPartMode",
                               kAmzn,
                               {QStringLiteral("AMZN*=Amazon")},
                               kAmzn,
                               false,
                               QStringLiteral("Amazon")},
                      RuleCase{"TrailingStarWholeMode",
                               kAmzn,
                               {QStringLiteral("MKTP*=Amazon")},
                               kAmzn,
                               true,
                               QStringLiteral("AMZN Amazon")},
                      RuleCase{"LeadingStarPartMode",
                               kAmzn,
                               {QStringLiteral("*MKTP=Amazon")},
                               kAmzn,
                               false,
                               QStringLiteral("Amazon US")},
                      RuleCase{"LeadingStarWholeMode",
                               kAmzn,
                               {QStringLiteral("*MKTP=Amazon")},
                               kAmzn,
                               true,
                               QStringLiteral("Amazon US")},
                      RuleCase{"BothStarsPartMode",
                               kAmzn,
                               {QStringLiteral("*MKTP*=Amazon")},
                               kAmzn,
                               false,
                               QStringLiteral("Amazon")},
                      RuleCase{"BothStarsWholeMode",
                               kAmzn,
                               {QStringLiteral("*MKTP*=Amazon")},
                               kAmzn,
                               true,
                               QStringLiteral("Amazon")},
                      RuleCase{"StarAloneFitsAll",
                               kAmzn,
                               {QStringLiteral("*=Other")},
                               kAmzn,
                               false,
                               QStringLiteral("Other")},
                      RuleCase{"DoubleStarFitsAll",
                               kAmzn,
                               {QStringLiteral("**=Other")},
                               kAmzn,
                               true,
                               QStringLiteral("Other")},
                      RuleCase{"NoFitGivesDefault",
                               kAmzn,
                               {QStringLiteral("EBAY=eBay")},
                               QStringLiteral("Shopping"),
                               true,
                               QStringLiteral("Shopping")},
                      RuleCase{"NoRules", kAmzn, {}, kAmzn, false, kAmzn},
                      RuleCase{"FirstFittingRuleWins",
                               kAmzn,
                               {QStringLiteral("EBAY=eBay"), QStringLiteral("AMZN=Amazon"),
                                QStringLiteral("MKTP=Market")},
                               kAmzn,
                               false,
                               QStringLiteral("Amazon MKTP US")},
                      RuleCase{"EmptyValueOrNameSkipped",
                               kAmzn,
                               {QStringLiteral("AMZN="), QStringLiteral("=x"),
                                QStringLiteral("no rule"), QStringLiteral("MKTP=Market")},
                               kAmzn,
                               false,
                               QStringLiteral("AMZN Market US")},
                      RuleCase{"ValueKeepsLaterEquals",
                               kAmzn,
                               {QStringLiteral("AMZN=A=Z")},
                               kAmzn,
                               true,
                               QStringLiteral("A=Z")},
                      // Category by payee: the plain rule replaces the whole category.
                      RuleCase{"CategoryByPayee",
                               kAmzn,
                               {QStringLiteral("AMZN=Books")},
                               QStringLiteral("Shopping"),
                               true,
                               QStringLiteral("Books")},
                      // Positions found in the payee are applied to the category as they are.
                      RuleCase{"LeadingPositionsOnDefault",
                               kAmzn,
                               {QStringLiteral("*MKTP=Online")},
                               QStringLiteral("Shopping:Misc"),
                               true,
                               QStringLiteral("OnlineMisc")},
                      RuleCase{"TrailingPositionsOnDefault",
                               kAmzn,
                               {QStringLiteral("MKTP*=Online")},
                               QStringLiteral("Shopping:Misc"),
                               true,
                               QStringLiteral("ShoppOnline")},
                      RuleCase{"PositionsBeyondShortDefault",
                               kAmzn,
                               {QStringLiteral("*US=Online")},
                               QStringLiteral("Food"),
                               true,
                               QStringLiteral("Online")}),
    CaseName());

// --- ExtractCheckNumber -----------------------------------------------------

class ExtractCheckNumberTest : public ::testing::TestWithParam<TextCase> {};

// The result is text, not a number, so 00123 keeps its zeros; an empty string means that there is
// no check number.
TEST_P(ExtractCheckNumberTest, FindsNumberAfterCheckWord) {
  EXPECT_EQ(ExtractCheckNumber(GetParam().input), GetParam().expected);
}

// Filler between check word and number is skipped, such as "#", "NO." and "number:". A check word
// without a number does not end the search: in "CHECK CARD PURCHASE CHK 456" the first yields
// nothing and CHK yields 456. A slash ends the number, so 12/15 gives 12. The limit is the largest
// signed 32-bit value: 2147483647 passes, one more gives an empty result, and so does a value of
// 0. CHECK at the start of the longer word CHECKCARD does not count, nor does a check named in a
// deposit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCheckNumberTest,
    ::testing::Values(
        TextCase{"Empty", QString(), QString()},
        TextCase{"CheckHash", QStringLiteral("CHECK #1234"), QStringLiteral("1234")},
        TextCase{"ChequeNumberColon", QStringLiteral("Cheque number: 889"), QStringLiteral("889")},
        TextCase{"LaterCheckWordAfterCard", QStringLiteral("CHECK CARD PURCHASE CHK 456"),
                 QStringLiteral("456")},
        TextCase{"ChqNo", QStringLiteral("CHQ NO. 77"), QStringLiteral("77")},
        TextCase{"LowerCaseChk", QStringLiteral("chk# 12"), QStringLiteral("12")},
        TextCase{"SlashSplitsNumber", QStringLiteral("Check 12/15"), QStringLiteral("12")},
        TextCase{"LeadingZerosKept", QStringLiteral("CHECK 00123"), QStringLiteral("00123")},
        TextCase{"Largest32Bit", QStringLiteral("CHECK 2147483647"), QStringLiteral("2147483647")},
        // Must give "".
        TextCase{"ZeroIsNoNumber", QStringLiteral("CHEQUE 000"), QString()},
        TextCase{"DepositForCheck", QStringLiteral("DEPOSIT FOR CHECK 123"), QString()},
        TextCase{"Above32Bit", QStringLiteral("CHECK 2147483648"), QString()},
        TextCase{"CheckCardIsNoCheck", QStringLiteral("CHECKCARD 0312 SHELL"), QString()},
        TextCase{"CheckWordAlone", QStringLiteral("CHECK"), QString()},
        TextCase{"NoCheckWord", QStringLiteral("ATM WITHDRAWAL 1234"), QString()},
        TextCase{"WordNotNumber", QStringLiteral("CHECK ORDER FEE"), QString()}),
    CaseName());

} // namespace
