/*
 * Checks how workflow options are written to an ini file and read back. Each test points a storage
 * at a path in its own temporary folder, starts from a country's default options, changes some
 * fields and writes them. The results are then checked in three ways: by the order of keys in the
 * file itself, by reading values back through the storage, and by the write's return value when
 * the path cannot be a file.
 */
#include "app/WorkflowOptions.h"

#include "infra/SettingsHelper.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList MainKeysInFileOrder(const QString &fileName) {
  QFile f(fileName);
  // A gtest ASSERT needs a void function, so this one only records the failure and goes on; an
  // unopened file then gives no text to parse.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  TIniFile ini;
  ini.Parse(QString::fromUtf8(f.readAll()));
  QStringList keys;
  for (const auto &[k, v] : ini.SectionValues(QStringLiteral("main")))
    keys.append(k);
  return keys;
}

// Fields that start out empty get a value first, because an empty one may be skipped: the next
// test shows this for the load path.
TEST(WriteWorkflowOptionsTest, DocumentedOrder) {
  // Locals are destroyed in reverse order, so the folder outlives the storage that points into it.
  QTemporaryDir dir;
  TStorage st;
  st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  o.LoadPath = QStringLiteral("/in.csv");
  o.SavePath = QStringLiteral("/out.qfx");
  o.CurrentProfile = QStringLiteral("MyBank");
  o.BankIDList = {QStringLiteral("1")};
  o.PayeeMapping = {QStringLiteral("a=b")};
  o.MemorizedAccountIDs = {QStringLiteral("x")};
  ASSERT_TRUE(WriteWorkflowOptions(st, o));
  const QStringList expected = {"inputdateformat",
                                "loadpath",
                                "savepath",
                                "OpenAfterSave",
                                "deterministicreference",
                                "generateuniquereferences",
                                "DefaultCurrency",
                                "ForceCurrency",
                                "DefaultBankID",
                                "BankIDList",
                                "BranchNumber",
                                "ofxoutputencoding",
                                "memopayeeduplicate",
                                "allowemptyname",
                                "INTUBID",
                                "INTUBIDSUPPORTS",
                                "qfxversion",
                                "outputdecimals",
                                "outputsharedecimals",
                                "outputdecimalseparator",
                                "formtop",
                                "formleft",
                                "formwidth",
                                "formheight",
                                "CurrentProfile",
                                "nobodydetection",
                                "creditcardswitch",
                                "inputencoding",
                                "payeemapping",
                                "PayeeMapping.height",
                                "CategoryMapping.height",
                                "memorizedaccountids",
                                "showdates",
                                "oneaccountperfile"};
  // Whole lists are compared, so an added, missing, moved or differently cased key fails. The
  // storage is still alive here, so the write must have reached the disk by the time it returned.
  EXPECT_EQ(MainKeysInFileOrder(st.FileName()), expected);
}

TEST(WriteWorkflowOptionsTest, RoundTripAndSkippedValues) {
  QTemporaryDir dir;
  TStorage st;
  st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
  // Both keys are stored before the write, so that a kept value and a removed one can be told
  // apart afterwards.
  st.WriteString(QStringLiteral("loadpath"), QStringLiteral("/kept.csv"));
  st.WriteString(QStringLiteral("CurrentProfile"), QStringLiteral("Old"));
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("ca"));
  o.InputDateFormat = QStringLiteral("D/M/Y");
  o.OutputDecimals = 4;
  o.BranchIDList = {QStringLiteral("7"), QStringLiteral("8")};
  o.CategoryMapping = {QStringLiteral("Food=Groceries")};
  o.FormLeft = 20;
  o.FormWidth = 900;
  o.FormHeight = 600;
  o.PayeeMappingHeight = 150;
  o.OneAccountPerFile = true;
  ASSERT_TRUE(WriteWorkflowOptions(st, o));
  // An empty load path keeps the stored one; no profile removes the key.
  EXPECT_EQ(st.ReadString(QStringLiteral("loadpath"), QString()), QStringLiteral("/kept.csv"));
  // The fallback differs from the stored "Old", so getting "none" back shows that the old profile
  // is gone.
  EXPECT_EQ(st.ReadString(QStringLiteral("CurrentProfile"), QStringLiteral("none")),
            QStringLiteral("none"));
  // The last argument chooses the window's reading (true) or the command line's (false).
  const TWorkflowOptions r =
      ReadWorkflowOptions(TStorageSettingsSource(st), QStringLiteral("ca"), true);
  EXPECT_EQ(r.InputDateFormat, QStringLiteral("D/M/Y"));
  EXPECT_EQ(r.OutputDecimals, 4);
  EXPECT_EQ(r.BranchIDList, o.BranchIDList);
  EXPECT_EQ(r.CategoryMapping, o.CategoryMapping);
  // Currency, INTUBID and ForceCurrency were not changed above, so these are the values of the
  // "ca" defaults.
  EXPECT_EQ(r.Currency, QStringLiteral("CAD"));
  EXPECT_EQ(r.INTUBID, QStringLiteral("2"));
  EXPECT_FALSE(r.ForceCurrency);
  EXPECT_EQ(r.FormLeft, 20);
  EXPECT_EQ(r.FormWidth, 900);
  EXPECT_EQ(r.FormHeight, 600);
  EXPECT_EQ(r.PayeeMappingHeight, 150);
  // Only the payee height was set, to 150; the category height stays at its default of 107, so the
  // two must not share a key.
  EXPECT_EQ(r.CategoryMappingHeight, 107);
  EXPECT_TRUE(r.OneAccountPerFile);
  // A window-only choice: the command line's reading leaves it off.
  EXPECT_FALSE(ReadWorkflowOptions(TStorageSettingsSource(st), QStringLiteral("ca"), false)
                   .OneAccountPerFile);
}

TEST(WriteWorkflowOptionsTest, UnwritableFileFails) {
  QTemporaryDir dir;
  // A folder where the file should be: it can be neither read nor written.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ledgrix.ini")));
  TStorage st;
  st.AssignFile(dir.filePath(QStringLiteral("Ledgrix.ini")));
  EXPECT_FALSE(WriteWorkflowOptions(st, DefaultWorkflowOptions(QStringLiteral("us"))));
}

} // namespace
