/*
 * Exercises accounts, the transactions attached to them, and the order in which transactions are
 * written. Accounts sit in a registry shared by the whole process, where they are created, looked
 * up by label and cleared through static calls, while transactions belong to the test. Attaching
 * links both sides: the transaction reads bank and currency details through its account, and the
 * account keeps the transaction list and its date range. Renaming, redating or destroying either
 * side must therefore show up on the other, which is what most tests check by changing one object
 * and reading its partner.
 */
#include "model/ParsedTransaction.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every test starts from an empty account registry; transactions are owned by
// the test, as the main window's list owns them.
class AccountFixture : public ::testing::Test, protected TOwnConversion {
protected:
  // Destroys the transactions while the rest of the fixture is still whole. A dying transaction
  // removes itself from its account, so that account must either still exist or have cleared the
  // link.
  void TearDown() override { owned.clear(); }
  // The returned pointer is borrowed from the owned list. It stays valid as the vector grows,
  // because only the unique_ptr moves, not the transaction. The default date 0 means undated, and
  // no account is attached yet.
  TParsedTransaction *NewTransaction(int row = 0, TDateTime date = 0) {
    owned.push_back(std::make_unique<TParsedTransaction>());
    owned.back()->SetRow(row);
    owned.back()->SetDate(date);
    return owned.back().get();
  }
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
};

// Create takes no label, so name and ID are set afterwards and the account is findable under its
// final label only after both calls. The registry keeps the account; ClearAccounts destroys it.
TParsedAccount *NamedAccount(const QString &name, const QString &id) {
  TParsedAccount *a = TParsedAccount::Create();
  a->SetAccountName(name);
  a->SetAccountID(id);
  return a;
}

} // namespace

TEST_F(AccountFixture, RawTypeSettersTrimAndRecomputeTypes) {
  TParsedAccount *a = TParsedAccount::Create();
  a->SetAccountRawType(QStringLiteral("  Credit Card \t"));
  EXPECT_EQ(a->AccountRawType(), QStringLiteral("Credit Card"));
  EXPECT_EQ(a->AccountType(), atCreditCard);
  EXPECT_EQ(a->FinalAccountType(), atCreditCard);
  a->SetTargetAccountRawType(QStringLiteral(" SAVINGS "));
  EXPECT_EQ(a->TargetAccountRawType(), QStringLiteral("SAVINGS"));
  EXPECT_EQ(a->TargetAccountType(), atSaving);
  EXPECT_EQ(a->FinalAccountType(), atSaving);
  // The target type wins while there is one. Clearing it must bring back atCreditCard, so setting
  // a target may not overwrite the type derived from the account's own raw text.
  a->SetTargetAccountRawType(QString());
  EXPECT_EQ(a->FinalAccountType(), atCreditCard);
}

// --- Labels and lookup ---

struct LabelCase {
  const char *name;
  QString accountName, id, rawType, expected;
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, BuildsLabel) {
  const LabelCase &c = GetParam();
  EXPECT_EQ(TParsedAccount::GetAccountLabel(c.accountName, c.id, c.rawType), c.expected);
}

// Name and ID are joined by a colon when both are present, and either one stands alone otherwise.
// The raw type is used only when both are empty, so "X" is ignored in IdOnly and NameOnly; with
// nothing at all the label is "Default".
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelTest,
    ::testing::Values(
        LabelCase{"NameAndId", QStringLiteral("Savings"), QStringLiteral("123"),
                  QStringLiteral("SAVING"), QStringLiteral("Savings:123")},
        LabelCase{"IdOnly", {}, QStringLiteral("123"), QStringLiteral("X"), QStringLiteral("123")},
        LabelCase{
            "NameOnly", QStringLiteral("Main"), {}, QStringLiteral("X"), QStringLiteral("Main")},
        LabelCase{"RawTypeOnly", {}, {}, QStringLiteral("VISA"), QStringLiteral("VISA")},
        LabelCase{"Nothing", {}, {}, {}, QStringLiteral("Default")}),
    CaseName());

TEST_F(AccountFixture, LookupIsCaseSensitiveAndFirstInCreationOrder) {
  TParsedAccount *savings = NamedAccount(QStringLiteral("Savings"), QStringLiteral("123"));
  EXPECT_EQ(TParsedAccount::FindOrCreateAccount(QStringLiteral("Savings:123")), savings);
  // No label matches in this case, so an account is created. It does not take over the text
  // searched for: its label stays "Default" until the caller sets name and ID.
  TParsedAccount *lower = TParsedAccount::FindOrCreateAccount(QStringLiteral("savings:123"));
  EXPECT_NE(lower, savings);
  EXPECT_EQ(lower->AccountLabel(), QStringLiteral("Default"));
  // A later account taking the same label does not shadow the first one.
  lower->SetAccountName(QStringLiteral("Savings"));
  lower->SetAccountID(QStringLiteral("123"));
  EXPECT_EQ(TParsedAccount::FindOrCreateAccount(QStringLiteral("Savings:123")), savings);
  // Renaming the first hands the label to the second.
  savings->SetAccountID(QStringLiteral("999"));
  EXPECT_EQ(TParsedAccount::FindOrCreateAccount(QStringLiteral("Savings:123")), lower);
  EXPECT_EQ(TParsedAccount::FindOrCreateAccount(QStringLiteral("Savings:999")), savings);
  // Deleting an account directly must also take it out of the registry and the label index.
  // Otherwise the next lookup would return a dangling pointer instead of creating a fresh account.
  delete lower;
  EXPECT_EQ(TParsedAccount::AccountCount(), 1);
  TParsedAccount *fresh = TParsedAccount::FindOrCreateAccount(QStringLiteral("Savings:123"));
  EXPECT_EQ(fresh->AccountLabel(), QStringLiteral("Default"));
  EXPECT_EQ(TParsedAccount::AccountCount(), 2);
}

// The last label found is remembered; every change of the index (renaming,
// creating, clearing) must be seen by the next lookup.
TEST_F(AccountFixture, RepeatedLookupsFollowTheIndex) {
  const auto find = [](const char *label) {
    return TParsedAccount::FindOrCreateAccount(QString::fromUtf8(label));
  };
  TParsedAccount *current = NamedAccount(QStringLiteral("Main"), {});
  EXPECT_EQ(find("Main"), current);
  EXPECT_EQ(find("Main"), current);
  // A new account is indexed under its own empty label, so asking again
  // creates another.
  TParsedAccount *other = find("Other");
  EXPECT_NE(find("Other"), other);
  // The three are current, other and the account made by the second search for "Other".
  EXPECT_EQ(TParsedAccount::AccountCount(), 3);
  current->SetAccountName(QStringLiteral("Renamed"));
  EXPECT_EQ(find("Renamed"), current);
  // After the renaming nothing is labelled "Main", so a remembered match for that label must not
  // be returned; a new account appears and is then given the name.
  TParsedAccount *second = find("Main");
  EXPECT_NE(second, current);
  second->SetAccountName(QStringLiteral("Main"));
  EXPECT_EQ(find("Main"), second);
  // From here on current, other and second point to destroyed accounts, so only counts and new
  // lookups are used. A remembered "Main" has to be forgotten as well.
  TParsedAccount::ClearAccounts();
  EXPECT_EQ(TParsedAccount::AccountCount(), 0);
  EXPECT_EQ(find("Main")->AccountLabel(), QStringLiteral("Default"));
  EXPECT_EQ(TParsedAccount::AccountCount(), 1);
}

TEST_F(AccountFixture, RowsWithoutAccountShareTheDefaultAccount) {
  TParsedTransaction *a = NewTransaction(1);
  TParsedTransaction *b = NewTransaction(2);
  // Three empty parts give "Default", which is also the label of an account with nothing set. The
  // first assignment therefore creates an account that the second one finds, unlike a search for
  // "Other", which creates one each time.
  const QString label = TParsedAccount::GetAccountLabel({}, {}, {});
  TParsedAccount *first = a->AssignAccount(label);
  EXPECT_EQ(b->AssignAccount(label), first);
  EXPECT_EQ(TParsedAccount::AccountCount(), 1);
  EXPECT_EQ(first->Transactions(), (QList<TParsedTransaction *>{a, b}));
  EXPECT_TRUE(a->Touched());
}

TEST_F(AccountFixture, ListIdsFollowCreationOrderAfterClearing) {
  // Uses up a number before clearing, so the expected 10000001 below shows that ClearAccounts
  // restarts the numbering.
  TParsedAccount::Create();
  TParsedAccount::ClearAccounts();
  std::vector<TParsedAccount *> accounts;
  for (int i = 0; i < 12; ++i)
    accounts.push_back(TParsedAccount::Create());
  // The prefix is 10000000 plus the creation number, so the twelfth account gets 10000012. The
  // fixed width makes plain string comparison follow creation order; unpadded, "10" would sort
  // before "2".
  EXPECT_TRUE(accounts[0]->ListID().startsWith(QStringLiteral("10000001-")));
  EXPECT_TRUE(accounts[11]->ListID().startsWith(QStringLiteral("10000012-")));
  for (size_t i = 1; i < accounts.size(); ++i)
    EXPECT_LT(accounts[i - 1]->ListID(), accounts[i]->ListID());
  // Destroying one account does not let a later one repeat an earlier key.
  delete accounts[0];
  // The number comes from a running counter, not from the registry size: eleven accounts are left
  // at this point, yet the next is the thirteenth created.
  TParsedAccount *later = TParsedAccount::Create();
  EXPECT_TRUE(later->ListID().startsWith(QStringLiteral("10000013-")));
  EXPECT_EQ(TParsedAccount::Accounts().size(), 12);
}

// --- Attaching, detaching, ownership ---

TEST_F(AccountFixture, AttachIgnoresDuplicatesAndMovesBetweenAccounts) {
  TParsedAccount *a = TParsedAccount::Create();
  TParsedAccount *b = NamedAccount(QStringLiteral("B"), {});
  TParsedTransaction *t = NewTransaction(1, 100);
  TParsedTransaction *u = NewTransaction(2, 101);
  a->AddTransaction(t);
  a->AddTransaction(u);
  // Adding a transaction twice neither lists it again nor moves it to the end.
  a->AddTransaction(t);
  EXPECT_EQ(a->Transactions(), (QList<TParsedTransaction *>{t, u}));
  EXPECT_EQ(t->SwitchAccount(b), b);
  EXPECT_EQ(t->Account(), b);
  EXPECT_EQ(a->Transactions(), (QList<TParsedTransaction *>{u}));
  // Adding directly to another account also leaves the previous one.
  a->AddTransaction(t);
  // The transaction left b by itself and joined a at the end of the list, so the order is now u, t
  // and not the original t, u.
  EXPECT_EQ(b->TransactionCount(), 0);
  EXPECT_EQ(a->Transactions(), (QList<TParsedTransaction *>{u, t}));
  // A null account is refused: the call returns null and the transaction stays where it was, so
  // this is not a way to detach it.
  EXPECT_EQ(t->SwitchAccount(nullptr), nullptr);
  EXPECT_EQ(t->Account(), a);
  b->RemoveTransaction(t); // not in b: nothing happens
  EXPECT_EQ(t->Account(), a);
}

TEST_F(AccountFixture, AccountReadsComeFromAccount) {
  TParsedTransaction *t = NewTransaction();
  EXPECT_EQ(t->Currency(), QString());
  EXPECT_EQ(t->FinalAccountType(), 0);
  // The details are set after the assignment, and the new name and ID also change the label. The
  // transaction still sees them all, since it follows a link to the account rather than copied
  // values or the label.
  TParsedAccount *a = t->AssignAccount(QStringLiteral("Default"));
  a->SetCurrency(QStringLiteral("EUR"));
  a->SetBankID(QStringLiteral("021000021"));
  a->SetAccountRawType(QStringLiteral("Checking"));
  a->SetAccountName(QStringLiteral("Main"));
  a->SetAccountID(QStringLiteral("42"));
  EXPECT_EQ(t->Currency(), QStringLiteral("EUR"));
  EXPECT_EQ(t->BankID(), QStringLiteral("021000021"));
  EXPECT_EQ(t->AccountRawType(), QStringLiteral("Checking"));
  EXPECT_EQ(t->AccountName(), QStringLiteral("Main"));
  EXPECT_EQ(t->AccountID(), QStringLiteral("42"));
  EXPECT_EQ(t->FinalAccountType(), atChecking);
}

TEST_F(AccountFixture, DestroyingAccountDetachesAndDestroyingTransactionLeaves) {
  TParsedAccount *a = TParsedAccount::Create();
  // Held in local pointers instead of the owned list, so each can be destroyed at a chosen moment.
  auto t = std::make_unique<TParsedTransaction>();
  auto u = std::make_unique<TParsedTransaction>();
  t->SetDate(10);
  u->SetDate(20);
  t->SwitchAccount(a);
  u->SwitchAccount(a);
  // Destroying the transaction dated 10 takes it out of the list and narrows the range, so the
  // minimum rises to 20.
  t.reset();
  EXPECT_EQ(a->Transactions(), (QList<TParsedTransaction *>{u.get()}));
  EXPECT_EQ(a->MinDate(), 20);
  // The transaction u outlives its account here, so the account's destruction has to reset the
  // link to null.
  TParsedAccount::ClearAccounts();
  EXPECT_EQ(u->Account(), nullptr);
  EXPECT_EQ(TParsedAccount::AccountCount(), 0);
  u.reset(); // must not touch the destroyed account
}

TEST_F(AccountFixture, DetachingHalfOfManyTransactionsKeepsCountOrderAndDateRange) {
  // With this many transactions, a front-to-back search of the list for each detach would add up
  // to billions of comparisons.
  constexpr int kCount = 200000;
  TParsedAccount *a = TParsedAccount::Create();
  for (int i = 0; i < kCount; ++i)
    NewTransaction(i + 1, 40000 + i % 364)->SwitchAccount(a);
  EXPECT_EQ(a->TransactionCount(), kCount);
  EXPECT_EQ(a->MinDate(), 40000);
  EXPECT_EQ(a->MaxDate(), 40363);
  // Destroy every other transaction, then the rest, reading the range between.
  for (int i = 0; i < kCount; i += 2)
    owned[static_cast<size_t>(i)].reset();
  EXPECT_EQ(a->TransactionCount(), kCount / 2);
  EXPECT_EQ(a->Transactions().first()->Row(), 2);
  EXPECT_EQ(a->Transactions().last()->Row(), kCount);
  EXPECT_EQ(a->MinDate(), 40001);
  owned.clear();
  EXPECT_EQ(a->TransactionCount(), 0);
  EXPECT_EQ(a->MinDate(), 0);
  EXPECT_EQ(a->MaxDate(), 0);
}

// --- Date range ---

namespace {
enum TRangeOp { roAdd, roRemove, roRedate };
// The index picks one of the four transactions the test prepares, so it must lie from 0 to 3. A
// removal ignores the value.
struct RangeStep {
  TRangeOp op;
  int index;       // which transaction
  TDateTime value; // date for roAdd and roRedate
};
} // namespace

struct DateRangeCase {
  const char *name;
  std::vector<RangeStep> steps;
  TDateTime minDate, maxDate;
};

class DateRangeTest : public AccountFixture, public ::testing::WithParamInterface<DateRangeCase> {};

TEST_P(DateRangeTest, TracksDatedTransactions) {
  TParsedAccount *a = TParsedAccount::Create();
  std::vector<TParsedTransaction *> ts;
  for (int i = 0; i < 4; ++i)
    ts.push_back(NewTransaction(i + 1));
  for (const RangeStep &s : GetParam().steps) {
    TParsedTransaction *t = ts[static_cast<size_t>(s.index)];
    switch (s.op) {
    case roAdd:
      // The date is set before attaching, so AddTransaction meets it in its final form. A redate
      // instead changes a transaction that may already be attached, and the account has to notice
      // through SetDate.
      t->SetDate(s.value);
      a->AddTransaction(t);
      break;
    case roRemove:
      a->RemoveTransaction(t);
      break;
    case roRedate:
      t->SetDate(s.value);
      break;
    }
  }
  EXPECT_EQ(a->MinDate(), GetParam().minDate);
  EXPECT_EQ(a->MaxDate(), GetParam().maxDate);
}

// Date 0 means undated and must not become the minimum: 50, 60 and 0 give 50 to 60. In
// RedateNarrows, moving 50 to 56 leaves 56, 55 and 60, so the minimum is 55. After a removal,
// redating to 10 must no longer reach the former account.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRangeTest,
    ::testing::Values(
        DateRangeCase{"Empty", {}, 0, 0},
        DateRangeCase{"Widens", {{roAdd, 0, 50}, {roAdd, 1, 40}, {roAdd, 2, 60}}, 40, 60},
        DateRangeCase{
            "UndatedLastIgnored", {{roAdd, 0, 50}, {roAdd, 1, 60}, {roAdd, 2, 0}}, 50, 60},
        DateRangeCase{
            "UndatedFirstIgnored", {{roAdd, 0, 0}, {roAdd, 1, 60}, {roAdd, 2, 50}}, 50, 60},
        DateRangeCase{"OnlyUndated", {{roAdd, 0, 0}}, 0, 0},
        DateRangeCase{"RedateWidens", {{roAdd, 0, 50}, {roAdd, 1, 0}, {roRedate, 1, 70}}, 50, 70},
        DateRangeCase{"RedateNarrows",
                      {{roAdd, 0, 50}, {roAdd, 1, 55}, {roAdd, 2, 60}, {roRedate, 0, 56}},
                      55,
                      60},
        DateRangeCase{"RedateToNoDate", {{roAdd, 0, 50}, {roAdd, 1, 60}, {roRedate, 1, 0}}, 50, 50},
        DateRangeCase{"RemoveNarrows",
                      {{roAdd, 0, 50}, {roAdd, 1, 55}, {roAdd, 2, 60}, {roRemove, 2, 0}},
                      50,
                      55},
        DateRangeCase{"RemoveLast", {{roAdd, 0, 50}, {roRemove, 0, 0}}, 0, 0},
        DateRangeCase{"RemovedTransactionRedatedLater",
                      {{roAdd, 0, 50}, {roAdd, 1, 60}, {roRemove, 1, 0}, {roRedate, 1, 10}},
                      50,
                      50}),
    CaseName());

// --- Order for writing ---

TEST_F(AccountFixture, WriteOrderKeepsAccountsInCreationOrderThenDayThenRow) {
  TParsedAccount *first = NamedAccount(QStringLiteral("First"), {});
  TParsedAccount *second = NamedAccount(QStringLiteral("Second"), {});
  // The whole part of the number is the day and the fraction is the time, here 13:00.
  const TDateTime day = 45000 + 13.0 / 24;
  TParsedTransaction *s1 = NewTransaction(1, day - 30); // later account, earlier date
  TParsedTransaction *f1 = NewTransaction(2, day + 1);
  TParsedTransaction *f2 = NewTransaction(3, day);
  TParsedTransaction *f3 = NewTransaction(4, std::floor(day) + 0.1); // same day, earlier time
  TParsedTransaction *f0 = NewTransaction(5, day - 1);
  s1->SwitchAccount(second);
  for (TParsedTransaction *t : {f1, f2, f3, f0})
    t->SwitchAccount(first);
  QList<TParsedTransaction *> list{s1, f1, f3, f2, f0};
  SortTransactionsForWriting(list);
  // Within First, f0 comes a day earlier. f2 and f3 share a day, so row 3 precedes row 4 although
  // f3 has the earlier time, and f1 follows a day later. s1 comes last despite being 30 days
  // older, because its account was created second.
  EXPECT_EQ(list, (QList<TParsedTransaction *>{f0, f2, f3, f1, s1}));
  EXPECT_LT(CompareTransactionsForWriting(f2, f3), 0);
  EXPECT_GT(CompareTransactionsForWriting(s1, f0), 0);
  EXPECT_EQ(CompareTransactionsForWriting(f1, f1), 0);
}

// The sort gathers keys once; its order must be that of a stable sort by the
// comparison, ties (same account, day and row) kept in list order, and a list
// already in order must stay as it is.
TEST_F(AccountFixture, WriteOrderEqualsStableSortByTheComparison) {
  TParsedAccount *accounts[] = {NamedAccount(QStringLiteral("A"), {}),
                                NamedAccount(QStringLiteral("B"), {}),
                                NamedAccount(QStringLiteral("C"), {})};
  QList<TParsedTransaction *> list;
  for (int i = 0; i < 600; ++i) {
    // Repeating rows, days with times, and a few rows without an account.
    TParsedTransaction *t = NewTransaction(i % 7, 45000 + (i * 37 % 11) + (i % 3) * 0.25);
    // Every fiftieth transaction, twelve in all, stays without an account, so both the comparison
    // and the sort have to cope with a null account.
    if (i % 50 != 0)
      t->SwitchAccount(accounts[(i * 13) % 3]);
    list.append(t);
  }
  QList<TParsedTransaction *> expected = list;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const TParsedTransaction *a, const TParsedTransaction *b) {
                     // The comparison returns a signed number, while std::stable_sort needs a
                     // strict less-than, so a tie must give false.
                     return CompareTransactionsForWriting(a, b) < 0;
                   });
  SortTransactionsForWriting(list);
  EXPECT_EQ(list, expected);
  SortTransactionsForWriting(list);
  EXPECT_EQ(list, expected);
}
