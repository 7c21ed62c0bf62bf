// Times the mapping dialog opening on a large statement and the filling of
// the rename tables from many transactions with many distinct payees.
//   mapping_bench STATEMENT.csv [PAYEES]
#include "app/AccountMapping.h"
#include "app/Workflow.h"
#include "gui/DesktopServices.h"
#include "gui/MappingDialog.h"
#include "model/ParsedTransaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Processor time of this process in milliseconds: on a shared machine the
// wall clock also counts the other processes.
double ProcessorMs() {
  // This clock adds up the time of all the process's threads, so work spread over several cores
  // can show more processor time than wall time.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  // Must come before the application object is built, because Qt chooses its platform plugin
  // there. With offscreen no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: mapping_bench STATEMENT.csv [PAYEES]\n");
    return 2;
  }
  TDesktopServices services;
  {
    // The block ends the life of the workflow and the dialog before the rename tables are timed,
    // so neither is still alive during the second measurement.
    TConversionWorkflow w;
    w.ProfilesFolder = QDir::tempPath() + QStringLiteral("/");
    QElapsedTimer clock;
    clock.start();
    if (!w.LoadSourceFile(QString::fromLocal8Bit(argv[1])))
      return 1;
    std::printf("load: %lld ms, %lld transactions, %lld body rows\n",
                static_cast<long long>(clock.elapsed()),
                static_cast<long long>(w.transactions.size()),
                static_cast<long long>(w.BodyLines.size()));
    TMapperInput input;
    input.Lines = w.ParsedLines;
    input.BodyLines = w.BodyLines;
    clock.restart();
    // The clock started just before this, so the time covers building the dialog, showing it,
    // handling the pending events and painting the preview.
    TfmCSVMapper dialog(input, w.conf, QStringLiteral("Bench"), services);
    dialog.show();
    QApplication::processEvents();
    dialog.Preview()->repaint();
    std::printf("dialog opening: %lld ms\n", static_cast<long long>(clock.elapsed()));
  }
  const int payees = argc > 2 ? atoi(argv[2]) : 100000;
  // This vector owns the transactions, while the list below holds plain pointers to them, so it
  // has to outlive every use of the list. Growing the vector moves only the owning pointers, and
  // the addresses in the list stay valid.
  std::vector<std::unique_ptr<TParsedTransaction>> owned;
  QList<TParsedTransaction *> list;
  for (int i = 0; i < 1000000; ++i) {
    owned.push_back(std::make_unique<TParsedTransaction>());
    // Names repeat in a cycle: with the default 100000 payees each name occurs ten times, spread
    // evenly over the list. The categories cycle through 97 texts.
    owned.back()->SetRawName(QStringLiteral("Payee %1").arg(i % payees));
    owned.back()->SetRawCategory(QStringLiteral("Category %1").arg(i % 97));
    list.append(owned.back().get());
  }
  TRenameTables tables;
  QElapsedTimer clock;
  clock.start();
  // Read after the transactions are built, so their cost is left out of both the wall time and the
  // processor time.
  const double processor = ProcessorMs();
  FillPayeeCategoryMapping(list, TPayeeMemoOptions{}, tables);
  std::printf("rename tables from 1000000 transactions, %d payees: %lld ms, processor %.0f ms "
              "(%lld rows)\n",
              payees, static_cast<long long>(clock.elapsed()), ProcessorMs() - processor,
              static_cast<long long>(tables.Payee.size()));
  return 0;
}
