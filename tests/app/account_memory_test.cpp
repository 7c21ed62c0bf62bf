// Remembered account numbers: a number typed for a file (or for an account
// the statement names) applies to that file or account only, what is typed
// is kept or refused with the reason, and files that name no account can be
// kept apart.
#include "app/AccountMapping.h"
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"
#include "import/CSVConfig.h"

#include "infra/SettingsHelper.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The statement names no account, so a number typed for it can only be tied to the file's name,
// such as a.csv.
const QByteArray kUnnamed = "Date,Description,Amount\n2024-01-02,Coffee,-3.50\n";
// The same row plus an Account column; the tests load it after ReadAccountColumn, whose profile
// maps that column to the account.
const QByteArray kNamed = "Date,Description,Amount,Account\n2024-01-02,Coffee,-3.50,Savings\n";

// Gives each test a folder of its own, which holds the statements, the profiles and the ini file
// through which a restart is played.
class AccountMemoryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  // The file is closed, and so flushed, when f goes out of scope at the return, so a workflow can
  // load the path at once.
  QString File(const QString &name, const QByteArray &bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // What a later start reads: the options written as the window closes.
  TWorkflowOptions Restart(TConversionWorkflow &w) {
    // Collecting comes first because only w.options is written; numbers typed since would
    // otherwise be missing from the ini file.
    w.CollectOptions();
    TStorage st;
    st.AssignFile(FDir.filePath(QStringLiteral("Ledgrix.ini")));
    EXPECT_TRUE(WriteWorkflowOptions(st, w.options));
    return ReadWorkflowOptions(TStorageSettingsSource(st), QStringLiteral("us"), true);
  }
  // The statement's "Account" column names the account.
  void ReadAccountColumn(TConversionWorkflow &w) {
    w.ProfilesFolder = FDir.filePath(QStringLiteral("profiles/"));
    // mkpath also succeeds on an existing folder, so the helper can run twice in one test, as it
    // does for the two workflows of the label test. A failed ASSERT leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(QDir().mkpath(w.ProfilesFolder));
    TCSVConfig profile;
    ResetCSVConfig(profile);
    profile.CFieldSeparator = QLatin1Char(',');
    profile.DateField = QStringLiteral("Date");
    profile.MemoField = QStringLiteral("Description");
    profile.AmountField = QStringLiteral("Amount");
    profile.AccountField = QStringLiteral("Account");
    ASSERT_TRUE(SaveCSVProfile(w.ProfilesFolder, QStringLiteral("Accounts"), profile));
    w.SelectedProfile = QStringLiteral("Accounts");
  }
  QTemporaryDir FDir;
};

// Typed for a.csv: b.csv starts empty with a hint, a.csv after a restart has
// the number, and says where it came from.
TEST_F(AccountMemoryTest, NumberTypedForAFileAppliesToThatFileOnly) {
  const QString a = File(QStringLiteral("a.csv"), kUnnamed);
  const QString b = File(QStringLiteral("b.csv"), kUnnamed);
  TWorkflowOptions saved;
  {
    TConversionWorkflow w;
    ASSERT_TRUE(w.LoadSourceFile(a));
    ASSERT_EQ(w.accountMapping.Groups().size(), 1);
    EXPECT_EQ(w.accountMapping.Groups()[0].RememberFor, QStringLiteral("a.csv"));
    // An empty string means the number was taken; a refusal returns its reason instead.
    EXPECT_EQ(w.accountMapping.MappingAccountChange(0, QStringLiteral("CHK 4711")), QString());
    w.accountMapping.MappingAccountTypeChange(0, QStringLiteral("SAVINGS"));
    EXPECT_EQ(w.accountMapping.Groups()[0].AccountID, QStringLiteral("CHK 4711"));
    EXPECT_EQ(w.accountMapping.OriginText(0), QStringLiteral("typed, remembered for a.csv"));
    saved = Restart(w);
  }
  {
    TConversionWorkflow w;
    w.ApplyOptions(saved);
    ASSERT_TRUE(w.LoadSourceFile(b));
    const TMappedAccount &g = w.accountMapping.Groups().at(0);
    EXPECT_EQ(g.AccountID, QString());
    EXPECT_EQ(g.IdOrigin, TAccountIdOrigin::None);
    // The account type typed for a.csv stays with a.csv as well: here it is CHECKING again, not
    // SAVINGS.
    EXPECT_EQ(g.AccountType, QStringLiteral("CHECKING"));
    // AccountID stays empty while the statement still gets a number, 1000001, so an unset account
    // has to be told by AccountID or IdOrigin.
    EXPECT_EQ(TOFXParser::StatementAccountID(g.Account), QStringLiteral("1000001"));
    EXPECT_TRUE(w.accountMapping.HintText(0).contains(QStringLiteral("b.csv")));
    EXPECT_EQ(w.accountMapping.OriginText(0), QString());
  }
  TConversionWorkflow w;
  w.ApplyOptions(saved);
  ASSERT_TRUE(w.LoadSourceFile(a));
  const TMappedAccount &g = w.accountMapping.Groups().at(0);
  EXPECT_EQ(g.AccountID, QStringLiteral("CHK 4711"));
  EXPECT_EQ(g.AccountType, QStringLiteral("SAVINGS"));
  EXPECT_EQ(g.IdOrigin, TAccountIdOrigin::Remembered);
  EXPECT_EQ(w.accountMapping.OriginText(0), QStringLiteral("remembered for the file a.csv"));
  // The number is kept as typed, with its space; the space is dropped only for the statement, so
  // CHK 4711 is written as CHK4711.
  EXPECT_EQ(TOFXParser::StatementAccountID(g.Account), QStringLiteral("CHK4711"));
}

// An account the statement names is remembered by its label, in any file.
TEST_F(AccountMemoryTest, NumberTypedForANamedAccountFollowsTheLabel) {
  TWorkflowOptions saved;
  {
    TConversionWorkflow w;
    ReadAccountColumn(w);
    ASSERT_TRUE(w.LoadSourceFile(File(QStringLiteral("a.csv"), kNamed)));
    ASSERT_EQ(w.accountMapping.Groups()[0].RememberFor, QStringLiteral("Savings"));
    EXPECT_EQ(w.accountMapping.MappingAccountChange(0, QStringLiteral("424242")), QString());
    saved = Restart(w);
  }
  TConversionWorkflow w;
  w.ApplyOptions(saved);
  ReadAccountColumn(w);
  ASSERT_TRUE(w.LoadSourceFile(File(QStringLiteral("other.csv"), kNamed)));
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountID, QStringLiteral("424242"));
  EXPECT_EQ(w.accountMapping.OriginText(0), QStringLiteral("remembered for the account Savings"));
}

struct TypedCase {
  const char *name;
  QString typed;
  bool kept;
  QString written; // the account number written when kept
};

// AccountMemoryTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TypedNumberTest : public AccountMemoryTest,
                        public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedNumberTest, KeptOrRefusedWithTheReason) {
  const TypedCase &c = GetParam();
  TConversionWorkflow w;
  ASSERT_TRUE(w.LoadSourceFile(File(QStringLiteral("a.csv"), kUnnamed)));
  // 111 goes in first so that a refused value has something to leave in place and a cleared one
  // something to remove.
  ASSERT_EQ(w.accountMapping.MappingAccountChange(0, QStringLiteral("111")), QString());
  const QString why = w.accountMapping.MappingAccountChange(0, c.typed);
  const TMappedAccount &g = w.accountMapping.Groups()[0];
  if (c.kept) {
    EXPECT_EQ(why, QString());
    EXPECT_EQ(g.AccountID, c.typed.trimmed());
    EXPECT_EQ(TOFXParser::StatementAccountID(g.Account), c.written);
  } else {
    EXPECT_TRUE(why.contains(c.typed.trimmed())) << why.toStdString();
    // The reason has to state the limit of 22 characters; none of the refused inputs contains 22
    // itself, so the match comes from the message.
    EXPECT_TRUE(why.contains(QStringLiteral("22"))) << why.toStdString();
    EXPECT_EQ(g.AccountID, QStringLiteral("111"));
    EXPECT_EQ(TOFXParser::StatementAccountID(g.Account), QStringLiteral("111"));
  }
}

// The limit is met from both sides: the 22 characters of TwentyTwo are kept, one more is refused.
// Grouped is stored as 12-34 56, trimmed only at the ends, and written as 123456. In Umlaut the
// escape takes exactly four hex digits, so the text is Konto, an a umlaut and the digit 1.
INSTANTIATE_TEST_SUITE_P(Cases, TypedNumberTest,
                         ::testing::Values(TypedCase{"Letters", "AB12cd", true, "AB12cd"},
                                           TypedCase{"Grouped", " 12-34 56 ", true, "123456"},
                                           TypedCase{"TwentyTwo", "DE89370400440532013000", true,
                                                     "DE89370400440532013000"},
                                           TypedCase{"Cleared", "", true, "1000001"},
                                           TypedCase{"Symbol", "ACC#1", false, ""},
                                           TypedCase{"TwentyThree", "DE893704004405320130001",
                                                     false, ""},
                                           TypedCase{"Umlaut", "Konto\u00e41", false, ""}),
                         CaseName());

// Two files that name no account share one account unless kept apart; apart,
// each remembers its own number.
TEST_F(AccountMemoryTest, FilesNamingNoAccountCanBeKeptApart) {
  const QString a = File(QStringLiteral("a.csv"), kUnnamed);
  const QString b =
      File(QStringLiteral("b.csv"), "Date,Description,Amount\n2024-01-05,Tea,-2.00\n");
  TConversionWorkflow w;
  ASSERT_TRUE(w.LoadSourceFiles({a, b}));
  ASSERT_EQ(w.accountMapping.Groups().size(), 1);
  EXPECT_EQ(w.accountMapping.UnnamedFiles(), 2);
  // A number shared by two files belongs to neither name, so there is nothing to remember it by.
  EXPECT_TRUE(w.accountMapping.Groups()[0].RememberFor.isEmpty());
  EXPECT_EQ(w.accountMapping.MappingAccountChange(0, QStringLiteral("999")), QString());
  EXPECT_EQ(w.accountMapping.OriginText(0), QStringLiteral("typed, for this time only"));
  EXPECT_FALSE(w.accountMapping.MemorizedAccountMapping.join(QLatin1Char('|')).contains("999"));

  w.accountMapping.OneAccountPerFile = true;
  // The new setting shows in the groups after the reload, so Groups() has to be read afresh: one
  // entry before, two now.
  w.ReloadFile();
  ASSERT_EQ(w.accountMapping.Groups().size(), 2);
  EXPECT_EQ(w.accountMapping.Groups()[0].Caption, QStringLiteral("a.csv"));
  EXPECT_EQ(w.accountMapping.Groups()[1].Caption, QStringLiteral("b.csv"));
  EXPECT_EQ(w.accountMapping.Groups()[1].RememberFor, QStringLiteral("b.csv"));
  EXPECT_EQ(w.accountMapping.MappingAccountChange(1, QStringLiteral("222")), QString());
  EXPECT_EQ(w.transactions[1]->Account()->TargetAccountID(), QStringLiteral("222"));
  // The 999 typed for the shared account is gone after the split; a.csv is back at 1000001.
  EXPECT_EQ(w.transactions[0]->Account()->TargetAccountID(), QStringLiteral("1000001"));

  // b.csv alone later: its own number.
  TConversionWorkflow later;
  later.ApplyOptions(Restart(w));
  ASSERT_TRUE(later.LoadSourceFile(b));
  EXPECT_EQ(later.accountMapping.Groups()[0].AccountID, QStringLiteral("222"));
}

// Settings stored by earlier versions are read: numbers remembered by
// account label still apply, and the list of typed numbers is offered; the
// lines by position or for the unnamed account say no file and stay unused.
TEST_F(AccountMemoryTest, StoredSettingsAreReadAndOnlyAttributableOnesApply) {
  TReadOnlySettingsSource s;
  s.LoadText(QStringLiteral("[main]\nmemorizedaccountids=2\nAccountMapping=4\n"
                            "[main_memorizedaccountids]\n0=777\n1=888\n"
                            "[main_AccountMapping]\n0=A10=777\n1=T0=SAVINGS\n"
                            "2=ID:Default=888\n3=ID:Savings=555\n"));
  const TWorkflowOptions o = ReadWorkflowOptions(s, QStringLiteral("us"), true);
  EXPECT_EQ(o.MemorizedAccountIDs, (QStringList{"777", "888"}));
  ASSERT_EQ(o.AccountMapping.size(), 4);
  TConversionWorkflow w;
  w.ApplyOptions(o);
  ASSERT_TRUE(w.LoadSourceFile(File(QStringLiteral("a.csv"), kUnnamed)));
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountID, QString());
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountType, QStringLiteral("CHECKING"));
  // Of the four lines only ID:Savings=555 matches an account that a statement here names, so this
  // load, with the account column read, finds a number.
  ReadAccountColumn(w);
  ASSERT_TRUE(w.LoadSourceFiles({File(QStringLiteral("n.csv"), kNamed)}));
  EXPECT_EQ(w.accountMapping.Groups()[0].AccountID, QStringLiteral("555"));
  w.CollectOptions();
  // Lines that applied to nothing must survive collecting, so that saving does not lose stored
  // settings.
  EXPECT_EQ(w.options.AccountMapping, o.AccountMapping);
  EXPECT_EQ(w.options.MemorizedAccountIDs, o.MemorizedAccountIDs);
}

} // namespace
