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
#include <cstdlib>

namespace {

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
    // Options, --help and --version included, are read by the headless run.
    THeadlessEnvironment env = THeadlessEnvironment::System();
    // The output is written and closed by now; the process ends without
    // taking its transactions apart, which at a million rows costs as much
    // as reading them. Buffered streams are flushed first.
    env.Finished = [](int status) {
      std::fflush(nullptr);
      std::_Exit(status);
    };
    return RunHeadlessWith(args, env);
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
  PrintError(UsageText().trimmed());
  return kExitUsage;
#endif
}
