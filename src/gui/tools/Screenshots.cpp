// Renders the main window in fixed states as PNG files for people to review:
//   ledgrix_screenshots <folder> <language> <tag> [width height]
// The empty window goes to main-<language>-<tag>.png; with the tag "1x" the
// first-run notice, a tooltip with the help line, the about box and the open
// currency list follow, then the Bank ID lookup filtered to rows that include
// a not-allowed one (directory file from $LEDGRIX_FIDIR_SAMPLE), the help line
// after a save, and the message of a failed save. Run it on a real display server (Xvfb): tooltips
// and drop-down lists are windows of their own and are taken from the
// screen.
#include "app/AppTexts.h"
#include "gui/DesktopServices.h"
#include "gui/FiDirDialog.h"
#include "gui/FirstNotice.h"
#include "gui/MainWindow.h"
#include "infra/Translator.h"
#include "infra/Utils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// Answers every dialog at once; nothing blocks.
class TSilentServices : public IDesktopServices {
public:
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &,
                                          QMessageBox::StandardButtons) override {
    return QMessageBox::Ok;
  }
  void ShowAbout(QWidget *, const QString &, const QString &) override {}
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

    QMessageBox about(QMessageBox::Information, QStringLiteral("About"),
                      QStringLiteral("<b>Ledgrix</b><br>Version: ") + GetVersionText() +
                          QStringLiteral("<br>Qt version: ") + QString::fromLatin1(qVersion()),
                      QMessageBox::Ok, &window);
    about.show();
    ok = SaveWidget(&about, out(QStringLiteral("about"))) && ok;
    about.hide();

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

    QTemporaryDir saved;
    window.Workflow().LoadClipboardText(QStringLiteral("Date\tDescription\tAmount\n"
                                                       "01/05/2025\tCorner Cafe\t-4.50\n"));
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
  window.hide();
  return ok ? 0 : 1;
}
