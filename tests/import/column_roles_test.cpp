// The column-role table: each role pairs with its own record field, profile
// key and, for the mapping dialog's rows, its caption and language key.
#include "import/ColumnRoles.h"

#include "TestUtil.h"

#include <set>

namespace {

struct DialogRowCase {
  const char *name;
  TColumnRole role;
  // A pointer to a member of TCSVConfig, so the test compares which field a role uses, not what
  // that field contains.
  TColumnField field;
  QString profileKey;
  QString caption;
  // 0 is expected for Debit and Credit, which have a caption but no language key.
  int captionKey;
};

class DialogRowTest : public ::testing::TestWithParam<DialogRowCase> {};

// Four separate lookups must agree on one role. A row shifted in any of them shows up as a
// mismatch.
TEST_P(DialogRowTest, PairsFieldKeyAndCaption) {
  const DialogRowCase &c = GetParam();
  EXPECT_EQ(ColumnRoleField(c.role), c.field);
  EXPECT_EQ(ColumnRoleProfileKey(c.role), c.profileKey);
  EXPECT_EQ(ColumnRoleCaption(c.role), c.caption);
  EXPECT_EQ(ColumnRoleCaptionKey(c.role), c.captionKey);
}

// Keys and captions are spelled out instead of being taken from the table, so a change there fails
// here. The test name may differ from the role: "Indicator" stands for ColumnType.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogRowTest,
    ::testing::Values(
        DialogRowCase{"Date", TColumnRole::Date, &TCSVConfig::DateField, "DATE", "Date", 10019},
        DialogRowCase{"Memo", TColumnRole::Memo, &TCSVConfig::MemoField, "MEMO", "Memo", 10073},
        DialogRowCase{"Amount", TColumnRole::Amount, &TCSVConfig::AmountField, "AMOUNT", "Amount",
                      10022},
        DialogRowCase{"Debit", TColumnRole::AmountOut, &TCSVConfig::AmountOutField, "OUT", "Debit",
                      0},
        DialogRowCase{"Credit", TColumnRole::AmountIn, &TCSVConfig::AmountInField, "IN", "Credit",
                      0},
        DialogRowCase{"Payee", TColumnRole::Name, &TCSVConfig::NameField, "NAME", "Name (Payee/r)",
                      10426},
        DialogRowCase{"Check", TColumnRole::Check, &TCSVConfig::CheckField, "CHECK", "Doc/Check #",
                      10062},
        DialogRowCase{"Reference", TColumnRole::Reference, &TCSVConfig::ReferenceField, "REFERENCE",
                      "Unique Trans. ID", 10053},
        DialogRowCase{"AccountType", TColumnRole::AccountType, &TCSVConfig::AccountTypeField,
                      "ACCOUNTTYPE", "Account Type", 10070},
        DialogRowCase{"AccountNumber", TColumnRole::AccountID, &TCSVConfig::AccountIDField,
                      "ACCOUNTID", "Account #", 10067},
        DialogRowCase{"Indicator", TColumnRole::ColumnType, &TCSVConfig::ColumnTypeField,
                      "COLUMNTYPE", "DEBIT/CREDIT", 10064},
        DialogRowCase{"Balance", TColumnRole::Balance, &TCSVConfig::BalanceField, "BALANCE",
                      "Balance", 10068}),
    CaseName());

// The message prints the profile key, because the caption is the very thing that is missing on
// failure.
TEST(ColumnRoleTable, EveryDialogRowHasACaption) {
  for (const TColumnRole role : kMappingDialogRoles)
    EXPECT_FALSE(ColumnRoleCaption(role).isEmpty()) << ColumnRoleProfileKey(role).toStdString();
}

// A field or key given to two roles would make one role overwrite another
// when a profile is read or a detection result stored.
TEST(ColumnRoleTable, FieldsAndKeysAreDistinct) {
  std::set<QString> keys;
  for (const TColumnRole role : AllColumnRoles()) {
    // insert() reports false in its second value when the key is already in the set, which means
    // an earlier role uses it too.
    EXPECT_TRUE(keys.insert(ColumnRoleProfileKey(role)).second)
        << ColumnRoleProfileKey(role).toStdString();
    // A fresh configuration for each role keeps the mark of the previous one from being counted.
    TCSVConfig config;
    // Writes through the reference that ColumnOf returns, then reads the fields of all roles back.
    // If AmountOut and AmountIn shared a field, marking one would count 2 instead of 1.
    ColumnOf(config, role) = QStringLiteral("x");
    int set = 0;
    for (const TColumnRole other : AllColumnRoles())
      set += ColumnOf(config, other) == QLatin1String("x") ? 1 : 0;
    EXPECT_EQ(set, 1) << ColumnRoleProfileKey(role).toStdString();
  }
}

} // namespace
