// Times the Bank ID lookup dialog on a generated directory: the first fill
// (load, parse, list model, column widths, first paint) and each rebuild as
// the user's search text changes (filter, model reset, paint). Built and run
// by bench/fidir-dialog-bench on the offscreen platform.
#include "fidir_gen.h"
#include "gui/FiDirDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Ms(const QElapsedTimer &t) {
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("fidir.txt"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
      return 1;
    f.write(GenerateDirectory(count));
  }
  TfmFiDir &dialog = TfmFiDir::Instance();
  dialog.show();
  QApplication::processEvents();

  QElapsedTimer t;
  t.start();
  dialog.PopulateList(path, QString(), false);
  dialog.repaint();
  QApplication::processEvents();
  std::printf("directory: %d institution lines\n", count);
  std::printf("first fill (load, parse, list, widths, paint): %7.2f ms, %d rows\n", Ms(t),
              dialog.RowCount());

  const char *const filters[] = {"b", "ba", "ban", "bank", "bank ", "cap", "10", "1999", "zz", ""};
  std::vector<double> times;
  for (const char *f : filters) {
    t.restart();
    dialog.PopulateList(path, QString::fromLatin1(f), false);
    dialog.repaint();
    QApplication::processEvents();
    times.push_back(Ms(t));
    std::printf("filter %-8s %7.2f ms, %d rows\n", (QByteArray("\"") + f + "\"").constData(),
                times.back(), dialog.RowCount());
  }
  std::sort(times.begin(), times.end());
  std::printf("filter: median %.2f ms, worst %.2f ms\n", times[times.size() / 2], times.back());
  return 0;
}
