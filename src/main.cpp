// Program entry. Headless use converts statements without a display; until the
// window exists, a call without a ".qfx" output prints the usage text.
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
    "QFX file. The optional profile names a saved column mapping.\n";

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Ledgrix"));
  QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRIX_VERSION));
  const QStringList args = app.arguments().mid(1);

  if (args.contains(QStringLiteral("--version"))) {
    std::printf("ledgrix %s\n", LEDGRIX_VERSION);
    return 0;
  }
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
