/*
 * Table-driven checks of keyword matching, first for one value against a keyword list, then for
 * picking an entry out of a list of candidates. Each table row is an aggregate that a
 * parameterized test unpacks into a static TMatchHelper call and compares with the expected
 * result. The second table also follows the exclude list, which the call can extend, so both the
 * returned index and the list's final content are checked. The closing test carries one exclude
 * list through successive calls, where the order of the calls matters.
 */
#include "recognition/MatchHelper.h"

#include "TestUtil.h"

namespace {
// Folds the matcher's two boolean arguments into one choice. The tests pass mode == mExact and
// mode == mStart, so mContains is the case where both are false, and a row can't ask for both at
// once.
enum TMode { mExact, mContains, mStart };
}

// Rows fill this by position, so a field added or moved here has to be matched in every row below.
struct MatchCase {
  const char *name;
  QString value;
  // Comma-separated keywords, each optionally in double quotes. Inside a quoted item a doubled
  // quote stands for one quote character, so "A""B" is a single item.
  QString list;
  TMode mode;
  // One more keyword, tried alongside the list and even when the list is empty. It isn't parsed as
  // a list, and its spaces count, unlike those in list items.
  QString extra;
  bool expected;
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, MatchesKeywordList) {
  const MatchCase &c = GetParam();
  EXPECT_EQ(TMatchHelper::Match(c.value, c.list, c.mode == mExact, c.mode == mStart, c.extra),
            c.expected);
  // A second call is answered from the parsed-list cache identically.
  EXPECT_EQ(TMatchHelper::Match(c.value, c.list, c.mode == mExact, c.mode == mStart, c.extra),
            c.expected);
}

// Two rows rest on spaces being dropped before comparing. "Payment Safeway" would collapse to
// PAYMENTSAFEWAY, which contains PAYMENTS, so the rows expect that accidental hit to be
// suppressed. ExtraValueKeepsSpaces expects false for identical texts, because the value becomes
// POSTDATE while the extra keyword stays POST DATE. The empty rows guard plain string rules: two
// empty strings are equal and an empty string is contained in any text, yet neither may count as a
// match.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTest,
    ::testing::Values(
        MatchCase{"PunctuationIgnored",
                  QStringLiteral("Opening Balance:"),
                  QStringLiteral("\"OPENING BALANCE\""),
                  mExact,
                  {},
                  true},
        MatchCase{"HyphenRemovedSpaceRemoved",
                  QStringLiteral("Post-Date"),
                  QStringLiteral("\"DATE\",\"POST DATE\""),
                  mExact,
                  {},
                  true},
        MatchCase{"ApostropheSurvivesOnlyInItem",
                  QStringLiteral("Date de l'op\u00E9ration"),
                  QStringLiteral("\"DATE DE L'OP\u00C9RATION\""),
                  mExact,
                  {},
                  false},
        MatchCase{"FullUnicodeUpperCase",
                  QStringLiteral("Op\u00E9ration"),
                  QStringLiteral("\"OP\u00C9RATION\""),
                  mExact,
                  {},
                  true},
        MatchCase{"SharpSUpperCasesToSS",
                  QStringLiteral("Stra\u00DFe"),
                  QStringLiteral("\"STRASSE\""),
                  mExact,
                  {},
                  true},
        MatchCase{"CurrencySignsIgnored",
                  QStringLiteral("Betrag (\u20AC)"),
                  QStringLiteral("\"BETRAG\""),
                  mExact,
                  {},
                  true},
        MatchCase{"DotsIgnoredInItem",
                  QStringLiteral("PO Box"),
                  QStringLiteral("\"P.O. BOX\""),
                  mExact,
                  {},
                  true},
        MatchCase{"UnquotedItems",
                  QStringLiteral("datum"),
                  QStringLiteral("DATE,DATUM"),
                  mExact,
                  {},
                  true},
        MatchCase{"DoubledQuoteInItem",
                  QStringLiteral("a\"b"),
                  QStringLiteral("\"A\"\"B\""),
                  mExact,
                  {},
                  true},
        MatchCase{"ExactNeedsWholeValue",
                  QStringLiteral("Value Date"),
                  QStringLiteral("\"DATE\""),
                  mExact,
                  {},
                  false},
        MatchCase{"StartsWith",
                  QStringLiteral("Total payments"),
                  QStringLiteral("\"TOTAL\""),
                  mStart,
                  {},
                  true},
        MatchCase{"StartsWithFailsInside",
                  QStringLiteral("Subtotal"),
                  QStringLiteral("\"TOTAL\""),
                  mStart,
                  {},
                  false},
        MatchCase{"ContainsInside",
                  QStringLiteral("Subtotal"),
                  QStringLiteral("\"TOTAL\""),
                  mContains,
                  {},
                  true},
        MatchCase{"PaymentRewriteBlocksPayments",
                  QStringLiteral("Payment Safeway"),
                  QStringLiteral("\"PAYMENTS\""),
                  mContains,
                  {},
                  false},
        MatchCase{"PaymentRewriteIgnoresCase",
                  QStringLiteral("PAYMENT SAFEWAY"),
                  QStringLiteral("\"PAYMENTS\""),
                  mContains,
                  {},
                  false},
        MatchCase{"PaymentsPlural",
                  QStringLiteral("Payments"),
                  QStringLiteral("\"PAYMENTS\""),
                  mContains,
                  {},
                  true},
        MatchCase{"EmptyListExact", QString(), QString(), mExact, {}, false},
        MatchCase{"EmptyListContains", QStringLiteral("x"), QString(), mContains, {}, false},
        MatchCase{"EmptyListStart", QStringLiteral("x"), QString(), mStart, {}, false},
        MatchCase{"EmptyItemNeverContained",
                  QStringLiteral("abc"),
                  QStringLiteral("\"\",\"X\""),
                  mContains,
                  {},
                  false},
        MatchCase{"ExtraValueJoinsList", QStringLiteral("Booking"), QStringLiteral("\"DATE\""),
                  mExact, QStringLiteral("booking"), true},
        MatchCase{"ExtraValueWithEmptyList", QStringLiteral("Booking day"), QString(), mStart,
                  QStringLiteral("BOOKING"), true},
        MatchCase{"ExtraValueKeepsSpaces", QStringLiteral("Post Date"), QString(), mExact,
                  QStringLiteral("Post Date"), false}),
    CaseName());

struct MatchListCase {
  const char *name;
  // Candidates in order; the position in this list is what the expected index refers to.
  QStringList entries;
  QString list;
  TMode mode;
  // Entries already taken before the call. They are compared without regard to case and with any
  // number suffix included.
  QStringList excludeBefore;
  // Keyword list that rejects an entry even though it matches the main list.
  QString negative;
  // When true, a negative keyword rejects only entries that begin with it; otherwise it rejects
  // them wherever it occurs.
  bool negativeStart;
  // Further text the entry must contain. It is compared with the upper-cased entry exactly as
  // given, so "BOOKING" finds "Booking Date" but "Booking" doesn't.
  QString additional;
  // When true, a match is reported but not added to the exclude list.
  bool dry;
  // Zero-based index of the first acceptable entry, or -1 if there is none.
  int expected;
  QStringList excludeAfter;
};

class MatchListTest : public ::testing::TestWithParam<MatchListCase> {};

TEST_P(MatchListTest, FindsFirstMatchingEntry) {
  const MatchListCase &c = GetParam();
  // The call writes through the pointer it gets, so it needs a mutable copy; the row itself is
  // const.
  QStringList exclude = c.excludeBefore;
  EXPECT_EQ(TMatchHelper::MatchList(c.entries, c.list, c.mode == mExact, c.mode == mStart, {},
                                    &exclude, c.negative, c.negativeStart, c.additional, c.dry),
            c.expected);
  // This comparison is sensitive to case and order: earlier entries must stay as they were, and a
  // new match must be appended in upper case with its suffix, as in "date", "DATE #3".
  EXPECT_EQ(exclude, c.excludeAfter);
}

// The rows and the last test rely on these positions: 1 for the amount and 2 for the description.
// The " #2" suffix is ignored when matching keywords but kept when the entry is recorded as
// excluded.
const QStringList kHeader = {QStringLiteral("Date"), QStringLiteral("Amount #2"),
                             QStringLiteral("Description")};

// In ExcludeIgnoresCase, "date" blocks entry 0, but "Date #3" is a different full text, so it
// still matches DATE and gives 1. The two negative rows differ in the start flag: "Total Amount"
// is rejected for containing TOTAL, leaving index 1, while "Sub Total Amount" doesn't begin with
// TOTAL and wins at index 0. "Check #abc" keeps its suffix because it isn't a number, so it never
// equals CHECK.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchListTest,
    ::testing::Values(
        MatchListCase{"NumberedEntryMatchedWithoutSuffix",
                      kHeader,
                      QStringLiteral("\"AMOUNT\""),
                      mExact,
                      {},
                      {},
                      false,
                      {},
                      false,
                      1,
                      {QStringLiteral("AMOUNT #2")}},
        MatchListCase{"ExcludedEntrySkipped",
                      kHeader,
                      QStringLiteral("\"AMOUNT\""),
                      mExact,
                      {QStringLiteral("AMOUNT #2")},
                      {},
                      false,
                      {},
                      false,
                      -1,
                      {QStringLiteral("AMOUNT #2")}},
        MatchListCase{"ExcludeIgnoresCase",
                      {QStringLiteral("Date"), QStringLiteral("Date #3")},
                      QStringLiteral("\"DATE\""),
                      mExact,
                      {QStringLiteral("date")},
                      {},
                      false,
                      {},
                      false,
                      1,
                      {QStringLiteral("date"), QStringLiteral("DATE #3")}},
        MatchListCase{"DryLeavesExcludeUnchanged",
                      kHeader,
                      QStringLiteral("\"DESCRIPTION\""),
                      mExact,
                      {},
                      {},
                      false,
                      {},
                      true,
                      2,
                      {}},
        MatchListCase{"NonNumericSuffixKept",
                      {QStringLiteral("Check #abc")},
                      QStringLiteral("\"CHECK\""),
                      mExact,
                      {},
                      {},
                      false,
                      {},
                      false,
                      -1,
                      {}},
        MatchListCase{"NegativeMatchSkips",
                      {QStringLiteral("Total Amount"), QStringLiteral("Amount")},
                      QStringLiteral("\"AMOUNT\""),
                      mContains,
                      {},
                      QStringLiteral("\"TOTAL\""),
                      false,
                      {},
                      false,
                      1,
                      {QStringLiteral("AMOUNT")}},
        MatchListCase{"NegativeMatchStartOnly",
                      {QStringLiteral("Sub Total Amount"), QStringLiteral("Amount")},
                      QStringLiteral("\"AMOUNT\""),
                      mContains,
                      {},
                      QStringLiteral("\"TOTAL\""),
                      true,
                      {},
                      false,
                      0,
                      {QStringLiteral("SUB TOTAL AMOUNT")}},
        MatchListCase{
            "AdditionalMatchFilters",
            {QStringLiteral("Date"), QStringLiteral("Value Date"), QStringLiteral("Booking Date")},
            QStringLiteral("\"DATE\""),
            mContains,
            {},
            {},
            false,
            QStringLiteral("BOOKING"),
            false,
            2,
            {QStringLiteral("BOOKING DATE")}},
        MatchListCase{"AdditionalMatchComparedAsGiven",
                      {QStringLiteral("Date"), QStringLiteral("Booking Date")},
                      QStringLiteral("\"DATE\""),
                      mContains,
                      {},
                      {},
                      false,
                      QStringLiteral("Booking"),
                      false,
                      -1,
                      {}},
        MatchListCase{
            "EmptyListNoMatch", kHeader, QString(), mContains, {}, {}, false, {}, false, -1, {}}),
    CaseName());

// Shows how a caller can hand out entries one at a time by passing the same exclude list to each
// call.
TEST(MatchListRepeatTest, SharedExcludeListAssignsEachEntryOnce) {
  QStringList exclude;
  const QString amount = QStringLiteral("\"AMOUNT\"");
  EXPECT_EQ(TMatchHelper::MatchList(kHeader, amount, true, false, {}, &exclude), 1);
  EXPECT_EQ(exclude, QStringList{QStringLiteral("AMOUNT #2")});
  // The only entry that matches was recorded by the first call, so the same request now finds
  // nothing.
  EXPECT_EQ(TMatchHelper::MatchList(kHeader, amount, true, false, {}, &exclude), -1);
  // Without an exclude list every call finds the entry.
  EXPECT_EQ(TMatchHelper::MatchList(kHeader, amount, true), 1);
  // Repeating the call shows that exclusions live only in the caller's list and don't carry over
  // inside the helper.
  EXPECT_EQ(TMatchHelper::MatchList(kHeader, amount, true), 1);
}
