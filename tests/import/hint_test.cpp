/*
 * Looks up hints by control name and checks which row of the hint table answers, using the table
 * itself as the source of expected texts, so matching and translation are pinned without repeating
 * the wording. One group feeds chosen names to GetHint, and the others walk the rows by number and
 * build a name from each row's own key. The translator's language is shared state that GetHint
 * reads, so each test sets it before its first lookup. Tests that switch to a real language put
 * "default" back at the end, after their last check.
 */
#include "import/HintHelper.h"

#include "infra/Translator.h"

#include "TestUtil.h"

namespace {

struct HintCase {
  const char *name;
  QString s;
  int row; // expected table row, -1 for no hint
};

class HintTest : public ::testing::TestWithParam<HintCase> {};

// The cases pin row numbers, so inserting or moving a row in the table shifts the numbers expected
// here. The lower-case "cbshowdateformat" and upper-case "CREDITCARDSWITCH" show that letter case
// plays no part in matching.
TEST_P(HintTest, FirstMatchingRowWins) {
  Translator().SetLanguage(QStringLiteral("default"));
  const THintPackage p = THintHelper::GetHint(GetParam().s, QStringLiteral("Ledgrix"));
  // Row -1 expects an empty text; QString compares null and empty as equal, so either passes.
  EXPECT_EQ(p.Hint, GetParam().row < 0 ? QString() : THintHelper::RowText(GetParam().row));
  EXPECT_TRUE(p.ButtonURL.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintTest,
    ::testing::Values(
        HintCase{"Empty", "", -1}, HintCase{"NoKey", "edFileName", -1},
        HintCase{"AmountSign", "btChangeAmountSign", 0},
        // The account-type row comes before the balance row.
        HintCase{"AccountTypeBeforeBalance", "cbAccountTypeBalance", 1},
        HintCase{"Balance", "edBalance", 4}, HintCase{"BankID", "cbBankID", 5},
        HintCase{"BranchID", "cbBranchID", 6}, HintCase{"Currency", "ckForceCurrency", 7},
        HintCase{"DateFormatCase", "cbshowdateformat", 9},
        HintCase{"DetectCreditCard", "cbDetectCreditCard", 11},
        HintCase{"Encoding", "cbOutputEncoding", 13}, HintCase{"INTUBID", "btUSINTUBID", 15},
        HintCase{"NoBodyDetection", "ckNoBodyDetection", 17},
        HintCase{"EmptyName", "ckAllowEmptyName", 20},
        HintCase{"CreditCardSwitch", "CREDITCARDSWITCH", 21}, HintCase{"Target", "cbTarget", 22}),
    CaseName());

TEST(HintTableTest, EveryRowFoundByItsOwnKeys) {
  Translator().SetLanguage(QStringLiteral("default"));
  // The loops below take their bound from RowCount, so this fixed count is what notices a row that
  // was added or lost.
  ASSERT_EQ(THintHelper::RowCount(), 23);
  for (int row = 0; row < THintHelper::RowCount(); ++row) {
    // The keys are stored in quotes; section 1 is the text between the first two quote marks, so
    // only a row's first key is tried.
    const QString key = THintHelper::RowKeys(row).section(QLatin1Char('"'), 1, 1);
    // A key may contain an earlier row's key; then the earlier row wins.
    int expected = row;
    for (int earlier = 0; earlier < row; ++earlier)
      if (key.contains(THintHelper::RowKeys(earlier).section(QLatin1Char('"'), 1, 1),
                       Qt::CaseInsensitive))
        expected = earlier;
    EXPECT_EQ(THintHelper::GetHint(key).Hint, THintHelper::RowText(expected)) << key.toStdString();
  }
}

TEST(HintTableTest, TranslatedRowsFollowTheLanguage) {
  Translator().SetLanguage(QStringLiteral("de"));
  // Rows with a number take the language's text; rows without stay English.
  EXPECT_TRUE(THintHelper::GetHint(QStringLiteral("ckOpenAfterSave"))
                  .Hint.startsWith(QStringLiteral("Aktivieren Sie")));
  EXPECT_EQ(THintHelper::GetHint(QStringLiteral("ckAllowEmptyName")).Hint,
            THintHelper::RowText(20));
  EXPECT_EQ(THintHelper::GetHint(QStringLiteral("PDFLIBRARY")).Hint, THintHelper::RowText(19));
  EXPECT_TRUE(THintHelper::GeneralText().startsWith(QStringLiteral("Fahren Sie")));
  for (int row = 0; row < THintHelper::RowCount(); ++row) {
    // A language key of 0 marks a row without a translation, whose text stays the built-in English
    // one in German too.
    const bool translated = THintHelper::RowLanguageKey(row) != 0;
    const QString key = THintHelper::RowKeys(row).section(QLatin1Char('"'), 1, 1);
    if (translated) {
      EXPECT_NE(THintHelper::GetHint(key).Hint, THintHelper::RowText(row)) << key.toStdString();
    }
  }
  Translator().SetLanguage(QStringLiteral("default"));
  EXPECT_TRUE(THintHelper::GeneralText().startsWith(QStringLiteral("Hover your mouse")));
}

TEST(HintTableTest, EnglishFileCarriesTheCorrectedTexts) {
  Translator().SetLanguage(QStringLiteral("en"));
  for (int row = 0; row < THintHelper::RowCount(); ++row) {
    // Rows without a language key are skipped because their text does not come from the language
    // file; the others must match the built-in text exactly, so a wording change has to be made in
    // both places.
    if (THintHelper::RowLanguageKey(row) == 0)
      continue;
    const QString key = THintHelper::RowKeys(row).section(QLatin1Char('"'), 1, 1);
    EXPECT_EQ(THintHelper::GetHint(key).Hint, THintHelper::RowText(row)) << key.toStdString();
  }
  Translator().SetLanguage(QStringLiteral("default"));
}

} // namespace
