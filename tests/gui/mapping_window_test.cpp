// The window's side of the mapping: the profile box lists profiles whatever
// the letter case of their extension and reloads with the one chosen, and
// Review Mapping saves, selects and reloads.
#include "gui/AccountMappingPanel.h"
#include "gui/DesktopServices.h"
#include "gui/MainWindow.h"
#include "gui/MappingDialog.h"
#include "gui/TransactionModel.h"

#include "app/Workflow.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "model/ParsedTransaction.h"

#include "TestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Stands in for the desktop dialogs so that no box waits for a person: a message is recorded and
// answered, and a save request gets whatever SaveName holds at that moment.
class TWindowServices : public IDesktopServices {
public:
  QStringList Messages;
  // Yes comes back whichever buttons were offered, so a question asked on the way to the save lets
  // Convert go on.
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    Messages.append(text);
    return QMessageBox::Yes;
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return {};
  }
  QString SaveName;
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return SaveName;
  }
  bool OpenDocument(const QString &) override { return true; }
  void ShowFirstRunNotice(QWidget *) override {}
};

class MappingWindowTest : public ::testing::Test {
protected:
  // The configuration path and the language are set before the window is built, so its constructor
  // already meets the temporary folder and the default captions. A window built first could pick
  // up the settings of the person running the test.
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    FWindow = std::make_unique<TfmMain>(FServices);
    Statement = FConfig.path() + QStringLiteral("/statement.csv");
    QFile f(Statement);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Amount and Fee differ in both rows, so one value tells which column was read: the first row
    // gives -3.50 by Amount and -1.00 by Fee. The file is closed when f leaves scope at the end of
    // SetUp, before a test body loads it.
    f.write("Date,Description,Amount,Fee\n2024-01-02,Coffee,-3.50,-1.00\n"
            "2024-01-03,Salary,1000.00,-2.00\n");
  }
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
  }
  TConversionWorkflow &W() { return FWindow->Workflow(); }
  QComboBox *Profiles() { return FWindow->findChild<QComboBox *>(QStringLiteral("cbProfile")); }

  QTemporaryDir FConfig;
  // Declared before FWindow because members are destroyed in reverse order: the window must go
  // before the services passed to it.
  TWindowServices FServices;
  std::unique_ptr<TfmMain> FWindow;
  QString Statement;
};

TEST_F(MappingWindowTest, UpperCaseExtensionIsListedAndLoads) {
  TCSVConfig fee;
  ResetCSVConfig(fee);
  fee.CFieldSeparator = QLatin1Char(',');
  fee.DateField = QStringLiteral("Date");
  fee.MemoField = QStringLiteral("Description");
  // The profile takes the amount from Fee although the file has an Amount column, so a load that
  // ignored the profile gives a different number.
  fee.AmountField = QStringLiteral("Fee");
  ASSERT_TRUE(WriteCSVProfileFile(W().ProfilesFolder + QStringLiteral("Bank.CSVMAP"), fee));
  FWindow->UpdateProfileList();
  // "Bank" is the second entry; the first stands for loading without a chosen profile, as the -3.5
  // read below shows.
  ASSERT_EQ(Profiles()->count(), 2);
  EXPECT_EQ(Profiles()->itemText(1), QStringLiteral("Bank"));

  ASSERT_TRUE(W().LoadSourceFile(Statement));
  ASSERT_EQ(W().transactions.size(), 2);
  EXPECT_DOUBLE_EQ(W().transactions[0]->Amount(), -3.5);
  // Changing the index is enough to reload: no second LoadSourceFile follows, yet the first amount
  // turns from -3.5 (Amount) into -1.0 (Fee).
  Profiles()->setCurrentIndex(1);
  EXPECT_EQ(W().SelectedProfileName(), QStringLiteral("Bank"));
  ASSERT_EQ(W().transactions.size(), 2);
  EXPECT_DOUBLE_EQ(W().transactions[0]->Amount(), -1.0);
  EXPECT_TRUE(W().FallenBackSources.isEmpty());
}

TEST_F(MappingWindowTest, ReviewMappingSavesSelectsAndFillsOutputBoxes) {
  // This load goes through the workflow and not through the window's LoadFiles, so
  // ShowMappingState is called by hand to bring the Review Mapping button up to date.
  ASSERT_TRUE(W().LoadSourceFile(Statement));
  FWindow->ShowMappingState();
  auto *review = FWindow->findChild<QPushButton *>(QStringLiteral("btReviewMapping"));
  ASSERT_TRUE(review->isEnabled());
  // The click below does not return until the modal dialog closes. The zero timer is therefore
  // queued first and fires inside the dialog's own event loop, where it fills the boxes and
  // presses Save.
  QTimer::singleShot(0, [] {
    auto *d = qobject_cast<TfmCSVMapper *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // The file has four columns and "Fee" is the fourth, so index 4 means that one entry comes
    // before the columns in the box.
    d->RoleBox(TColumnRole::Amount)->setCurrentIndex(4); // "Fee"
    d->BankIDEdit()->setText(QStringLiteral("12345"));
    d->ProfileEdit()->setText(QStringLiteral("My Bank"));
    d->SaveButton()->click();
  });
  review->click();
  EXPECT_EQ(Profiles()->currentText(), QStringLiteral("My Bank"));
  EXPECT_EQ(W().SelectedProfileName(), QStringLiteral("My Bank"));
  EXPECT_EQ(W().options.CurrentProfile, QStringLiteral("My Bank"));
  EXPECT_EQ(FWindow->findChild<QComboBox *>(QStringLiteral("cbBankID"))->currentText(),
            QStringLiteral("12345"));
  ASSERT_EQ(W().transactions.size(), 2);
  // The second row now reads -2.0 from Fee, where Amount would have given 1000.0.
  EXPECT_DOUBLE_EQ(W().transactions[1]->Amount(), -2.0);
  EXPECT_EQ(FWindow->AccountMappingPanel()->Model()->rowCount(), 1);
}

// From "[auto]", the amount read from another column and a new profile
// name: the list shows the reloaded transactions (in the sort order chosen
// before), and Convert writes the same amounts.
TEST_F(MappingWindowTest, ListShowsWhatConvertWritesAfterReview) {
  // Replaces the two rows from SetUp: WriteOnly truncates the file. The explicit close matters
  // here, since f stays in scope while the window reads the same path.
  QFile f(Statement);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Date,Description,Amount,Fee\n2024-01-02,Coffee,-3.50,-0.25\n"
          "2024-01-03,Salary,1000.00,-2.00\n2024-01-04,Rent,-500.00,-1.00\n");
  f.close();
  FWindow->LoadFiles({Statement});
  TTransactionModel *list = FWindow->TransactionModel();
  ASSERT_EQ(list->rowCount(), 3);
  // By Amount the descending order is 1000.00, -3.50, -500.00. After the review the Fee values
  // come from the file as -0.25, -2.00, -1.00, so the order check further down passes only if the
  // list is sorted again.
  list->sort(TTransactionModel::colAmount, Qt::DescendingOrder);
  int resets = 0;
  QObject::connect(list, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
  QTimer::singleShot(0, [] {
    auto *d = qobject_cast<TfmCSVMapper *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->RoleBox(TColumnRole::Amount)->setCurrentIndex(4); // "Fee"
    d->ProfileEdit()->setText(QStringLiteral("Fees"));
    d->SaveButton()->click();
  });
  FWindow->findChild<QPushButton *>(QStringLiteral("btReviewMapping"))->click();
  EXPECT_GE(resets, 1);
  EXPECT_EQ(Profiles()->currentText(), QStringLiteral("Fees"));
  ASSERT_EQ(list->rowCount(), W().transactions.size());
  QList<double> shown;
  for (int r = 0; r < list->rowCount(); ++r)
    shown.append(list->At(r)->Amount());
  // 1000.0 occurs only in the Amount column, so finding it would mean that the list still shows
  // the old reading.
  EXPECT_FALSE(shown.contains(1000.0));
  // Walking the list backwards must give ascending values, which is descending order from the top:
  // -0.25, -1.00, -2.00.
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "sort order kept";

  FServices.SaveName = FConfig.path() + QStringLiteral("/out.qfx");
  ASSERT_TRUE(FWindow->Convert());
  QFile out(FServices.SaveName);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  QList<double> written;
  static const QRegularExpression amount(QStringLiteral("<TRNAMT>([-0-9.]+)"));
  for (auto it = amount.globalMatch(QString::fromLatin1(out.readAll())); it.hasNext();)
    written.append(it.next().captured(1).toDouble());
  // The file may hold the transactions in another order than the list, so both sides are sorted
  // before they are compared. Exact comparison of doubles works because -0.25, -1 and -2 have
  // exact binary values.
  std::sort(written.begin(), written.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(written, shown);
}

// A number typed for one file: kept for it, not shown for another file
// (which starts empty with a hint), a refused number says why, and two files
// that name no account can be kept apart.
TEST_F(MappingWindowTest, AccountNumbersBelongToTheirFile) {
  const QString other = FConfig.path() + QStringLiteral("/other.csv");
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Description,Amount\n2024-02-02,Tea,-2.00\n");
  }
  FWindow->LoadFiles({Statement});
  TAccountMappingPanel *panel = FWindow->AccountMappingPanel();
  TAccountMappingModel *m = panel->Model();
  ASSERT_EQ(m->rowCount(), 1);
  // This index is used up to the next load only; after that a fresh one is taken from the model,
  // as a reload can invalidate an index held from before.
  const QModelIndex id = m->index(0, TAccountMappingModel::kAccountIDColumn);
  // The edit role holds what was typed, still nothing, while the display role offers 1000001 as an
  // italic hint. Reading the wrong role would take the hint for a real number.
  EXPECT_EQ(id.data(Qt::EditRole).toString(), QString());
  EXPECT_EQ(id.data(Qt::DisplayRole).toString(), QStringLiteral("1000001"));
  EXPECT_TRUE(id.data(Qt::FontRole).value<QFont>().italic());
  // The window is not shown in this test, so isVisible would be false throughout; isVisibleTo asks
  // whether the notice would appear if its panel did.
  EXPECT_TRUE(panel->Notice()->isVisibleTo(panel));
  EXPECT_TRUE(panel->Notice()->text().contains(QStringLiteral("statement.csv")))
      << panel->Notice()->text().toStdString();

  EXPECT_FALSE(m->setData(id, QStringLiteral("ACC#1"), Qt::EditRole));
  EXPECT_TRUE(panel->Notice()->text().contains(QStringLiteral("ACC#1")))
      << panel->Notice()->text().toStdString();
  EXPECT_TRUE(m->setData(id, QStringLiteral("Giro 4711"), Qt::EditRole));
  EXPECT_EQ(id.data(Qt::DisplayRole).toString(), QStringLiteral("Giro 4711"));
  EXPECT_EQ(m->index(0, TAccountMappingModel::kOriginColumn).data().toString(),
            QStringLiteral("typed, remembered for statement.csv"));
  EXPECT_FALSE(panel->View()->isColumnHidden(TAccountMappingModel::kOriginColumn));

  FWindow->LoadFiles({other});
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, TAccountMappingModel::kAccountIDColumn).data(Qt::EditRole).toString(),
            QString());
  EXPECT_EQ(m->index(0, TAccountMappingModel::kOriginColumn).data().toString(), QString());
  // Empty for every row, the column leaves its room to the labels.
  EXPECT_TRUE(panel->View()->isColumnHidden(TAccountMappingModel::kOriginColumn));
  EXPECT_FALSE(panel->OneAccountPerFileBox()->isVisibleTo(panel));

  FWindow->LoadFiles({Statement});
  // The number comes back after another file was loaded in between, and the origin text now says
  // remembered instead of typed.
  EXPECT_EQ(m->index(0, TAccountMappingModel::kAccountIDColumn).data(Qt::EditRole).toString(),
            QStringLiteral("Giro 4711"));
  EXPECT_EQ(m->index(0, TAccountMappingModel::kOriginColumn).data().toString(),
            QStringLiteral("remembered for the file statement.csv"));

  FWindow->LoadFiles({Statement, other});
  // Two files without an account number share one row at first. Ticking the box splits them into
  // two, and the number kept for statement.csv stays with its own row.
  ASSERT_EQ(m->rowCount(), 1);
  ASSERT_TRUE(panel->OneAccountPerFileBox()->isVisibleTo(panel));
  panel->OneAccountPerFileBox()->click();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(0, TAccountMappingModel::kAccountIDColumn).data(Qt::EditRole).toString(),
            QStringLiteral("Giro 4711"));
  EXPECT_EQ(m->index(1, TAccountMappingModel::kLabelColumn).data().toString(),
            QStringLiteral("other.csv"));
  // Splitting regroups the transactions without losing or doubling one: two from statement.csv and
  // one from other.csv.
  EXPECT_EQ(W().transactions.size(), 3);
}

} // namespace
