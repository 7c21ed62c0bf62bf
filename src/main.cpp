// Program entry: decides the mode from the arguments. The self-update
// hand-over and the headless conversion run here; the window does not exist
// in this build, so the interactive mode prints the usage text instead.
#include "app/AppTexts.h"
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const char *const kUsage =
    "Usage: ledgrix [profile] statement.csv [more inputs] out.qfx\n"
    "       ledgrix --version\n"
    "       ledgrix --help\n"
    "\n"
    "Converts bank, card and brokerage statements (CSV, TXT, XLS, XLSX) into a\n"
    "QFX file. The optional profile names a saved column mapping (a file\n"
    "<profile>.csvmap in the \"CSV Mappings\" folder). Several inputs are\n"
    "converted into one QFX file.\n"
    "\n"
    "Exit status: 0 when the QFX file was written, 1 when it could not be\n"
    "written or no input could be read, 2 on a usage error.\n"
    "\n"
    "ledgrix setup PATH finishes an update: the new copy, run with root rights,\n"
    "keeps the older program PATH as PATH_previous, copies itself over PATH and\n"
    "starts it. This happens only when PATH is an existing executable file whose\n"
    "name starts with \"ledgrix\"; otherwise \"setup\" and PATH are read like any\n"
    "other arguments.\n";

void PrintError(const QString &line) {
  const QByteArray bytes = line.toLocal8Bit();
  std::fprintf(stderr, "%s\n", bytes.constData());
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kProductName));
  QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRIX_VERSION));
  const QStringList args = app.arguments().mid(1);

  if (args.size() == 1) {
    if (args.first() == QLatin1String("--version")) {
      std::printf("ledgrix %s\n", LEDGRIX_VERSION);
      return kExitOk;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
  }

  bool setupFlag = false;
  if (IsSelfUpdateRequest(args)) {
    if (RunSelfUpdateHandOver(args.at(1), QCoreApplication::applicationFilePath()))
      return kExitOk;
    setupFlag = true;
  }

  if (DecideStartMode(args, setupFlag) == TStartMode::Headless)
    return RunHeadless(args, PrintError);

  // Interactive mode: there is no window in this build.
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
