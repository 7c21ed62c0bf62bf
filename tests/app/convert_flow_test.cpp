/*
 * Checks the decisions taken around saving a converted file: which folder and name are proposed,
 * which path is finally written and whether replacing it needs a question, and which accounts
 * would end up with the same number and type. The table-driven suites pass each row of a case
 * struct through one test body, so a new case of a known kind needs just a new row. The name tests
 * work on strings and temporary folders, while the account tests build transactions in memory with
 * a TOwnConversion declared first. The last suite ties the compared account type to the document
 * that CreateOFX produces.
 */
#include "app/ConvertFlow.h"

#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// --- The proposed name -----------------------------------------------------------

struct ProposalCase {
  const char *name;
  QString box;
  // When set, the name in box is ignored but its folder still counts: "/data/bank.csv" gives
  // "/data" and "file1.qfx".
  bool pasted;
  // A non-empty value takes precedence over the folder found in box.
  QString initialFolder;
  QString folder, fileName;
};

class SaveProposalTest : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(SaveProposalTest, ProposesFolderAndName) {
  const ProposalCase &c = GetParam();
  const TSaveProposal p = ProposeSaveName(c.box, c.pasted, c.initialFolder);
  EXPECT_EQ(p.Folder, c.folder);
  EXPECT_EQ(p.FileName, c.fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveProposalTest,
    ::testing::Values(
        ProposalCase{"SourceNameWithQfx", "/data/bank.csv", false, "", "/data", "bank.qfx"},
        ProposalCase{"InitialFolderWins", "/data/bank.csv", false, "/saved", "/saved", "bank.qfx"},
        ProposalCase{"QfxSourceGetsNew", "/data/bank.qfx", false, "", "/data", "bank-new.qfx"},
        ProposalCase{"QfxSourceAnyCaseGetsNew", "/data/BANK.QFX", false, "", "/data",
                     "BANK-new.qfx"},
        ProposalCase{"LastExtensionReplaced", "/data/bank.2024.xlsx", false, "", "/data",
                     "bank.2024.qfx"},
        ProposalCase{"NoExtension", "/data/statement", false, "", "/data", "statement.qfx"},
        ProposalCase{"DotInFolderOnly", "/data.v2/statement", false, "", "/data.v2",
                     "statement.qfx"},
        ProposalCase{"FileInRootFolder", "/bank.txt", false, "", "/", "bank.qfx"},
        ProposalCase{"NameWithoutFolder", "bank.csv", false, "", "", "bank.qfx"},
        ProposalCase{"EmptyBox", "", false, "", "", "file1.qfx"},
        ProposalCase{"EmptyBoxWithInitialFolder", "", false, "/saved", "/saved", "file1.qfx"},
        ProposalCase{"AfterPaste", "", true, "", "", "file1.qfx"},
        ProposalCase{"AfterPasteWithStaleBox", "/data/bank.csv", true, "", "/data", "file1.qfx"},
        ProposalCase{"BoxWithSpacesAround", "  /data/bank.csv ", false, "", "/data", "bank.qfx"}),
    CaseName());

// The setting holds the path of a file, and its folder is returned only once that file exists. A
// plain TEST can share the suite name because GoogleTest registers the parameterized tests as
// "Cases/SaveProposalTest".
TEST(SaveProposalTest, InitialFolderFromSetting) {
  QTemporaryDir tmp;
  const QString saved = tmp.filePath("out/last.qfx");
  EXPECT_TRUE(SaveDialogFolderFromSetting(saved).isEmpty());
  // QFile::open creates a file but not its missing parent folders, so the folder has to be made
  // first.
  QDir().mkpath(tmp.filePath("out"));
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(SaveDialogFolderFromSetting(saved), tmp.filePath("out"));
  // A setting that names an existing folder instead of a file yields nothing.
  EXPECT_TRUE(SaveDialogFolderFromSetting(tmp.filePath("out")).isEmpty());
  EXPECT_TRUE(SaveDialogFolderFromSetting(QString()).isEmpty());
}

// --- The name written ----------------------------------------------------------------

struct FinalNameCase {
  const char *name;
  QString chosen;    // relative to the folder
  bool qfxExists;    // "out.qfx" exists in the folder
  QString written;   // relative to the folder
  bool askOverwrite; // the user must agree before the file is replaced
};

class FinalSaveNameTest : public ::testing::TestWithParam<FinalNameCase> {};

TEST_P(FinalSaveNameTest, ForcesQfxAndAsksBeforeReplacingAFileNotAskedAbout) {
  const FinalNameCase &c = GetParam();
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  if (c.qfxExists) {
    // Opening for writing creates the empty file, and the QFile closes at the end of this block,
    // before FinalSaveName runs.
    QFile f(tmp.filePath("out.qfx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const TFinalSaveName f = FinalSaveName(tmp.filePath(c.chosen));
  EXPECT_EQ(f.Path, tmp.filePath(c.written));
  // The question is due when forcing the extension leads to an existing file the user did not
  // pick: "out" beside an existing "out.qfx" needs it, while picking "out.qfx" itself does not.
  EXPECT_EQ(f.NeedsOverwriteQuestion, c.askOverwrite);
}

// A .qfx ending is recognized in any of the tested letter cases and kept as typed. Otherwise the
// last extension is replaced, so "out.qfx.txt" becomes "out.qfx.qfx", and the trailing dot of
// "out." is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalSaveNameTest,
    ::testing::Values(FinalNameCase{"NoExtension", "out", false, "out.qfx", false},
                      FinalNameCase{"NoExtensionQfxExists", "out", true, "out.qfx", true},
                      FinalNameCase{"OtherExtension", "out.txt", false, "out.qfx", false},
                      FinalNameCase{"OtherExtensionQfxExists", "out.txt", true, "out.qfx", true},
                      FinalNameCase{"TrailingDot", "out.", true, "out.qfx", true},
                      FinalNameCase{"QfxKept", "out.qfx", true, "out.qfx", false},
                      FinalNameCase{"UpperCaseQfxKept", "out.QFX", false, "out.QFX", false},
                      FinalNameCase{"MixedCaseQfxKept", "out.Qfx", false, "out.Qfx", false},
                      FinalNameCase{"OnlyTheLastExtension", "out.qfx.txt", false, "out.qfx.qfx",
                                    false}),
    CaseName());

TEST(FinalSaveNameTest, ExtensionOfTheFileNameOnly) {
  EXPECT_EQ(FinalSaveName("/a.b/out").Path, QStringLiteral("/a.b/out.qfx"));
  // An empty path stays empty instead of turning into a bare ".qfx".
  EXPECT_TRUE(FinalSaveName(QString()).Path.isEmpty());
  EXPECT_EQ(ChangeFileExtension("/x/y.csv", ".qfx"), QStringLiteral("/x/y.qfx"));
}

// --- Accounts written with the same number and type -------------------------------------

struct AccountCase {
  QString name, id, rawType; // the statement's account
  // These take the place of the statement's own number and type; with an empty targetId the number
  // in id is compared instead.
  QString targetId, targetType;
  // Has to differ from zero for the account to take part, hence the default of 1.
  double amount = 1;
};

struct SameNumberCase {
  const char *name;
  std::vector<AccountCase> accounts;
  // The order matters, as the lists are compared element by element. A label is the account name,
  // followed by a colon and the statement number if there is one, as in "A:555".
  QStringList labels;
};

class SameNumberTest : public ::testing::TestWithParam<SameNumberCase> {};

TEST_P(SameNumberTest, NamesTheAccountsConcerned) {
  // Declared first so that it is destroyed last, after the transactions that refer to the
  // accounts.
  const TOwnConversion conversion;
  const SameNumberCase &c = GetParam();
  // Owns the transactions while list holds plain pointers to them. Growth of the vector moves the
  // unique_ptrs but not the objects, so the pointers in list stay valid.
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  for (const AccountCase &s : c.accounts) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountName(s.name);
    a->SetAccountID(s.id);
    a->SetAccountRawType(s.rawType);
    a->SetTargetAccountID(s.targetId);
    // Without a type in the case the setter is not called, so the account keeps the state it was
    // created with.
    if (!s.targetType.isEmpty())
      a->SetTargetAccountRawType(s.targetType);
    // Two transactions per account: an account counts once.
    for (int i = 0; i < 2; ++i) {
      owned.push_back(std::make_unique<TParsedTransaction>());
      owned.back()->SwitchAccount(a);
      owned.back()->SetAmount(s.amount);
      list.append(owned.back().get());
    }
  }
  EXPECT_EQ(SameNumberAccountLabels(list), c.labels);
}

// Numbers are compared in their written form, which makes "12-34" and "12 34" equal, and the type
// must match too. In TwoPairs the labels come group by group, A and C before B and D, and E is
// left out because it shares its number with no other account.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameNumberTest,
    ::testing::Values(
        SameNumberCase{"DistinctNumbers",
                       {{"Main", "", "", "1001", "CHECKING"}, {"Card", "", "", "1002", "CHECKING"}},
                       {}},
        SameNumberCase{
            "SameNumberSameType",
            {{"Main", "", "", "1001", "CHECKING"}, {"Joint", "", "", "1001", "CHECKING"}},
            {"Main", "Joint"}},
        SameNumberCase{"SameNumberOtherType",
                       {{"Main", "", "", "1001", "CHECKING"}, {"Save", "", "", "1001", "SAVINGS"}},
                       {}},
        SameNumberCase{
            "NumbersEqualOnceWritten",
            {{"Main", "", "", "12-34", "CHECKING"}, {"Old", "", "", "12 34", "CHECKING"}},
            {"Main", "Old"}},
        SameNumberCase{"CardNumbersAlike",
                       {{"Visa", "", "", "4111", "CREDITCARD"},
                        {"Main", "", "", "4111", "CHECKING"},
                        {"Visa 2", "", "", "4111", "CREDITCARD"}},
                       {"Visa", "Visa 2"}},
        SameNumberCase{"StatementNumberWhenNoTarget",
                       {{"A", "555", "", "", ""}, {"B", "555", "", "", ""}},
                       {"A:555", "B:555"}},
        SameNumberCase{
            "ZeroAmountAccountNotWritten",
            {{"Main", "", "", "1001", "CHECKING"}, {"Empty", "", "", "1001", "CHECKING", 0}},
            {}},
        SameNumberCase{"TwoPairs",
                       {{"A", "", "", "1", "CHECKING"},
                        {"B", "", "", "2", "SAVINGS"},
                        {"C", "", "", "1", "CHECKING"},
                        {"D", "", "", "2", "SAVINGS"},
                        {"E", "", "", "3", "SAVINGS"}},
                       {"A", "C", "B", "D"}}),
    CaseName());

TEST(SameNumberTest, GroupsGiveNumberAndType) {
  const TOwnConversion conversion;
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  for (const char *label : {"One", "Two"}) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountName(label);
    a->SetTargetAccountID("987");
    a->SetTargetAccountRawType("SAVINGS");
    owned.push_back(std::make_unique<TParsedTransaction>());
    owned.back()->SwitchAccount(a);
    owned.back()->SetAmount(-5);
    list.append(owned.back().get());
  }
  // A transaction without account is written under the default account.
  owned.push_back(std::make_unique<TParsedTransaction>());
  // The amount is non-zero, so this transaction is not passed over as an empty one; it still must
  // not form a group or join the one for 987.
  owned.back()->SetAmount(3);
  list.append(owned.back().get());
  const QList<TSameNumberAccounts> groups = FindSameNumberAccounts(list);
  // Fatal on a mismatch, because the checks below index the first group.
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups.at(0).AccountID, QStringLiteral("987"));
  EXPECT_EQ(groups.at(0).AccountType, QStringLiteral("SAVINGS"));
  EXPECT_EQ(groups.at(0).Labels, (QStringList{"One", "Two"}));
}

// The type the check compares is the one the writer states.
class WrittenTypeTest : public ::testing::TestWithParam<const char *> {};

TEST_P(WrittenTypeTest, AgreesWithTheWrittenDocument) {
  const TOwnConversion conversion;
  TParsedAccount *a = TParsedAccount::Create();
  a->SetAccountRawType(QString::fromLatin1(GetParam()));
  TParsedTransaction t;
  t.SwitchAccount(a);
  t.SetAmount(10);
  QStringList lines;
  TOFXParser::CreateOFX(TOFXWriteOptions(), 0, {&t}, lines, {}, {}, QStringLiteral("3000"), false,
                        2, 6);
  const QString doc = lines.join(QLatin1Char('\n'));
  // The type selects the element to look for: cards and investment accounts have account blocks of
  // their own, and the remaining types are stated in ACCTTYPE. Expecting no fixed type per input
  // lets the test check agreement alone.
  const QString type = WrittenAccountType(a);
  if (type == QLatin1String("CREDITCARD"))
    EXPECT_TRUE(doc.contains(QLatin1String("<CCACCTFROM>"))) << doc.toStdString();
  else if (type == QLatin1String("INVESTMENT"))
    EXPECT_TRUE(doc.contains(QLatin1String("<INVACCTFROM>"))) << doc.toStdString();
  else
    EXPECT_TRUE(doc.contains(QStringLiteral("<ACCTTYPE>") + type)) << doc.toStdString();
}

// No name generator is passed, so GoogleTest numbers these instances; "" and "Brokerage 401k"
// could not serve as test names.
INSTANTIATE_TEST_SUITE_P(Cases, WrittenTypeTest,
                         ::testing::Values("", "CHECKING", "SAVINGS", "CREDITLINE", "CREDITCARD",
                                           "INVESTMENT", "CASH", "VISA", "Brokerage 401k"));

} // namespace
