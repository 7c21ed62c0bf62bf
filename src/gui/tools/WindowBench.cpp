// The window's timing run for bench/window-bench, a program of its own:
// drives the real window through a load, the first showing of the list, two
// sorts, the raw view, Convert's write and a reload, and prints one
// "name value" line per figure.
//   ledgrix_window_bench STATEMENT [QFX]   (QFX: also time writing that file)
#include "gui/DesktopServices.h"
#include "gui/MainWindow.h"
#include "gui/TransactionModel.h"

#include "app/AppTexts.h"
#include "infra/SettingsHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// Processor time of this process in milliseconds.
double ProcessorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Paints what is due now.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// The peak resident memory so far in KiB (VmHWM), or -1 where unknown.
long long PeakMemoryKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// The longest time between two turns of the event loop (a 10 ms heartbeat)
// while work runs.
qint64 LongestGapOf(const std::function<void()> &work) {
  QElapsedTimer sinceBeat;
  qint64 longestGap = 0;
  QTimer heartbeat;
  heartbeat.setInterval(10);
  QObject::connect(&heartbeat, &QTimer::timeout,
                   [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
  sinceBeat.start();
  heartbeat.start();
  work();
  heartbeat.stop();
  return std::max(longestGap, sinceBeat.elapsed());
}

// Answers every dialog without showing one: the run measures the window's
// own work.
class TBenchServices : public IDesktopServices {
public:
  QMessageBox::StandardButton ShowMessage(QWidget *, QMessageBox::Icon, const QString &text,
                                          QMessageBox::StandardButtons) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return QMessageBox::Ok;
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

void RunWindowBench(TfmMain &window, const QStringList &files, const QString &out) {
  auto *pcMain = window.findChild<QTabWidget *>(QStringLiteral("pcMain"));
  auto *pcSource = window.findChild<QTabWidget *>(QStringLiteral("pcSource"));
  QWidget *tsTransactions = window.findChild<QWidget *>(QStringLiteral("tsTransactions"));
  QWidget *tsSource = window.findChild<QWidget *>(QStringLiteral("tsSource"));
  QTableView *lvImport = window.TransactionView();
  TTransactionModel *FListModel = window.TransactionModel();
  TConversionWorkflow &FWorkflow = window.Workflow();

  QElapsedTimer clock;
  Settle();
  qint64 load = 0;
  const qint64 longestGap = LongestGapOf([&] {
    clock.start();
    window.LoadFiles(files);
    load = clock.elapsed();
  });

  clock.restart();
  pcMain->setCurrentWidget(tsTransactions);
  lvImport->viewport()->repaint();
  Settle();
  const qint64 show = clock.elapsed();

  clock.restart();
  FListModel->sort(TTransactionModel::colAmount, Qt::DescendingOrder);
  lvImport->viewport()->repaint();
  const qint64 numericSort = clock.elapsed();

  clock.restart();
  FListModel->sort(TTransactionModel::colMemo, Qt::AscendingOrder);
  lvImport->viewport()->repaint();
  const qint64 textSort = clock.elapsed();

  clock.restart();
  pcMain->setCurrentWidget(tsSource);
  pcSource->setCurrentIndex(1);
  Settle();
  const qint64 raw = clock.elapsed();

  std::printf("rows %d\nload-ms %lld\nlongest-gap-ms %lld\nshow-list-ms %lld\n"
              "numeric-sort-ms %lld\ntext-sort-ms %lld\nraw-view-ms %lld\n",
              FListModel->rowCount(), static_cast<long long>(load),
              static_cast<long long>(longestGap), static_cast<long long>(show),
              static_cast<long long>(numericSort), static_cast<long long>(textSort),
              static_cast<long long>(raw));

  // Convert: the write under the progress dialog, as after the save dialog.
  if (!out.isEmpty()) {
    Settle();
    const double stageBefore = FWorkflow.timings.Write;
    const double processorBefore = ProcessorMs();
    bool written = false;
    qint64 write = 0;
    const qint64 writeGap = LongestGapOf([&] {
      clock.restart();
      written = window.WriteTo(out);
      write = clock.elapsed();
    });
    const double stage = (FWorkflow.timings.Write - stageBefore) * 1000;
    const double processor = ProcessorMs() - processorBefore;
    // The same conversion in the same process without the window's part (no
    // progress dialog, no ticks answered): the headless write under the same
    // conditions, which a shared machine does not give between two runs.
    const double plainBefore = FWorkflow.timings.Write;
    const double plainProcessorBefore = ProcessorMs();
    clock.restart();
    FWorkflow.ConvertToFile(out + QStringLiteral(".plain"));
    const qint64 plain = clock.elapsed();
    std::printf("written %d\nwrite-ms %lld\nwrite-stage-ms %.0f\nwrite-processor-ms %.0f\n"
                "write-gap-ms %lld\nplain-write-ms %lld\nplain-write-stage-ms %.0f\n"
                "plain-write-processor-ms %.0f\n",
                written ? 1 : 0, static_cast<long long>(write), stage, processor,
                static_cast<long long>(writeGap), static_cast<long long>(plain),
                (FWorkflow.timings.Write - plainBefore) * 1000,
                ProcessorMs() - plainProcessorBefore);
  }
  const long long peakBeforeReload = PeakMemoryKiB();

  // A reload that reads the file again (an input-encoding change) over the
  // loaded list, sorted by text.
  Settle();
  qint64 reload = 0;
  const qint64 reloadGap = LongestGapOf([&] {
    clock.restart();
    window.ReloadLoaded(true);
    reload = clock.elapsed();
  });
  std::printf("peak-kb-before-reload %lld\nreload-ms %lld\nreload-gap-ms %lld\n", peakBeforeReload,
              static_cast<long long>(reload), static_cast<long long>(reloadGap));
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kProductName));
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: ledgrix_window_bench STATEMENT [QFX]\n");
    return 2;
  }
  TBenchServices services;
  int status = 0;
  {
    TfmMain window(services);
    window.show();
    QTimer::singleShot(0, &window, [&] {
      RunWindowBench(window, {args.at(0)}, args.value(1));
      QCoreApplication::quit();
    });
    status = app.exec();
  }
  CloseStorage();
  return status;
}
