// The window's editing aids: undo and redo of check marks, sign changes and
// table edits, the recent files, the columns that hide while empty with
// their chooser, the hint of the empty list, the user guide and the about
// box. Offscreen; no pixels are compared.
#include "gui/AccountMappingPanel.h"
#include "gui/DesktopServices.h"
#include "gui/MainWindow.h"
#include "gui/RenameTablesPage.h"
#include "gui/TransactionModel.h"
#include "gui/UndoCommands.h"

#include "app/Workflow.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "model/ParsedTransaction.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers are fixed here, not queued: each message box gets Ok and both file dialogs return
// nothing, as if cancelled. Tests load files by calling the window directly.
class TEditServices : public IDesktopServices {
public:
  QStringList Messages;
  QStringList Opened;
  QString AboutText;
  // Set to false to play a desktop that cannot open the file; the path is recorded in Opened all
  // the same.
  bool OpenResult = true;
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    Messages.append(text);
    return QMessageBox::Ok;
  }
  void ShowAbout(QWidget *, const QString &, const QString &text) override { AboutText = text; }
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return {};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return {};
  }
  bool OpenDocument(const QString &path) override {
    Opened.append(path);
    return OpenResult;
  }
  void ShowFirstRunNotice(QWidget *) override {}
};

// Row 0 is money out, row 1 money in and row 2 money out. The tests address rows by these numbers,
// so a change of order here changes their expected marks.
const QByteArray kStatement = "Date,Payee,Memo,Amount\n"
                              "01/05/2025,CORNER CAFE,Card 1234 coffee and cake,-4.50\n"
                              "01/06/2025,ACME PAYROLL,Salary January,1200.00\n"
                              "01/13/2025,HARDWARE STORE,Screws and a hammer,-35.10\n";
// Money out only: the Deposit column is empty for every row.
const QByteArray kOutOnly = "Date,Payee,Amount\n"
                            "01/05/2025,CORNER CAFE,-4.50\n"
                            "01/13/2025,HARDWARE STORE,-35.10\n";

class EditingTest : public ::testing::Test {
protected:
  // The settings folder is set before Start, because the window is built here for each test. It is
  // not shown, so tests look at isHidden() and not at isVisible().
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    Start();
  }
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
    Translator().SetLanguage(QStringLiteral("default"));
  }
  // Destroys the old window before building the next, so two windows do not share the settings
  // even for a moment.
  TfmMain &Start() {
    FWindow.reset();
    FWindow = std::make_unique<TfmMain>(FServices);
    return *FWindow;
  }
  // Plays a program end and a new start on the same settings folder. close() sends the close
  // event, which destroying the window alone would not, and closing the storage makes the new
  // window read what was really stored. Pointers to widgets of the old window are invalid
  // afterwards.
  TfmMain &Restart() {
    FWindow->close();
    FWindow.reset();
    CloseStorage();
    return Start();
  }
  // The file is closed when this returns, so the content is on disk before the caller loads it.
  // Writing the same name again replaces the content.
  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = FData.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  template <class T> T *Child(const char *name) {
    T *w = FWindow->findChild<T *>(QLatin1String(name));
    // Names the missing widget in the test's output. The null pointer is still returned, since
    // ASSERT cannot be used in a function with a result.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void SelectRows(std::initializer_list<int> rows) {
    QTableView *v = FWindow->TransactionView();
    // Clearing first drops the earlier selection; each select() then adds one whole row, so rows
    // that are not neighbours, such as 0 and 2, can be selected together.
    v->selectionModel()->clear();
    for (int r : rows)
      v->selectionModel()->select(v->model()->index(r, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // "C" checked, "-" unchecked; "s" when the sign was changed; per row.
  QString Marks() {
    // A row gives one or two characters. Rows 0 and 2 with changed signs and row 2 unchecked read
    // as "CsC-s".
    QString out;
    const TTransactionModel *m = FWindow->TransactionModel();
    for (int r = 0; r < m->rowCount(); ++r) {
      const TParsedTransaction *t = m->At(r);
      out += t->Selected() ? QLatin1Char('C') : QLatin1Char('-');
      if (FWindow->Workflow().SignChanged(t))
        out += QLatin1Char('s');
    }
    return out;
  }
  // Destroyed from the bottom up, so the window goes before the services it was given and before
  // the folders.
  QTemporaryDir FConfig;
  QTemporaryDir FData;
  TEditServices FServices;
  std::unique_ptr<TfmMain> FWindow;
};

// --- Undo and redo of the marks ------------------------------------------------

struct TMarksCase {
  const char *Name;
  // Runs on the window with rows 0 and 2 selected and the marks at "CC-".
  std::function<void(TfmMain &)> Action;
  const char *After;
};

class MarksUndoTest : public EditingTest, public ::testing::WithParamInterface<TMarksCase> {};

TEST_P(MarksUndoTest, UndoRestoresRedoRepeats) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  // Fixes the starting point: a fresh load checks each of the three rows and changes no sign.
  ASSERT_EQ(Marks(), QStringLiteral("CCC"));
  // Row 2 unchecked beforehand, outside the history.
  FWindow->TransactionModel()->At(2)->SetSelected(false);
  // Leaves the action as the one step in the history, so a single undo has to bring back "CC-".
  FWindow->UndoStack()->clear();
  SelectRows({0, 2});
  GetParam().Action(*FWindow);
  const QString after = QString::fromLatin1(GetParam().After);
  EXPECT_EQ(Marks(), after);
  auto *undo = Child<QAction>("mnUndo");
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  // Undo must restore each row's own mark, not apply the opposite action. After Uncheck the marks
  // are "-C-"; checking rows 0 and 2 again would give "CCC", but row 2 was unchecked before.
  EXPECT_EQ(Marks(), QStringLiteral("CC-"));
  Child<QAction>("mnRedo")->trigger();
  EXPECT_EQ(Marks(), after);
}

// All cases start at "CC-". Space flips each selected row by itself, giving "-CC"; ChangeSign
// leaves the checks alone; CheckBox works on row 1, which is not selected, and gives "C--".
INSTANTIATE_TEST_SUITE_P(
    Cases, MarksUndoTest,
    ::testing::Values(TMarksCase{"Check", [](TfmMain &w) { w.CheckSelected(true); }, "CCC"},
                      TMarksCase{"Uncheck", [](TfmMain &w) { w.CheckSelected(false); }, "-C-"},
                      TMarksCase{"ChangeSign", [](TfmMain &w) { w.ChangeSignOfSelected(); },
                                 "CsC-s"},
                      TMarksCase{"Space", [](TfmMain &w) { w.ToggleSelectedChecks(); }, "-CC"},
                      TMarksCase{"CheckBox",
                                 [](TfmMain &w) {
                                   // Goes through the model's setData, as a click on the box in
                                   // the list does, so this way of changing a mark has to reach
                                   // the history too.
                                   TTransactionModel *m = w.TransactionModel();
                                   m->setData(m->index(1, TTransactionModel::colRow), Qt::Unchecked,
                                              Qt::CheckStateRole);
                                 },
                                 "C--"}),
    [](const auto &p) { return std::string(p.param.Name); });

TEST_F(EditingTest, UndoTextNamesTheChangeAndShortcutsAreTheStandardOnes) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  auto *undo = Child<QAction>("mnUndo");
  // Compared with Qt's standard key and not a fixed combination, because that key can differ
  // between platforms.
  EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(Child<QAction>("mnRedo")->shortcut(), QKeySequence(QKeySequence::Redo));
  // Loading a statement is not a step that can be undone.
  EXPECT_FALSE(undo->isEnabled());
  SelectRows({1});
  FWindow->ChangeSignOfSelected();
  EXPECT_TRUE(undo->text().contains(QStringLiteral("Change")));
}

// The history survives a reload of the same files, although the reload reads the transactions
// anew. The commands must find their rows again and must not turn a sign that already stands as
// read.
TEST_F(EditingTest, UndoAfterAReloadFindsTheRowsAndLeavesTheReadSigns) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  SelectRows({0});
  FWindow->ChangeSignOfSelected();
  EXPECT_EQ(Marks(), QStringLiteral("CsCC"));
  // A new reading undoes the marks; undo then has nothing to turn back.
  FWindow->ReloadLoaded();
  EXPECT_EQ(Marks(), QStringLiteral("CCC"));
  // The sign was changed once and then reset by the reload. Undo that simply flipped it would
  // leave row 0 changed, "CsCC", instead of "CCC".
  FWindow->UndoStack()->undo();
  EXPECT_EQ(Marks(), QStringLiteral("CCC"));
  FWindow->UndoStack()->redo();
  // Redo still applies the change, now to the transaction that was read by the reload.
  EXPECT_EQ(Marks(), QStringLiteral("CsCC"));
}

TEST_F(EditingTest, ANewStatementStartsANewHistory) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kStatement)});
  SelectRows({0});
  FWindow->CheckSelected(false);
  EXPECT_TRUE(FWindow->UndoStack()->canUndo());
  // The content is the same and the name differs, so it is the loading of another file that clears
  // the history, not a difference in the rows.
  FWindow->LoadFiles({Write(QStringLiteral("b.csv"), kStatement)});
  EXPECT_FALSE(FWindow->UndoStack()->canUndo());
  EXPECT_FALSE(Child<QAction>("mnUndo")->isEnabled());
}

// --- Undo of table edits --------------------------------------------------------

// Commits text into a cell through the view's delegate, as the editor does.
void EditCell(QTableView *view, const QModelIndex &index, const QString &text) {
  // The index must belong to the view's own model, since the delegate writes through that. The old
  // value is put into the editor first, as in a real edit, and then replaced.
  QStyleOptionViewItem option;
  QWidget *editor = view->itemDelegate()->createEditor(view->viewport(), option, index);
  ASSERT_NE(editor, nullptr);
  view->itemDelegate()->setEditorData(editor, index);
  // Which editor appears depends on the column: some cells use a text field, others a list of
  // choices.
  if (auto *line = qobject_cast<QLineEdit *>(editor))
    line->setText(text);
  else if (auto *box = qobject_cast<QComboBox *>(editor))
    box->setCurrentText(text);
  view->itemDelegate()->setModelData(editor, view->model(), index);
  // The editor was made by calling the delegate directly, so the view does not know it and it is
  // deleted here.
  delete editor;
}

TEST_F(EditingTest, RenameTableEditUndoneAndRedone) {
  TRenameTablesPage *page = FWindow->RenameTablesPage();
  TRenameTableModel *model = page->Model(0);
  // Added through the model and not with the page's button, so the edit is what the single undo
  // below takes back; the row stays, with an empty key.
  const int row = model->AddRow();
  QTableView *view = page->View(0);
  // The editor takes its index from the view's model, while the checks below read the table model
  // itself.
  const QModelIndex shown = view->model()->index(row, 0);
  EditCell(view, shown, QStringLiteral("SHOP"));
  EXPECT_EQ(model->data(model->index(row, 0), Qt::EditRole).toString(), QStringLiteral("SHOP"));
  FWindow->UndoStack()->undo();
  EXPECT_EQ(model->data(model->index(row, 0), Qt::EditRole).toString(), QString());
  FWindow->UndoStack()->redo();
  EXPECT_EQ(model->data(model->index(row, 0), Qt::EditRole).toString(), QStringLiteral("SHOP"));
}

TEST_F(EditingTest, AccountTableEditUndone) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  QTableView *view = FWindow->AccountMappingPanel()->View();
  ASSERT_GT(view->model()->rowCount(), 0);
  const QModelIndex cell = view->model()->index(0, TAccountMappingModel::kAccountIDColumn);
  // The value is read and not assumed, because loading the statement may already have filled the
  // cell.
  const QString before = cell.data(Qt::EditRole).toString();
  EditCell(view, cell, QStringLiteral("778899"));
  EXPECT_EQ(cell.data(Qt::EditRole).toString(), QStringLiteral("778899"));
  // The text of the undo entry names the edited column, so the user can tell what the next undo
  // will change.
  EXPECT_TRUE(Child<QAction>("mnUndo")->text().contains(QStringLiteral("Account ID")));
  Child<QAction>("mnUndo")->trigger();
  EXPECT_EQ(cell.data(Qt::EditRole).toString(), before);
}

TEST_F(EditingTest, RenameTableRowsAddedAndRemovedAreUndone) {
  TRenameTablesPage *page = FWindow->RenameTablesPage();
  TRenameTableModel *model = page->Model(0);
  QTableView *view = page->View(0);
  // Reads the table anew at each call, so one comparison covers the number, content and order of
  // the rows.
  const auto keys = [model] {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
      out << model->data(model->index(r, 0), Qt::EditRole).toString();
    return out.join(QLatin1Char(','));
  };
  // Each turn makes two steps in the history, the added row and the edit of its key. Three keys
  // make six steps, which the six undos at the end take back.
  for (const char *key : {"SHOP", "CAFE", "BAKERY"}) {
    page->AddButton(0)->click();
    EditCell(view, view->model()->index(model->rowCount() - 1, 0), QString::fromLatin1(key));
  }
  ASSERT_EQ(keys(), QStringLiteral("SHOP,CAFE,BAKERY"));
  // Add, then undone twice: the edit, then the row.
  page->AddButton(0)->click();
  EXPECT_EQ(model->rowCount(), 4);
  EXPECT_TRUE(Child<QAction>("mnUndo")->text().contains(QStringLiteral("Add")));
  FWindow->UndoStack()->undo();
  EXPECT_EQ(keys(), QStringLiteral("SHOP,CAFE,BAKERY"));
  FWindow->UndoStack()->redo();
  EXPECT_EQ(model->rowCount(), 4);
  // Takes the empty fourth row off again. The removal that follows is a new step, so the undone
  // Add can no longer be redone.
  FWindow->UndoStack()->undo();
  // Remove the first and the third: undo puts both back where they were.
  view->selectionModel()->clear();
  // The rows are not neighbours, so undo has to put each back at its own place. Inserting both at
  // the top would give "SHOP,BAKERY,CAFE".
  for (int r : {0, 2})
    view->selectionModel()->select(view->model()->index(r, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  page->RemoveButton(0)->click();
  EXPECT_EQ(keys(), QStringLiteral("CAFE"));
  EXPECT_TRUE(Child<QAction>("mnUndo")->text().contains(QStringLiteral("Remove")));
  Child<QAction>("mnUndo")->trigger();
  EXPECT_EQ(keys(), QStringLiteral("SHOP,CAFE,BAKERY"));
  Child<QAction>("mnRedo")->trigger();
  EXPECT_EQ(keys(), QStringLiteral("CAFE"));
  // Brings back the three rows, so that the loop starts with the six steps of the first part.
  Child<QAction>("mnUndo")->trigger();
  // Undoing further takes back the edits, then the rows added.
  for (int i = 0; i < 6; ++i)
    FWindow->UndoStack()->undo();
  EXPECT_EQ(model->rowCount(), 0);
}

TEST(RenameRowsCommandTest, ATableChangedMeanwhileIsLeftAlone) {
  // The model works on this list itself and not on a copy. The test can therefore check the lines
  // directly, and also change one behind the model's back.
  QStringList lines = {QStringLiteral("A=1"), QStringLiteral("B=2")};
  TRenameTableModel model(lines);
  QUndoStack stack;
  // The row is removed before the command exists. QUndoStack calls redo() during push, so the
  // command must accept that first redo without removing another row.
  const QList<TRenameRow> removed = model.RemoveRows({0});
  stack.push(new TRenameRowsCommand(&model, removed, false, QStringLiteral("Remove"), {}));
  stack.undo();
  // Each line must be there once and in its old place; B=2 would be missing if the push had
  // removed a second row.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}));
  // The row was edited since: redo cannot take it and leaves the table.
  lines[0] = QStringLiteral("A=9");
  // Redo would take out "A=1", but the first line is now "A=9". Removing by position alone would
  // lose the newer edit.
  stack.redo();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("A=9"), QStringLiteral("B=2")}));
}

TEST(CellEditCommandTest, AppliesOnlyWhileTheCellHoldsWhatTheOtherStepLeft) {
  QStandardItemModel model(2, 2);
  // The cell holds the new text before the push, as after an edit in the view, so the redo that
  // push runs finds nothing left to change.
  model.setData(model.index(1, 1), QStringLiteral("new"));
  QUndoStack stack;
  stack.push(new TCellEditCommand(&model, model.index(1, 1), QStringLiteral("old"),
                                  QStringLiteral("new"), QStringLiteral("edit"), {}));
  stack.undo();
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("old"));
  stack.redo();
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("new"));
  // Changed otherwise meanwhile: undo leaves the cell alone.
  model.setData(model.index(1, 1), QStringLiteral("other"));
  // Undo expects "new", the text its own step left, and finds "other". Writing "old" here would
  // destroy a change made elsewhere.
  stack.undo();
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("other"));
  // The row moved down by an insert: the command follows it.
  QStandardItemModel moved(2, 1);
  moved.setData(moved.index(0, 0), QStringLiteral("b"));
  QUndoStack second;
  second.push(new TCellEditCommand(&moved, moved.index(0, 0), QStringLiteral("a"),
                                   QStringLiteral("b"), QStringLiteral("edit"), {}));
  // The edited cell moves from row 0 to row 1. A command that kept the plain row number would look
  // at the new empty row instead.
  moved.insertRow(0);
  second.undo();
  // The old text goes into the moved row, and the inserted row above it stays empty.
  EXPECT_EQ(moved.data(moved.index(1, 0)).toString(), QStringLiteral("a"));
  EXPECT_EQ(moved.data(moved.index(0, 0)).toString(), QString());
}

// --- One account per file ----------------------------------------------------------

TEST_F(EditingTest, OneAccountPerFileKeptAcrossStarts) {
  const QStringList files = {Write(QStringLiteral("a.csv"), kStatement),
                             Write(QStringLiteral("b.csv"), kStatement)};
  FWindow->LoadFiles(files);
  TAccountMappingPanel *panel = FWindow->AccountMappingPanel();
  ASSERT_TRUE(panel->OneAccountPerFileBox()->isVisibleTo(panel));
  EXPECT_FALSE(panel->OneAccountPerFileBox()->isChecked());
  // With the box on, each file gets an account of its own, so two files give two rows; with it
  // off, both share one.
  panel->OneAccountPerFileBox()->click();
  EXPECT_EQ(panel->View()->model()->rowCount(), 2);
  Restart();
  // Checked before a file is loaded, so the value comes from the settings and not from the
  // loading.
  EXPECT_TRUE(FWindow->Workflow().accountMapping.OneAccountPerFile);
  FWindow->LoadFiles(files);
  // Restart destroyed the window with its panel, so the pointer has to be fetched again.
  panel = FWindow->AccountMappingPanel();
  EXPECT_TRUE(panel->OneAccountPerFileBox()->isChecked());
  EXPECT_EQ(panel->View()->model()->rowCount(), 2);
  // Turned off, it stays off after the next start.
  panel->OneAccountPerFileBox()->click();
  EXPECT_EQ(panel->View()->model()->rowCount(), 1);
  Restart();
  EXPECT_FALSE(FWindow->Workflow().accountMapping.OneAccountPerFile);
}

// --- Recent files ------------------------------------------------------------------

TEST_F(EditingTest, RecentFilesNewestFirstKeptAcrossStarts) {
  const QString a = Write(QStringLiteral("a.csv"), kStatement);
  const QString b = Write(QStringLiteral("b.csv"), kStatement);
  // Loading a, b and a again gives {a, b}: a file already in the list moves to the front and is
  // not entered twice.
  FWindow->LoadFiles({a});
  FWindow->LoadFiles({b});
  FWindow->LoadFiles({a});
  EXPECT_EQ(FWindow->RecentFiles(), (QStringList{a, b}));
  Restart();
  EXPECT_EQ(FWindow->RecentFiles(), (QStringList{a, b}));
  auto *menu = Child<QMenu>("mnRecent");
  ASSERT_TRUE(menu->isEnabled());
  // The entries are numbered from 1, with the newest first. The menu is looked up after Restart,
  // since the old one went with its window.
  QAction *first = menu->findChild<QAction *>(QStringLiteral("mnRecent_1"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->text().contains(QStringLiteral("a.csv")));
  first->trigger();
  // Choosing the entry really loads the file; the restarted window had no rows of its own.
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  FWindow->ClearRecentFiles();
  EXPECT_TRUE(FWindow->RecentFiles().isEmpty());
  EXPECT_FALSE(menu->isEnabled());
}

TEST_F(EditingTest, RecentFileGoneIsSaidAndTakenOff) {
  const QString a = Write(QStringLiteral("a.csv"), kStatement);
  FWindow->LoadFiles({a});
  // Removed after loading, so the path is in the list while the file is gone.
  ASSERT_TRUE(QFile::remove(a));
  FWindow->OpenRecentFile(a);
  ASSERT_EQ(FServices.Messages.size(), 1);
  EXPECT_TRUE(FServices.Messages.first().contains(QDir::toNativeSeparators(a)));
  EXPECT_TRUE(FWindow->RecentFiles().isEmpty());
  // What was loaded stays.
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
}

TEST_F(EditingTest, RecentFilesKeepTheNewestEight) {
  // Files f0 to f9 are loaded in turn, which is more than the list holds. The oldest drop out at
  // the end and f9 stands first.
  for (int i = 0; i < 10; ++i)
    FWindow->LoadFiles({Write(QStringLiteral("f%1.csv").arg(i), kStatement)});
  ASSERT_EQ(FWindow->RecentFiles().size(), TfmMain::kMaxRecentFiles);
  EXPECT_TRUE(FWindow->RecentFiles().first().endsWith(QStringLiteral("f9.csv")));
}

// --- Columns -------------------------------------------------------------------------

TEST_F(EditingTest, EmptyColumnsHiddenUntilTheyHoldSomething) {
  FWindow->LoadFiles({Write(QStringLiteral("out.csv"), kOutOnly)});
  QTableView *v = FWindow->TransactionView();
  EXPECT_FALSE(v->isColumnHidden(TTransactionModel::colDate));
  EXPECT_FALSE(v->isColumnHidden(TTransactionModel::colName));
  EXPECT_FALSE(v->isColumnHidden(TTransactionModel::colWithdrawal));
  for (int c : {TTransactionModel::colDeposit, TTransactionModel::colCheckNum,
                TTransactionModel::colReference})
    EXPECT_TRUE(v->isColumnHidden(c)) << TTransactionModel::ColumnId(c).toStdString();
  // A sign change puts money in: the Deposit column appears.
  SelectRows({0});
  // Row 0 turns from -4.50 to 4.50, so its amount moves from the Withdrawal to the Deposit column.
  FWindow->ChangeSignOfSelected();
  EXPECT_FALSE(v->isColumnHidden(TTransactionModel::colDeposit));
  // A column that was hidden while the widths were set must still get a width when it appears, or
  // the user would see nothing of it.
  EXPECT_GT(v->columnWidth(TTransactionModel::colDeposit), 0);
  FWindow->UndoStack()->undo();
  // Hiding follows the content in both directions; undo empties the column again and it
  // disappears.
  EXPECT_TRUE(v->isColumnHidden(TTransactionModel::colDeposit));
}

TEST_F(EditingTest, ColumnChooserByIdKeptInTheSettings) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  QMenu *chooser = FWindow->ColumnChooser();
  // Finds an entry by the column's id, which does not depend on the language of the headings. It
  // holds the first window's chooser, so it is used before Restart and not after.
  auto entry = [chooser](const char *id) {
    return chooser->findChild<QAction *>(QStringLiteral("mnColumn_") + QLatin1String(id));
  };
  ASSERT_NE(entry("memo"), nullptr);
  EXPECT_TRUE(entry("memo")->isChecked());
  // The row column cannot be switched off; its entry is there but greyed.
  EXPECT_FALSE(entry("row")->isEnabled());
  // An empty column says so in the chooser.
  EXPECT_TRUE(entry("checknum")->text().contains(QStringLiteral("(empty)")));
  entry("memo")->trigger();
  EXPECT_TRUE(FWindow->TransactionView()->isColumnHidden(TTransactionModel::colMemo));
  Restart();
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  // The memo column holds text in this statement, so it is hidden by the stored choice and not for
  // being empty.
  EXPECT_TRUE(FWindow->TransactionView()->isColumnHidden(TTransactionModel::colMemo));
  EXPECT_FALSE(FWindow->ColumnChosen(TTransactionModel::colMemo));
  FWindow->SetColumnChosen(TTransactionModel::colMemo, true);
  EXPECT_FALSE(FWindow->TransactionView()->isColumnHidden(TTransactionModel::colMemo));
  // The header offers the chooser as its context menu.
  EXPECT_EQ(FWindow->TransactionView()->horizontalHeader()->contextMenuPolicy(),
            Qt::CustomContextMenu);
}

TEST_F(EditingTest, RowNumberFitsSixDigits) {
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  QTableView *v = FWindow->TransactionView();
  // The first column shows a check box beside the number, so the box's width in the current style
  // is added to that of six digits.
  const int box = v->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, v);
  EXPECT_GE(v->columnWidth(TTransactionModel::colRow),
            QFontMetrics(v->font()).horizontalAdvance(QStringLiteral("999999")) + box);
}

class NarrowWindowTest : public EditingTest, public ::testing::WithParamInterface<const char *> {};

// In each language (the Russian headings are the widest), with a payee far
// longer than the list is wide.
TEST_P(NarrowWindowTest, AtThousandBySevenHundredTheMainColumnsShow) {
  // The window already exists when the language changes, so its headings have to follow without a
  // restart.
  Translator().SetLanguage(QString::fromLatin1(GetParam()));
  FWindow->resize(1000, 700);
  FWindow->show();
  // Lets the resize and the layout take effect first, so the columns are fitted to the real width
  // of the list. The same is needed again after loading, before positions are read.
  QApplication::processEvents();
  FWindow->LoadFiles(
      {Write(QStringLiteral("s.csv"),
             kStatement + "01/14/2025,THE VERY LONG NAME OF A PAYEE THAT GOES ON AND ON LIMITED "
                          "COMPANY OF SOMEWHERE,Memo,-1.00\n")});
  QApplication::processEvents();
  QTableView *v = FWindow->TransactionView();
  const int width = v->viewport()->width();
  for (int c : {TTransactionModel::colDate, TTransactionModel::colAmount,
                TTransactionModel::colName, TTransactionModel::colMemo}) {
    EXPECT_FALSE(v->isColumnHidden(c));
    // Measured from the left edge of the visible list. In a list 900 wide, a column starting at
    // 860 just passes and one at 861 fails.
    const int left = v->horizontalHeader()->sectionViewportPosition(c);
    // At least the first characters of each: 40 pixels inside the list.
    EXPECT_LE(left + 40, width) << TTransactionModel::ColumnId(c).toStdString() << " at " << left
                                << " of " << width;
  }
}

// No name function is given, so the cases are numbered: 0 is English, 1 German and 2 Russian.
INSTANTIATE_TEST_SUITE_P(Languages, NarrowWindowTest, ::testing::Values("en", "de", "ru"));

// --- The empty list, help and about -------------------------------------------------

TEST_F(EditingTest, DropHintOnlyInTheEmptyList) {
  QLabel *hint = FWindow->DropHint();
  ASSERT_NE(hint, nullptr);
  // isHidden() is asked because the window itself is not shown, which would make isVisible() false
  // in either state.
  EXPECT_FALSE(hint->isHidden());
  EXPECT_TRUE(hint->text().contains(QStringLiteral("Drop")));
  FWindow->LoadFiles({Write(QStringLiteral("s.csv"), kStatement)});
  EXPECT_TRUE(hint->isHidden());
}

TEST(UserGuidePathTest, InstalledBesideTheProgramElseTheSourceTree) {
  QTemporaryDir prefix;
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/ledgrix")));
  // An empty file is enough, because the search looks for the file and not at its content.
  QFile readme(prefix.filePath(QStringLiteral("share/doc/ledgrix/README.md")));
  ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
  readme.close();
  EXPECT_EQ(UserGuidePath(prefix.filePath(QStringLiteral("bin"))), readme.fileName());
  // Run from a build folder: the source tree's README.
  QTemporaryDir build;
  // This folder is empty and has no share folder beside it that belongs to the test, so the second
  // place has to be used. The file there must really exist, not just have the right name.
  const QString fallback = UserGuidePath(build.path());
  EXPECT_TRUE(fallback.endsWith(QStringLiteral("/README.md")));
  EXPECT_TRUE(QFileInfo(fallback).isFile());
}

TEST_F(EditingTest, HelpMenuOpensTheGuideThroughTheDesktop) {
  auto *guide = Child<QAction>("mnUserGuide");
  // value(0) gives a null pointer for an empty menu, so the comparison fails cleanly where first()
  // would not be allowed.
  EXPECT_EQ(Child<QMenu>("mnHelp")->actions().value(0), guide);
  EXPECT_EQ(guide->shortcut(), QKeySequence(QKeySequence::HelpContents));
  guide->trigger();
  ASSERT_EQ(FServices.Opened.size(), 1);
  EXPECT_TRUE(FServices.Opened.first().endsWith(QStringLiteral("README.md")));
  // A desktop without a program for it: the status bar says so.
  FServices.OpenResult = false;
  guide->trigger();
  EXPECT_TRUE(Child<QLabel>("laStatusMessage")->text().contains(QStringLiteral("README.md")));
}

TEST_F(EditingTest, AboutNamesTheLicenceAndTheHomePage) {
  Child<QAction>("mnAbout")->trigger();
  EXPECT_TRUE(FServices.AboutText.contains(QStringLiteral("MIT License")));
  EXPECT_TRUE(FServices.AboutText.contains(HomePageAddress()));
  // Every text contains the empty string, so the check above would prove nothing if the address
  // were empty.
  EXPECT_FALSE(HomePageAddress().isEmpty());
}

} // namespace
