// A single amount column without a minus anywhere cannot say which way money
// moves (a card statement showing its charges as positive looks like an
// account that only received money): the read report raises a sign doubt
// naming the option. Files whose signs something proves raise none.
#include "app/Workflow.h"

#include "model/ParsedTransaction.h"

#include "TestUtil.h"
#include "WorkflowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct SignCase {
  const char *name;
  QByteArray content;
  bool chargesPositive;
  int doubtLine; // the line the sign doubt names; none when 0
};

class SignAssumptionTest : public TWorkflowFixture<::testing::TestWithParam<SignCase>> {};

TEST_P(SignAssumptionTest, DoubtWhenNothingShowsTheSign) {
  const SignCase &c = GetParam();
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  o.CreditCardSwitch = c.chargesPositive ? 1 : 0;
  w.ApplyOptions(o);
  ASSERT_TRUE(LoadInput(QStringLiteral("card.csv"), c.content));
  QList<int> lines;
  for (const TDoubt &d : w.Doubts())
    if (d.Kind == TDoubtKind::Sign) {
      lines = d.Lines;
      EXPECT_TRUE(d.Text.contains(QLatin1String("--charges-positive"))) << d.Text.toStdString();
    }
  EXPECT_EQ(lines, c.doubtLine > 0 ? QList<int>{c.doubtLine} : QList<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignAssumptionTest,
    ::testing::Values(
        SignCase{"EveryAmountPositive",
                 "Merchant,Date,Amount\nCOFFEE SHOP,12/15/2018,13.98\nBOOKS,01/10/2019,36.33\n",
                 false, 2},
        // Near miss: one minus shows the file signs its amounts.
        SignCase{"OneNegativeShowsTheSigns",
                 "Merchant,Date,Amount\nCOFFEE SHOP,12/15/2018,13.98\nPAYMENT,01/10/2019,-36.33\n",
                 false, 0},
        // Near miss: the user said how the file signs its amounts.
        SignCase{"ChargesPositiveChosen",
                 "Merchant,Date,Amount\nCOFFEE SHOP,12/15/2018,13.98\nBOOKS,01/10/2019,36.33\n",
                 true, 0},
        // Near miss: a balance column proves the amounts are money in.
        SignCase{"BalanceProvesTheSigns",
                 "Date,Description,Amount,Balance\n12/15/2018,Salary,13.98,113.98\n"
                 "01/10/2019,Refund,36.33,150.31\n",
                 false, 0},
        // Near miss: separate in and out columns carry their own direction.
        SignCase{"InAndOutColumns",
                 "Date,Description,Debit,Credit\n12/15/2018,Salary,,13.98\n"
                 "01/10/2019,Refund,,36.33\n",
                 false, 0}),
    CaseName());

} // namespace
