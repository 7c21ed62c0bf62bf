// Review Mapping without a window: the workflow saves the edited mapping as
// a profile, selects it and parses again, so that the transactions it lists
// are the ones Convert writes.
#include "app/Workflow.h"

#include "import/CSVConfig.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Amount and Fee are both signed numbers with different values in every row, so the amounts listed
// show which column was mapped.
const QByteArray kStatement = "Date,Description,Amount,Fee\n"
                              "2024-01-02,Coffee,-3.50,-0.25\n"
                              "2024-01-03,Salary,1000.00,-2.00\n"
                              "2024-01-04,Rent,-500.00,-1.00\n";

// Deselected transactions are left out. Sorting makes the result comparable with Written, whatever
// order the list and the file use.
QList<double> Listed(const TConversionWorkflow &w) {
  QList<double> amounts;
  for (const TParsedTransaction *t : w.transactions)
    if (t->Selected())
      amounts.append(t->Amount());
  std::sort(amounts.begin(), amounts.end());
  return amounts;
}

// Reads the amounts back from the text of the file, not from the workflow. The pattern stops at
// the first character that is not a digit, point or minus, so it works with or without a closing
// tag.
QList<double> Written(const QString &file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  QList<double> amounts;
  static const QRegularExpression amount(QStringLiteral("<TRNAMT>([-0-9.]+)"));
  for (auto it = amount.globalMatch(text); it.hasNext();)
    amounts.append(it.next().captured(1).toDouble());
  std::sort(amounts.begin(), amounts.end());
  return amounts;
}

class MappingReviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // The closing slash matters: a test below joins this folder and a file name directly.
    W.ProfilesFolder = FDir.filePath(QStringLiteral("profiles/"));
    ASSERT_TRUE(QDir().mkpath(W.ProfilesFolder));
    W.OnMessage = [this](TMessageKind, const QString &m) { Messages.append(m); };
    Statement = FDir.filePath(QStringLiteral("statement.csv"));
    QFile f(Statement);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed, and so flushed, when f goes out of scope at the end of SetUp, before a
    // test loads it.
    f.write(kStatement);
  }

  QTemporaryDir FDir;
  TConversionWorkflow W;
  QString Statement;
  QStringList Messages;
};

TEST_F(MappingReviewTest, DraftProposesANewNameFromAuto) {
  ASSERT_TRUE(W.LoadSourceFile(Statement));
  const TMappingDraft d = W.MappingDraft();
  EXPECT_TRUE(d.CurrentProfile.isEmpty());
  // With no profile selected the draft still offers a name, so it can be saved as it is.
  EXPECT_EQ(d.ProfileName, QStringLiteral("Mapping1"));
  EXPECT_EQ(d.Config.AmountField, QStringLiteral("Amount"));
  // Three data rows; the header is not counted.
  EXPECT_EQ(d.BodyLines.size(), 3);
}

// From "[auto]": another amount column and a new profile name. The list,
// a later reload and the written file all follow the saved mapping.
TEST_F(MappingReviewTest, ListAndOutputFollowTheSavedMapping) {
  ASSERT_TRUE(W.LoadSourceFile(Statement));
  ASSERT_EQ(Listed(W), (QList<double>{-500.0, -3.5, 1000.0}));
  TMappingDraft d = W.MappingDraft();
  d.Config.AmountField = QStringLiteral("Fee");
  // The spaces around the name must be trimmed: the profile is stored as "My Bank.csvmap" and
  // selected as "My Bank".
  ASSERT_TRUE(W.ApplyMapping(QStringLiteral(" My Bank "), d.Config))
      << Messages.join('|').toStdString();
  EXPECT_TRUE(QFile::exists(W.ProfilesFolder + QStringLiteral("My Bank.csvmap")));
  EXPECT_EQ(W.SelectedProfileName(), QStringLiteral("My Bank"));
  EXPECT_EQ(W.options.CurrentProfile, QStringLiteral("My Bank"));
  EXPECT_EQ(W.conf.AmountField, QStringLiteral("Fee"));
  const QList<double> listed = Listed(W);
  // 1000.00 and -2.00 stand in the same row, Salary. Losing the first and gaining the second shows
  // that the amount now comes from Fee.
  EXPECT_FALSE(listed.contains(1000.0));
  EXPECT_TRUE(listed.contains(-2.0));
  EXPECT_TRUE(W.FallenBackSources.isEmpty());

  // An option change reloads with the selected profile: still the new one.
  W.ReloadFile();
  EXPECT_EQ(Listed(W), listed);

  const QString out = FDir.filePath(QStringLiteral("out.qfx"));
  ASSERT_TRUE(W.ConvertToFile(out));
  EXPECT_EQ(Written(out), listed);
}

TEST_F(MappingReviewTest, MappingThatFitsNothingSaysSoAndDetects) {
  ASSERT_TRUE(W.LoadSourceFile(Statement));
  TMappingDraft d = W.MappingDraft();
  d.Config.DateField = QStringLiteral("Description");
  d.Config.AmountField = QStringLiteral("Description");
  // Returns true because the profile was saved. That no row fits it shows elsewhere: one source
  // fell back to detection, the help line names the profile, and all three rows are still read.
  ASSERT_TRUE(W.ApplyMapping(d.ProfileName, d.Config));
  EXPECT_EQ(W.FallenBackSources.size(), 1);
  EXPECT_TRUE(W.HelpText.contains(QStringLiteral("Mapping1"))) << W.HelpText.toStdString();
  EXPECT_EQ(W.transactions.size(), 3);
}

TEST_F(MappingReviewTest, FailedSaveChangesNothing) {
  // A plain file stands where the profiles folder should be, so no profile can be created under
  // that path.
  QFile blocker(FDir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  W.ProfilesFolder = FDir.filePath(QStringLiteral("plain/"));
  ASSERT_TRUE(W.LoadSourceFile(Statement));
  // Taken after the load and before the failed save, to compare with afterwards.
  const qsizetype loads = W.LoadList.size();
  TMappingDraft d = W.MappingDraft();
  d.Config.AmountField = QStringLiteral("Fee");
  EXPECT_FALSE(W.ApplyMapping(QStringLiteral("Bank"), d.Config));
  // Exactly one message means that the load itself reported nothing and the failure was reported
  // once.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("The mapping could not be saved: ")));
  EXPECT_TRUE(W.SelectedProfileName().isEmpty());
  EXPECT_TRUE(W.options.CurrentProfile.isEmpty());
  EXPECT_EQ(W.LoadList.size(), loads);
  EXPECT_EQ(W.conf.AmountField, QStringLiteral("Amount"));
}

} // namespace
