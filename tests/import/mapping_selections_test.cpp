// The mapping dialog's rows as data: selections from a config, the config
// read back, the profile-name rule and when saving asks before replacing.
#include "import/MappingSelections.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fourteen distinct names, handed out to the dialog roles by position. They must stay distinct,
// since a choice is found by name, and there must be at least as many as there are dialog roles,
// or FullyMapped would read past the end.
const QStringList kColumns{"Posted", "Text", "Value", "Out", "In",    "Payee", "Doc",
                           "Ref",    "Kind", "Acct",  "DC",  "Saldo", "Ccy",   "Cat"};

// Every dialog role mapped to its own column, in the order of the rows.
TCSVConfig FullyMapped() {
  TCSVConfig c;
  ResetCSVConfig(c);
  // ColumnOf returns a reference into the config, so the assignment writes the field that belongs
  // to the role.
  for (qsizetype i = 0; i < qsizetype(kMappingDialogRoles.size()); ++i)
    ColumnOf(c, kMappingDialogRoles[i]) = kColumns[i];
  return c;
}

TEST(MappingSelectionsTest, RowsCarryTheirRoleInDialogOrder) {
  const TMappingSelections s = SelectionsFromConfig(FullyMapped(), kColumns);
  ASSERT_EQ(s.Roles.size(), qsizetype(kMappingDialogRoles.size()));
  for (qsizetype i = 0; i < s.Roles.size(); ++i) {
    EXPECT_EQ(s.Roles[i].Role, kMappingDialogRoles[i]);
    // Choice 0 stands for "Do not use", so column i of the list is choice i + 1: "Posted" at index
    // 0 is choice 1.
    EXPECT_EQ(s.Roles[i].Choice, i + 1);
  }
}

// ConfigFromSelections writes into a config that already exists instead of building a new one. The
// bank ID set here must therefore survive, while account type and currency pass through their own
// lists.
TEST(MappingSelectionsTest, RoundTripKeepsEveryRoleAndLeavesOtherFields) {
  TCSVConfig c = FullyMapped();
  c.CategoryField = QStringLiteral("Cat");
  c.OutputAccountOFXType = QStringLiteral("CREDITCARD");
  c.OutputCurrency = QStringLiteral("EUR");
  c.OutputBankID = QStringLiteral("123");
  TCSVConfig back = c;
  ConfigFromSelections(SelectionsFromConfig(c, kColumns), back);
  for (const TColumnRole role : kMappingDialogRoles)
    EXPECT_EQ(ColumnOf(back, role), ColumnOf(c, role)) << ColumnRoleProfileKey(role).toStdString();
  EXPECT_EQ(back.CategoryField, QStringLiteral("Cat"));
  EXPECT_EQ(back.OutputAccountOFXType, QStringLiteral("CREDITCARD"));
  EXPECT_EQ(back.OutputCurrency, QStringLiteral("EUR"));
  EXPECT_EQ(back.OutputBankID, QStringLiteral("123"));
}

// A profile's withdrawn currency code is offered as stored and saved back
// unchanged; the list for new choices holds each code once and no
// withdrawn one.
TEST(MappingSelectionsTest, StoredWithdrawnCurrencyStays) {
  TCSVConfig c = FullyMapped();
  c.OutputCurrency = QStringLiteral("BYR");
  const TMappingSelections s = SelectionsFromConfig(c, kColumns);
  // Currency is an index into CurrencyItems, so the stored code has to be in the list to be
  // selectable at all.
  EXPECT_EQ(s.CurrencyItems.value(s.Currency), QStringLiteral("BYR"));
  EXPECT_EQ(s.CurrencyItems.count(QStringLiteral("AUD")), 1);
  TCSVConfig back = c;
  ConfigFromSelections(s, back);
  EXPECT_EQ(back.OutputCurrency, QStringLiteral("BYR"));
  // The withdrawn code was listed only because the config held it; with EUR stored, the list no
  // longer offers it.
  c.OutputCurrency = QStringLiteral("EUR");
  EXPECT_FALSE(SelectionsFromConfig(c, kColumns).CurrencyItems.contains(QStringLiteral("BYR")));
}

// Currency and category have rows of their own; any other role the
// mapping names (a quantity column) gets a row after them, so that what Save
// writes is what the dialog shows.
TEST(MappingSelectionsTest, EveryRoleTheMappingNamesHasARow) {
  TCSVConfig c = FullyMapped();
  c.QuantityField = QStringLiteral("Units");
  // "Units" goes after the fourteen names and becomes column 15. Choices count from 1, so the last
  // row's choice equals columns.size().
  const QStringList columns = kColumns + QStringList{"Units"};
  const TMappingSelections s = SelectionsFromConfig(c, columns);
  QList<TColumnRole> roles;
  for (const TMappingRoleRow &row : s.Roles)
    roles.append(row.Role);
  EXPECT_TRUE(roles.contains(TColumnRole::Currency));
  EXPECT_TRUE(roles.contains(TColumnRole::Category));
  // One extra row and no more: roles that are neither in the fixed list nor mapped must not show
  // up.
  ASSERT_EQ(roles.size(), qsizetype(kMappingDialogRoles.size()) + 1);
  EXPECT_EQ(roles.last(), TColumnRole::Quantity);
  EXPECT_EQ(s.Roles.last().Choice, columns.size());
  TMappingSelections changed = s;
  changed.Roles.last().Choice = 0; // "Do not use"
  TCSVConfig back = c;
  ConfigFromSelections(changed, back);
  // Choice 0 clears the field even though back started with "Units" in it, while the untouched
  // currency row keeps its column.
  EXPECT_TRUE(back.QuantityField.isEmpty());
  EXPECT_EQ(back.CurrencyField, QStringLiteral("Ccy"));
}

// Entry 0 of both lists is the empty "as detected" entry, and a config without an account type or
// currency selects it.
TEST(MappingSelectionsTest, AsDetectedEntriesReadBackEmpty) {
  TCSVConfig c;
  ResetCSVConfig(c);
  const TMappingSelections s = SelectionsFromConfig(c, kColumns);
  EXPECT_EQ(s.AccountType, 0);
  EXPECT_EQ(s.Currency, 0);
  EXPECT_TRUE(s.AccountTypeItems.first().isEmpty());
  EXPECT_TRUE(s.CurrencyItems.first().isEmpty());
  EXPECT_TRUE(s.AccountTypeItems.contains(QStringLiteral("CHECKING")));
  TCSVConfig back = c;
  // Filled with other values first, so the test shows that entry 0 overwrites a stored value with
  // an empty one and does not merely leave it alone.
  back.OutputAccountOFXType = QStringLiteral("X");
  back.OutputCurrency = QStringLiteral("Y");
  ConfigFromSelections(s, back);
  EXPECT_TRUE(back.OutputAccountOFXType.isEmpty());
  EXPECT_TRUE(back.OutputCurrency.isEmpty());
}

// A profile may name a column that the current file lacks. The row keeps the name for display, but
// reading the selections back drops it. "Text" is the second column, hence choice 2.
TEST(MappingSelectionsTest, MissingColumnIsReportedAndDropped) {
  TCSVConfig c;
  ResetCSVConfig(c);
  c.DateField = QStringLiteral("Booking date");
  c.MemoField = QStringLiteral("Text");
  const TMappingSelections s = SelectionsFromConfig(c, kColumns);
  EXPECT_EQ(s.Roles[0].Choice, kMissingColumn);
  EXPECT_EQ(s.Roles[0].MissingColumn, QStringLiteral("Booking date"));
  EXPECT_EQ(s.Roles[1].Choice, 2);
  EXPECT_TRUE(s.Roles[1].MissingColumn.isEmpty());
  TCSVConfig back = c;
  ConfigFromSelections(s, back);
  EXPECT_TRUE(back.DateField.isEmpty());
  EXPECT_EQ(back.MemoField, QStringLiteral("Text"));
}

// With an empty column list no stored name can be found, so reading the selections back empties
// each dialog role. The config is both source and target here, which works because the selections
// are taken before it is written.
TEST(MappingSelectionsTest, NoColumnsClearsEveryRoleShown) {
  TCSVConfig c = FullyMapped();
  TMappingSelections s = SelectionsFromConfig(c, {});
  ConfigFromSelections(s, c);
  for (const TColumnRole role : kMappingDialogRoles)
    EXPECT_TRUE(ColumnOf(c, role).isEmpty());
}

struct NameCase {
  const char *name;
  QString text;
  TProfileNameProblem problem;
};

class SaveNameTest : public ::testing::TestWithParam<NameCase> {};

// Blanks alone count as an empty name, while a path separator, ".." or a control character makes a
// name invalid. A blank inside a name, as in "Bank 1", is allowed.
TEST_P(SaveNameTest, SaveEnabledOnlyForValidName) {
  EXPECT_EQ(CheckCSVProfileName(GetParam().text), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest,
                         ::testing::Values(NameCase{"Empty", "", TProfileNameProblem::Empty},
                                           NameCase{"Blanks", "  ", TProfileNameProblem::Empty},
                                           NameCase{"Slash", "a/b", TProfileNameProblem::Invalid},
                                           NameCase{"DotDot", "..", TProfileNameProblem::Invalid},
                                           NameCase{"Tab", "a\tb", TProfileNameProblem::Invalid},
                                           NameCase{"Valid", "Bank 1", TProfileNameProblem::None}),
                         CaseName());

// The last argument is the name of the profile being edited, empty when there is none. Replacing
// that same profile needs no question; replacing a different existing one does.
TEST(MappingSelectionsTest, OverwriteAskedOnlyForAnotherExistingProfile) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  TCSVConfig c;
  ResetCSVConfig(c);
  ASSERT_TRUE(SaveCSVProfile(folder, QStringLiteral("Bank"), c));
  EXPECT_FALSE(SaveOverwritesOtherProfile(folder, QStringLiteral("New"), QString()));
  EXPECT_FALSE(SaveOverwritesOtherProfile(folder, QStringLiteral("Bank"), QStringLiteral("Bank")));
  // "bank " still means the edited "Bank": outer blanks and letter case are ignored, so no
  // question is asked.
  EXPECT_FALSE(SaveOverwritesOtherProfile(folder, QStringLiteral("bank "), QStringLiteral("Bank")));
  EXPECT_TRUE(SaveOverwritesOtherProfile(folder, QStringLiteral("Bank"), QString()));
  // "BANK" must be found as the existing "Bank" even where file names are case-sensitive, and
  // since "Other" is being edited, the save asks first.
  EXPECT_TRUE(SaveOverwritesOtherProfile(folder, QStringLiteral("BANK"), QStringLiteral("Other")));
}

} // namespace
