// The mapping dialog and the Review Mapping flow: role rows by role id in any
// language, the "as detected" output entries, Cancel, the profile-name rule,
// the question before replacing another profile, a failed save and the
// notice when the saved mapping finds nothing.
#include "gui/DesktopServices.h"
#include "gui/MappingDialog.h"

#include "app/Workflow.h"
#include "infra/Translator.h"

#include "TestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Stands in for the desktop so that no test opens a real window. Message texts are recorded in
// order and the preset Answer is returned whatever buttons were offered. The file pickers return
// empty results, as if the user had cancelled.
class TMapperServices : public IDesktopServices {
public:
  QStringList Messages;
  QMessageBox::StandardButton Answer = QMessageBox::Yes;

  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    Messages.append(text);
    return Answer;
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return {};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return {};
  }
  bool OpenDocument(const QString &) override { return true; }
  void ShowFirstRunNotice(QWidget *) override {}
};

// The order matters: tests find columns by position here. In the role boxes entry 0 means no
// column, so box entry n is kColumns[n - 1], for example entry 2 is "Text".
const QStringList kColumns{"Posted", "Text", "Value", "Out",  "In", "Payee",
                           "Doc",    "Ref",  "Kind",  "Acct", "DC", "Saldo"};

// Lines holds the heading at index 0 and two bookings. Both rows have twelve fields, with the
// empty ones kept, so that "10" and "1010" land under "Saldo" at index 11.
TMapperInput TwelveColumnTable(const QString &folder = QString()) {
  TMapperInput input;
  input.Lines = {kColumns.join(QLatin1Char(',')),
                 QStringLiteral("2024-01-02,Coffee,-3.5,,,Cafe,,,,,,10"),
                 QStringLiteral("2024-01-03,Salary,1000,,,Firm,,,,,,1010")};
  // These are zero-based indexes into Lines. Index 0 is left out because it is the heading, so the
  // preview has two rows.
  input.BodyLines = {1, 2};
  input.ProfilesFolder = folder;
  return input;
}

// Gives a reset configuration whose separator matches the comma-joined table above. Tests also
// pass one to ReadBack, so that a value found there afterwards came from the dialog and not from
// earlier setup.
TCSVConfig Fresh() {
  TCSVConfig c;
  ResetCSVConfig(c);
  c.CFieldSeparator = QLatin1Char(',');
  return c;
}

// Runs action on the dialog once it is shown modally.
void OnDialog(const std::function<void(TfmCSVMapper &)> &action) {
  // A zero timer fires only once an event loop runs, here the one of the modal dialog. OnDialog
  // must therefore be called before the blocking call, and the action has to close the dialog or
  // that call does not return. The action is captured by copy because OnDialog has returned by the
  // time it runs.
  QTimer::singleShot(0, [action] {
    auto *d = qobject_cast<TfmCSVMapper *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    action(*d);
  });
}

// Gives each test its own temporary folder, deleted with the fixture, and its own recording
// services.
class MappingDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // The trailing slash is part of the value, because tests append bare file names to it and pass
    // it on as the profiles folder.
    Folder = FDir.path() + QLatin1Char('/');
  }
  // The translator is shared by the whole process, so a language set by one test would otherwise
  // still apply to the captions checked in the next.
  void TearDown() override { Translator().SetLanguage(QStringLiteral("default")); }

  QTemporaryDir FDir;
  QString Folder;
  TMapperServices Services;
};

TEST_F(MappingDialogTest, EveryRoleRowWritesItsOwnFieldEvenWithEqualCaptions) {
  // A language in which "Amount" and "Balance" read the same.
  QFile lang(Folder + QStringLiteral("xx.lng"));
  ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
  lang.write("[TfmMain]\n10022=Betrag\n10068=Betrag\n[TfmCSVMapper]\n12009=Sichern\n");
  // Closing flushes the buffered text to disk before the translator is asked for this language.
  lang.close();
  Translator().AddPath(Folder);
  Translator().SetLanguage(QStringLiteral("xx"));

  TfmCSVMapper dialog(TwelveColumnTable(), Fresh(), QStringLiteral("Bank"), Services);
  // Shows that the language file was really loaded. Without this check the test could pass with
  // captions that differ from each other.
  EXPECT_EQ(dialog.SaveButton()->text(), QStringLiteral("Sichern"));
  // Row i takes column i + 1 (the last row the first column).
  for (qsizetype i = 0; i < qsizetype(kMappingDialogRoles.size()); ++i) {
    QComboBox *box = dialog.RoleBox(kMappingDialogRoles[i]);
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findText(kColumns[(i + 1) % kColumns.size()]));
  }
  TCSVConfig config = Fresh();
  QString name;
  dialog.ReadBack(config, name);
  for (qsizetype i = 0; i < qsizetype(kMappingDialogRoles.size()); ++i)
    EXPECT_EQ(ColumnOf(config, kMappingDialogRoles[i]), kColumns[(i + 1) % kColumns.size()])
        << ColumnRoleProfileKey(kMappingDialogRoles[i]).toStdString();
  EXPECT_EQ(name, QStringLiteral("Bank"));
  // These two name the fields directly, independent of ColumnOf. Balance is the last row and wraps
  // to column 0, while Amount is row 2 and takes column 3, "Out". They are also the two roles
  // whose captions are equal here.
  EXPECT_EQ(config.BalanceField, QStringLiteral("Posted"));
  EXPECT_EQ(config.AmountField, QStringLiteral("Out"));
}

TEST_F(MappingDialogTest, AccountTypesShownInTheLanguageKeepTheirOfxNames) {
  const struct {
    const char *language;
    const char *shown;
  } cases[] = {{"default", "Credit card"}, {"de", "Kreditkarte"}, {"ru", "Кредитная карта"}};
  for (const auto &c : cases) {
    // The language is set before the dialog is built, and each pass builds a new dialog, so the
    // entries are created in the language under test.
    Translator().SetLanguage(QString::fromLatin1(c.language));
    TfmCSVMapper dialog(TwelveColumnTable(), Fresh(), QString(), Services);
    QComboBox *box = dialog.AccountTypeBox();
    const int at = box->findText(QString::fromUtf8(c.shown));
    ASSERT_GE(at, 0) << c.language;
    // The stored code must not appear as an entry. findText matches exactly and with case by
    // default, so "Credit card" does not count as a hit.
    EXPECT_EQ(box->findText(QStringLiteral("CREDITCARD")), -1) << c.language;
    box->setCurrentIndex(at);
    TCSVConfig config = Fresh();
    QString name;
    dialog.ReadBack(config, name);
    EXPECT_EQ(config.OutputAccountOFXType, QStringLiteral("CREDITCARD")) << c.language;
  }
}

TEST_F(MappingDialogTest, AsDetectedEntriesReadBackEmptyAndPreviewShowsBodyRows) {
  TfmCSVMapper dialog(TwelveColumnTable(), Fresh(), QString(), Services);
  EXPECT_EQ(dialog.AccountTypeBox()->currentText(), QStringLiteral("(as detected)"));
  EXPECT_EQ(dialog.CurrencyBox()->currentText(), QStringLiteral("(as detected)"));
  TCSVConfig config = Fresh();
  // Both fields are filled beforehand so that the test can tell clearing from leaving alone:
  // ReadBack has to overwrite them with empty text when "(as detected)" is chosen.
  config.OutputAccountOFXType = QStringLiteral("CHECKING");
  config.OutputCurrency = QStringLiteral("USD");
  QString name;
  dialog.ReadBack(config, name);
  EXPECT_TRUE(config.OutputAccountOFXType.isEmpty());
  EXPECT_TRUE(config.OutputCurrency.isEmpty());

  const QAbstractItemModel *preview = dialog.Preview()->model();
  ASSERT_EQ(preview->rowCount(), 2);
  ASSERT_EQ(preview->columnCount(), 12);
  // Headings and cells use zero-based positions. Column 5 is "Payee", and preview row 1 is
  // Lines[2], the salary booking, since the heading line is not a preview row.
  EXPECT_EQ(preview->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Payee"));
  EXPECT_EQ(preview->index(1, 1).data().toString(), QStringLiteral("Salary"));
  EXPECT_EQ(preview->index(0, 11).data().toString(), QStringLiteral("10"));
}

TEST_F(MappingDialogTest, MissingColumnShownAndDropped) {
  TCSVConfig config = Fresh();
  // "Booking" is not among the table's headings. The box still has to show the name so the user
  // sees what the profile asked for, but reading back gives an empty field instead of a column
  // that does not exist.
  config.DateField = QStringLiteral("Booking");
  TfmCSVMapper dialog(TwelveColumnTable(), config, QStringLiteral("Bank"), Services);
  EXPECT_TRUE(dialog.RoleBox(TColumnRole::Date)->currentText().contains(QStringLiteral("Booking")));
  QString name;
  dialog.ReadBack(config, name);
  EXPECT_TRUE(config.DateField.isEmpty());
}

TEST_F(MappingDialogTest, CancelLeavesConfigAndName) {
  TCSVConfig config = Fresh();
  config.DateField = QStringLiteral("Posted");
  QString name = QStringLiteral("Bank");
  // Both the mapping and the name are changed before rejecting, so the checks below prove that
  // edits are discarded, not merely that nothing was edited.
  OnDialog([](TfmCSVMapper &d) {
    d.RoleBox(TColumnRole::Date)->setCurrentIndex(0);
    d.ProfileEdit()->setText(QStringLiteral("Other"));
    d.reject();
  });
  EXPECT_FALSE(TfmCSVMapper::DoCSVMapping(nullptr, Services, TwelveColumnTable(), config, name));
  EXPECT_EQ(config.DateField, QStringLiteral("Posted"));
  EXPECT_EQ(name, QStringLiteral("Bank"));
}

TEST_F(MappingDialogTest, SaveReturnsTrimmedNameAndMapping) {
  TCSVConfig config = Fresh();
  QString name = QStringLiteral("Mapping1");
  OnDialog([](TfmCSVMapper &d) {
    // Entry 2 is the second column, "Text", as entry 0 stands for no column.
    d.RoleBox(TColumnRole::Memo)->setCurrentIndex(2);
    // Outer blanks are removed while the inner one stays, so the returned name is "Bank 1".
    d.ProfileEdit()->setText(QStringLiteral("  Bank 1 "));
    d.SaveButton()->click();
  });
  EXPECT_TRUE(TfmCSVMapper::DoCSVMapping(nullptr, Services, TwelveColumnTable(), config, name));
  EXPECT_EQ(config.MemoField, QStringLiteral("Text"));
  EXPECT_EQ(name, QStringLiteral("Bank 1"));
}

struct NameCase {
  const char *name;
  QString text;
  bool enabled;
};

class SaveEnableTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveEnableTest, SaveEnabledOnlyForValidNameWithReason) {
  TMapperServices services;
  // The starting name "x" differs from the text of each case, so setText is a real change even for
  // the empty one.
  TfmCSVMapper dialog(TwelveColumnTable(), Fresh(), QStringLiteral("x"), services);
  dialog.ProfileEdit()->setText(GetParam().text);
  EXPECT_EQ(dialog.SaveButton()->isEnabled(), GetParam().enabled);
  // The button and the reason go together: an invalid name must disable saving and show a text,
  // and a valid one must enable it and leave the label empty.
  EXPECT_EQ(dialog.ProfileProblemLabel()->text().isEmpty(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveEnableTest,
    ::testing::Values(NameCase{"Empty", "", false}, NameCase{"Blanks", "  ", false},
                      NameCase{"Slash", "a/b", false}, NameCase{"DotDot", "..", false},
                      NameCase{"Tab", "a\tb", false}, NameCase{"Valid", "Bank 1", true}),
    CaseName());

TEST_F(MappingDialogTest, ReplacingAnotherProfileAsksFirst) {
  ASSERT_TRUE(SaveCSVProfile(Folder, QStringLiteral("Bank"), Fresh()));
  TMapperInput input = TwelveColumnTable(Folder);
  input.CurrentProfile = QStringLiteral("Bank");
  {
    // The profile under review: no question.
    TfmCSVMapper dialog(input, Fresh(), QStringLiteral("Bank"), Services);
    // Confirm is called directly without running the dialog, so the outcome is read from result().
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Services.Messages.isEmpty());
  }
  // With no profile under review, the existing "Bank" counts as somebody else's, and the dialog's
  // "BANK" collides with it despite the different case.
  input.CurrentProfile.clear();
  {
    // Another existing profile (found ignoring case): asked, and No keeps the dialog.
    Services.Answer = QMessageBox::No;
    TfmCSVMapper dialog(input, Fresh(), QStringLiteral("BANK"), Services);
    dialog.Confirm();
    EXPECT_EQ(Services.Messages.size(), 1);
    // Rejected is also the value a new dialog starts with, so this shows that Confirm did not
    // accept after the No.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The dialog works with the same services object as the fixture, so the changed answer applies
    // to the second attempt without building a new dialog.
    Services.Answer = QMessageBox::Yes;
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

class ReviewMappingTest : public MappingDialogTest {
protected:
  // Writes the text to a file in the test folder and loads it through the workflow. It returns
  // void because the ASSERT macros need that. ProfilesFolder is set by the callers beforehand.
  void Load(TConversionWorkflow &w, const QByteArray &text) {
    const QString file = Folder + QStringLiteral("statement.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // Connected before loading, so messages from the load itself are collected too and count in
    // later checks.
    w.OnMessage = [this](TMessageKind, const QString &m) { WorkflowMessages.append(m); };
    ASSERT_TRUE(w.LoadSourceFile(file));
  }
  QStringList WorkflowMessages;
};

// One heading line and three bookings, hence the counts of three in the tests below.
const QByteArray kStatement = "Date,Description,Amount\n2024-01-02,Coffee,-3.50\n"
                              "2024-01-03,Salary,1000.00\n2024-01-04,Rent,-500.00\n";

TEST_F(ReviewMappingTest, SavedProfileIsSelectedAndReloaded) {
  TConversionWorkflow w;
  w.ProfilesFolder = Folder;
  Load(w, kStatement);
  ASSERT_EQ(w.transactions.size(), 3);
  ASSERT_EQ(w.BodyLines.size(), 3);
  OnDialog([](TfmCSVMapper &d) {
    EXPECT_EQ(d.ProfileEdit()->text(), QStringLiteral("Mapping1"));
    EXPECT_EQ(d.Preview()->model()->rowCount(), 3);
    // The bank ID is a value the statement does not contain, so finding it in the workflow options
    // later shows that the saved profile was applied.
    d.BankIDEdit()->setText(QStringLiteral("123456789"));
    d.SaveButton()->click();
  });
  EXPECT_TRUE(ReviewMapping(nullptr, Services, w, nullptr, nullptr));
  EXPECT_TRUE(QFile::exists(Folder + QStringLiteral("Mapping1.csvmap")));
  EXPECT_EQ(w.SelectedProfileName(), QStringLiteral("Mapping1"));
  EXPECT_EQ(w.options.CurrentProfile, QStringLiteral("Mapping1"));
  EXPECT_EQ(w.options.BankID, QStringLiteral("123456789"));
  EXPECT_EQ(w.transactions.size(), 3);
  EXPECT_TRUE(w.FallenBackSources.isEmpty());
}

TEST_F(ReviewMappingTest, MappingThatFindsNothingSaysSo) {
  TConversionWorkflow w;
  w.ProfilesFolder = Folder;
  Load(w, kStatement);
  OnDialog([](TfmCSVMapper &d) {
    // Date and amount read from the text column: no row is usable.
    for (const TColumnRole role : kMappingDialogRoles)
      d.RoleBox(role)->setCurrentIndex(0);
    // Entry 2 is "Description", whose texts such as "Coffee" are neither a date nor an amount. The
    // other roles were cleared first so that no detected column can help.
    d.RoleBox(TColumnRole::Date)->setCurrentIndex(2);
    d.RoleBox(TColumnRole::Amount)->setCurrentIndex(2);
    d.SaveButton()->click();
  });
  EXPECT_TRUE(ReviewMapping(nullptr, Services, w, nullptr, nullptr));
  EXPECT_TRUE(w.HelpText.contains(QStringLiteral("Mapping1")))
      << w.HelpText.toStdString() << WorkflowMessages.join(QLatin1Char('|')).toStdString() << " "
      << w.FallenBackSources.size();
  // The bookings are still there although the saved mapping yields none, so the user gets the
  // notice together with a readable statement and not an empty list.
  EXPECT_EQ(w.transactions.size(), 3);
}

TEST_F(ReviewMappingTest, FailedSaveSaysWhyAndDoesNotReload) {
  TConversionWorkflow w;
  // A plain file takes the place where the profiles folder should be. Nothing can be created below
  // it, which makes the save fail without depending on access rights.
  QFile blocker(Folder + QStringLiteral("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  w.ProfilesFolder = Folder + QStringLiteral("plain/");
  Load(w, kStatement);
  // Taken after the first load, so an unchanged count at the end proves that the failed save did
  // not start another one.
  const qsizetype loads = w.LoadList.size();
  OnDialog([](TfmCSVMapper &d) {
    d.ProfileEdit()->setText(QStringLiteral("Bank"));
    d.SaveButton()->click();
  });
  EXPECT_FALSE(ReviewMapping(nullptr, Services, w, nullptr, nullptr));
  // Exactly one message is expected from loading and saving together, so the load must have been
  // silent.
  ASSERT_EQ(WorkflowMessages.size(), 1);
  EXPECT_TRUE(WorkflowMessages[0].startsWith(QStringLiteral("The mapping could not be saved: ")))
      << WorkflowMessages[0].toStdString();
  // The fixed beginning has 32 characters including the last blank, so a size above 33 means that
  // at least two characters of reason follow.
  EXPECT_GT(WorkflowMessages[0].size(), 33);
  EXPECT_TRUE(w.SelectedProfileName().isEmpty());
  EXPECT_TRUE(w.options.CurrentProfile.isEmpty());
  EXPECT_EQ(w.LoadList.size(), loads);
}

} // namespace

// A heading the file repeats is shown as it is, with its position, in the
// lists and the preview; currency and category have rows of their own.
TEST_F(MappingDialogTest, RepeatedHeadingsShownWithTheirPositionAndEveryRoleOffered) {
  TMapperInput input;
  // "Amount" stands in the second and third columns. Labels count from one, so they read "Spalte
  // 2" and "Spalte 3", while the unique "Date" gets no addition.
  input.Lines = {QStringLiteral("Date,Amount,Amount,Ccy,Cat"),
                 QStringLiteral("2024-01-02,-3.5,3.5,EUR,Food")};
  input.BodyLines = {1};
  TCSVConfig config = Fresh();
  config.CurrencyField = QStringLiteral("Ccy");
  Translator().SetLanguage(QStringLiteral("de"));
  TfmCSVMapper dialog(input, config, QStringLiteral("Bank"), Services);
  QComboBox *amount = dialog.RoleBox(TColumnRole::Amount);
  ASSERT_NE(amount, nullptr);
  QStringList items;
  for (int i = 0; i < amount->count(); ++i)
    items.append(amount->itemText(i));
  EXPECT_TRUE(items.contains(QStringLiteral("Amount (Spalte 2)"))) << items.join('|').toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("Amount (Spalte 3)"))) << items.join('|').toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("Date")));
  auto *view = dialog.findChild<QTableView *>();
  ASSERT_NE(view, nullptr);
  // Section 2 is zero-based and so the third column, whose label counts it as 3.
  EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("Amount (Spalte 3)"));

  QComboBox *currency = dialog.RoleBox(TColumnRole::Currency);
  QComboBox *category = dialog.RoleBox(TColumnRole::Category);
  ASSERT_NE(currency, nullptr);
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(currency->currentText(), QStringLiteral("Ccy"));
  QStringList labels;
  for (QLabel *l : dialog.findChildren<QLabel *>())
    labels.append(l->text());
  EXPECT_TRUE(labels.contains(QStringLiteral("Währung"))) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("Kategorie"))) << labels.join('|').toStdString();
  // The money-in and money-out rows are named in the language too.
  EXPECT_TRUE(labels.contains(QStringLiteral("Gutschrift"))) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("Belastung"))) << labels.join('|').toStdString();
  // The second "Amount" is saved under the name the parse gives it.
  amount->setCurrentIndex(3);
  category->setCurrentIndex(category->findText(QStringLiteral("Cat")));
  TCSVConfig back = Fresh();
  QString name;
  dialog.ReadBack(back, name);
  EXPECT_FALSE(back.AmountField.isEmpty());
  // The label changes with the language, so it must not reach the configuration. The test requires
  // some other, non-empty name without fixing which one.
  EXPECT_NE(back.AmountField, QStringLiteral("Amount (Spalte 3)"));
  EXPECT_EQ(back.CategoryField, QStringLiteral("Cat"));
  EXPECT_EQ(back.CurrencyField, QStringLiteral("Ccy"));
}
