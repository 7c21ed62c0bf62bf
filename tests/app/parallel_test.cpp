// Per-transaction work spread over several threads gives exactly what one
// thread gives: payees, memos, rename rules and check marks of every
// transaction, the written QFX file (records prepared on several threads) and
// the day-month order evidence that deriving payees from memos adds to.
// scripts/tsan runs these cases under ThreadSanitizer.
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"

#include "infra/Parallel.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TParallelCase {
  const char *name;
  QByteArray header;
  // One data row for index i.
  QByteArray (*row)(int i);
  bool switchPayeeAndMemo;
  bool withRules;
};

const char *const kMerchants[] = {
    "STARBUCKS STORE 1234", "WHOLE FOODS MARKET #10233",  "SHELL OIL 5743", "AMAZON MKTPLACE PMTS",
    "H&M STORE 0042 <WEB>", "CAF\xc3\x89 M\xc3\x9cNCHEN", "NETFLIX.COM",    "HOME DEPOT #6543"};

QByteArray Amount(int i) {
  return (i % 5 == 0 ? "" : "-") + QByteArray::number(1 + i % 997) + "." +
         QByteArray::number(10 + i % 90);
}

QByteArray Date(int i) {
  return "2021-" + QByteArray::number(1 + i / 28 % 12).rightJustified(2, '0') + "-" +
         QByteArray::number(1 + i % 28).rightJustified(2, '0');
}

QByteArray CardMemoRow(int i) {
  return Date(i) + ",POS PURCHASE " + QByteArray::number(1 + i % 12) + "/" +
         QByteArray::number(1 + i % 28) + " " + kMerchants[i % 8] + " " +
         QByteArray::number(i % 300) + "," + Amount(i);
}

QByteArray TwoDigits(int n) {
  return QByteArray::number(n).rightJustified(2, '0');
}

// Memos that open or close with a date, in either day-month order, some
// unambiguous: the date tests of the payee derivation confirm orders, and
// the last one confirmed depends on the order of the tests.
QByteArray EdgeDateMemoRow(int i) {
  const QByteArray day = TwoDigits(1 + i % 28);
  const QByteArray month = TwoDigits(1 + i / 7 % 12);
  const QByteArray shop = "CORNER SHOP " + QByteArray::number(i % 613);
  QByteArray memo;
  switch (i % 4) {
  case 0:
    memo = day + "/" + month + "/2021 " + shop;
    break;
  case 1:
    memo = month + "/" + day + "/2021 " + shop;
    break;
  case 2:
    memo = shop + " " + day + "/" + month + "/2021";
    break;
  default:
    memo = "DIRECT DEBIT TO " + shop + " 2021-" + month + "-" + day;
    break;
  }
  return Date(i) + "," + memo + "," + Amount(i);
}

QByteArray PayeeRow(int i) {
  return Date(i) + "," + kMerchants[(i * 7) % 8] + ",Ref " + QByteArray::number(i) + " & more," +
         Amount(i) + "," + (i % 3 == 0 ? QByteArray::number(100 + i) : QByteArray());
}

// More transactions than the smallest chunk times four, so that four
// threads each take a share.
constexpr int kRows = 9000;

struct TConverted {
  QByteArray Document;
  QStringList Fields;       // payee, memo, mapped payee and category of each transaction
  QStringList DateEvidence; // the confirmed order and the weight of each order
};

QByteArray WithoutServerTime(const QByteArray &document) {
  QList<QByteArray> lines = document.split('\n');
  lines.removeIf([](const QByteArray &l) { return l.startsWith("<DTSERVER>"); });
  return lines.join('\n');
}

TConverted Convert(const TParallelCase &c, const QString &input, const QString &output,
                   int threads) {
  SetWorkerThreads(threads);
  TConverted result;
  TConversionWorkflow w;
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  o.DeterministicReference = true;
  o.SwitchPayeeAndMemo = c.switchPayeeAndMemo;
  if (c.withRules) {
    o.PayeeMapping = {QStringLiteral("starbucks*=Coffee"), QStringLiteral("*FOODS*=Groceries"),
                      QStringLiteral("oil=Fuel")};
    o.PayeeCategoryMapping = {QStringLiteral("Coffee=Dining"), QStringLiteral("SHELL*=Car")};
  }
  w.ApplyOptions(o);
  EXPECT_TRUE(w.LoadSourceFile(input));
  {
    // The evidence of the workflow's conversion.
    const TConversionScope bound(w.Context());
    result.DateEvidence << TDateHelper::ConfirmedDateFormat();
    for (const char *order : {"M/D/Y", "D/M/Y", "Y/M/D"})
      result.DateEvidence << QString::number(TDateHelper::DateFormatWeight(QLatin1String(order)));
  }
  EXPECT_TRUE(w.ConvertToFile(output));
  for (const TParsedTransaction *t : std::as_const(w.transactions))
    result.Fields << t->Payee() << t->Memo() << t->MappedPayee() << t->MappedCategory();
  QFile f(output);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  result.Document = WithoutServerTime(f.readAll());
  SetWorkerThreads(0);
  return result;
}

class ParallelTest : public ::testing::TestWithParam<TParallelCase> {};

TEST_P(ParallelTest, SeveralThreadsGiveWhatOneThreadGives) {
  const TParallelCase &c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString input = dir.filePath(QStringLiteral("statement.csv"));
  {
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.header + "\r\n");
    for (int i = 0; i < kRows; ++i)
      f.write(c.row(i) + "\r\n");
  }
  const TConverted one = Convert(c, input, dir.filePath(QStringLiteral("one.qfx")), 1);
  const TConverted four = Convert(c, input, dir.filePath(QStringLiteral("four.qfx")), 4);
  ASSERT_EQ(one.Fields.size(), 4 * kRows);
  EXPECT_EQ(one.Fields, four.Fields);
  EXPECT_EQ(one.DateEvidence, four.DateEvidence);
  EXPECT_EQ(one.Document.count("<STMTTRN>"), kRows);
  EXPECT_EQ(one.Document, four.Document);
}

const TParallelCase kCases[] = {
    {"CardMemos", "Posting Date,Details,Amount", CardMemoRow, false, false},
    {"CardMemosWithRules", "Posting Date,Details,Amount", CardMemoRow, false, true},
    {"EdgeDateMemos", "Date,Details,Amount", EdgeDateMemoRow, false, false},
    {"PayeeColumnWithRules", "Date,Payee,Memo,Amount,Check Number", PayeeRow, false, true},
    {"PayeeAndMemoSwitched", "Date,Payee,Memo,Amount,Check Number", PayeeRow, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParallelTest, ::testing::ValuesIn(kCases), CaseName());

} // namespace
