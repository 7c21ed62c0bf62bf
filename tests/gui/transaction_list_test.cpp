// The window's transaction list and source views: cell texts, sorting,
// the selection bar, and loading through Browse, Paste and the start files.
#include "gui/DesktopServices.h"
#include "gui/MainWindow.h"
#include "gui/SourceViews.h"
#include "gui/TransactionModel.h"

#include "app/ParsedTransactionView.h"
#include "infra/Regional.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "infra/Types.h"
#include "model/ParsedTransaction.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// --- Cell texts and sorting on a list made in the test ---------------------------

struct TRowSpec {
  int Row;
  double Date; // days; 0 for none
  double Amount;
  double Balance;
  const char *Memo;
};

// Holds the transactions a list model is built on. The models are locals of the test bodies, so
// they are gone by the time TearDown deletes the transactions under them.
class ListModelTest : public ::testing::Test {
protected:
  void TearDown() override { qDeleteAll(FList); }
  // Hands a new transaction to FList, which owns it from then on. A date of 0 skips SetDate, so
  // the transaction stays undated instead of getting a day numbered zero.
  void Add(const TRowSpec &r) {
    auto *t = new TParsedTransaction();
    t->SetRow(r.Row);
    if (r.Date != 0)
      t->SetDate(r.Date);
    t->SetAmount(r.Amount);
    t->SetBalance(r.Balance);
    t->SetMemo(QString::fromUtf8(r.Memo));
    FList.append(t);
  }
  QStringList Column(const TTransactionModel &m, int column) const {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
      out.append(m.data(m.index(r, column)).toString());
    return out;
  }
  // Owns its transactions through TearDown. A test may append one it built itself, but must not
  // delete it.
  QList<TParsedTransaction *> FList;
};

// Name becomes the last part of the test's name, so GoogleTest needs it unique within the suite
// and made of letters and digits. Text is read as UTF-8.
struct TCellCase {
  const char *Name;
  double Amount;
  int Decimals;
  int Column;
  const char *Text;
};

// GoogleTest makes a new fixture for each case, so a case starts with an empty list.
class CellTextTest : public ListModelTest, public ::testing::WithParamInterface<TCellCase> {};

// The transaction carries row number 7 but sits at model row 0, so the RowNumber case shows that
// the cell takes its number from the transaction and not from its position.
TEST_P(CellTextTest, FormattedOnDemand) {
  const TCellCase &c = GetParam();
  Add({7, EncodeDate(QDate(2025, 1, 5)), c.Amount, 0, ""});
  TTransactionModel m(FList);
  // The tester stays attached while the test runs, checks the model's structure and signals, and
  // logs what it finds as warnings instead of aborting the run.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
  // Set after the model was built, so the text has to follow the current setting: 1234.5 gives
  // 1,234.500 with three decimals.
  m.SetAmountDecimals(c.Decimals);
  EXPECT_EQ(m.data(m.index(0, c.Column)).toString(), QString::fromUtf8(c.Text));
}

// The deposit and withdrawal columns split one signed amount: -1234.5 leaves Deposit empty and
// shows 1,234.50 without its sign under Withdrawal. Rounding comes before the sign is chosen, as
// -0.001 at two decimals must read 0.00 and not -0.00. Numbers and texts a transaction lacks give
// an empty cell rather than a zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellTextTest,
    ::testing::Values(
        TCellCase{"WithdrawalAmount", -1234.5, 2, TTransactionModel::colAmount, "-1,234.50"},
        TCellCase{"WithdrawalDeposit", -1234.5, 2, TTransactionModel::colDeposit, ""},
        TCellCase{"WithdrawalColumn", -1234.5, 2, TTransactionModel::colWithdrawal, "1,234.50"},
        TCellCase{"DepositColumn", 1234.5, 2, TTransactionModel::colDeposit, "1,234.50"},
        TCellCase{"ThreeDecimalsGrouped", 1234.5, 3, TTransactionModel::colAmount, "1,234.500"},
        TCellCase{"Millions", -1234567.891, 2, TTransactionModel::colAmount, "-1,234,567.89"},
        TCellCase{"NoMinusZero", -0.001, 2, TTransactionModel::colAmount, "0.00"},
        TCellCase{"RowNumber", 1, 2, TTransactionModel::colRow, "7"},
        TCellCase{"NoCheckNumber", 1, 2, TTransactionModel::colCheckNum, ""},
        TCellCase{"NoReference", 1, 2, TTransactionModel::colReference, ""},
        TCellCase{"NoCurrency", 1, 2, TTransactionModel::colCurrency, ""},
        TCellCase{"NoAccount", 1, 2, TTransactionModel::colAccount, ""},
        TCellCase{"DateStart", 1, 2, TTransactionModel::colDate, "01/05/2025"}),
    [](const auto &p) { return std::string(p.param.Name); });

struct TDateCase {
  const char *Format;
  const char *Text;
};

class DateDisplayTest : public ListModelTest, public ::testing::WithParamInterface<TDateCase> {};

// The fourth of March has a day and a month that are both valid as either, so swapped parts show
// up as 04/03 against 03/04 instead of failing to format.
TEST_P(DateDisplayTest, EachShowDatesChoice) {
  Add({1, EncodeDate(QDate(2025, 3, 4)), 1, 0, ""});
  Add({2, 0, 1, 0, ""});
  TTransactionModel m(FList);
  // The format is a static setting outside the model. It changes here after the model was built,
  // so the cells must look it up when they are read.
  TParsedTransactionView::SetViewDateFormat(QString::fromUtf8(GetParam().Format));
  EXPECT_EQ(m.data(m.index(0, TTransactionModel::colDate)).toString(),
            QString::fromUtf8(GetParam().Text));
  // An undated transaction shows an empty cell in each of the formats.
  EXPECT_EQ(m.data(m.index(1, TTransactionModel::colDate)).toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DateDisplayTest,
                         ::testing::Values(TDateCase{"MM/DD/YYYY", "03/04/2025"},
                                           TDateCase{"DD/MM/YYYY", "04/03/2025"},
                                           TDateCase{"YYYY-MM-DD", "2025-03-04"},
                                           TDateCase{"DD.MM.YYYY", "04.03.2025"}));

// --- The brokerage columns -------------------------------------------------------

struct TTradeCellCase {
  const char *Name;
  const char *Action;
  const char *Security;
  const char *Ticker;
  double Quantity;
  double Price;
  double Amount;
  const char *Cells[4]; // action, security, quantity, price
};

// Runs the trade cases on the shared list. The body builds its transaction by hand because Add
// sets no action, security, units or price.
class TradeCellTest : public ListModelTest, public ::testing::WithParamInterface<TTradeCellCase> {};

TEST_P(TradeCellTest, ShownByColumnId) {
  const TTradeCellCase &c = GetParam();
  auto *t = new TParsedTransaction();
  t->SetRow(1);
  t->SetAmount(c.Amount);
  t->SetInvestmentAction(QString::fromUtf8(c.Action));
  t->SetSecurityName(QString::fromUtf8(c.Security));
  t->SetTicker(QString::fromUtf8(c.Ticker));
  t->SetQuantity(c.Quantity);
  t->SetPrice(c.Price);
  FList.append(t);
  TTransactionModel m(FList);
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
  const char *ids[4] = {"action", "security", "quantity", "price"};
  for (int k = 0; k < 4; ++k) {
    // Brokerage columns are looked up by their id text. A negative result means no such column,
    // and the test stops there before it builds an index from it.
    const int column = TTransactionModel::ColumnById(QString::fromLatin1(ids[k]));
    ASSERT_GE(column, 0) << ids[k];
    EXPECT_EQ(m.data(m.index(0, column)).toString(), QString::fromUtf8(c.Cells[k])) << ids[k];
    // With one row in the list, a column counts as filled exactly when that row's cell has text.
    // The first character of an empty C string is 0, which makes the comparison work.
    EXPECT_EQ(m.ColumnFilled(column), c.Cells[k][0] != 0) << ids[k];
  }
}

// The security cell joins name and ticker as "name (ticker)", shows the ticker alone when there is
// no name, and leaves it out when it repeats the name apart from case, as in ACME AG. A price of 0
// with units present is worked out from the amount: 100 / 8 = 12.50. Without units, as for the
// cash deposit, nothing is divided and both cells stay empty. Prices show at least two decimals
// here, and 73.7789 keeps all four.
INSTANTIATE_TEST_SUITE_P(
    Cases, TradeCellTest,
    ::testing::Values(
        TTradeCellCase{"WholeUnitsFourDecimalPrice",
                       "Buy",
                       "VANGUARD TOTAL BOND",
                       "BND",
                       45,
                       73.7789,
                       -3320.05,
                       {"Buy", "VANGUARD TOTAL BOND (BND)", "45", "73.7789"}},
        TTradeCellCase{"SaleOfFractionalUnits",
                       "Sell",
                       "",
                       "AAPL",
                       -2.5,
                       1210,
                       3025,
                       {"Sell", "AAPL", "-2.5", "1,210.00"}},
        TTradeCellCase{"PriceImpliedByAmount",
                       "Kauf",
                       "ACME AG",
                       "acme ag",
                       8,
                       0,
                       -100,
                       {"Kauf", "ACME AG", "8", "12.50"}},
        TTradeCellCase{"CashMoveHasNoUnits", "Deposit", "", "", 0, 0, 500, {"Deposit", "", "", ""}},
        TTradeCellCase{"BankRow", "", "", "", 0, 0, -5.75, {"", "", "", ""}}),
    [](const auto &p) { return std::string(p.param.Name); });

// A new transaction starts out selected, as nothing in Add sets the mark. Unchecking the box
// through the model must reach the transaction itself, because the mark belongs to it and not to
// the view.
TEST_F(ListModelTest, CheckBoxIsSelectedAndNumbersAlignRight) {
  Add({1, 0, 1, 0, ""});
  TTransactionModel m(FList);
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
  const QModelIndex check = m.index(0, TTransactionModel::colRow);
  EXPECT_EQ(m.data(check, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(m.setData(check, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(FList[0]->Selected());
  // An invalid value for this role makes the view draw no check box, so the memo column must not
  // answer with Unchecked.
  EXPECT_FALSE(m.data(m.index(0, TTransactionModel::colMemo), Qt::CheckStateRole).isValid());
  // The alignment is tested bit by bit, since the value may also carry a vertical flag.
  for (int c :
       {TTransactionModel::colRow, TTransactionModel::colAmount, TTransactionModel::colBalance})
    EXPECT_TRUE(m.data(m.index(0, c), Qt::TextAlignmentRole).toInt() & Qt::AlignRight) << c;
  EXPECT_TRUE(m.data(m.index(0, TTransactionModel::colMemo), Qt::TextAlignmentRole).toInt() &
              Qt::AlignLeft);
}

struct TSortCase {
  const char *Name;
  int Column;
  Qt::SortOrder Order;
  QList<int> Rows; // the row numbers in the order shown
};

// Gives each sort case the same four transactions, so the cases differ just in column and
// direction.
class SortTest : public ListModelTest, public ::testing::WithParamInterface<TSortCase> {};

TEST_P(SortTest, TypedKeysStableByListOrder) {
  Add({1, EncodeDate(QDate(2025, 2, 1)), 2, 900, "beta"});
  Add({2, EncodeDate(QDate(2024, 12, 31)), -10, 1000, "Alpha"});
  Add({3, EncodeDate(QDate(2025, 1, 15)), 100, 95, "alpha"});
  Add({4, EncodeDate(QDate(2025, 1, 15)), 2, -5, "Beta"});
  TTransactionModel m(FList);
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
  m.sort(GetParam().Column, GetParam().Order);
  // Collects the transactions' own row numbers in display order, which tells the two rows with
  // equal amounts apart.
  QList<int> rows;
  for (int r = 0; r < m.rowCount(); ++r)
    rows.append(m.At(r)->Row());
  EXPECT_EQ(rows, GetParam().Rows);
  // The workflow's own order (what Convert writes) stays.
  EXPECT_EQ(FList[0]->Row(), 1);
}

// Ties keep the list's order in both directions. Amounts descending give 100, 2, 2, -10 and so
// rows 3, 1, 4, 2; simply reversing the ascending result would give 3, 4, 1, 2. For memos, beta
// and Beta count as equal, so row 1 stays ahead of row 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortTest,
    ::testing::Values(
        TSortCase{"AmountNumeric", TTransactionModel::colAmount, Qt::AscendingOrder, {2, 1, 4, 3}},
        TSortCase{
            "AmountDescending", TTransactionModel::colAmount, Qt::DescendingOrder, {3, 1, 4, 2}},
        TSortCase{
            "BalanceNumeric", TTransactionModel::colBalance, Qt::AscendingOrder, {4, 3, 1, 2}},
        TSortCase{"DatesAsDates", TTransactionModel::colDate, Qt::AscendingOrder, {2, 3, 4, 1}},
        TSortCase{"MemoIgnoringCase", TTransactionModel::colMemo, Qt::AscendingOrder, {2, 3, 1, 4}},
        TSortCase{"MemoDescendingTiesInRowOrder",
                  TTransactionModel::colMemo,
                  Qt::DescendingOrder,
                  {1, 4, 2, 3}}),
    [](const auto &p) { return std::string(p.param.Name); });

// The table receives its headings first, then the numbers of the lines that hold data, and at the
// end the lines themselves with their separator. Cells are split from those lines when they are
// asked for.
TEST_F(ListModelTest, SourceViewsSplitWhenPainted) {
  TSourceTableModel table;
  QAbstractItemModelTester t1(&table, QAbstractItemModelTester::FailureReportingMode::Warning);
  table.BeginParse({QStringLiteral("Date"), QStringLiteral("Memo")});
  table.AddRow(1);
  table.AddRow(2);
  table.EndParse({QStringLiteral("Date,Memo"), QStringLiteral("01/02/2025,\"a, b\""),
                  QStringLiteral("01/03/2025,\"say \"\"hi\"\"\",extra")},
                 QLatin1Char(','));
  ASSERT_EQ(table.rowCount(), 2);
  // Two headings but three columns: the second data line has an extra field, and the table grows
  // to the widest line so that it stays visible.
  EXPECT_EQ(table.columnCount(), 3);
  // A separator inside quotes belongs to the cell, and below a doubled quote stands for one quote
  // character.
  EXPECT_EQ(table.data(table.index(0, 1)).toString(), QStringLiteral("a, b"));
  EXPECT_EQ(table.data(table.index(1, 1)).toString(), QStringLiteral("say \"hi\""));
  EXPECT_EQ(table.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Memo"));

  TRawLinesModel raw;
  QAbstractItemModelTester t2(&raw, QAbstractItemModelTester::FailureReportingMode::Warning);
  // This makes 52,428,800 characters, which is 100 MiB in memory because a QChar takes two bytes.
  // A view asked to lay out such a line in full would stall.
  const QString huge(100 * 1024 * 1024 / 2, QLatin1Char('x'));
  raw.SetLines({QStringLiteral("a"), huge});
  EXPECT_EQ(raw.data(raw.index(0)).toString(), QStringLiteral("a"));
  // The shown text is cut to kShownChars plus one further character, while Lines() must still
  // return the whole line.
  EXPECT_EQ(raw.data(raw.index(1)).toString().size(), TRawLinesModel::kShownChars + 1);
  EXPECT_EQ(raw.Lines().at(1).size(), huge.size());
}

// --- The window ----------------------------------------------------------------------

const QByteArray kChecking = "Date,Description,Amount\r\n"
                             "01/05/2025,STARBUCKS STORE 1234,-5.75\r\n"
                             "01/06/2025,ACME PAYROLL,2150.00\r\n"
                             "01/07/2025,WHOLE FOODS MARKET,-84.12\r\n";

// Answers the window's dialogs without opening any, so no test waits for a user. It records the
// messages shown and returns whatever file choice the test has prepared.
class TAnsweringServices : public IDesktopServices {
public:
  QStringList Messages;
  QStringList Files; // what the open dialog answers
  // Runs while a message counts as open, which lets a test press buttons or close the window in
  // the middle of an operation. Empty by default, and then skipped.
  std::function<void()> DuringMessage;

  // The text is recorded before the hook runs, so it is already in Messages if the hook looks. The
  // answer is Ok whichever buttons were offered.
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    Messages.append(text);
    if (DuringMessage)
      DuringMessage();
    return QMessageBox::Ok;
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return Files;
  }
  // An empty path is what Qt's own save dialog returns when the user cancels.
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return {};
  }
  bool OpenDocument(const QString &) override { return true; }
  void ShowFirstRunNotice(QWidget *) override {}
};

// Gives each test a new main window with its own settings directory, data directory and dialog
// answers. Tests act through the window's child widgets or LoadFiles and read the results back
// from its models.
class ListWindowTest : public ::testing::Test {
protected:
  // The settings path and the language must be in place before the window is constructed,
  // otherwise it could start with the settings of the user running the tests.
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    FWindow = std::make_unique<TfmMain>(FServices);
  }
  // The window goes first, while the storage and the services it was given still exist. The
  // language is reset because the translator outlives the test, and a German test would otherwise
  // pass its captions on to the next one.
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
    Translator().SetLanguage(QStringLiteral("default"));
  }
  // The file is closed when f goes out of scope, so its bytes are complete once the path is
  // returned. Writing a name a second time replaces the old content, which the input encoding test
  // relies on.
  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = FData.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Finds a widget by its object name and type; the name must match the one the window sets. A
  // wrong name or type gives null and a recorded failure that names the widget.
  template <class T> T *Child(const char *name) {
    T *w = FWindow->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Replaces the selection with whole rows. The numbers are positions in the view counted from 0,
  // so after a sort they differ from the transactions' row numbers.
  void SelectRows(const QList<int> &rows) {
    QTableView *v = FWindow->TransactionView();
    v->clearSelection();
    for (int r : rows)
      v->selectionModel()->select(v->model()->index(r, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Returns one column's texts from top to bottom in the order shown, so it checks formatting and
  // sorting together.
  QStringList Cells(int column) {
    const TTransactionModel *m = FWindow->TransactionModel();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
      out.append(m->data(m->index(r, column)).toString());
    return out;
  }

  QTemporaryDir FConfig;
  QTemporaryDir FData;
  TAnsweringServices FServices;
  // Declared last and therefore destroyed first, so the window never outlives FServices, which it
  // was constructed with.
  std::unique_ptr<TfmMain> FWindow;
};

TEST_F(ListWindowTest, BrowseLoadsTheListAndShowsTransactions) {
  FServices.Files = {Write(QStringLiteral("a.csv"), kChecking)};
  // The testers are attached before the load, because the signals sent while the models fill are
  // what they have to watch.
  QAbstractItemModelTester t1(FWindow->TransactionModel(),
                              QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester t2(FWindow->SourceTableModel(),
                              QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester t3(FWindow->RawLinesModel(),
                              QAbstractItemModelTester::FailureReportingMode::Warning);
  Child<QPushButton>("btBrowse")->click();
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"-5.75", "2,150.00", "-84.12"}));
  EXPECT_EQ(FWindow->TransactionModel()
                ->headerData(TTransactionModel::colAccount, Qt::Horizontal)
                .toString(),
            QStringLiteral("Account"));
  // The file has four lines. The table leaves out the heading line and shows 3 rows, while the raw
  // view shows all 4.
  EXPECT_EQ(FWindow->SourceTableModel()->rowCount(), 3);
  EXPECT_EQ(FWindow->RawLinesModel()->rowCount(), 4);
  EXPECT_EQ(Child<QTabWidget>("pcMain")->currentIndex(), 0);
  EXPECT_TRUE(FWindow->HelpLine().contains(QLatin1String("3 bank")))
      << FWindow->HelpLine().toStdString();
  // The bar stays in place; its buttons wait for a selection.
  EXPECT_FALSE(Child<QPushButton>("btChangeAmountSign")->isEnabled());
  // Selects the second row. The button must react to the selection change itself, with no reload
  // or click in between.
  SelectRows({1});
  EXPECT_TRUE(Child<QPushButton>("btChangeAmountSign")->isEnabled());
}

// The file has no transactions. Its opening and closing balance lines make up the count of 2, and
// the title line is not included. Counting the phrase catches a help line that repeats it.
TEST_F(ListWindowTest, SkippedBalanceLinesToldOnceInTheHelpLine) {
  FWindow->LoadFiles({Write(QStringLiteral("none.csv"),
                            "Account summary\nOpening balance,100.00\nClosing balance,100.00\n")});
  const QString help = FWindow->HelpLine();
  EXPECT_TRUE(help.startsWith(QLatin1String("The file is loaded, but no"))) << help.toStdString();
  EXPECT_EQ(help.count(QLatin1String("2 balance, total or turnover lines")), 1)
      << help.toStdString();
  EXPECT_TRUE(help.contains(QLatin1String("none.csv"))) << help.toStdString();
}

TEST_F(ListWindowTest, ALoadShowsTheTopOfTheOptionPanel) {
  // A height of 420 is too little for the option panel, so it has to scroll. The window must be
  // shown for the layout to give the scroll bar a range.
  FWindow->resize(1000, 420);
  FWindow->show();
  QScrollBar *bar = Child<QScrollArea>("paLeft")->verticalScrollBar();
  bar->setValue(bar->maximum()); // as a save leaves it, at its Show folder button
  // Without this check the test would also pass when the bar had no range and stood at 0 all
  // along.
  ASSERT_GT(bar->value(), 0);
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  EXPECT_EQ(bar->value(), 0);
}

// None of the three choices can be loaded: a directory, a binary file and a file that was just
// removed. The window must report them together in one message and keep the three transactions it
// had.
TEST_F(ListWindowTest, UnreadableChoiceKeepsTheWorkWithAMessage) {
  FServices.Files = {Write(QStringLiteral("a.csv"), kChecking)};
  FWindow->LoadFiles(FServices.Files);
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  const QString removed = Write(QStringLiteral("gone.csv"), kChecking);
  QFile::remove(removed);
  // A PDF's start, with NUL bytes: no statement.
  const char bytes[] = "%PDF-1.4\n\x00\x01\x02\x03 stream";
  // The length is passed because the bytes contain NULs, at which the constructor without a length
  // would stop. Subtracting 1 drops the terminator the compiler adds.
  const QByteArray pdf(bytes, sizeof bytes - 1);
  FWindow->LoadFiles({FData.path(), Write(QStringLiteral("x.pdf"), pdf), removed});
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QLatin1String("x.pdf")));
  EXPECT_TRUE(FServices.Messages.first().contains(QLatin1String("gone.csv")));
  // The source views still show the loaded file.
  EXPECT_EQ(FWindow->SourceTableModel()->rowCount(), 3);
  EXPECT_EQ(FWindow->RawLinesModel()->rowCount(), 4);
}

// The second click comes without a new selection, so the test also requires that the rows stay
// selected after the first change. The unselected middle row keeps 2,150.00 throughout.
TEST_F(ListWindowTest, ChangeSignTwiceRestores) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  SelectRows({0, 2});
  Child<QPushButton>("btChangeAmountSign")->click();
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"5.75", "2,150.00", "84.12"}));
  Child<QPushButton>("btChangeAmountSign")->click();
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"-5.75", "2,150.00", "-84.12"}));
}

TEST_F(ListWindowTest, MarksSurviveShowDatesAndDecimals) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  SelectRows({1});
  // Whatever its name suggests, this button clears the selected row's check mark. The amount keeps
  // its sign, as the 2,150.000 below shows.
  Child<QPushButton>("btUncheckAmountSign")->click();
  // The third choice writes the year first, so the first date reads 2025-01-05 afterwards. Neither
  // this nor the decimals may rebuild the list in a way that loses the mark.
  Child<QComboBox>("cbShowDateFormat")->setCurrentIndex(2);
  Child<QSpinBox>("seAmountDecimals")->setValue(3);
  const TTransactionModel *m = FWindow->TransactionModel();
  EXPECT_EQ(m->data(m->index(1, TTransactionModel::colRow), Qt::CheckStateRole).toInt(),
            Qt::Unchecked);
  EXPECT_EQ(m->data(m->index(0, TTransactionModel::colRow), Qt::CheckStateRole).toInt(),
            Qt::Checked);
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"-5.750", "2,150.000", "-84.120"}));
  EXPECT_EQ(Cells(TTransactionModel::colDate).first(), QStringLiteral("2025-01-05"));
}

TEST_F(ListWindowTest, SortStaysNumericUnderGermanCaptions) {
  Translator().SetLanguage(QStringLiteral("de"));
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  QHeaderView *header = FWindow->TransactionView()->horizontalHeader();
  EXPECT_EQ(FWindow->TransactionModel()
                ->headerData(TTransactionModel::colAmount, Qt::Horizontal)
                .toString(),
            QStringLiteral("Betrag"));
  // The signal is sent directly in place of a mouse click. The first one sorts ascending and the
  // second turns the order round, giving 2150, -5.75, -84.12. Sorted as text, -84.12 would come
  // before -5.75 in descending order.
  emit header->sectionClicked(TTransactionModel::colAmount);
  emit header->sectionClicked(TTransactionModel::colAmount);
  EXPECT_EQ(FWindow->TransactionModel()->SortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Cells(TTransactionModel::colRow), (QStringList{"2", "1", "3"}));
  // A reload keeps the order chosen.
  Child<QSpinBox>("seYear")->setValue(2024);
  EXPECT_EQ(Cells(TTransactionModel::colRow), (QStringList{"2", "1", "3"}));
}

TEST_F(ListWindowTest, TwoFilesSurviveAnOptionReload) {
  const QByteArray second = "Date,Description,Amount\n02/01/2025,RENT,-900.00\n";
  FWindow->LoadFiles(
      {Write(QStringLiteral("a.csv"), kChecking), Write(QStringLiteral("b.csv"), second)});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 4);
  // The second choice reverses the amounts, so -5.75 becomes 5.75 and the rent of -900.00 becomes
  // 900.00. The change reloads the data, and the result must hold the rows of both files, not just
  // those of the last one.
  Child<QComboBox>("cbDetectCreditCard")->setCurrentIndex(1);
  EXPECT_EQ(Cells(TTransactionModel::colAmount),
            (QStringList{"5.75", "-2,150.00", "84.12", "900.00"}));
}

// Pasted rows have no file behind them, so the reload caused by the year change has to work from
// the text kept in memory. The clipboard text is tab separated, with a heading line like a file's.
TEST_F(ListWindowTest, PastedRowsSurviveAYearChange) {
  QGuiApplication::clipboard()->setText(
      QStringLiteral("Date\tDescription\tAmount\n01/05/2025\tCOFFEE\t-3.50\n"));
  Child<QPushButton>("btPaste")->click();
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 1);
  Child<QSpinBox>("seYear")->setValue(2023);
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 1);
  EXPECT_EQ(Cells(TTransactionModel::colAmount), QStringList{"-3.50"});
}

// The clipboard is shared by the tests in this process, so it is cleared here rather than assumed
// to be empty.
TEST_F(ListWindowTest, EmptyClipboardSaysSo) {
  QGuiApplication::clipboard()->setText(QString());
  Child<QPushButton>("btPaste")->click();
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QLatin1String("empty")));
}

// StartWithFiles just queues the load: the list is still empty when it returns and fills once the
// event loop runs. The window can thus appear before a long load begins.
TEST_F(ListWindowTest, StartFilesLoadOnceShown) {
  FWindow->StartWithFiles(QString(), {Write(QStringLiteral("a.csv"), kChecking)});
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
}

// Tries to start other work from inside a running load. The failure message provides the moment,
// and everything tried there except closing must be ignored because the window is busy.
TEST_F(ListWindowTest, BrowseAndCloseDuringALoadDoNothingHarmful) {
  const QString good = Write(QStringLiteral("a.csv"), kChecking);
  FWindow->LoadFiles({good});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  const QString other = Write(QStringLiteral("b.csv"), "Date,Description,Amount\n"
                                                       "02/01/2025,RENT,-900.00\n");
  FServices.Files = {other};
  QGuiApplication::clipboard()->setText(QStringLiteral("Date\tAmount\n01/05/2025\t-3.50\n"));
  int during = 0;
  // The failure message comes after the files were read, before they
  // replace the loaded work: closing then cancels the load.
  FServices.DuringMessage = [&] {
    ++during;
    EXPECT_TRUE(FWindow->IsBusy());
    Child<QPushButton>("btBrowse")->click();
    Child<QPushButton>("btPaste")->click();
    // Changing the year normally reloads the data. During a load it must not start a second one on
    // top.
    Child<QSpinBox>("seYear")->setValue(2022);
    FWindow->close();
  };
  // The directory cannot be read and so raises the message; the second file is fine and would
  // replace the loaded work if closing did not cancel the load.
  FWindow->LoadFiles({FData.path(), other});
  // A count of 1 shows that neither Browse nor Paste led to a further message, which would have
  // run the hook again inside itself.
  EXPECT_EQ(during, 1);
  EXPECT_FALSE(FWindow->IsBusy());
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"-5.75", "2,150.00", "-84.12"}));
  // The source must still be the first file. If it had changed to the new one, the next option
  // change would reload the wrong data even though the list looks right.
  ASSERT_EQ(FWindow->Workflow().Sources.size(), 1);
  EXPECT_EQ(FWindow->Workflow().Sources.first().Path, good);
  EXPECT_EQ(FWindow->SourceTableModel()->rowCount(), 3);
  EXPECT_TRUE(FWindow->HelpLine().contains(QLatin1String("stays")))
      << FWindow->HelpLine().toStdString();
}

TEST_F(ListWindowTest, CopyGivesTabSeparatedRows) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  // Selected from the bottom up on purpose: the copied text must follow the list's order, so its
  // first line starts with row 1.
  SelectRows({2, 0});
  const QStringList lines = FWindow->SelectedRowsText().split(QLatin1Char('\n'));
  // Two rows give three pieces because each line ends with a newline, which leaves an empty piece
  // at the end.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("1\t")));
  EXPECT_TRUE(lines.at(1).contains(QStringLiteral("\t-84.12\t")));
  // Both rows start out checked, so toggling clears their marks. The selection itself must remain,
  // or the next line would find no rows.
  FWindow->ToggleSelectedChecks();
  EXPECT_EQ(FWindow->SelectedTransactions().size(), 2);
  EXPECT_FALSE(FWindow->SelectedTransactions().first()->Selected());
}

// German and Russian captions fit where English ones did: the list's
// headings (Deposit, Withdrawal) after a switch of language with a statement
// loaded, and the output boxes show their texts whole or shortened with an
// ellipsis, at the window's designed size.
TEST_F(ListWindowTest, LongerCaptionsFitInGermanAndRussian) {
  const QByteArray both = "Date,Description,Deposit,Withdrawal\r\n"
                          "01/05/2025,CAFE,,4.50\r\n"
                          "01/06/2025,PAYROLL,1200.00,\r\n";
  // Loaded before the language changes, so the column widths fitted to the English headings have
  // to be fitted again for the longer ones.
  FWindow->LoadFiles({Write(QStringLiteral("both.csv"), both)});
  FWindow->show();
  QApplication::processEvents();
  const QTableView *view = FWindow->TransactionView();
  for (const char *code : {"de", "ru"}) {
    Translator().ChooseLanguage(QString::fromLatin1(code));
    // Renamed captions reach the layout through queued events, so the widths are not final until
    // these have been handled.
    QApplication::processEvents();
    for (int c : {TTransactionModel::colDeposit, TTransactionModel::colWithdrawal,
                  TTransactionModel::colAmount, TTransactionModel::colDate}) {
      ASSERT_FALSE(view->isColumnHidden(c)) << c;
      // The size hint is the room the header needs for its caption. A narrower column would cut
      // the heading off.
      EXPECT_GE(view->columnWidth(c), view->horizontalHeader()->sectionSizeHint(c))
          << code << ": "
          << FWindow->TransactionModel()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    auto *encoding = Child<QComboBox>("cbOutputEncoding");
    // Its minimum follows the renamed items, so the panel's layout makes
    // room for them (or puts the box under its label).
    const int text = encoding->fontMetrics().horizontalAdvance(encoding->currentText());
    EXPECT_GE(encoding->minimumSizeHint().width(), text) << code;
    EXPECT_GE(encoding->width(), text) << code;
    auto *currency = Child<QComboBox>("cbCurrency");
    // The code and a part of the name at least.
    EXPECT_GE(currency->width(),
              currency->fontMetrics().horizontalAdvance(QStringLiteral("USD - United")))
        << code << " " << currency->width();
  }
}

// A brokerage export: the action, security, units and price columns show
// with the trades' cells; a bank statement keeps them hidden.
const QByteArray kBrokerage = "Date,Action,Symbol,Description,Quantity,Price,Amount\r\n"
                              "03/03/2025,Buy,BND,VANGUARD TOTAL BOND MARKET ETF,45,73.7789,"
                              "-3320.05\r\n"
                              "03/10/2025,Sell,MSFT,MICROSOFT CORP,10,401.25,4012.50\r\n";

// The file gives 10 units for the sale, and the cell shows -10. The bank statement is loaded into
// the same window afterwards, so the columns must be hidden again and not merely start out hidden.
TEST_F(ListWindowTest, BrokerageColumnsShowOnlyForInvestmentStatements) {
  struct TColumnCells {
    const char *Id;
    const char *Caption;
    QStringList Cells;
  };
  const TColumnCells expected[] = {
      {"action", "Action", {"Buy", "Sell"}},
      {"security", "Security", {"BND", "MSFT"}},
      // The units with the sign the statement writes: a sale's are negative.
      {"quantity", "Quantity", {"45", "-10"}},
      {"price", "Price", {"73.7789", "401.25"}},
  };
  const QTableView *view = FWindow->TransactionView();
  const TTransactionModel *m = FWindow->TransactionModel();

  FWindow->LoadFiles({Write(QStringLiteral("trades.csv"), kBrokerage)});
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(Cells(TTransactionModel::colAmount), (QStringList{"-3,320.05", "4,012.50"}));
  for (const TColumnCells &c : expected) {
    const int column = TTransactionModel::ColumnById(QString::fromLatin1(c.Id));
    ASSERT_GE(column, 0) << c.Id;
    EXPECT_FALSE(view->isColumnHidden(column)) << c.Id;
    EXPECT_EQ(m->headerData(column, Qt::Horizontal).toString(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(Cells(column), c.Cells) << c.Id;
  }
  // Copy keeps the columns before them where they were, and adds them last.
  SelectRows({0});
  // Splitting one copied row at its tabs gives one piece per column, hidden ones included. The
  // last piece is the price and still carries the line's newline.
  const QStringList copied = FWindow->SelectedRowsText().split(QLatin1Char('\t'));
  ASSERT_EQ(copied.size(), TTransactionModel::kColumnCount);
  EXPECT_EQ(copied.at(TTransactionModel::colAmount), QStringLiteral("-3,320.05"));
  EXPECT_EQ(copied.last(), QStringLiteral("73.7789\n"));

  FWindow->LoadFiles({Write(QStringLiteral("bank.csv"), kChecking)});
  ASSERT_EQ(m->rowCount(), 3);
  for (const TColumnCells &c : expected)
    EXPECT_TRUE(view->isColumnHidden(TTransactionModel::ColumnById(QString::fromLatin1(c.Id))))
        << c.Id;
}

TEST_F(ListWindowTest, BrokerageCaptionsComeFromTheLanguage) {
  Translator().SetLanguage(QStringLiteral("de"));
  FWindow->LoadFiles({Write(QStringLiteral("trades.csv"), kBrokerage)});
  QStringList captions;
  for (const char *id : {"action", "security", "quantity", "price"})
    captions.append(
        FWindow->TransactionModel()
            ->headerData(TTransactionModel::ColumnById(QString::fromLatin1(id)), Qt::Horizontal)
            .toString());
  // The literal holds a non-ASCII letter, and Qt reads char literals as UTF-8, so this source file
  // has to stay saved in that encoding.
  EXPECT_EQ(captions, (QStringList{"Aktion", "Wertpapier", "Stückzahl", "Kurs"}));
}

// Cancels a load at a later point than the failure message does: the old work has already been
// cleared, so keeping it means parsing the earlier file again.
TEST_F(ListWindowTest, CloseDuringALongLoadCancelsIt) {
  QByteArray big = "Date,Description,Amount\n";
  // 150,000 rows make the parse long enough for the close to arrive while it is still running.
  for (int i = 0; i < 150000; ++i)
    big += "01/05/2025,SHOP " + QByteArray::number(i % 97) + ",-" + QByteArray::number(i % 500) +
           ".25\n";
  const QString file = Write(QStringLiteral("big.csv"), big);
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kChecking)});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  int browsed = 0;
  // Both arrive once the parse of the new file has begun, after the loaded
  // work was cleared.
  TConversionWorkflow &workflow = FWindow->Workflow();
  // The window's own handler is kept and called first from the replacement, because the window
  // still needs the headings for its table.
  const auto header = workflow.OnTableHeader;
  workflow.OnTableHeader = [&](const QStringList &names) {
    header(names);
    // The earlier file parsed again after the cancel starts no second round.
    if (browsed++ > 0)
      return;
    EXPECT_TRUE(FWindow->IsBusy());
    Child<QPushButton>("btBrowse")->click();
    // Closing during a load cancels the load and leaves the window usable, as the checks after
    // LoadFiles depend on it.
    FWindow->close();
  };
  FWindow->LoadFiles({file});
  // The replacement refers to local variables of this test, while the window lives on until
  // TearDown. Putting the old handler back avoids a later call into variables that no longer
  // exist.
  workflow.OnTableHeader = header;
  // One call comes from the big file and one from a.csv being parsed again after the cancel.
  EXPECT_EQ(browsed, 2);
  EXPECT_FALSE(FWindow->IsBusy());
  // What was loaded before stays.
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  ASSERT_EQ(FWindow->Workflow().Sources.size(), 1);
  EXPECT_EQ(FWindow->Workflow().Sources.first().Label, QStringLiteral("a.csv"));
  EXPECT_TRUE(FWindow->HelpLine().contains(QLatin1String("cancelled")));
}

// The file changes on disk after the load, which makes the two kinds of reload distinguishable: 3
// rows mean the kept lines were used, 1 row means the file was read again.
TEST_F(ListWindowTest, InputEncodingReadsTheFileAgain) {
  const QString file = Write(QStringLiteral("a.csv"), kChecking);
  FWindow->LoadFiles({file});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  Write(QStringLiteral("a.csv"), "Date,Description,Amount\n01/05/2025,ONLY ONE,-1.00\n");
  // Another option reloads from the lines already read.
  Child<QCheckBox>("ckNoBodyDetection")->setChecked(true);
  // Set and cleared again, so two reloads run and the option ends as it began.
  Child<QCheckBox>("ckNoBodyDetection")->setChecked(false);
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  auto *encoding = Child<QComboBox>("cbInputEncoding");
  // A combo box signals a change when its index really changes, so UTF8 must be an entry other
  // than the one selected at the start. A new encoding needs the original bytes, which the decoded
  // lines no longer provide.
  encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF8")));
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 1);
}

// Sends the events straight to the window, the enter event first as in a real drag, since a window
// that does not accept it would never be offered the drop.
TEST_F(ListWindowTest, DroppedFilesLoadAsBrowse) {
  auto *mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(Write(QStringLiteral("a.csv"), kChecking))});
  FWindow->show();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FWindow.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FWindow.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Lets a load queued by the drop run before the rows are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  // The events merely point to the mime data and do not own it, so the test deletes it once both
  // have been handled.
  delete mime;
}

} // namespace
