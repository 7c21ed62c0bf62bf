// The program's modes as a user starts them, without any display.
#include "TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Starts the built program as a child process in an environment without display variables and
// checks how it ends and what it prints. The tests hand their arguments and a path of their own
// temporary directory to one helper, which waits for the process to end and returns its status and
// both output streams as text. Conversion, help and version must end with 0, while a start without
// arguments must end with 2.
struct TRun {
  int Status = -1;
  QString Out;
  QString Err;
};

TRun RunWithoutDisplay(const QStringList &args, const QString &config) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too: an inherited value such as offscreen would let a window open with no
  // display at all.
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QLatin1String(name));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(LEDGRIX_BINARY), args);
  EXPECT_TRUE(p.waitForFinished(120000));
  TRun r;
  // A crash becomes -1, which no test here expects, so it cannot pass for an exit code.
  r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

TEST(StartModeTest, HeadlessConversionNeedsNoDisplay) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("statement.csv"));
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Date,Description,Amount\n01/05/2024,Coffee Shop,-4.50\n01/06/2024,Salary,2000.00\n");
  f.close();
  const QString out = dir.filePath(QStringLiteral("out.qfx"));
  const TRun r = RunWithoutDisplay({csv, out}, dir.filePath(QStringLiteral("config")));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(QFile::exists(out));
}

TEST(StartModeTest, WindowWithoutDisplayRefusesWithOneLine) {
  QTemporaryDir dir;
  const TRun r = RunWithoutDisplay({}, dir.filePath(QStringLiteral("config")));
  EXPECT_EQ(r.Status, 2);
  // One newline means one finished line, so further error output fails the test.
  EXPECT_EQ(r.Err.count(QLatin1Char('\n')), 1) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(QStringLiteral("DISPLAY")));
}

TEST(StartModeTest, HelpAndVersionNeedNoDisplay) {
  QTemporaryDir dir;
  const TRun help = RunWithoutDisplay({QStringLiteral("--help")}, dir.path());
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage:")));
  const TRun version = RunWithoutDisplay({QStringLiteral("--version")}, dir.path());
  EXPECT_EQ(version.Status, 0);
  // The version, then the licence line.
  EXPECT_EQ(version.Out, QStringLiteral("ledgrix " LEDGRIX_VERSION
                                        "\nMIT License: free software, without any warranty.\n"));
}

} // namespace
