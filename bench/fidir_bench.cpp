// Times the institution directory on a generated file: the first load (read,
// decode, split, parse) and the filter the lookup dialog applies as the user
// types. Built and run by bench/fidir-bench.
#include "fidir_gen.h"
#include "qfx/FiDirectory.h"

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

// The vector comes in by value, so sorting leaves the caller's times in the order they were taken.
// It must hold at least one value. With the seven runs used here the sorted times are read at
// index 3, the true middle, so one slow run cannot shift the result.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int runs = 7;
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("fidir.txt"));
  {
    // The inner block closes the file before anything else opens it: the bytes are flushed by
    // then, so the size printed below and each load see the whole directory.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
      return 1;
    f.write(GenerateDirectory(count));
  }
  std::printf("directory: %d institution lines, %lld bytes\n", count,
              static_cast<long long>(QFile(path).size()));

  std::vector<double> load, firstFill;
  qsizetype rows = 0;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    // A new directory object for each run, so that no run can reuse what an earlier object had
    // loaded.
    TFiDirectory dir;
    dir.Load(path);
    load.push_back(Ms(t));
    rows = dir.Filter(QString()).size();
    // The timer has run on since before the load, so this time includes the one stored in load.
    firstFill.push_back(Ms(t));
  }
  std::printf("first load (read, decode, parse):   median %7.2f ms over %d runs\n", Median(load),
              runs);
  std::printf("first fill (load + empty filter):   median %7.2f ms, %lld rows\n", Median(firstFill),
              static_cast<long long>(rows));

  TFiDirectory dir;
  dir.Load(path);
  for (const char *text : {"b", "ba", "ban", "bank", "credit union", "1234", "caf", "zzz"}) {
    std::vector<double> times;
    qsizetype kept = 0;
    for (int r = 0; r < runs; ++r) {
      QElapsedTimer t;
      t.start();
      // Only the filter is timed here, on the one directory loaded above. The row count kept for
      // printing is that of the last run.
      kept = dir.Filter(QString::fromLatin1(text)).size();
      times.push_back(Ms(t));
    }
    std::printf("filter %-14s median %7.3f ms, %6lld rows\n",
                ("\"" + QByteArray(text) + "\"").constData(), Median(times),
                static_cast<long long>(kept));
  }
  return 0;
}
