// Rename tables: any payee text is a key that round-trips through the
// tables, the settings file and the rules, and lines stored before keys were
// escaped read as they did.
#include "app/AccountMapping.h"
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"

#include "infra/SettingsHelper.h"
#include "model/ParsedTransaction.h"
#include "recognition/ParserCommons.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct KeyCase {
  const char *name;
  QString key;
  QString value;
};

class RenameKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RenameKeyTest, LineGivesBackKeyAndValue) {
  const KeyCase &c = GetParam();
  const QString line = MappingLine(c.key, c.value);
  EXPECT_EQ(MappingKey(line), c.key) << line.toStdString();
  EXPECT_EQ(MappingValue(line), c.value) << line.toStdString();
  QStringList table{QStringLiteral("Other=x"), line};
  bool found = false;
  EXPECT_EQ(FindMappingValue(table, c.key.toLower(), &found), c.value);
  EXPECT_TRUE(found);
  SetMappingValue(table, c.key, QStringLiteral("new=value"));
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(MappingValue(table[1]), QStringLiteral("new=value"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameKeyTest,
                         ::testing::Values(KeyCase{"Plain", "SHOP", "Grocer"},
                                           KeyCase{"EqualsInKey", "SHOP=REF 99", "Ref shop"},
                                           KeyCase{"EqualsInBoth", "A=B", "C=D"},
                                           KeyCase{"KeyIsEquals", "=", "eq"},
                                           KeyCase{"Backslashes", "C:\\dir\\", "path"},
                                           KeyCase{"BackslashBeforeEquals", "x\\=y", "z"},
                                           KeyCase{"EmptyValue", "SHOP=REF 99", ""}),
                         CaseName());

// Lines stored before keys were escaped: the key ends at the first "=", a
// backslash before any other character stays.
TEST(RenameKeyTest, StoredLinesReadAsBefore) {
  EXPECT_EQ(MappingKey(QStringLiteral("Shop=Grocer=1")), QStringLiteral("Shop"));
  EXPECT_EQ(MappingValue(QStringLiteral("Shop=Grocer=1")), QStringLiteral("Grocer=1"));
  EXPECT_EQ(MappingKey(QStringLiteral("C:\\dir=x")), QStringLiteral("C:\\dir"));
  EXPECT_EQ(MappingValue(QStringLiteral("starbucks*=Coffee")), QStringLiteral("Coffee"));
  EXPECT_EQ(ApplyMappingRule(QStringLiteral("Fee C:\\dir"), QStringList{"C:\\dir=x"},
                             QStringLiteral("none"), true),
            QStringLiteral("x"));
}

// Payees "SHOP" and "SHOP=REF 99": the tables list both as they are, the
// settings keep them, and the rule typed for one renames only that one, in
// the window's workflow and in a run that reads the same settings.
TEST(RenameTablesTest, PayeeWithEqualsRoundTrips) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString statement = dir.filePath(QStringLiteral("s.csv"));
  {
    QFile f(statement);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Payee,Amount\n2024-01-02,SHOP,-1.00\n2024-01-03,SHOP=REF 99,-2.00\n");
  }
  QStringList payees;
  {
    TConversionWorkflow w;
    ASSERT_TRUE(w.LoadSourceFile(statement));
    ASSERT_EQ(w.transactions.size(), 2);
    for (const TParsedTransaction *t : w.transactions)
      payees.append(t->Payee());
    ASSERT_EQ(payees, (QStringList{"SHOP", "SHOP=REF 99"}));
    QStringList keys;
    for (const QString &line : std::as_const(w.renameTables.Payee))
      keys.append(MappingKey(line));
    EXPECT_EQ(keys, payees);
    for (const QString &line : std::as_const(w.renameTables.Payee))
      EXPECT_EQ(MappingValue(line), QString()) << line.toStdString();
    SetMappingValue(w.renameTables.Payee, QStringLiteral("SHOP=REF 99"),
                    QStringLiteral("Ref shop"));
    w.RebuildTransactionList();
    EXPECT_EQ(w.transactions[0]->MappedPayee(), QStringLiteral("SHOP"));
    EXPECT_EQ(w.transactions[1]->MappedPayee(), QStringLiteral("Ref shop"));

    w.CollectOptions();
    TStorage st;
    st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
    ASSERT_TRUE(WriteWorkflowOptions(st, w.options));
  }
  TStorage st;
  st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
  const TWorkflowOptions read =
      ReadWorkflowOptions(TStorageSettingsSource(st), QStringLiteral("us"), true);
  ASSERT_EQ(read.PayeeMapping.size(), 1); // the row without a value is left out
  EXPECT_EQ(MappingKey(read.PayeeMapping[0]), QStringLiteral("SHOP=REF 99"));
  EXPECT_EQ(MappingValue(read.PayeeMapping[0]), QStringLiteral("Ref shop"));

  TConversionWorkflow again;
  again.ApplyOptions(read);
  ASSERT_TRUE(again.LoadSourceFile(statement));
  ASSERT_EQ(again.transactions.size(), 2);
  EXPECT_EQ(again.transactions[0]->MappedPayee(), QStringLiteral("SHOP"));
  EXPECT_EQ(again.transactions[1]->MappedPayee(), QStringLiteral("Ref shop"));
  QStringList keys;
  for (const QString &line : std::as_const(again.renameTables.Payee))
    keys.append(MappingKey(line));
  EXPECT_EQ(keys, (QStringList{"SHOP=REF 99", "SHOP"}));
}

} // namespace
