// The account table of the output panel and the rename tables page.
#include "gui/AccountMappingPanel.h"
#include "gui/RenameTablesPage.h"

#include "app/AccountMapping.h"
#include "import/CSVConfig.h"
#include "infra/Translator.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>
#include <vector>

namespace {

// Builds accounts and transactions by hand, without a file. A test adds them, lets the mapping
// group them, and then refreshes a panel that shows the mapping.
class AccountPanelTest : public ::testing::Test {
protected:
  // Accounts are shared by the whole class, so they are cleared here to keep them out of the next
  // test. The transactions go first because they refer to those accounts.
  void TearDown() override {
    owned.clear();
    TParsedAccount::ClearAccounts();
  }
  // The test does not delete the account it gets; TearDown clears them all.
  TParsedAccount *Account(const QString &name, const QString &id) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountName(name);
    a->SetAccountID(id);
    return a;
  }
  // Gives the account one transaction, since the mapping finds accounts through the transaction
  // list. The raw pointers in list stay valid as owned grows, because only the unique_ptr objects
  // move, not the transactions.
  void Add(TParsedAccount *a) {
    owned.push_back(std::make_unique<TParsedTransaction>());
    owned.back()->SwitchAccount(a);
    list.append(owned.back().get());
  }
  QString Cell(const TAccountMappingPanel &p, int row, int column) {
    return p.Model()->index(row, column).data().toString();
  }
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  TCSVConfig profile;
  TAccountMapping mapping;
};

TEST_F(AccountPanelTest, OneRowPerLabelIgnoringCaseNumberedFrom1000001) {
  Add(Account(QStringLiteral("Savings"), QString()));
  Add(Account(QStringLiteral("SAVINGS"), QString()));
  Add(Account(QStringLiteral("Card"), QString()));
  // The mapping must be updated before the panel is refreshed, as the panel shows the mapping's
  // groups.
  mapping.UpdateAccountMapping(list, profile);
  TAccountMappingPanel panel(mapping);
  panel.Refresh();
  ASSERT_EQ(panel.Model()->rowCount(), 2);
  // The first spelling met is the one shown. SAVINGS joins that row and uses up no number, so Card
  // gets 1000002.
  EXPECT_EQ(Cell(panel, 0, 0), QStringLiteral("Savings"));
  EXPECT_EQ(Cell(panel, 0, 1), QStringLiteral("1000001"));
  EXPECT_EQ(Cell(panel, 1, 1), QStringLiteral("1000002"));
  EXPECT_EQ(Cell(panel, 1, 2), QStringLiteral("Checking"));
  // The same cell gives readable text for display and the OFX name for editing.
  EXPECT_EQ(panel.Model()->index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("CHECKING"));
}

// The account type shows in the window's language; the mapping keeps and
// remembers the OFX name.
TEST_F(AccountPanelTest, AccountTypeShownInTheLanguageKeptAsOFXName) {
  TParsedAccount *a = Account(QStringLiteral("Card"), QString());
  Add(a);
  mapping.UpdateAccountMapping(list, profile);
  TAccountMappingPanel panel(mapping);
  panel.Refresh();
  Translator().SetLanguage(QStringLiteral("de"));
  const QString shown = Cell(panel, 0, 2);
  ASSERT_TRUE(panel.Model()->setData(panel.Model()->index(0, 2), QStringLiteral("CREDITCARD"),
                                     Qt::EditRole));
  // The cell is read without another Refresh, so the model must translate at the moment of
  // reading.
  const QString card = Cell(panel, 0, 2);
  // The translator is shared by the whole program, so the default language is put back before the
  // results are compared.
  Translator().SetLanguage(QStringLiteral("default"));
  EXPECT_EQ(shown, QStringLiteral("Girokonto"));
  EXPECT_EQ(card, QStringLiteral("Kreditkarte"));
  EXPECT_EQ(a->TargetAccountRawType(), QStringLiteral("CREDITCARD"));
  // A remembered type is stored under "TYPE:" followed by the account's label.
  EXPECT_EQ(FindMappingValue(mapping.MemorizedAccountMapping, QStringLiteral("TYPE:Card")),
            QStringLiteral("CREDITCARD"));
  EXPECT_EQ(Cell(panel, 0, 2), QStringLiteral("Credit card"));
}

TEST_F(AccountPanelTest, EditsApplyAtOnceAndAreRememberedByLabel) {
  TParsedAccount *a = Account(QStringLiteral("Main"), QString());
  Add(a);
  mapping.UpdateAccountMapping(list, profile);
  TAccountMappingPanel panel(mapping);
  panel.Refresh();
  ASSERT_TRUE(
      panel.Model()->setData(panel.Model()->index(0, 1), QStringLiteral("424242"), Qt::EditRole));
  ASSERT_TRUE(
      panel.Model()->setData(panel.Model()->index(0, 2), QStringLiteral("SAVINGS"), Qt::EditRole));
  EXPECT_EQ(a->TargetAccountID(), QStringLiteral("424242"));
  EXPECT_EQ(a->TargetAccountRawType(), QStringLiteral("SAVINGS"));
  EXPECT_EQ(FindMappingValue(mapping.MemorizedAccountMapping, QStringLiteral("TYPE:Main")),
            QStringLiteral("SAVINGS"));
  // Looks for a line that names the label and has the new number as its value, without fixing how
  // the rest of the key is written.
  bool byLabel = false;
  for (const QString &line : mapping.MemorizedAccountMapping)
    byLabel = byLabel || (line.contains(QStringLiteral("Main")) &&
                          MappingValue(line) == QStringLiteral("424242"));
  EXPECT_TRUE(byLabel) << mapping.MemorizedAccountMapping.join(QLatin1Char('|')).toStdString();
  // The label is what remembered edits are found by, so its column cannot be edited.
  EXPECT_FALSE(panel.Model()->flags(panel.Model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(AccountPanelTest, ProfileNumberForEveryAccount) {
  Add(Account(QStringLiteral("One"), QStringLiteral("11")));
  Add(Account(QStringLiteral("Two"), QString()));
  // One number from the profile wins over both the account's own 11 and the generated number of
  // the account that has none.
  profile.OutputAccountID = QStringLiteral("555555");
  mapping.UpdateAccountMapping(list, profile);
  TAccountMappingPanel panel(mapping);
  panel.Refresh();
  ASSERT_EQ(panel.Model()->rowCount(), 2);
  EXPECT_EQ(Cell(panel, 0, 1), QStringLiteral("555555"));
  EXPECT_EQ(Cell(panel, 1, 1), QStringLiteral("555555"));
}

// A mis-mapped account column can make one account per row.
TEST_F(AccountPanelTest, ManyAccountsCreateNoWidgetEach) {
  Add(Account(QStringLiteral("A0"), QString()));
  mapping.UpdateAccountMapping(list, profile);
  TAccountMappingPanel panel(mapping);
  panel.resize(400, 300);
  panel.show();
  panel.Refresh();
  QApplication::processEvents();
  // The count is taken with one row shown and events processed, so widgets the panel makes for
  // itself are already included.
  const qsizetype widgets = panel.findChildren<QWidget *>().size();
  for (int i = 1; i < 100000; ++i)
    Add(Account(QStringLiteral("A%1").arg(i), QString()));
  // The list still holds A0, so clearing and mapping again gives 100000 accounts numbered from the
  // start. The last one gets 1000001 + 99999 = 1100000.
  mapping.Clear();
  mapping.UpdateAccountMapping(list, profile);
  panel.Refresh();
  QApplication::processEvents();
  ASSERT_EQ(panel.Model()->rowCount(), 100000);
  EXPECT_EQ(Cell(panel, 99999, 1), QStringLiteral("1100000"));
  // The widget count must be the same for 1 row and for 100000.
  EXPECT_EQ(panel.findChildren<QWidget *>().size(), widgets);
}

// --- Rename tables -----------------------------------------------------------

class RenamePageTest : public ::testing::Test {
protected:
  // Counts RulesChanged signals, so the tests can tell whether the rules would be applied again.
  void SetUp() override {
    page.resize(500, 600);
    page.show();
    QApplication::processEvents();
    QObject::connect(&page, &TRenameTablesPage::RulesChanged, [this] { ++reapplied; });
  }
  // Sends the key straight to the table's view, whichever widget has the focus. sendEvent returns
  // after the key is handled, so the result can be checked at once.
  void Key(int table, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(page.View(table), &press);
  }
  // The page works on this object directly, so edits show up here without a save. It is declared
  // before the page so that it exists first and outlives it.
  TRenameTables tables{{QStringLiteral("Shop=Grocer"), QStringLiteral("Fuel=Gas")}, {}, {}};
  TRenameTablesPage page{tables};
  int reapplied = 0;
};

TEST_F(RenamePageTest, DownOnLastRowAddsARowInsertToo) {
  QTableView *view = page.View(0);
  view->setCurrentIndex(view->model()->index(0, 0));
  // The first press only moves from row 0 to row 1. The second finds no row below and adds one.
  Key(0, Qt::Key_Down);
  EXPECT_EQ(tables.Payee.size(), 2);
  Key(0, Qt::Key_Down);
  EXPECT_EQ(tables.Payee.size(), 3);
  // A row not yet filled in is stored as a line with an empty key and an empty value.
  EXPECT_EQ(tables.Payee.last(), QStringLiteral("="));
  Key(2, Qt::Key_Insert);
  EXPECT_EQ(tables.Category.size(), 1);
}

TEST_F(RenamePageTest, DuplicateKeyRefusedVisibly) {
  TRenameTableModel *m = page.Model(0);
  const int row = m->AddRow();
  // Keys are compared without regard to case, so SHOP collides with the rule for Shop. The refused
  // row stays and takes another key below.
  EXPECT_FALSE(m->setData(m->index(row, 0), QStringLiteral("SHOP"), Qt::EditRole));
  EXPECT_TRUE(page.Notice()->isVisibleTo(&page));
  EXPECT_TRUE(page.Notice()->text().contains(QStringLiteral("SHOP")));
  EXPECT_TRUE(m->setData(m->index(row, 0), QStringLiteral("Bakery"), Qt::EditRole));
  EXPECT_TRUE(m->setData(m->index(row, 1), QStringLiteral("Baker"), Qt::EditRole));
  EXPECT_EQ(tables.Payee.last(), QStringLiteral("Bakery=Baker"));
}

// Any payee text is an input: one holding "=" is kept as typed.
TEST_F(RenamePageTest, InputWithEqualsIsKeptAsTyped) {
  TRenameTableModel *m = page.Model(0);
  const int row = m->AddRow();
  EXPECT_TRUE(m->setData(m->index(row, 0), QStringLiteral("SHOP=REF 99"), Qt::EditRole));
  EXPECT_TRUE(m->setData(m->index(row, 1), QStringLiteral("Ref shop"), Qt::EditRole));
  EXPECT_EQ(m->index(row, 0).data().toString(), QStringLiteral("SHOP=REF 99"));
  EXPECT_EQ(m->index(row, 1).data().toString(), QStringLiteral("Ref shop"));
  // The stored line has to be read with MappingKey and MappingValue. Splitting it at the first "="
  // would give the key SHOP.
  EXPECT_EQ(MappingKey(tables.Payee.last()), QStringLiteral("SHOP=REF 99"));
  EXPECT_EQ(MappingValue(tables.Payee.last()), QStringLiteral("Ref shop"));
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Shop"));
}

TEST_F(RenamePageTest, IncompleteRowsGoAtCleanup) {
  page.AddButton(1)->click();
  page.Model(0)->AddRow();
  // Removes the empty rows from both tables and leaves the complete rules in their order.
  page.Cleanup();
  EXPECT_EQ(tables.Payee, (QStringList{"Shop=Grocer", "Fuel=Gas"}));
  EXPECT_TRUE(tables.PayeeCategory.isEmpty());
  EXPECT_EQ(page.Model(0)->rowCount(), 2);
}

TEST_F(RenamePageTest, FilterShowsMatchingRows) {
  page.Filter(0)->setText(QStringLiteral("fu"));
  // The filter ignores case, so "fu" finds Fuel. Row 0 of the view is then the second rule of the
  // table: rows of a filtered view are not positions in tables.Payee.
  EXPECT_EQ(page.View(0)->model()->rowCount(), 1);
  EXPECT_EQ(page.View(0)->model()->index(0, 1).data().toString(), QStringLiteral("Gas"));
}

TEST_F(RenamePageTest, LeavingReappliesOnlyAfterAChange) {
  page.LeaveTable();
  EXPECT_EQ(reapplied, 0);
  TRenameTableModel *m = page.Model(0);
  // Writing the same text back changes nothing.
  EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("Grocer"), Qt::EditRole));
  page.LeaveTable();
  EXPECT_EQ(reapplied, 0);
  EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("Grocery"), Qt::EditRole));
  page.LeaveTable();
  EXPECT_EQ(reapplied, 1);
  // Leaving the table uses up the pending change, so leaving again without an edit sends no second
  // signal.
  page.LeaveTable();
  EXPECT_EQ(reapplied, 1);
}

} // namespace
