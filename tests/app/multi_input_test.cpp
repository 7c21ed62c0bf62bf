// Several inputs converted together give the same transactions in any order:
// each input's sign and date-order fix-ups apply to its own rows, and an input
// the selected profile does not fit falls back to detection alone.
#include "app/CommandLine.h"
#include "app/Workflow.h"

#include "import/CSVConfig.h"
#include "infra/Types.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct TInput {
  const char *Name;
  const char *Text;
};

// a.csv marks nothing; b.csv marks only its credits, so its unmarked row is a
// charge. c.csv has no day above 12; d.csv proves day-month order.
const TInput kA{"a.csv", "Date,Description,Amount\n01/05/2025,REFUND COFFEE,5.75\n"};
const TInput kB{"b.csv", "Date,Description,Amount,CRDR\n01/06/2025,SALARY,100.00,CR\n"
                         "01/07/2025,SHOP,20.00,\n"};
const TInput kC{"c.csv", "Date,Description,Amount\n01/05/2025,BAKERY,-3.00\n"};
const TInput kD{"d.csv", "Date,Description,Amount\n25/06/2025,GROCER,-40.00\n"
                         "02/07/2025,BOOKS,-12.00\n"};
// Two statements of their own accounts.
const TInput kE{"e.csv",
                "Date,Account Type,Description,Amount\n03/01/2025,Savings,INTEREST,1.25\n"};
const TInput kF{"f.csv",
                "Date,Account Type,Description,Amount\n03/02/2025,Credit Card,FUEL,-30.00\n"};
// s.csv fits the profile "P" below; p.csv does not (no such columns).
const TInput kS{"s.csv", "When;Who;Value\n06/01/2025;SALARY;100.00\n"};
const TInput kP{"p.csv", "Date,Description,Amount,Fee\n01/08/2025,COFFEE,-4.50,7.00\n"};

struct TOrderCase {
  const char *name;
  QList<TInput> inputs;
  const char *profile; // "" for automatic detection
};

void PrintTo(const TOrderCase &c, std::ostream *os) {
  *os << c.name;
}

// One transaction as the writer sees it, independent of load order.
QString Describe(const TParsedTransaction &t) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(DecodeDate(t.Date()).toString(Qt::ISODate))
      .arg(t.Amount(), 0, 'f', 2)
      .arg(t.Payee(), t.Memo(), t.Account() ? t.Account()->AccountLabel() : QString())
      .arg(t.TransactionType());
}

// Converts the inputs in the given order, as the command line does (with the
// profile when one is named); answers the sorted descriptions and the account
// labels in statement order.
QStringList ConvertInOrder(const QList<TInput> &inputs, const char *profileName,
                           QStringList *accountOrder, QStringList *fallenBack = nullptr) {
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const QString profiles = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
  QDir().mkpath(profiles);
  TCSVConfig profile;
  ResetCSVConfig(profile);
  profile.CFieldSeparator = QLatin1Char(';');
  profile.DateField = QStringLiteral("When");
  profile.NameField = QStringLiteral("Who");
  profile.AmountField = QStringLiteral("Value");
  EXPECT_TRUE(SaveCSVProfile(profiles, QStringLiteral("P"), profile));

  TConversionWorkflow w;
  w.ProfilesFolder = profiles;
  w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
  QStringList args;
  if (*profileName)
    args << QString::fromLatin1(profileName);
  for (const TInput &in : inputs) {
    const QString path = dir.filePath(QString::fromLatin1(in.Name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(in.Text);
    f.close();
    args << path;
  }
  LoadFromCommandLine(w, args, false, {});
  // The profile stays selected after an input fell back to detection.
  if (*profileName) {
    EXPECT_EQ(w.SelectedProfile, QString::fromLatin1(profileName));
  }
  if (fallenBack)
    *fallenBack = w.FallenBackSources;
  QStringList out;
  for (const TParsedTransaction *t : w.transactions)
    out << Describe(*t);
  std::sort(out.begin(), out.end());
  for (const TParsedTransaction *t : w.PrepareTransactionList()) {
    const QString label =
        t->Account()->AccountLabel() + QLatin1Char('=') + t->Account()->TargetAccountID();
    if (!accountOrder->contains(label))
      accountOrder->append(label);
  }
  return out;
}

class MultiInputOrderTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(MultiInputOrderTest, EveryOrderGivesTheSameTransactions) {
  QList<TInput> inputs = GetParam().inputs;
  std::sort(inputs.begin(), inputs.end(),
            [](const TInput &x, const TInput &y) { return qstrcmp(x.Name, y.Name) < 0; });
  // Each input alone, then all of them together in every order.
  QStringList alone;
  for (const TInput &in : inputs) {
    QStringList order;
    alone << ConvertInOrder({in}, GetParam().profile, &order);
  }
  std::sort(alone.begin(), alone.end());
  do {
    QStringList names, order;
    for (const TInput &in : inputs)
      names << QString::fromLatin1(in.Name);
    SCOPED_TRACE(names.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(ConvertInOrder(inputs, GetParam().profile, &order), alone);
  } while (
      std::next_permutation(inputs.begin(), inputs.end(), [](const TInput &x, const TInput &y) {
        return qstrcmp(x.Name, y.Name) < 0;
      }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiInputOrderTest,
    ::testing::Values(TOrderCase{"CreditMarksStayWithTheirFile", {kA, kB}, ""},
                      TOrderCase{"DateOrderEvidenceStaysWithItsFile", {kC, kD}, ""},
                      TOrderCase{"MarksDatesAndAccounts", {kA, kB, kD, kE}, ""},
                      TOrderCase{"ProfileFallbackForOneInputOnly", {kS, kP, kB}, "P"}),
    CaseName());

// Statement order and the default account numbers (1000001 + n) follow the
// first appearance of each account: the one thing the order of the inputs
// changes.
TEST(MultiInputTest, StatementsFollowFirstAppearance) {
  QStringList forward, backward;
  ConvertInOrder({kE, kF}, "", &forward);
  ConvertInOrder({kF, kE}, "", &backward);
  EXPECT_EQ(forward, (QStringList{"Savings=1000001", "Credit Card=1000002"}));
  EXPECT_EQ(backward, (QStringList{"Credit Card=1000001", "Savings=1000002"}));
}

TEST(MultiInputTest, TheInputTheProfileDoesNotFitIsNamed) {
  QStringList order, fallenBack;
  ConvertInOrder({kP, kS}, "P", &order, &fallenBack);
  ASSERT_EQ(fallenBack.size(), 1);
  EXPECT_TRUE(fallenBack.first().endsWith(QLatin1String("p.csv")))
      << fallenBack.first().toStdString();
}

} // namespace
