// How the inputs were read, in the window: the strip above the list, the
// doubts list that leads to the rows, the doubts Convert tells before and
// after the save, the status bar, and the loading faults around them.
#include "gui/DesktopServices.h"
#include "gui/DoubtsModel.h"
#include "gui/MainWindow.h"
#include "gui/TransactionModel.h"

#include "app/ReadSummary.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers the dialogs from queues and records what the window asked.
class TReadServices : public IDesktopServices {
public:
  // Messages and Buttons grow together: entry i of one belongs to entry i of the other.
  QStringList Messages;
  QList<QMessageBox::StandardButtons> Buttons;
  QList<QMessageBox::StandardButton> Answers; // next answers, else Ok
  QStringList OpenAnswers;                    // next open-dialog answers (one file each)
  // When the queue is empty the save dialog returns an empty name, which stands for Cancel.
  QStringList SaveAnswers;
  // The path the window proposed in its latest save dialog.
  QString SaveStart;
  int OpenDialogs = 0;
  int SaveDialogs = 0;
  // Runs inside ShowMessage, after the message is recorded and before it is answered, so a test
  // can look at the window while the box counts as open.
  std::function<void()> DuringMessage;

  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons buttons) override {
    Messages.append(text);
    Buttons.append(buttons);
    if (DuringMessage)
      DuringMessage();
    return Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    ++OpenDialogs;
    // An answer is used up by the dialog that takes it, so a second dialog gets the next file or,
    // with none left, an empty list as after Cancel.
    return OpenAnswers.isEmpty() ? QStringList() : QStringList{OpenAnswers.takeFirst()};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &start,
                          const QString &) override {
    ++SaveDialogs;
    SaveStart = start;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
  }
  bool OpenDocument(const QString &) override { return true; }
  void ShowFirstRunNotice(QWidget *) override {}
};

// The date 01/13/2025 proves the order month, day, year, since there is no thirteenth month. The
// amounts give 1200.00 in and 4.50 + 35.10 = 39.60 out, which the status bar test relies on.
const QByteArray kClean = "Date,Description,Amount\n"
                          "01/05/2025,CORNER CAFE,-4.50\n"
                          "01/06/2025,ACME PAYROLL,1200.00\n"
                          "01/13/2025,HARDWARE STORE,-35.10\n";

// Line 3: a date that is no date (the row stays, dated today); line 4: an
// amount that is no amount (the row is left out).
const QByteArray kDoubtful = "Date,Description,Amount\n"
                             "01/05/2025,CORNER CAFE,-4.50\n"
                             "14.03.,BOOK SHOP,-12.00\n"
                             "01/07/2025,GARAGE,abc\n"
                             "01/08/2025,ACME PAYROLL,1200.00\n";

class ReadViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    Translator().SetLanguage(QStringLiteral("default"));
    FWindow = std::make_unique<TfmMain>(FServices);
    // Pins the time given to the writer to 1 February 2025, 09:30 UTC, so that it does not depend
    // on the day the tests run.
    FWindow->Workflow().writeOptions.Clock = {
        [] { return QDateTime(QDate(2025, 2, 1), QTime(9, 30), Qt::UTC); }, [] { return 0; }};
  }
  // The window is destroyed before the storage is closed. The language is put back because the
  // translator is shared by the tests in this process and some of them switch it.
  void TearDown() override {
    FWindow.reset();
    CloseStorage();
    Translator().SetLanguage(QStringLiteral("default"));
  }
  // Closes the file on return, so the path can be loaded at once. The check is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = FData.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A missing control is reported by name but does not stop the test; the null pointer goes back
  // to the caller.
  template <class T> T *Child(const char *name) {
    T *w = FWindow->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Cell(int row, int column) const {
    const TTransactionModel *m = FWindow->TransactionModel();
    return m->data(m->index(row, column)).toString();
  }
  // The strip's text with its non-breaking spaces as spaces, without the
  // word joiners after its slashes.
  QString Facts() {
    // The text is a copy of the label's, so the replacements do not alter what the window shows.
    return Child<QLabel>("laReadFacts")
        ->text()
        .replace(QChar(0x00a0), QLatin1Char(' '))
        .remove(QChar(0x2060));
  }
  // The reasons for left-out rows are kept in a dynamic property of the strip's label and not in
  // its text.
  QString LeftOutHint() { return Child<QLabel>("laReadFacts")->property("ownHint").toString(); }
  // The doubt in the list whose text contains part.
  int DoubtRow(const char *part) {
    // Gives the first match, or -1 when there is none. The comparison is case-sensitive and takes
    // part as Latin-1, so it suits ASCII search words.
    const TDoubtsModel *m = FWindow->DoubtsModel();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->data(m->index(r, TDoubtsModel::colText)).toString().contains(QLatin1String(part)))
        return r;
    return -1;
  }
  // Sends the view's signal directly instead of a mouse press, so it works without showing the
  // window.
  void ClickDoubt(int row) {
    QTableView *v = FWindow->DoubtsView();
    emit v->clicked(v->model()->index(row, TDoubtsModel::colText));
  }
  const TParsedTransaction *Current() const {
    QTableView *v = FWindow->TransactionView();
    // The view's row is used as the model's row, which holds because the model itself does the
    // sorting. Without a current row the number passed on is -1.
    return FWindow->TransactionModel()->At(v->selectionModel()->currentIndex().row());
  }
  QString Status(const char *label) {
    // Lets pending events run first, so that an update waiting in the event loop has reached the
    // label before it is read.
    QCoreApplication::processEvents();
    return Child<QLabel>(label)->text();
  }

  // Both folders are declared before the window and therefore outlive it.
  QTemporaryDir FConfig;
  QTemporaryDir FData;
  TReadServices FServices;
  std::unique_ptr<TfmMain> FWindow;
};

// --- The strip ---------------------------------------------------------------

struct TStripCase {
  // Becomes the last part of the test's name, where the test library takes letters, digits and
  // underscores.
  const char *Name;
  const char *Language;
  QByteArray Text;
  QStringList Facts; // parts the strip shows
};

class StripTest : public ReadViewsTest, public ::testing::WithParamInterface<TStripCase> {};

TEST_P(StripTest, SaysHowTheFileWasRead) {
  const TStripCase &c = GetParam();
  // The window was built in the default language, so the German and Russian cases also show that
  // the strip follows a later change.
  Translator().SetLanguage(QString::fromLatin1(c.Language));
  EXPECT_TRUE(Child<QWidget>("paReadStrip")->isHidden());
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), c.Text)});
  EXPECT_FALSE(Child<QWidget>("paReadStrip")->isHidden());
  // One input: no input box, the strip names it.
  EXPECT_TRUE(Child<QComboBox>("cbReadInput")->isHidden());
  const QString facts = Facts();
  EXPECT_TRUE(facts.startsWith(QLatin1String("a.csv"))) << facts.toStdString();
  // The parts are searched for separately, so a case does not fix their order or what stands
  // between them.
  for (const QString &part : c.Facts)
    EXPECT_TRUE(facts.contains(part)) << part.toStdString() << " in " << facts.toStdString();
}

// In the semicolon case 01.02. and 03.02. can be read with the day or the month first, hence "not
// proven". In the doubtful file "Rows read: 4" includes the row that was left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripTest,
    ::testing::Values(
        TStripCase{"CommaProvenDates",
                   "default",
                   kClean,
                   {"Separator: Comma (,)", "Dates: M/D/Y, proven by the file", "Header: line 1",
                    "Rows read: 3", "Left out: 0", "Encoding: "}},
        TStripCase{"SemicolonUnprovenDates",
                   "default",
                   "Datum;Text;Betrag\n01.02.2025;A;-1,00\n03.02.2025;B;-2,00\n",
                   {"Separator: Semicolon (;)", "not proven", "Left out: 0"}},
        TStripCase{"BadAmountLeftOut", "default", kDoubtful, {"Left out: 1", "Rows read: 4"}},
        TStripCase{"German",
                   "de",
                   kDoubtful,
                   {"Kodierung: windows-1252 (reines ASCII)", "Trennzeichen: Komma (,)",
                    "Kopfzeile: Zeile 1", "Ausgelassen: 1"}},
        TStripCase{"Russian", "ru", kDoubtful, {"Пропущено: 1"}}),
    [](const auto &p) { return std::string(p.param.Name); });

// The Input Dates box says how the list was read: the order the dates proved,
// unless an order was picked by hand; a file whose dates prove nothing leaves
// the box as it was.
TEST_F(ReadViewsTest, InputDatesBoxShowsTheProvenOrder) {
  auto *box = Child<QComboBox>("cbInputDateFormat");
  ASSERT_EQ(box->currentText(), QLatin1String("M/D/Y"));
  // 25 cannot be a month, so the first row proves the day first, and 03/02/2025 then has to be the
  // third of February.
  const QByteArray dayFirst = "Date,Description,Amount\n"
                              "25/01/2025,CORNER CAFE,-4.50\n"
                              "03/02/2025,ACME PAYROLL,1200.00\n";
  FWindow->LoadFiles({Write(QStringLiteral("d.csv"), dayFirst)});
  EXPECT_EQ(box->currentText(), QLatin1String("D/M/Y"));
  EXPECT_TRUE(Facts().contains(QLatin1String("Dates: D/M/Y, proven by the file")))
      << Facts().toStdString();

  // Unproven dates keep what the box shows.
  FWindow->LoadFiles(
      {Write(QStringLiteral("u.csv"), "Date,Description,Amount\n01/02/2025,A,-1.00\n")});
  // 01/02/2025 fits both orders, so the box keeps D/M/Y from the previous file and does not return
  // to the M/D/Y it began with.
  EXPECT_EQ(box->currentText(), QLatin1String("D/M/Y"));

  // An order picked by hand is kept whatever the next file proves.
  box->setCurrentIndex(box->findText(QStringLiteral("Y/M/D")));
  FWindow->LoadFiles({Write(QStringLiteral("m.csv"), kClean)});
  // The dates in this file prove M/D/Y, as 01/13/2025 shows, and still the choice made in the box
  // stands.
  EXPECT_EQ(box->currentText(), QLatin1String("Y/M/D"));
}

TEST_F(ReadViewsTest, LeftOutReasonsOnHover) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kDoubtful)});
  const QString hint = LeftOutHint();
  EXPECT_TRUE(hint.contains(QLatin1String("the amount cannot be read"))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(QLatin1String("4"))) << hint.toStdString();
  // The window's tooltip is that text.
  EXPECT_EQ(FWindow->ToolTipFor(Child<QLabel>("laReadFacts")), hint);
}

TEST_F(ReadViewsTest, SeveralInputsOneAtATimeFollowingTheRow) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kClean),
                      Write(QStringLiteral("b.csv"), "Datum;Text;Betrag\n01.02.2025;A;-1,00\n")});
  auto *input = Child<QComboBox>("cbReadInput");
  EXPECT_FALSE(input->isHidden());
  ASSERT_EQ(input->count(), 2);
  EXPECT_EQ(input->itemText(1), QStringLiteral("b.csv"));
  // With two inputs the strip begins with the first, the comma-separated one.
  EXPECT_TRUE(Facts().contains(QLatin1String("Comma"))) << Facts().toStdString();
  // The row of the second file selected: the strip shows that file.
  FWindow->show();
  QTableView *v = FWindow->TransactionView();
  // The three rows of a.csv take rows 0 to 2, so row 3 is the one from b.csv. Making it current is
  // enough to switch both the input box and the strip.
  v->selectionModel()->setCurrentIndex(
      v->model()->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(input->currentIndex(), 1);
  EXPECT_TRUE(Facts().contains(QLatin1String("Semicolon"))) << Facts().toStdString();
}

// --- The doubts list -----------------------------------------------------------

TEST_F(ReadViewsTest, DoubtsListLeadsToTheRowThroughTheSortOrder) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kDoubtful)});
  // The tester checks the model when it is attached and at later changes. In this mode it prints a
  // warning and does not fail the test.
  QAbstractItemModelTester tester(FWindow->DoubtsModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_FALSE(Child<QWidget>("paDoubts")->isHidden());
  const TDoubtsModel *m = FWindow->DoubtsModel();
  ASSERT_EQ(m->rowCount(), FWindow->Workflow().Doubts().size());
  const int date = DoubtRow("date");
  const int amount = DoubtRow("amount");
  ASSERT_GE(date, 0);
  ASSERT_GE(amount, 0);
  EXPECT_EQ(m->data(m->index(date, TDoubtsModel::colInput)).toString(), QStringLiteral("a.csv"));
  EXPECT_EQ(m->data(m->index(date, TDoubtsModel::colLine)).toString(), QStringLiteral("3"));
  EXPECT_EQ(m->headerData(TDoubtsModel::colText, Qt::Horizontal).toString(),
            QStringLiteral("Doubt"));
  // Sorted by amount, descending: the row read from line 3 is elsewhere.
  QHeaderView *header = FWindow->TransactionView()->horizontalHeader();
  // The first click sorts by amount and the second reverses the order. Descending, the amounts are
  // 1200.00, -4.50, -12.00, so BOOK SHOP moves from row 1 to row 2 and using the file's position
  // would lead to the wrong row.
  emit header->sectionClicked(TTransactionModel::colAmount);
  emit header->sectionClicked(TTransactionModel::colAmount);
  ClickDoubt(date);
  ASSERT_NE(Current(), nullptr);
  // Lines count from 1 with the header included, while inputs count from 0.
  EXPECT_EQ(Current()->SourceLine(), 3);
  EXPECT_EQ(Current()->Source(), 0);
  EXPECT_EQ(Cell(FWindow->TransactionView()->selectionModel()->currentIndex().row(),
                 TTransactionModel::colName),
            QStringLiteral("BOOK SHOP"));
  EXPECT_EQ(FWindow->SelectedTransactions().size(), 1);
  EXPECT_TRUE(FWindow->HelpLine().startsWith(QLatin1String("a.csv:3: ")))
      << FWindow->HelpLine().toStdString();
  // The left-out row: the help line says so, the selection stays.
  ClickDoubt(amount);
  EXPECT_TRUE(FWindow->HelpLine().startsWith(
      QLatin1String("Line 4 of a.csv was left out: the amount cannot be read.")))
      << FWindow->HelpLine().toStdString();
  EXPECT_EQ(Current()->SourceLine(), 3);
}

// The doubts the core says are in the window's language, as on the
// command line.
TEST_F(ReadViewsTest, DoubtsInTheWindowsLanguage) {
  struct {
    const char *code;
    const char *date;
    const char *amount;
  } const cases[] = {
      {"de", "die Datumszelle ließ sich nicht als Datum lesen", "die Betragszelle ist kein Betrag"},
      {"ru", "ячейку даты не удалось прочитать как дату", "ячейка суммы не содержит сумму"}};
  for (const auto &c : cases) {
    Translator().SetLanguage(QLatin1String(c.code));
    // The same file is loaded again after the switch, so the doubts are produced anew in that
    // language.
    FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kDoubtful)});
    QStringList texts;
    for (const TDoubt &d : FWindow->Workflow().Doubts())
      texts.append(d.Text);
    // Joined into one text because the order of the doubts does not matter here.
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QString::fromUtf8(c.date))) << c.code << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8(c.amount))) << c.code << all.toStdString();
  }
}

TEST_F(ReadViewsTest, NoDoubtsNoList) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kClean)});
  EXPECT_TRUE(Child<QWidget>("paDoubts")->isHidden());
  EXPECT_EQ(FWindow->DoubtsModel()->rowCount(), 0);
}

// --- Convert -------------------------------------------------------------------

struct TConfirmCase {
  const char *Name;
  QByteArray Text;
  bool UncheckLine3; // the row of the unreadable date unchecked first
  // The reply queued for the first message. Where no question is expected it is No, so an unwanted
  // question would stop the save and the case would fail.
  QMessageBox::StandardButton Answer;
  bool Asked;
  bool Saved;
};

class ConfirmTest : public ReadViewsTest, public ::testing::WithParamInterface<TConfirmCase> {};

// Checks the question and the order of steps together: after No neither a save dialog nor a file
// may appear, so the doubts have to be told before a file name is asked for.
TEST_P(ConfirmTest, OpenDoubtsToldOnceBeforeTheSave) {
  const TConfirmCase &c = GetParam();
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), c.Text)});
  if (c.UncheckLine3)
    for (TParsedTransaction *t : FWindow->Workflow().transactions)
      if (t->SourceLine() == 3)
        t->SetSelected(false);
  const QString out = FData.filePath(QStringLiteral("out.qfx"));
  // One answer is queued; a later message would get Ok.
  FServices.Answers = {c.Answer};
  FServices.SaveAnswers = {out};
  EXPECT_EQ(FWindow->Convert(), c.Saved);
  EXPECT_EQ(QFileInfo::exists(out), c.Saved);
  EXPECT_EQ(FServices.SaveDialogs, c.Saved ? 1 : 0);
  // Picks out the question by its wording, so other messages do not disturb the count.
  const QStringList doubtBoxes = FServices.Messages.filter(QStringLiteral("read wrong"));
  ASSERT_EQ(doubtBoxes.size(), c.Asked ? 1 : 0) << FServices.Messages.join('|').toStdString();
  if (c.Asked) {
    // The position among all messages is needed to find the buttons that were offered with this
    // one.
    const int i = static_cast<int>(FServices.Messages.indexOf(doubtBoxes.first()));
    EXPECT_EQ(FServices.Buttons.at(i), QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(doubtBoxes.first().contains(QLatin1String("a.csv:4: ")));
    EXPECT_EQ(doubtBoxes.first().contains(QLatin1String("a.csv:3: ")), !c.UncheckLine3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmTest,
    ::testing::Values(
        TConfirmCase{"GoOn", kDoubtful, false, QMessageBox::Yes, true, true},
        TConfirmCase{"Stop", kDoubtful, false, QMessageBox::No, true, false},
        // The unreadable date is settled by unchecking its row; the row left
        // out is still told.
        TConfirmCase{"UncheckedRowSettles", kDoubtful, true, QMessageBox::Yes, true, true},
        TConfirmCase{"NoDoubtsNoQuestion", kClean, false, QMessageBox::No, false, true}),
    [](const auto &p) { return std::string(p.param.Name); });

// A doubt tied to lines is settled once the transactions on those lines are all unchecked. A doubt
// without lines, or one whose row was left out, has nothing to uncheck and stays.
TEST(UnresolvedDoubtsTest, UncheckedRowsSettleOnlyTheirDoubts) {
  TConversionWorkflow w;
  TReadReport r;
  r.Label = QStringLiteral("x.csv");
  r.AddDoubt(TDoubtKind::Date, {2, 5}, QStringLiteral("dates"));
  r.AddDoubt(TDoubtKind::Input, {}, QStringLiteral("whole"));
  r.AddDoubt(TDoubtKind::Amount, {7}, QStringLiteral("left out"));
  w.ParseReports.append(r);
  // A doubt from writing counts among DoubtEntries but is not one of those UnresolvedDoubts
  // returns.
  w.WriteDoubts.append({TDoubtKind::Encoding, QStringLiteral("x.csv"), {}, QStringLiteral("w")});
  for (int line : {2, 3, 5}) {
    auto *t = new TParsedTransaction();
    t->SetSource(0);
    t->SetSourceLine(line);
    w.transactions.append(t);
  }
  // Asks anew at each call, so the effect of the unchecking in between is seen.
  const auto texts = [&w] {
    QStringList out;
    for (const TDoubtEntry &e : UnresolvedDoubts(w))
      out.append(e.Doubt.Text);
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{"dates", "whole", "left out"}));
  w.transactions.at(0)->SetSelected(false);
  EXPECT_EQ(texts(), (QStringList{"dates", "whole", "left out"})); // line 5 still checked
  w.transactions.at(2)->SetSelected(false);
  EXPECT_EQ(texts(), (QStringList{"whole", "left out"}));
  // The three doubts from reading and the one from writing, including the one already settled: 3 +
  // 1 = 4.
  EXPECT_EQ(DoubtEntries(w).size(), 4);
  // A doubt from writing carries -1 as its source although its label names the same input as the
  // report.
  EXPECT_EQ(DoubtEntries(w).last().Source, -1);
}

TEST_F(ReadViewsTest, WriteDoubtsAppearAfterTheSave) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), "Date,Description,Amount\n"
                                                     "01/05/2025,ПЕКАРНЯ,-4.50\n")});
  FServices.SaveAnswers = {FData.filePath(QStringLiteral("out.qfx"))};
  // A doubt of the write as the writer raises one (the output encoding).
  const TDoubt written{TDoubtKind::Encoding,
                       QStringLiteral("a.csv"),
                       {2},
                       QStringLiteral("8 characters cannot be held by the output encoding.")};
  // The doubt is added once the write has begun, so it arrives during Convert, as one from the
  // writer would, and was not there to be asked about before the save.
  FWindow->SetWriteStartedHook(
      [this, written](QProgressDialog &) { FWindow->Workflow().WriteDoubts.append(written); });
  ASSERT_TRUE(FWindow->Convert()) << FServices.Messages.join('|').toStdString();
  const QList<TDoubt> doubts = FWindow->Workflow().WriteDoubts;
  ASSERT_FALSE(doubts.isEmpty());
  // One message in all: no question came before the save, and the doubts are told together
  // afterwards.
  ASSERT_EQ(FServices.Messages.size(), 1) << FServices.Messages.join('|').toStdString();
  EXPECT_TRUE(FServices.Messages.first().startsWith(QLatin1String("The file was saved, but")));
  for (const TDoubt &d : doubts) {
    EXPECT_TRUE(FServices.Messages.first().contains(d.Text));
    // The first 20 characters are enough to find the row; for the doubt added above they are "8
    // characters cannot ".
    EXPECT_GE(DoubtRow(d.Text.left(20).toUtf8().constData()), 0);
  }
  EXPECT_FALSE(Child<QWidget>("paDoubts")->isHidden());
}

// --- The status bar --------------------------------------------------------------

TEST_F(ReadViewsTest, StatusBarCountsTheCheckedRowsAndKeepsTheLastMessage) {
  FWindow->LoadFiles({Write(QStringLiteral("a.csv"), kClean)});
  EXPECT_EQ(Status("laStatusRows"), QStringLiteral("3 of 3 rows checked"));
  // Both sums are shown without a sign: 1200.00 comes in, and 4.50 + 35.10 = 39.60 goes out.
  EXPECT_EQ(Status("laStatusMoney"), QStringLiteral("In: 1,200.00  Out: 39.60"));
  EXPECT_EQ(Status("laStatusDates"), QStringLiteral("01/05/2025 to 01/13/2025"));
  EXPECT_EQ(Status("laStatusMessage"), QStringLiteral("Loaded a.csv"));
  // Unchecking the payroll row through the list's check box.
  TTransactionModel *m = FWindow->TransactionModel();
  // Row 1 is the payroll row. Taking it out leaves the outgoing sum alone and brings the incoming
  // one from 1,200.00 to 0.00.
  ASSERT_TRUE(
      m->setData(m->index(1, TTransactionModel::colRow), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(Status("laStatusRows"), QStringLiteral("2 of 3 rows checked"));
  EXPECT_EQ(Status("laStatusMoney"), QStringLiteral("In: 0.00  Out: 39.60"));
  // A hint elsewhere does not take the message away; a save replaces it.
  FWindow->SetHint(QStringLiteral("something else"), true);
  EXPECT_EQ(Status("laStatusMessage"), QStringLiteral("Loaded a.csv"));
  const QString out = FData.filePath(QStringLiteral("out.qfx"));
  FServices.SaveAnswers = {out};
  ASSERT_TRUE(FWindow->Convert());
  EXPECT_EQ(Status("laStatusMessage"), QStringLiteral("Saved to ") + QDir::toNativeSeparators(out));
}

// --- Loading faults -----------------------------------------------------------------

struct TBrowseCase {
  const char *Name;
  bool Chosen; // a file chosen (Open) or none (Cancel)
  bool ByMenu;
};

class BrowseTest : public ReadViewsTest, public ::testing::WithParamInterface<TBrowseCase> {};

TEST_P(BrowseTest, OneFileDialogPerBrowse) {
  // Two files are queued on purpose: if one browse opened two dialogs, the second would succeed as
  // well and the dialog count would give it away.
  if (GetParam().Chosen)
    FServices.OpenAnswers = {Write(QStringLiteral("a.csv"), kClean),
                             Write(QStringLiteral("b.csv"), kClean)};
  if (GetParam().ByMenu)
    FWindow->findChild<QAction *>(QStringLiteral("mnLoad"))->trigger();
  else
    Child<QPushButton>("btBrowse")->click();
  EXPECT_EQ(FServices.OpenDialogs, 1);
  // kClean has three transactions; after Cancel the list stays empty.
  EXPECT_EQ(FWindow->TransactionModel()->rowCount(), GetParam().Chosen ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseTest,
                         ::testing::Values(TBrowseCase{"ButtonOpen", true, false},
                                           TBrowseCase{"ButtonCancel", false, false},
                                           TBrowseCase{"MenuOpen", true, true}),
                         [](const auto &p) { return std::string(p.param.Name); });

struct TEmptyCase {
  const char *Name;
  QByteArray Text;
};

class EmptyFileTest : public ReadViewsTest, public ::testing::WithParamInterface<TEmptyCase> {};

// The message about a file without transactions stays free: no progress
// dialog comes up over it while it is open.
TEST_P(EmptyFileTest, NoProgressBoxOverTheMessage) {
  // The window has to be on screen, since the test looks for a progress dialog that is really
  // visible.
  FWindow->show();
  int covered = 0;
  FServices.DuringMessage = [&covered] {
    // A person takes a moment to read the box.
    QElapsedTimer clock;
    clock.start();
    // Handling events for 700 ms gives a delayed progress dialog the time to come up, which it
    // could not do if this loop merely slept.
    while (clock.elapsed() < 700) {
      QCoreApplication::processEvents();
      QThread::msleep(20);
    }
    // Looks through the top-level widgets of the whole application, so a progress dialog counts
    // whoever its parent is.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
        ++covered;
  };
  FWindow->LoadFiles({Write(QStringLiteral("e.csv"), GetParam().Text)});
  // The check inside the message runs only if a message came, so without this line a count of zero
  // covered boxes would prove nothing.
  EXPECT_EQ(FServices.Messages.size(), 1) << FServices.Messages.join('|').toStdString();
  EXPECT_EQ(covered, 0);
  EXPECT_FALSE(FWindow->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyFileTest,
                         ::testing::Values(TEmptyCase{"Empty", ""},
                                           TEmptyCase{"HeaderOnly", "Date,Description,Amount\n"},
                                           TEmptyCase{"NoTransactions",
                                                      "Account summary\nOpening balance,100.00\n"
                                                      "Closing balance,100.00\n"}),
                         [](const auto &p) { return std::string(p.param.Name); });

TEST_F(ReadViewsTest, PasteForgetsTheFileItReplaced) {
  const QString file = Write(QStringLiteral("a.csv"), kClean);
  FWindow->LoadFiles({file});
  ASSERT_EQ(Child<QLineEdit>("edFileName")->text(), QDir::toNativeSeparators(file));
  // Columns are separated by tabs here, as in cells copied from a spreadsheet.
  QGuiApplication::clipboard()->setText(
      QStringLiteral("Date\tDescription\tAmount\n01/05/2025\tCOFFEE\t-3.50\n"));
  Child<QPushButton>("btPaste")->click();
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 1);
  // A successful paste empties the file box; the old name would otherwise claim to be the source
  // of the new list.
  EXPECT_TRUE(Child<QLineEdit>("edFileName")->text().isEmpty());
  EXPECT_FALSE(FWindow->HelpLine().contains(QLatin1String("file is loaded")))
      << FWindow->HelpLine().toStdString();
  EXPECT_TRUE(FWindow->HelpLine().contains(QLatin1String("pasted text")))
      << FWindow->HelpLine().toStdString();
  FWindow->Convert(); // the save dialog is cancelled
  EXPECT_EQ(FServices.SaveDialogs, 1);
  // Neither the name nor, below, the folder of the replaced file may come back as the proposal for
  // the output.
  EXPECT_FALSE(FServices.SaveStart.contains(QLatin1String("a.")))
      << FServices.SaveStart.toStdString();
  EXPECT_FALSE(FServices.SaveStart.contains(FData.path())) << FServices.SaveStart.toStdString();
}

// Cancelled once the new file's parse has begun (after the loaded work was
// cleared): the earlier list comes back with its marks, and the file box
// names it again.
TEST_F(ReadViewsTest, CancelAfterReadingStartedKeepsTheEarlierWork) {
  QByteArray big = "Date,Description,Amount\n";
  // The many rows keep the parse going after its header has been reported, so the cancel arrives
  // while there is still work to stop.
  for (int i = 0; i < 150000; ++i)
    big += "01/05/2025,SHOP " + QByteArray::number(i % 97) + ",-" + QByteArray::number(i % 500) +
           ".25\n";
  const QString bigFile = Write(QStringLiteral("big.csv"), big);
  const QString first = Write(QStringLiteral("a.csv"), kClean);
  FWindow->LoadFiles({first});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  // Two marks that a fresh load of a.csv would not have: row 1 unchecked, and the sign of row 2
  // turned from -35.10 to 35.10. They show whether the earlier work itself came back.
  FWindow->Workflow().transactions.at(1)->SetSelected(false);
  FWindow->Workflow().ChangeSign({FWindow->Workflow().transactions.at(2)});
  TConversionWorkflow &workflow = FWindow->Workflow();
  // The window's own handler is kept so that the test's handler can call it first, and so that it
  // can be put back afterwards.
  const auto header = workflow.OnTableHeader;
  int started = 0;
  workflow.OnTableHeader = [&](const QStringList &names) {
    header(names);
    // Cancels at the first header only; a later call is passed on and counted.
    if (started++ == 0) {
      EXPECT_TRUE(workflow.transactions.isEmpty()); // the earlier list is cleared by now
      FWindow->findChild<QProgressDialog *>(QStringLiteral("dlProgress"))->cancel();
    }
  };
  FWindow->LoadFiles({bigFile});
  // The test's handler refers to local variables, so it must be gone before they are.
  workflow.OnTableHeader = header;
  // Without a header the cancel would not have happened, and the checks below would not test it.
  EXPECT_GE(started, 1);
  EXPECT_FALSE(FWindow->IsBusy());
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  EXPECT_EQ(Cell(0, TTransactionModel::colName), QStringLiteral("CORNER CAFE"));
  EXPECT_FALSE(workflow.transactions.at(1)->Selected());
  // A positive 35.10 means that the changed sign survived along with the row.
  EXPECT_EQ(Cell(2, TTransactionModel::colAmount), QStringLiteral("35.10"));
  EXPECT_EQ(Child<QLineEdit>("edFileName")->text(), QDir::toNativeSeparators(first));
  EXPECT_TRUE(FWindow->HelpLine().contains(QLatin1String("stays")))
      << FWindow->HelpLine().toStdString();
  EXPECT_EQ(Status("laStatusRows"), QStringLiteral("2 of 3 rows checked"));
}

// A 20 MB line without a line break, loaded and pasted: refused within a
// moment while the window keeps painting, with the reason in one message,
// and the loaded work stays.
TEST_F(ReadViewsTest, HugeSingleLineIsRefusedQuicklyAndTheWindowStaysLive) {
  const QString first = Write(QStringLiteral("a.csv"), kClean);
  FWindow->LoadFiles({first});
  ASSERT_EQ(FWindow->TransactionModel()->rowCount(), 3);
  // 20 MiB of one letter after two commas and no line break, far above the 1 MiB that the message
  // names as the limit.
  const QByteArray line = "Date,Amount," + QByteArray(20 * 1024 * 1024, 'x');
  const QString huge = Write(QStringLiteral("huge.csv"), line);
  // The file goes first and the paste second, in the same window, so the second pass also shows
  // that the first left it usable.
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "paste" : "file");
    // Emptied for each pass, so that the single message counted below belongs to this one.
    FServices.Messages.clear();
    QElapsedTimer clock;
    clock.start();
    if (paste) {
      QGuiApplication::clipboard()->setText(QString::fromLatin1(line));
      Child<QPushButton>("btPaste")->click();
    } else {
      FWindow->LoadFiles({huge});
    }
    // The clock starts before the clipboard is filled, so the three seconds include that copy in
    // the paste pass.
    EXPECT_LT(clock.elapsed(), 3000);
    // The total time alone would not show a window that stood still, so the longest pause between
    // progress steps is limited as well, to under 400 ms.
    EXPECT_LT(FWindow->LongestProgressGap(), 400);
    EXPECT_FALSE(FWindow->IsBusy());
    ASSERT_EQ(FServices.Messages.size(), 1) << FServices.Messages.join('|').toStdString();
    EXPECT_TRUE(FServices.Messages.first().contains(QLatin1String("longer than 1 MiB")))
        << FServices.Messages.first().toStdString();
    EXPECT_EQ(FWindow->TransactionModel()->rowCount(), 3);
    // A refused paste leaves the file name in place, unlike an accepted one, because the list
    // still comes from that file.
    EXPECT_EQ(Child<QLineEdit>("edFileName")->text(), QDir::toNativeSeparators(first));
  }
}

} // namespace
