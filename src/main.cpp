// Program entry: decides the mode from the arguments before any application
// object exists. The self-update hand-over and the headless conversion run
// with a QCoreApplication only; the interactive mode opens the window.
#include "app/AppTexts.h"
#include "app/CommandLine.h"

#ifdef LEDGRIX_WITH_GUI
#include "gui/MainWindow.h"
#endif

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const char *const kUsage =
    "Usage: ledgrix [profile] statement.csv [more inputs] out.qfx\n"
    "       ledgrix [profile] [statement.csv ...]   (opens the window)\n"
    "       ledgrix --version\n"
    "       ledgrix --help\n"
    "\n"
    "Converts bank, card and brokerage statements (CSV, TXT, XLS, XLSX) into a\n"
    "QFX file. The optional profile names a saved column mapping (a file\n"
    "<profile>.csvmap in the \"CSV Mappings\" folder). Several inputs are\n"
    "converted into one QFX file. Without an output file the window opens.\n"
    "\n"
    "Exit status: 0 when the QFX file was written, 1 when it could not be\n"
    "written or no input could be read, 2 on a usage error or when the window\n"
    "cannot open.\n"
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

// The arguments as QCoreApplication would give them, read before it exists.
QStringList ArgumentsOf(int argc, char *argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args.append(QString::fromLocal8Bit(argv[i]));
  return args;
}

#ifdef LEDGRIX_WITH_GUI
// A window needs a display: a platform chosen explicitly, an X display or a
// Wayland display.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
#endif

} // namespace

int main(int argc, char *argv[]) {
  const QStringList args = ArgumentsOf(argc, argv);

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
    QCoreApplication app(argc, argv);
    if (RunSelfUpdateHandOver(args.at(1), QCoreApplication::applicationFilePath()))
      return kExitOk;
    setupFlag = true;
  }

  if (DecideStartMode(args, setupFlag) == TStartMode::Headless) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kProductName));
    QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRIX_VERSION));
    return RunHeadless(args, PrintError);
  }

#ifdef LEDGRIX_WITH_GUI
  if (!HasDisplay()) {
    PrintError(QStringLiteral("ledgrix: no display for the window (neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set). Usage: ledgrix [profile] statement.csv "
                              "[more inputs] out.qfx, or ledgrix --help"));
    return kExitUsage;
  }
  return RunInteractive(argc, argv);
#else
  // This build has no window: the interactive mode prints the usage text.
  std::fputs(kUsage, stderr);
  return kExitUsage;
#endif
}
