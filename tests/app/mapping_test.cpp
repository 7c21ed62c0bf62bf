/*
 * Tests how parsed transactions get their final payee, memo, category and account before output.
 * Raw names and memos are settled into a payee and memo first; rename tables of "from=to" rows
 * then map payees and categories, and the tables are filled with a row for each name not yet
 * covered. The last part groups transactions by account label and gives each group a number and a
 * type from the statement, remembered choices, the profile or a default. Most rules are tables of
 * cases run by one parameterised test; the account tests share a fixture that owns the
 * transactions.
 */
#include "app/AccountMapping.h"

#include "import/CSVConfig.h"
#include "model/ParsedTransaction.h"
#include "recognition/ParserCommons.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// --- Payee and memo --------------------------------------------------------

struct PayeeMemoCase {
  const char *name;
  QString rawName, rawMemo, reference, check;
  // The options are part of the case, as the same raw fields settle differently under different
  // options.
  TPayeeMemoOptions options;
  QString payee, memo;
};

class PayeeMemoTest : public ::testing::TestWithParam<PayeeMemoCase> {};

TEST_P(PayeeMemoTest, SettlesPayeeAndMemo) {
  const PayeeMemoCase &c = GetParam();
  TParsedTransaction t;
  t.SetRawName(c.rawName);
  t.SetRawMemo(c.rawMemo);
  t.SetReference(c.reference);
  t.SetCheckNum(c.check);
  ApplyPayeeMemoOptions(t, c.options);
  EXPECT_EQ(t.Payee(), c.payee);
  // No rename rule has run yet, so the mapped payee must already equal the settled one.
  EXPECT_EQ(t.MappedPayee(), c.payee);
  EXPECT_EQ(t.Memo(), c.memo);
}

// The flags are given by position: exchange name and memo, copy the name into an empty memo,
// accept an empty name. Reordering the members of the options type would change what these cases
// test.
const TPayeeMemoOptions kDefault{};
const TPayeeMemoOptions kSwitch{true, true, false};
const TPayeeMemoOptions kNoCopy{false, false, false};
const TPayeeMemoOptions kAllowEmpty{false, true, true};

// With the switch, "Coffee Shop" moves from memo to payee and is then copied back into the empty
// memo. Made-up payees are not copied: "No payee" and "CHECK 1043" both leave the memo empty. A
// reference fills the memo, but does not become the payee.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayeeMemoTest,
    ::testing::Values(
        PayeeMemoCase{"NameWithoutMemoCopiesName", "ACME CORP", "", "", "", kDefault, "ACME CORP",
                      "ACME CORP"},
        PayeeMemoCase{"NameWithoutMemoNoCopy", "ACME CORP", "", "", "", kNoCopy, "ACME CORP", ""},
        PayeeMemoCase{"SwitchedMemoBecomesPayeeAndMemo", "", "Coffee Shop", "", "", kSwitch,
                      "Coffee Shop", "Coffee Shop"},
        PayeeMemoCase{"NothingAtAllGivesNoPayee", "", "", "", "", kDefault, "No payee", ""},
        PayeeMemoCase{"CheckNumberOnly", "", "", "", "1043", kDefault, "CHECK 1043", ""},
        PayeeMemoCase{"ReferenceFillsMemo", "", "", "X77", "", kDefault, "No payee",
                      "Reference X77"},
        PayeeMemoCase{"AllowEmptyNameKeepsItEmpty", "", "Card fee", "", "", kAllowEmpty, "",
                      "Card fee"},
        PayeeMemoCase{"NameAndMemoKept", "Shop", "Receipt 12", "", "", kDefault, "Shop",
                      "Receipt 12"}),
    CaseName());

TEST(PayeeMemoTest, PayeeFromMemoWhenNoName) {
  TParsedTransaction t;
  const QString memo = QStringLiteral("POS PURCHASE 03/12 10:30A WALMART #1234 SPRINGFIELD");
  t.SetRawMemo(memo);
  ApplyPayeeMemoOptions(t, kDefault);
  // Compared with PayeeFromMemo, not with a fixed text, so this holds only that the payee is taken
  // through that function. The memo itself must stay whole.
  EXPECT_EQ(t.Payee(), PayeeFromMemo(memo));
  EXPECT_EQ(t.Memo(), memo);
}

// --- Rename rules ----------------------------------------------------------

struct RenameCase {
  const char *name;
  QString payee, category;
  // Three tables in the order payee, category by payee, category. The braces in the cases below
  // follow this order.
  TRenameTables tables;
  QString mappedPayee, mappedCategory;
};

class RenameTest : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameTest, AppliesTheThreeTables) {
  const RenameCase &c = GetParam();
  TParsedTransaction t;
  t.SetPayee(c.payee);
  t.SetRawCategory(c.category);
  // The tables pass through ActiveMappingRules before use, so a case covers both steps together.
  // The rule "AMZN=" has no output and must leave the payee as it is, not delete the matched text.
  TRenameTables active{ActiveMappingRules(c.tables.Payee),
                       ActiveMappingRules(c.tables.PayeeCategory),
                       ActiveMappingRules(c.tables.Category)};
  ApplyRenameRules(t, active);
  EXPECT_EQ(t.MappedPayee(), c.mappedPayee);
  EXPECT_EQ(t.MappedCategory(), c.mappedCategory);
}

// Without a wildcard only the matching part is replaced: "AMZN=Amazon" gives "Amazon MKTP US".
// With "AMZN*" the rest is matched as well, leaving "Amazon". A rename of the transaction's own
// category comes before the category by payee: Food becomes Groceries, not Coffee. Dining has no
// rename, so there the payee's Coffee is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameTest,
    ::testing::Values(
        RenameCase{"NoRules", "AMZN MKTP US", "Shopping", {}, "AMZN MKTP US", "Shopping"},
        RenameCase{
            "PartOfPayee", "AMZN MKTP US", "", {{"AMZN=Amazon"}, {}, {}}, "Amazon MKTP US", ""},
        RenameCase{
            "TrailingWildcard", "AMZN MKTP US", "", {{"AMZN*=Amazon"}, {}, {}}, "Amazon", ""},
        RenameCase{
            "EmptyOutputIgnored", "AMZN MKTP US", "", {{"AMZN="}, {}, {}}, "AMZN MKTP US", ""},
        RenameCase{"CategoryByPayee",
                   "STARBUCKS 123",
                   "",
                   {{}, {"*STARBUCKS*=Coffee"}, {}},
                   "STARBUCKS 123",
                   "Coffee"},
        RenameCase{"CategoryRenameWins",
                   "STARBUCKS 123",
                   "Food",
                   {{}, {"*STARBUCKS*=Coffee"}, {"Food=Groceries"}},
                   "STARBUCKS 123",
                   "Groceries"},
        RenameCase{"CategoryRenameDefaultsToPayeeCategory",
                   "STARBUCKS",
                   "Dining",
                   {{}, {"STARBUCKS=Coffee"}, {"Food=Groceries"}},
                   "STARBUCKS",
                   "Coffee"}),
    CaseName());

TEST(RenameTest, SplitPartsGetTheCategoryRename) {
  TParsedTransaction t;
  auto *part = new TParsedTransaction;
  part->SetRawCategory(QStringLiteral("Food"));
  // The first part added is expected to return 0; the test stops otherwise, since the part would
  // not be reached by the rename.
  ASSERT_EQ(t.AddSplitTransaction(part), 0);
  // The rule is written "food" and the category "Food": rules match without regard to case. Only
  // the part has a category, so the rename has to go down into the parts.
  ApplyRenameRules(t, TRenameTables{{}, {}, {QStringLiteral("food=Groceries")}});
  EXPECT_EQ(part->MappedCategory(), QStringLiteral("Groceries"));
}

struct CleanupCase {
  const char *name;
  QStringList table, expected;
};

class CleanupTest : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(CleanupTest, RemovesIncompleteRules) {
  // A copy, because the clean-up changes the list in place and the parameter is constant.
  QStringList table = GetParam().table;
  MappingCleanup(table);
  EXPECT_EQ(table, GetParam().expected);
}

// A rule stays only if both sides have text. "x", which has no equals sign, goes as well, and a
// table of nothing but incomplete rules ends up empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanupTest,
    ::testing::Values(CleanupCase{"KeepsComplete", {"a=b", "c=d"}, {"a=b", "c=d"}},
                      CleanupCase{"DropsEmptyOutput", {"a=", "c=d"}, {"c=d"}},
                      CleanupCase{"DropsEmptyInput", {"=b", "c=d", "x"}, {"c=d"}},
                      CleanupCase{"AllEmpty", {"a=", "="}, {}}),
    CaseName());

TEST(FillMappingTest, ListsEveryPayeeAndCategoryOnce) {
  // Holds the transactions while the list passes bare pointers to them, so it has to live as long
  // as the list is used.
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  const char *rows[][2] = {
      {"Zeta Shop", "Food"}, {"alpha", "food"}, {"ALPHA", ""}, {"Beta", "Car"}};
  for (const auto &r : rows) {
    owned.push_back(std::make_unique<TParsedTransaction>());
    owned.back()->SetRawName(QString::fromUtf8(r[0]));
    owned.back()->SetRawCategory(QString::fromUtf8(r[1]));
    list.append(owned.back().get());
  }
  // One complete payee rule, one without output and one category rule in another case than the
  // data, to show what is kept, dropped and matched.
  TRenameTables tables{{"Beta=B Corp", "old="}, {}, {"FOOD=Groceries"}};
  FillPayeeCategoryMapping(list, TPayeeMemoOptions{}, tables);
  // The complete rule stays at the top, "old=" is dropped, and the missing payees follow sorted
  // without regard to case. Beta has a rule already, and ALPHA is the same name as alpha, so
  // neither gets a new row.
  EXPECT_EQ(tables.Payee, (QStringList{"Beta=B Corp", "alpha=", "Zeta Shop="}));
  EXPECT_EQ(tables.PayeeCategory, (QStringList{"alpha=", "Beta=", "Zeta Shop="}));
  // "FOOD" covers both Food and food, so only Car is new. The empty category adds no row.
  EXPECT_EQ(tables.Category, (QStringList{"FOOD=Groceries", "Car="}));
  // Only raw names were set, so this memo shows that filling the tables also settles payee and
  // memo: the name was copied into the empty memo.
  EXPECT_EQ(owned[1]->Memo(), QStringLiteral("alpha"));
}

// The rows follow QString's comparison ignoring case, whatever the letters:
// plain ASCII, letters that fold to ASCII (Kelvin sign, dotless i), sharp s,
// Greek final sigma and a character outside the basic plane. Each name keeps
// its first spelling, however often it repeats.
TEST(FillMappingTest, OrdersLikeQtIgnoringCase) {
  const QStringList names = {QStringLiteral("Zeta"),
                             QStringLiteral("apple"),
                             QStringLiteral("APPLE"),
                             QStringLiteral("Apple Store"),
                             QStringLiteral("apple"),
                             QStringLiteral("\u212Aiosk"),
                             QStringLiteral("kiosk"),
                             QStringLiteral("Kiosk 2"),
                             QStringLiteral("Stra\u00DFe"),
                             QStringLiteral("STRASSE"),
                             QStringLiteral("\u00C9cole"),
                             QStringLiteral("\u00E9cole"),
                             QStringLiteral("Ecole"),
                             QStringLiteral("\u0131nn"),
                             QStringLiteral("Inn"),
                             QStringLiteral("\u03A3\u03BF\u03C2"),
                             QStringLiteral("\u03C3\u03BF\u03C3"),
                             QStringLiteral("Shop \U0001F600"),
                             QStringLiteral("Shop ["),
                             QStringLiteral("Shop _"),
                             QStringLiteral("shop a"),
                             QStringLiteral("Zeta"),
                             QStringLiteral("zeta")};
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  // Lists all the names three times over, so that later repeats must neither add rows nor replace
  // a first spelling.
  for (int round = 0; round < 3; ++round) {
    for (const QString &name : names) {
      owned.push_back(std::make_unique<TParsedTransaction>());
      owned.back()->SetRawName(name);
      list.append(owned.back().get());
    }
  }
  // The expected rows: first spellings distinct by case folding, sorted with
  // QString::compare ignoring case, then by code units.
  QStringList first;
  QStringList keys;
  for (const QString &name : names) {
    // The folded form is only the key; the spelling met first is what gets listed. "APPLE" after
    // "apple" is passed over, and so is "kiosk" after the same word with the Kelvin sign.
    if (keys.contains(name.toCaseFolded()))
      continue;
    keys.append(name.toCaseFolded());
    first.append(name);
  }
  std::sort(first.begin(), first.end(), [](const QString &a, const QString &b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names that compare equal without case are put in order by code units. Without this the order
    // of such names would be left to std::sort, and the expected list would not be fixed.
    return c != 0 ? c < 0 : a < b;
  });
  QStringList expected;
  // A new row is the name with an empty output, ready for the user to fill in.
  for (const QString &name : first)
    expected.append(name + QLatin1Char('='));

  TRenameTables tables;
  FillPayeeCategoryMapping(list, TPayeeMemoOptions{}, tables);
  EXPECT_EQ(tables.Payee, expected);
  // Both payee tables started empty and list the same payees, so they must be equal. No category
  // was set, so the third table stays empty.
  EXPECT_EQ(tables.PayeeCategory, expected);
  EXPECT_TRUE(tables.Category.isEmpty());
}

// --- Account mapping -------------------------------------------------------

class AccountMappingTest : public ::testing::Test {
protected:
  // Destroys the transactions before the other members of the fixture go. The list still holds
  // pointers to them and must not be read after this.
  void TearDown() override { owned.clear(); }
  // The account comes from TParsedAccount::Create and is not held by the fixture. An empty number
  // or type stands for a statement that gives none.
  TParsedAccount *Account(const QString &name, const QString &id, const QString &type = QString()) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountName(name);
    a->SetAccountID(id);
    a->SetAccountRawType(type);
    return a;
  }
  // Links a new transaction to the account and adds it to the list. The returned pointer stays
  // valid while owned grows, as only the unique_ptr elements move, and ends when owned is cleared.
  TParsedTransaction *Add(TParsedAccount *a) {
    owned.push_back(std::make_unique<TParsedTransaction>());
    owned.back()->SwitchAccount(a);
    list.append(owned.back().get());
    return owned.back().get();
  }
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  TCSVConfig profile;
};

TEST_F(AccountMappingTest, LabelsEqualWithoutCaseShareOneAccount) {
  TParsedAccount *a = Account(QStringLiteral("Savings"), QStringLiteral("123"));
  TParsedAccount *b = Account(QStringLiteral("SAVINGS"), QStringLiteral("123"));
  Add(a);
  TParsedTransaction *t2 = Add(b);
  Add(a);
  TAccountMapping m;
  m.UpdateAccountMapping(list, profile);
  ASSERT_EQ(m.Groups().size(), 1);
  EXPECT_EQ(m.Groups()[0].Caption, QStringLiteral("Savings:123"));
  // The transaction of the second account is moved to the first, so the first then counts all
  // three. The caption keeps the spelling met first.
  EXPECT_EQ(t2->Account(), a);
  EXPECT_EQ(a->TransactionCount(), 3);
  EXPECT_EQ(a->TargetAccountID(), QStringLiteral("123"));
}

TEST_F(AccountMappingTest, AccountsWithoutNumberCountFrom1000001) {
  // Neither account has a number. The first states a type in words, "Credit Card", which becomes
  // CREDITCARD; the second states none and gets CHECKING.
  Add(Account(QStringLiteral("Card"), QString(), QStringLiteral("Credit Card")));
  Add(Account(QStringLiteral("Main"), QString()));
  TAccountMapping m;
  m.UpdateAccountMapping(list, profile);
  ASSERT_EQ(m.Groups().size(), 2);
  // The boxes stay empty; the numbers written instead count up.
  EXPECT_EQ(m.Groups()[0].AccountID, QString());
  // DefaultID keeps the counted number apart from the empty AccountID, so a number made up here
  // can be told from one that was given.
  EXPECT_EQ(m.Groups()[0].DefaultID, QStringLiteral("1000001"));
  EXPECT_EQ(m.Groups()[0].Account->TargetAccountID(), QStringLiteral("1000001"));
  EXPECT_EQ(m.Groups()[0].AccountType, QStringLiteral("CREDITCARD"));
  EXPECT_EQ(m.Groups()[1].DefaultID, QStringLiteral("1000002"));
  EXPECT_EQ(m.Groups()[1].Account->TargetAccountID(), QStringLiteral("1000002"));
  EXPECT_EQ(m.Groups()[1].AccountType, QStringLiteral("CHECKING"));
  EXPECT_EQ(m.Groups()[1].Account->TargetAccountRawType(), QStringLiteral("CHECKING"));
}

TEST_F(AccountMappingTest, RememberedChoicesThenProfileWin) {
  TParsedAccount *a = Account(QStringLiteral("Main"), QString());
  Add(a);
  TAccountMapping m;
  // Each choice is stored as a kind, the account's label and the value, in the form
  // "TYPE:label=value" or "ID:label=value".
  m.MemorizedAccountMapping = {QStringLiteral("TYPE:Main=SAVINGS"),
                               QStringLiteral("ID:Main=777777")};
  m.UpdateAccountMapping(list, profile);
  EXPECT_EQ(m.Groups()[0].AccountType, QStringLiteral("SAVINGS"));
  EXPECT_EQ(a->TargetAccountID(), QStringLiteral("777777"));
  EXPECT_EQ(m.Groups()[0].IdOrigin, TAccountIdOrigin::Remembered);

  // The same transactions are mapped a second time, now with a profile that sets number and type.
  // The type is written in small letters there and must come out in capitals.
  m.Clear();
  profile.OutputAccountID = QStringLiteral("555555");
  profile.OutputAccountOFXType = QStringLiteral("creditline");
  m.UpdateAccountMapping(list, profile);
  EXPECT_EQ(a->TargetAccountID(), QStringLiteral("555555"));
  EXPECT_EQ(a->TargetAccountRawType(), QStringLiteral("CREDITLINE"));
  EXPECT_EQ(m.Groups()[0].IdOrigin, TAccountIdOrigin::Profile);
}

// Choices made for an account follow its label when a later statement lists
// the accounts in another order.
TEST_F(AccountMappingTest, ChoicesFollowTheLabelNotThePosition) {
  const TOwnConversion conversion;
  TParsedAccount *first = Account(QStringLiteral("Main"), QString());
  // The equals sign in the label is deliberate: remembered choices are "key=value" texts, so the
  // label must survive being stored and found again.
  TParsedAccount *second = Account(QStringLiteral("Card=Visa"), QString());
  Add(first);
  Add(second);
  TAccountMapping m;
  m.UpdateAccountMapping(list, profile);
  // Both changes go to position 1, the card. In the next statement that position belongs to Main.
  m.MappingAccountChange(1, QStringLiteral("424242"));
  m.MappingAccountTypeChange(1, QStringLiteral("CREDITCARD"));
  const QStringList remembered = m.MemorizedAccountMapping;

  // The next statement lists the card first.
  owned.clear();
  list.clear();
  // The accounts are cleared after the transactions that refer to them, so that the next statement
  // starts with accounts of its own.
  TParsedAccount::ClearAccounts();
  TParsedAccount *card = Account(QStringLiteral("Card=Visa"), QString());
  TParsedAccount *main = Account(QStringLiteral("Main"), QString());
  Add(card);
  Add(main);
  TAccountMapping next;
  // A new mapping object gets nothing but the remembered choices, so any match must come through
  // them.
  next.MemorizedAccountMapping = remembered;
  next.UpdateAccountMapping(list, profile);
  EXPECT_EQ(card->TargetAccountID(), QStringLiteral("424242"));
  EXPECT_EQ(card->TargetAccountRawType(), QStringLiteral("CREDITCARD"));
  // "Main" had no choice of its own: it does not take the card's choice,
  // which was made at the position it now has.
  EXPECT_EQ(main->TargetAccountRawType(), QStringLiteral("CHECKING"));
  // The counted number follows the position: Main is second and gets 1000002, even though the card
  // has its own number and 1000001 is not used.
  EXPECT_EQ(main->TargetAccountID(), QStringLiteral("1000002"));
}

TEST_F(AccountMappingTest, EditsAreRememberedAndTypedNumbersMemorised) {
  TParsedAccount *a = Account(QStringLiteral("Main"), QString());
  Add(a);
  TAccountMapping m;
  // Ten numbers, 900000 to 900009, with 900000 at the front.
  for (int i = 0; i < 10; ++i)
    m.MemorizedAccounts.append(QString::number(900000 + i));
  m.UpdateAccountMapping(list, profile);
  // The spaces around a typed number are trimmed before it is used and memorised.
  m.MappingAccountChange(0, QStringLiteral(" 424242 "));
  m.MappingAccountTypeChange(0, QStringLiteral("SAVINGS"));
  EXPECT_EQ(a->TargetAccountID(), QStringLiteral("424242"));
  EXPECT_EQ(a->TargetAccountRawType(), QStringLiteral("SAVINGS"));
  // The key is asked for in small letters although the label is "Main": the search ignores case.
  EXPECT_EQ(FindMappingValue(m.MemorizedAccountMapping, QStringLiteral("type:main")),
            QStringLiteral("SAVINGS"));
  m.MemorizeAccountMapping();
  // The list stays at ten. The typed number goes to the front and the last one, 900009, drops out,
  // so 900008 is now at the end.
  ASSERT_EQ(m.MemorizedAccounts.size(), 10);
  EXPECT_EQ(m.MemorizedAccounts.first(), QStringLiteral("424242"));
  EXPECT_EQ(m.MemorizedAccounts.last(), QStringLiteral("900008"));
}

} // namespace
