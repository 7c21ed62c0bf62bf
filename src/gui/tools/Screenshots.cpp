// Renders the main window in fixed states as PNG files for people to review:
//   ledgrix_screenshots <folder> <language> <tag> [width height]
// The empty window (with the hint of the empty list) goes to
// main-<language>-<tag>.png; at 1x in every language the status bar, the
// Edit menu with Undo, the column chooser, the Help menu and the about box
// follow the read views; with the tag "1x" in English the
// first-run notice, a tooltip with the help line and the open
// currency list follow, then the Bank ID lookup filtered to rows that include
// a not-allowed one (directory file from $LEDGRIX_FIDIR_SAMPLE), the help line
// after a save, the message of a failed save, the account table, the rename
// tables and the open profile box; the mapping dialog is taken in English and
// German at 1x and in English at 2x; then the translation editor over a
// German base and the open Language menu, and last the save dialog as Convert
// opens it. In every language and size, the strip that says how a statement
// was read with the doubts list (read-views-<language>-<tag>), at 1x with
// the question Convert asks about them. The statements and saved files lie in /tmp/ledgrix-review,
// so that the paths the pictures show stay the same. Run it on a real display server (Xvfb):
// tooltips and drop-down lists are windows of their own and are taken from the screen.
#include "app/AppTexts.h"
#include "app/ConvertFlow.h"
#include "gui/DesktopServices.h"
#include "gui/FiDirDialog.h"
#include "gui/FirstNotice.h"
#include "gui/MainWindow.h"
#include "gui/MappingDialog.h"
#include "gui/TransactionModel.h"
#include "gui/TranslationEditor.h"
#include "infra/Regional.h"
#include "infra/Translator.h"
#include "infra/Utils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Answers every dialog at once; nothing blocks.
class TSilentServices : public IDesktopServices {
public:
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons buttons) override {
    LastMessage = text;
    LastButtons = buttons;
    return QMessageBox::Ok;
  }
  QString LastMessage;
  QMessageBox::StandardButtons LastButtons;
  void ShowAbout(QWidget *, const QString &title, const QString &text) override {
    AboutTitle = title;
    AboutText = text;
  }
  QString AboutTitle;
  QString AboutText;
  QStringList GetOpenFileNames(QWidget *, const QString &, const QString &,
                               const QString &) override {
    return {};
  }
  QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override {
    return SaveAnswer;
  }
  QString SaveAnswer;
  bool OpenDocument(const QString &) override { return true; }
  void ShowFirstRunNotice(QWidget *) override {}
};

// Lets the window system draw what was just shown.
void Settle(int milliseconds = 300) {
  for (int i = 0; i < milliseconds / 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
  QApplication::processEvents();
}

bool SaveWidget(QWidget *w, const QString &file) {
  Settle();
  return w->grab().save(file);
}

// The screen area of the window's frame (with what opens over it).
bool SaveScreenArea(QWidget *window, const QString &file, int extraWidth = 0) {
  Settle();
  QScreen *screen = window->screen();
  const QRect frame = window->frameGeometry().adjusted(0, 0, extraWidth, 0);
  return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
}

// The folder of the statements and saved files the pictures show: a fixed
// path, so that the file names in them stay the same from run to run.
QDir ReviewFolder() {
  const QString path = QStringLiteral("/tmp/ledgrix-review");
  QDir().mkpath(path);
  return QDir(path);
}

// A statement of n rows; a decimal comma and semicolons when comma is set.
QString WriteStatement(const QDir &dir, const QString &name, int n, bool comma) {
  static const char *const kPayees[] = {"STARBUCKS STORE 1234", "ACME PAYROLL",
                                        "WHOLE FOODS MARKET",   "SHELL OIL 5743",
                                        "CITY UTILITIES",       "NETFLIX.COM"};
  QByteArray text =
      comma ? "Datum;Beschreibung;Betrag;Saldo\n" : "Date,Description,Amount,Balance\n";
  double balance = 2500;
  for (int i = 0; i < n; ++i) {
    const double amount = (i % 7 == 1) ? 2150.0 : -((i * 37 % 400) + 3.25);
    balance += amount;
    const QDate day = QDate(2025, 1, 2).addDays(i % 28);
    QByteArray a = QByteArray::number(amount, 'f', 2);
    QByteArray b = QByteArray::number(balance, 'f', 2);
    if (comma) {
      a.replace('.', ',');
      b.replace('.', ',');
      text += day.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ';' + kPayees[i % 6] + ';' +
              a + ';' + b + '\n';
    } else {
      text += day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ',' + kPayees[i % 6] + ',' +
              a + ',' + b + '\n';
    }
  }
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(text);
  return path;
}

// The mapping dialog over a small statement with twelve columns.
bool ShootMappingDialog(QWidget *parent, IDesktopServices &services, const QString &file) {
  TMapperInput input;
  input.Lines = {QStringLiteral("Posted,Text,Value,Out,In,Payee,Doc,Ref,Kind,Acct,DC,Saldo")};
  for (int i = 1; i <= 30; ++i) {
    input.Lines.append(
        QStringLiteral("2024-03-%1,Card purchase %2,-%3.50,,,Shop %2,,R%2,,DE12,DR,%4")
            .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
            .arg(i)
            .arg(i * 3)
            .arg(1000 - i * 3));
    input.BodyLines.append(i);
  }
  TCSVConfig config;
  ResetCSVConfig(config);
  config.CFieldSeparator = QLatin1Char(',');
  config.DateField = QStringLiteral("Posted");
  config.MemoField = QStringLiteral("Text");
  config.AmountField = QStringLiteral("Value");
  config.NameField = QStringLiteral("Payee");
  config.ReferenceField = QStringLiteral("Ref");
  config.BalanceField = QStringLiteral("Booking balance"); // shown as missing
  TfmCSVMapper dialog(input, config, QStringLiteral("Mapping1"), services, parent);
  dialog.show();
  return SaveWidget(&dialog, file);
}

// The right panel with three accounts, the rename page with about thirty
// rules and the open profile box with three profiles.
bool ShootMappingState(TfmMain &window, const std::function<QString(const QString &)> &out,
                       const QString &language) {
  TConversionWorkflow &w = window.Workflow();
  QString text = QStringLiteral("Date\tDescription\tAmount\tAccount\n");
  const char *const accounts[] = {"Checking 4711", "Savings 0815", "Visa 1234"};
  for (int i = 0; i < 12; ++i)
    text += QStringLiteral("2024-03-%1\tPayment %2\t-%3.00\t%4\n")
                .arg(i + 1, 2, 10, QLatin1Char('0'))
                .arg(i)
                .arg(10 + i)
                .arg(QLatin1String(accounts[i % 3]));
  // A profile that reads the account column (detection does not look for one).
  TCSVConfig config;
  ResetCSVConfig(config);
  config.CFieldSeparator = QLatin1Char('\t');
  config.DateField = QStringLiteral("Date");
  config.MemoField = QStringLiteral("Description");
  config.AmountField = QStringLiteral("Amount");
  config.AccountField = QStringLiteral("Account");
  SaveCSVProfile(w.ProfilesFolder, QStringLiteral("Bank Checking"), config);
  window.UpdateProfileList();
  auto *profile = window.findChild<QComboBox *>(QStringLiteral("cbProfile"));
  profile->setCurrentIndex(profile->findText(QStringLiteral("Bank Checking")));
  const QString accountsFile = ReviewFolder().filePath(QStringLiteral("accounts.txt"));
  QFile f(accountsFile);
  if (f.open(QIODevice::WriteOnly))
    f.write(text.toUtf8());
  f.close();
  window.LoadFiles({accountsFile});
  for (int i = 0; i < 12; ++i) {
    w.renameTables.Payee.append(QStringLiteral("SHOP %1*=Shop %1").arg(i));
    w.renameTables.PayeeCategory.append(QStringLiteral("Payee %1=Groceries").arg(i));
  }
  for (int i = 0; i < 6; ++i)
    w.renameTables.Category.append(QStringLiteral("Cat %1=Household:Cat %1").arg(i));
  window.ShowMappingState();
  auto *right = window.findChild<QScrollArea *>(QStringLiteral("paRight"));
  bool ok = SaveWidget(right, out(QStringLiteral("right-panel-accounts-") + language));
  auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("pcMain"));
  tabs->setCurrentIndex(2);
  ok = SaveWidget(&window, out(QStringLiteral("rename-tables-") + language)) && ok;
  tabs->setCurrentIndex(0);

  ResetCSVConfig(config);
  for (const char *name : {"Credit Card", "Savings"})
    SaveCSVProfile(w.ProfilesFolder, QString::fromLatin1(name), config);
  window.UpdateProfileList();
  {
    // The list is filled anew with its first entry current: show the one in use.
    const QSignalBlocker blocker(profile);
    profile->setCurrentIndex(profile->findText(QStringLiteral("Bank Checking")));
  }
  profile->showPopup();
  ok = SaveScreenArea(&window, out(QStringLiteral("profile-box-") + language)) && ok;
  profile->hidePopup();
  profile->setCurrentIndex(0); // the shots after this detect their columns
  return ok;
}

// The strip that says how a statement was read and the doubts list under
// the transactions: a statement with a date that is no date, an amount that
// is no amount and a total line, with the date's doubt clicked; at 1x also
// the question Convert asks about the open doubts before the save.
bool ShootReadViews(TfmMain &window, TSilentServices &services,
                    const std::function<QString(const QString &)> &out, const QString &name,
                    bool question) {
  const QString file = ReviewFolder().filePath(QStringLiteral("doubtful.csv"));
  QByteArray text = "Date,Description,Amount,Balance\n";
  double balance = 1000;
  for (int i = 0; i < 14; ++i) {
    const double amount = i % 5 == 2 ? 1850.0 : -(i * 13 % 90 + 4.75);
    balance += amount;
    QByteArray date = QDate(2025, 3, 3 + i).toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
    QByteArray cell = QByteArray::number(amount, 'f', 2);
    if (i == 4)
      date = "14.03.";
    if (i == 9)
      cell = "n/a";
    text += date + ",PAYEE " + QByteArray::number(i) + ',' + cell + ',' +
            QByteArray::number(balance, 'f', 2) + '\n';
  }
  text += "Total,,,\n";
  QFile f(file);
  if (f.open(QIODevice::WriteOnly))
    f.write(text);
  f.close();
  window.LoadFiles({file});
  if (QTableView *doubts = window.DoubtsView(); doubts->model()->rowCount() > 0) {
    emit doubts->clicked(doubts->model()->index(0, 2));
    doubts->selectRow(0);
  }
  bool ok = SaveWidget(&window, out(name));
  if (!question)
    return ok;
  services.LastMessage.clear();
  window.Convert(); // the silent answer is Ok, not Yes: nothing is saved
  if (!services.LastMessage.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QLatin1String(kProductName), services.LastMessage,
                    services.LastButtons, &window);
    box.show();
    ok = SaveWidget(&box, out(name + QStringLiteral("-before-save"))) && ok;
    box.hide();
  }
  return ok;
}

// With the statement of the read views loaded: the status bar after two
// rows were unchecked and one sign changed (the Edit menu open, with Undo
// naming the change), the column chooser opened on the list's header, the
// Help menu and the about box as the window fills it.
bool ShootEditingAids(TfmMain &window, TSilentServices &services,
                      const std::function<QString(const QString &)> &out, const QString &language) {
  QTableView *list = window.TransactionView();
  list->selectionModel()->clear();
  for (int r : {1, 3})
    list->selectionModel()->select(list->model()->index(r, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window.CheckSelected(false);
  list->selectionModel()->clear();
  list->selectRow(5);
  window.ChangeSignOfSelected();
  bool ok = SaveWidget(window.statusBar(), out(QStringLiteral("status-bar-") + language));

  auto *edit = window.findChild<QMenu *>(QStringLiteral("mnEdit"));
  edit->popup(window.menuBar()->mapToGlobal(
      window.menuBar()->actionGeometry(edit->menuAction()).bottomLeft()));
  ok = SaveScreenArea(&window, out(QStringLiteral("edit-menu-") + language)) && ok;
  edit->hide();

  QHeaderView *header = list->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(TTransactionModel::colName) + 20,
                  header->height() / 2);
  window.ColumnChooser()->popup(header->mapToGlobal(at));
  ok = SaveScreenArea(&window, out(QStringLiteral("column-chooser-") + language)) && ok;
  window.ColumnChooser()->hide();

  auto *help = window.findChild<QMenu *>(QStringLiteral("mnHelp"));
  help->popup(window.menuBar()->mapToGlobal(
      window.menuBar()->actionGeometry(help->menuAction()).bottomLeft()));
  ok = SaveScreenArea(&window, out(QStringLiteral("help-menu-") + language)) && ok;
  help->hide();

  // The about box as the desktop shows it (QMessageBox::about).
  window.findChild<QAction *>(QStringLiteral("mnAbout"))->trigger();
  QMessageBox about(QMessageBox::NoIcon, services.AboutTitle, services.AboutText, QMessageBox::Ok,
                    &window);
  about.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
  about.show();
  ok = SaveWidget(&about, out(QStringLiteral("about-") + language)) && ok;
  about.hide();
  return ok;
}

// The translation editor making Dutch over a German base, one entry
// refused; then, once saved, the open Language menu listing the new file.
bool ShootTranslationEditor(TfmMain &window, const std::function<QString(const QString &)> &out) {
  window.LoadFiles(
      {WriteStatement(ReviewFolder(), QStringLiteral("language-statement.csv"), 6, false)});
  TfmTranslation *editor = window.OpenTranslationEditor();
  editor->SelectLanguage(QStringLiteral("nl"));
  editor->SelectBaseLanguage(QStringLiteral("de"));
  const QString main = QStringLiteral("TfmMain");
  editor->SetTranslation(QStringLiteral("credits"), 1, QStringLiteral("Ledgrix team"));
  editor->SetTranslation(main, 10003, QStringLiteral("Bladeren"));
  editor->SetTranslation(main, 10015, QStringLiteral("Transacties"));
  editor->SetTranslation(main, 10016, QStringLiteral("Bron"));
  editor->SetTranslation(main, 10017, QStringLiteral("Rij nr."));
  editor->SetTranslation(main, 10019, QStringLiteral("Datum"));
  editor->SetTranslation(main, 10022, QStringLiteral("Bedrag"));
  editor->SetTranslation(main, 10027,
                         QStringLiteral("Het bestand is geladen, maar er zijn geen "
                                        "transacties gevonden."));
  // Drops the "%d" of its base text: shown as refused.
  editor->SetTranslation(main, 10028, QStringLiteral("Het bestand is geladen."));
  editor->SetTranslation(main, 10029, QStringLiteral("Bestand"));
  editor->SetTranslation(main, 10030, QStringLiteral("Laden..."));
  QTableView *grid = editor->Grid();
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    const QModelIndex number = grid->model()->index(r, 1);
    if (number.data().toInt() == 10028) {
      grid->setCurrentIndex(number.sibling(r, 3));
      break;
    }
  }
  editor->move(window.pos() + QPoint(40, 60));
  bool ok = SaveWidget(editor, out(QStringLiteral("translation-editor-de-base")));

  editor->SetTranslation(main, 10028, QStringLiteral("Het bestand is geladen; %d transacties."));
  ok = editor->Save() && ok;
  editor->close();
  auto *menu = window.findChild<QMenu *>(QStringLiteral("mnLanguage"));
  window.menuBar()->setActiveAction(menu->menuAction());
  ok = SaveScreenArea(&window, out(QStringLiteral("language-menu"))) && ok;
  menu->hide();
  return ok;
}

// The save dialog as Convert opens it (the real desktop services, the
// proposed name for a statement "statement.csv" in a folder of its own).
bool ShootSaveDialog(QWidget *window, const QString &file) {
  const QDir dir(ReviewFolder().filePath(QStringLiteral("save")));
  QDir().mkpath(dir.path());
  QFile statement(dir.filePath(QStringLiteral("statement.csv")));
  if (statement.open(QIODevice::WriteOnly))
    statement.write("Date,Description,Amount\n");
  statement.close();
  const TSaveProposal proposal = ProposeSaveName(statement.fileName(), false, dir.path());
  bool ok = false;
  // The dialog runs its own loop: a timer inside it takes the picture and
  // closes it.
  QTimer poll;
  poll.setInterval(200);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<QFileDialog *>(w);
      if (!dialog || !dialog->isVisible())
        continue;
      poll.stop();
      ok = SaveWidget(dialog, file);
      dialog->reject();
      return;
    }
  });
  poll.start();
  TDesktopServices services;
  services.GetSaveFileName(window, MainText(10044, QStringLiteral("Save QFX file")),
                           QDir(proposal.Folder).filePath(proposal.FileName),
                           QStringLiteral("(*.qfx)"));
  poll.stop();
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fputs("usage: ledgrix_screenshots <folder> <language> <tag> [width height]\n", stderr);
    return 2;
  }
  const QString folder = args.at(1);
  const QString language = args.at(2);
  const QString tag = args.at(3);
  QDir().mkpath(folder);
  auto out = [&](const QString &name) { return folder + QLatin1Char('/') + name + ".png"; };

  QApplication::setWindowIcon(ApplicationIcon());
  TSilentServices services;
  TfmMain window(services);
  Translator().SetLanguage(language);
  if (args.size() >= 6)
    window.resize(args.at(4).toInt(), args.at(5).toInt());
  window.show();
  window.move(10, 10);
  window.activateWindow();
  Settle(600);

  bool ok = SaveWidget(&window, out(QStringLiteral("main-%1-%2").arg(language, tag)));
  ok = ShootReadViews(window, services, out, QStringLiteral("read-views-%1-%2").arg(language, tag),
                      tag == QLatin1String("1x")) &&
       ok;
  if (tag == QLatin1String("1x"))
    ok = ShootEditingAids(window, services, out, language) && ok;
  if ((tag == QLatin1String("1x") && language != QLatin1String("ru")) ||
      (tag == QLatin1String("2x") && language == QLatin1String("en")))
    ok = ShootMappingDialog(&window, services,
                            out(QStringLiteral("mapping-dialog-%1-%2").arg(language, tag))) &&
         ok;
  if (tag == QLatin1String("1x") && language == QLatin1String("en")) {
    std::unique_ptr<QDialog> notice(TConverterFirstNotice::Create(&window, services));
    notice->show();
    ok = SaveWidget(notice.get(), out(QStringLiteral("first-run-notice"))) && ok;
    notice->hide();

    auto *intubid = window.findChild<QWidget *>(QStringLiteral("cbINTUBID"));
    const QPoint at = intubid->mapToGlobal(QPoint(10, intubid->height() / 2));
    window.SetHint(window.HintNameFor(intubid));
    QToolTip::showText(at + QPoint(0, 16),
                       QStringLiteral("<qt>") + window.ToolTipFor(intubid) + "</qt>", intubid);
    ok = SaveScreenArea(&window, out(QStringLiteral("tooltip-help-line"))) && ok;
    QToolTip::hideText();

    auto *currency = window.findChild<QComboBox *>(QStringLiteral("cbCurrency"));
    currency->showPopup();
    ok = SaveScreenArea(&window, out(QStringLiteral("currency-list")), currency->width() * 2) && ok;
    currency->hidePopup();

    const QString sample = qEnvironmentVariable("LEDGRIX_FIDIR_SAMPLE");
    if (!sample.isEmpty()) {
      TfmFiDir &lookup = TfmFiDir::Instance();
      lookup.findChild<QLineEdit *>(QStringLiteral("edSearch"))->setText(QStringLiteral("2000"));
      lookup.PopulateList(sample, QStringLiteral("2000"), true);
      lookup.show();
      ok = SaveWidget(&lookup, out(QStringLiteral("bank-id-lookup"))) && ok;
      lookup.hide();
    }

    const QDir saved = ReviewFolder();
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Date\tDescription\tAmount\n01/05/2025\tCorner Cafe\t-4.50\n"));
    window.PasteFromClipboard();
    services.SaveAnswer = saved.filePath(QStringLiteral("statement.qfx"));
    window.Convert();
    ok = SaveWidget(&window, out(QStringLiteral("saved-help-line"))) && ok;

    QMessageBox failed(QMessageBox::Critical, QLatin1String(kProductName),
                       MainText(10063, QStringLiteral("Cannot save to this file")), QMessageBox::Ok,
                       &window);
    failed.show();
    ok = SaveWidget(&failed, out(QStringLiteral("save-failed"))) && ok;
    failed.hide();
  }
  if (tag == QLatin1String("1x") && language != QLatin1String("ru")) {
    const QDir dir = ReviewFolder();
    const bool german = language == QLatin1String("de");
    // Every load restores the regional settings the program started with:
    // the German list shows its amounts as a German system would.
    const TRegionalSettings startup = Regional();
    if (german) {
      TRegionalSettings comma = startup;
      comma.DecimalSeparator = QLatin1Char(',');
      comma.ThousandSeparator = QLatin1Char('.');
      SetStartupRegional(comma);
      window.findChild<QRadioButton *>(QStringLiteral("rbComma"))->setChecked(true);
    }
    window.LoadFiles({WriteStatement(dir, QStringLiteral("statement.csv"), 20, german)});
    ok = SaveWidget(&window, out(QStringLiteral("list-%1").arg(language))) && ok;
    if (german)
      window.findChild<QRadioButton *>(QStringLiteral("rbDot"))->setChecked(true);
    if (!german) {
      QTableView *list = window.TransactionView();
      emit list->horizontalHeader()->sectionClicked(TTransactionModel::colAmount);
      emit list->horizontalHeader()->sectionClicked(TTransactionModel::colAmount);
      ok = SaveWidget(&window, out(QStringLiteral("list-sorted-amount-descending"))) && ok;
      for (int r : {1, 2, 4})
        list->selectionModel()->select(list->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
      ok = SaveWidget(&window, out(QStringLiteral("list-three-selected"))) && ok;
      auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pcMain"));
      auto *source = window.findChild<QTabWidget *>(QStringLiteral("pcSource"));
      pages->setCurrentIndex(1);
      source->setCurrentIndex(0);
      ok = SaveWidget(&window, out(QStringLiteral("table-view"))) && ok;
      source->setCurrentIndex(1);
      ok = SaveWidget(&window, out(QStringLiteral("raw-view"))) && ok;

      const QString none = dir.filePath(QStringLiteral("none.csv"));
      QFile f(none);
      if (f.open(QIODevice::WriteOnly))
        f.write("Account summary\nOpening balance,100.00\nClosing balance,100.00\n");
      f.close();
      window.LoadFiles({none});
      ok = SaveWidget(&window, out(QStringLiteral("no-transactions"))) && ok;

      // A brokerage statement: the list shows action, security, quantity and
      // price, and the account is an investment account.
      const QString trades = dir.filePath(QStringLiteral("brokerage.csv"));
      QFile b(trades);
      if (b.open(QIODevice::WriteOnly))
        b.write("Date,Action,Symbol,Description,Quantity,Price,Amount\n"
                "03/14/2024,Buy,BND,VANGUARD TOTAL BOND MARKET ETF,45,73.7789,-3320.05\n"
                "03/15/2024,Sell,MSFT,MICROSOFT CORP,10,401.25,4012.50\n"
                "03/18/2024,Qualified Dividend,BND,VANGUARD TOTAL BOND MARKET ETF,,,12.34\n"
                "03/21/2024,Reinvest Shares,GRWTX,GROWTH FUND,0.5,20.00,-10.00\n"
                "03/25/2024,Bank Interest,,BANK INT,,,0.05\n");
      b.close();
      window.LoadFiles({trades});
      QTableView *tradeList = window.TransactionView();
      tradeList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
      tradeList->scrollTo(tradeList->model()->index(0, TTransactionModel::colPrice));
      ok = SaveWidget(&window, out(QStringLiteral("brokerage"))) && ok;

      // The progress dialog, grabbed while a large statement loads.
      const QString big = WriteStatement(dir, QStringLiteral("big.csv"), 400000, false);
      QTimer::singleShot(1500, &window, [&] {
        ok = SaveScreenArea(&window, out(QStringLiteral("progress"))) && ok;
      });
      window.LoadFiles({big});
    }
    SetStartupRegional(startup);
    ok = ShootMappingState(window, out, language) && ok;
  }
  if (tag == QLatin1String("1x") && language == QLatin1String("en"))
    ok = ShootTranslationEditor(window, out) && ok;
  if (tag == QLatin1String("1x") && language == QLatin1String("en"))
    ok = ShootSaveDialog(&window, out(QStringLiteral("save-dialog"))) && ok;
  window.hide();
  return ok ? 0 : 1;
}
