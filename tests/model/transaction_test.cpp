/*
 * Checks how TParsedTransaction stores, cleans and derives its values, from a new object through
 * to split parts and the shared security registry. Tables drive the tests for amounts, categories,
 * tags, texts, descriptions and prices: a fresh transaction gets the inputs of one row through its
 * setters, then the getters are compared with the expected columns. Touched is checked beside some
 * of the values, since the value setters record that they were called. The registry test needs a
 * conversion context and a fixed order of steps, as later rows build on the security registered
 * first.
 */
#include "model/ParsedTransaction.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <functional>
#include <memory>
#include <vector>

// --- Construction ---

TEST(TransactionTest, StartsEmptySelectedAndUntouched) {
  TParsedTransaction t;
  EXPECT_TRUE(t.Selected());
  EXPECT_FALSE(t.Touched());
  EXPECT_EQ(t.Account(), nullptr);
  EXPECT_EQ(t.Date(), 0);
  EXPECT_EQ(t.Amount(), 0);
  EXPECT_EQ(t.Price(), 0);
  EXPECT_EQ(t.SplitCount(), 0);
  EXPECT_TRUE(t.Payee().isEmpty());
  EXPECT_TRUE(t.Address().isEmpty());
  EXPECT_TRUE(t.SecurityName().isEmpty());
  EXPECT_TRUE(t.RawCategory().isEmpty());
  // Selecting a row is not an edit: SetSelected leaves Touched false, unlike the value setters
  // tested further down.
  t.SetSelected(false);
  EXPECT_FALSE(t.Touched());
}

// --- Amount setters ---

namespace {
enum TAmountOp { aoAmount, aoIn, aoOut };
struct AmountStep {
  TAmountOp op;
  double value;
};
} // namespace

struct AmountCase {
  const char *name;
  std::vector<AmountStep> steps;
  // The state after the last step. The out part is held as a positive number and amount is in
  // minus out, so an out of 3 reads back as -3.
  double in, out, amount;
};

class AmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTest, KeepsAtMostOnePartNonZero) {
  TParsedTransaction t;
  for (const AmountStep &s : GetParam().steps) {
    if (s.op == aoAmount)
      t.SetAmount(s.value);
    else if (s.op == aoIn)
      t.SetAmountIn(s.value);
    else
      t.SetAmountOut(s.value);
  }
  EXPECT_EQ(t.AmountIn(), GetParam().in);
  EXPECT_EQ(t.AmountOut(), GetParam().out);
  EXPECT_EQ(t.Amount(), GetParam().amount);
  EXPECT_TRUE(t.AmountIn() == 0 || t.AmountOut() == 0);
  EXPECT_TRUE(t.Touched());
}

// Zero is treated in two ways. SetAmount(0) after an in of 4 clears both parts, but SetAmountIn(0)
// after an out of 3 leaves the 3 alone. A row with separate in and out columns can thus pass both,
// one of them zero, in either order without losing the filled one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountTest,
    ::testing::Values(AmountCase{"PositiveAmountIsIn", {{aoAmount, 12.5}}, 12.5, 0, 12.5},
                      AmountCase{"NegativeAmountIsOut", {{aoAmount, -7}}, 0, 7, -7},
                      AmountCase{"ZeroAmountClearsBoth", {{aoIn, 4}, {aoAmount, 0}}, 0, 0, 0},
                      AmountCase{"InAfterOut", {{aoOut, 3}, {aoIn, 5}}, 5, 0, 5},
                      AmountCase{"OutAfterIn", {{aoIn, 5}, {aoOut, 3}}, 0, 3, -3},
                      AmountCase{"ZeroInKeepsOut", {{aoOut, 3}, {aoIn, 0}}, 0, 3, -3},
                      AmountCase{"ZeroOutKeepsIn", {{aoIn, 2}, {aoOut, 0}}, 2, 0, 2},
                      AmountCase{"AmountReplacesOtherPart", {{aoIn, 9}, {aoAmount, -1}}, 0, 1, -1}),
    CaseName());

// --- Category and tag ---

struct CategoryCase {
  const char *name;
  QString category;
  // The text before the first slash goes to just and the rest to tag. readBack is what RawCategory
  // rebuilds from the two, so it need not equal the input: Food/Groceries comes back as Food
  // /Groceries.
  QString just, tag, mapped, readBack;
};

class CategoryTest : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryTest, SplitsCategoryText) {
  TParsedTransaction t;
  // An old tag is put in place first; otherwise the cases that expect an empty tag would pass even
  // if SetRawCategory did not clear it.
  t.SetRawTag(QStringLiteral("old"));
  t.SetRawCategory(GetParam().category);
  EXPECT_EQ(t.RawJustCategory(), GetParam().just);
  EXPECT_EQ(t.RawTag(), GetParam().tag);
  EXPECT_EQ(t.MappedCategory(), GetParam().mapped);
  EXPECT_EQ(t.RawCategory(), GetParam().readBack);
}

// Trip/x, y shows the steps together: the part after the slash becomes the tag, its comma turns
// into a space and slash, and the category reads back as Trip /x /y. Blanks around a tag stay in
// RawTag but are trimmed by RawCategory, and an empty tag adds no slash. A {} is a null QString,
// which compares equal to an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryTest,
    ::testing::Values(
        CategoryCase{"CategoryAndTag", QStringLiteral("Food/Groceries"), QStringLiteral("Food"),
                     QStringLiteral("Groceries"), QStringLiteral("Food"),
                     QStringLiteral("Food /Groceries")},
        CategoryCase{"CategoryOnlyClearsTag",
                     QStringLiteral("Rent"),
                     QStringLiteral("Rent"),
                     {},
                     QStringLiteral("Rent"),
                     QStringLiteral("Rent")},
        CategoryCase{"SplitAtFirstSlash", QStringLiteral("A/b/c"), QStringLiteral("A"),
                     QStringLiteral("b/c"), QStringLiteral("A"), QStringLiteral("A /b/c")},
        CategoryCase{"CommaTags", QStringLiteral("Trip/x, y"), QStringLiteral("Trip"),
                     QStringLiteral("x /y"), QStringLiteral("Trip"), QStringLiteral("Trip /x /y")},
        CategoryCase{"TagTrimmedOnRead", QStringLiteral("Fees/ bank "), QStringLiteral("Fees"),
                     QStringLiteral(" bank "), QStringLiteral("Fees"),
                     QStringLiteral("Fees /bank")},
        CategoryCase{"EmptyTag",
                     QStringLiteral("Fees/"),
                     QStringLiteral("Fees"),
                     {},
                     QStringLiteral("Fees"),
                     QStringLiteral("Fees")},
        CategoryCase{"Normalised", QStringLiteral("Food &amp; Drink/A&amp;B"),
                     QStringLiteral("Food and Drink"), QStringLiteral("AandB"),
                     QStringLiteral("Food and Drink"), QStringLiteral("Food and Drink /AandB")},
        CategoryCase{"Empty", {}, {}, {}, {}, {}}),
    CaseName());

struct TagCase {
  const char *name;
  QString input, expected;
};

class TagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagTest, SeparatesTagsWithSpaceSlash) {
  TParsedTransaction t;
  t.SetRawTag(GetParam().input);
  EXPECT_EQ(t.RawTag(), GetParam().expected);
}

// Blanks around a comma are absorbed into the separator, so "a , b ,c" gives "a /b /c" without
// doubled spaces. The last row shows that tags also get the character clean-up of other texts: the
// bullet becomes a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagTest,
    ::testing::Values(TagCase{"CommaSpace", QStringLiteral("a, b"), QStringLiteral("a /b")},
                      TagCase{"SpacedComma", QStringLiteral("a , b ,c"), QStringLiteral("a /b /c")},
                      TagCase{"BareComma", QStringLiteral("a,b"), QStringLiteral("a /b")},
                      TagCase{"NoComma", QStringLiteral("travel"), QStringLiteral("travel")},
                      TagCase{"Normalised", QStringLiteral("x\u2022y"), QStringLiteral("x-y")}),
    CaseName());

// --- Text setters: normalisation and Touched ---

using TSetter = void (TParsedTransaction::*)(const QString &);
using TGetter = const QString &(TParsedTransaction::*)() const;

struct TextCase {
  const char *name;
  TSetter set;
  TGetter get;
  // True for fields whose text is cleaned on storing, false for those that must keep it character
  // for character, such as RawDate and SecurityID.
  bool normalises;
};

class TextSetterTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextSetterTest, StoresValueAndMarksTouched) {
  const QString raw = QStringLiteral("Smith &amp; Sons\u2022");
  TParsedTransaction t;
  (t.*GetParam().set)(raw);
  EXPECT_TRUE(t.Touched());
  EXPECT_EQ((t.*GetParam().get)(), GetParam().normalises ? QStringLiteral("Smith and Sons-") : raw);
}

// clang-format off
#define TEXT_CASE(Name, Normalises) \
  TextCase{#Name, &TParsedTransaction::Set##Name, &TParsedTransaction::Name, Normalises}
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSetterTest,
    ::testing::Values(
        TEXT_CASE(Memo, true), TEXT_CASE(RawMemo, true), TEXT_CASE(RawName, true),
        TEXT_CASE(Payee, true), TEXT_CASE(MappedPayee, true), TEXT_CASE(Reference, true),
        TEXT_CASE(Reference2, true), TEXT_CASE(CheckNum, true), TEXT_CASE(Address, true),
        TEXT_CASE(RawDate, false), TEXT_CASE(TransType, false), TEXT_CASE(RawClass, false),
        TEXT_CASE(ParentClass, false), TEXT_CASE(IIFType, false), TEXT_CASE(InvItem, false),
        TEXT_CASE(Cleared, false), TEXT_CASE(Reimbursed, false), TEXT_CASE(InvestmentAction, false),
        TEXT_CASE(SecurityName, false), TEXT_CASE(SecurityID, false), TEXT_CASE(Ticker, false),
        TEXT_CASE(SecurityType, false), TEXT_CASE(MappedCategory, false),
        TEXT_CASE(RawJustCategory, false)),
    CaseName());
#undef TEXT_CASE

// A date or price of 0 is what a new transaction already has, yet setting it counts: Touched
// records the call, not a change of value.
TEST(TransactionTest, NumberSettersAndEmptyTextsMarkTouched) {
  const std::vector<std::function<void(TParsedTransaction &)>> setters = {
      [](TParsedTransaction &t) { t.SetRow(3); },
      [](TParsedTransaction &t) { t.SetDate(0); },
      [](TParsedTransaction &t) { t.SetTransactionType(1); },
      [](TParsedTransaction &t) { t.SetBalance(0); },
      [](TParsedTransaction &t) { t.SetPrice(0); },
      [](TParsedTransaction &t) { t.SetQuantity(0); },
      [](TParsedTransaction &t) { t.SetCommission(0); },
      [](TParsedTransaction &t) { t.SetAmountTransferred(0); },
      [](TParsedTransaction &t) { t.SetAddress(QString()); },
      [](TParsedTransaction &t) { t.SetRawCategory(QString()); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    // A new transaction for each setter, or the first one would set the flag for the rest.
    TParsedTransaction t;
    setters[i](t);
    EXPECT_TRUE(t.Touched()) << "setter " << i;
  }
}

TEST(TransactionTest, PayeeAlsoSetsMappedPayee) {
  TParsedTransaction t;
  t.SetPayee(QStringLiteral("Joe\u2018s"));
  EXPECT_EQ(t.MappedPayee(), QStringLiteral("Joe's"));
  // The link runs one way. SetPayee fills both fields, but a later SetMappedPayee leaves Payee as
  // it was, so a mapped name must be set after the payee or it is overwritten.
  t.SetMappedPayee(QStringLiteral("Joe"));
  EXPECT_EQ(t.Payee(), QStringLiteral("Joe's"));
}

struct DescriptionCase {
  const char *name;
  QString payee, memo, reference2;
  QString description, notes;
};

class DescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, DerivesDescriptionAndNotes) {
  TParsedTransaction t;
  t.SetPayee(GetParam().payee);
  t.SetMemo(GetParam().memo);
  t.SetReference2(GetParam().reference2);
  EXPECT_EQ(t.Description(), GetParam().description);
  EXPECT_EQ(t.Notes(), GetParam().notes);
}

// The description is the payee, or the memo when there is no payee; the reference does not stand
// in for it. The notes join memo and reference with a space, so Shop, Card and R1 give Shop and
// Card R1. Without a payee the memo Card appears in both, and a lone R1 gets no leading space.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionTest,
    ::testing::Values(
        DescriptionCase{"PayeeFirst", QStringLiteral("Shop"), QStringLiteral("Card"),
                        QStringLiteral("R1"), QStringLiteral("Shop"), QStringLiteral("Card R1")},
        DescriptionCase{"MemoWithoutPayee",
                        {},
                        QStringLiteral("Card"),
                        {},
                        QStringLiteral("Card"),
                        QStringLiteral("Card")},
        DescriptionCase{"OnlyReference", {}, {}, QStringLiteral("R1"), {}, QStringLiteral("R1")},
        DescriptionCase{"Nothing", {}, {}, {}, {}, {}}),
    CaseName());

// --- Price ---

struct PriceCase {
  const char *name;
  double amount, commission, quantity, stored, expected;
};

class PriceTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceTest, ReadsStoredOrImpliedPrice) {
  TParsedTransaction t;
  t.SetAmount(GetParam().amount);
  t.SetCommission(GetParam().commission);
  t.SetQuantity(GetParam().quantity);
  t.SetPrice(GetParam().stored);
  EXPECT_DOUBLE_EQ(t.Price(), GetParam().expected);
}

// The first two rows give (100.50 - 0.50) / 4 = 25 and (100 - 10) / 3 = 30: the price is positive
// although the amount or the quantity is negative. Implied prices are rounded to four decimals
// with halves going to the even digit, so 0.00125 gives 0.0012 and 0.00135 gives 0.0014. A stored
// price of 0 means none was given, and without a quantity the result is 0 instead of a division by
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceTest,
    ::testing::Values(PriceCase{"ImpliedLessCommission", -100.50, 0.50, 4, 0, 25.0},
                      PriceCase{"NegativeQuantity", 100, -10, -3, 0, 30.0},
                      PriceCase{"RoundedToFourDecimals", 10, 0, 3, 0, 3.3333},
                      PriceCase{"HalfRoundsDownToEven", 0.00125, 0, 1, 0, 0.0012},
                      PriceCase{"HalfRoundsUpToEven", 0.00135, 0, 1, 0, 0.0014},
                      PriceCase{"StoredWins", -100.50, 0.50, 4, 7.5, 7.5},
                      PriceCase{"NoQuantity", -100, 0, 0, 0, 0},
                      PriceCase{"NoAmount", 0, 0, 4, 0, 0}),
    CaseName());

// --- Split parts ---

TEST(TransactionTest, OwnsSplitParts) {
  TParsedTransaction parent;
  // A refused part returns -1 and leaves the transaction no split parent. Adding itself has to be
  // refused because a parent destroys its parts.
  EXPECT_EQ(parent.AddSplitTransaction(nullptr), -1);
  EXPECT_EQ(parent.AddSplitTransaction(&parent), -1);
  EXPECT_FALSE(parent.SplitParent());
  // Made with plain new and not deleted here: a successful AddSplitTransaction hands the part to
  // the parent and returns its index.
  auto *a = new TParsedTransaction;
  auto *b = new TParsedTransaction;
  EXPECT_EQ(parent.AddSplitTransaction(a), 0);
  EXPECT_EQ(parent.AddSplitTransaction(b), 1);
  EXPECT_EQ(parent.AddSplitTransaction(a), -1); // already a part
  EXPECT_TRUE(parent.SplitParent());
  EXPECT_TRUE(a->SplitPart());
  EXPECT_EQ(parent.Splits(), (QList<TParsedTransaction *>{a, b}));
  EXPECT_EQ(parent.SplitAt(1), b);
  EXPECT_EQ(parent.SplitAt(2), nullptr);
  // The parts are destroyed with the parent (checked by the sanitizer build).
}

// --- Securities ---

TEST(SecurityTest, RegistersByNameSharingTickerAndKeepingIdsAcrossLoads) {
  const TOwnConversion conversion;
  // Later counts, ids and positions are relative to this, so the test does not need an empty
  // registry.
  const int before = TSecurityRegistry::Count();
  TParsedTransaction first;
  first.SetSecurityName(QStringLiteral(" Registry Test Apple Inc "));
  first.RegisterSecurityByName();
  EXPECT_EQ(TSecurityRegistry::Count(), before + 1);
  // Ids count from 1 while At counts from 0: if before is 0, the first security has id 1 and sits
  // at position 0.
  EXPECT_EQ(first.SecurityID(), QString::number(before + 1));
  EXPECT_EQ(first.SecurityType(), QStringLiteral("INTERNAL"));
  // The lookup ignores case and outer blanks, while Name keeps the text exactly as it was first
  // given.
  const TSecurity *s = TSecurityRegistry::Find(QStringLiteral("registry test apple inc"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name, QStringLiteral(" Registry Test Apple Inc "));
  EXPECT_TRUE(s->Ticker.isEmpty());

  // Same key: the ticker given by this row replaces the security's.
  TParsedTransaction second;
  second.SetSecurityName(QStringLiteral("REGISTRY TEST APPLE INC"));
  second.SetTicker(QStringLiteral("AAPL"));
  second.RegisterSecurityByName();
  EXPECT_EQ(TSecurityRegistry::Count(), before + 1);
  EXPECT_EQ(second.SecurityID(), first.SecurityID());
  // The pointer was fetched before the second registration, so this also requires that the
  // registry updates the entry in place and keeps its address valid.
  EXPECT_EQ(s->Ticker, QStringLiteral("AAPL"));

  // Clearing the accounts keeps the securities; a row without ticker takes
  // the security's.
  TParsedAccount::ClearAccounts();
  TParsedTransaction third;
  third.SetSecurityName(QStringLiteral("registry test apple inc"));
  third.RegisterSecurityByName();
  EXPECT_EQ(third.SecurityID(), first.SecurityID());
  EXPECT_EQ(third.Ticker(), QStringLiteral("AAPL"));

  // A second security gets the next position.
  TParsedTransaction other;
  other.SetSecurityName(QStringLiteral("Registry Test Microsoft"));
  other.SetTicker(QStringLiteral("MSFT"));
  other.RegisterSecurityByName();
  EXPECT_EQ(other.SecurityID(), QString::number(before + 2));
  EXPECT_EQ(TSecurityRegistry::At(before + 1)->Ticker, QStringLiteral("MSFT"));

  // A blank name registers nothing.
  TParsedTransaction blank;
  // Three blanks trim down to an empty key, so the count stays at before + 2 and the row gets no
  // id.
  blank.SetSecurityName(QStringLiteral("   "));
  blank.RegisterSecurityByName();
  EXPECT_EQ(TSecurityRegistry::Count(), before + 2);
  EXPECT_TRUE(blank.SecurityID().isEmpty());
}
