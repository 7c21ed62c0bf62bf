// The window's timing run for bench/window-bench: drives the real window
// through a load, the first showing of the list, two sorts and the raw
// view, and prints one "name value" line per figure.
#include "gui/MainWindow.h"

#include "gui/TransactionModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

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

} // namespace

void TfmMain::RunWindowBench(const QStringList &files) {
  // The heartbeat: the longest time between two turns of the event loop
  // while work runs.
  const auto longestGapOf = [](const std::function<void()> &work) {
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
    Settle();
    sinceBeat.start();
    heartbeat.start();
    work();
    heartbeat.stop();
    return std::max(longestGap, sinceBeat.elapsed());
  };
  QElapsedTimer clock;
  clock.start();
  const qint64 longestGap = longestGapOf([&] { LoadFiles(files); });
  const qint64 load = clock.elapsed();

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

  const long long peakBeforeReload = PeakMemoryKiB();

  // A reload that reads the file again (an input-encoding change) over the
  // loaded list, sorted by text.
  clock.restart();
  const qint64 reloadGap = longestGapOf([&] { ReloadLoaded(true); });
  const qint64 reload = clock.elapsed();

  std::printf("rows %d\nload-ms %lld\nlongest-gap-ms %lld\nshow-list-ms %lld\n"
              "numeric-sort-ms %lld\ntext-sort-ms %lld\nraw-view-ms %lld\n"
              "peak-kb-before-reload %lld\nreload-ms %lld\nreload-gap-ms %lld\n",
              FListModel->rowCount(), static_cast<long long>(load),
              static_cast<long long>(longestGap), static_cast<long long>(show),
              static_cast<long long>(numericSort), static_cast<long long>(textSort),
              static_cast<long long>(raw), peakBeforeReload, static_cast<long long>(reload),
              static_cast<long long>(reloadGap));
  std::fflush(stdout);
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
