// Test isolation for the settings and folder helpers: every test gets a fresh
// temporary home and configuration folder, so nothing touches the real home.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TTempHomeTest {
protected:
  // Points HOME and XDG_CONFIG_HOME into a new temporary folder and clears
  // the XDG folder overrides that could lead elsewhere.
  void UseTemporaryHome() {
    FDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FDir->isValid());
    FHome = FDir->path() + QStringLiteral("/home");
    FConfig = FHome + QStringLiteral("/.config");
    QDir().mkpath(FConfig);
    qputenv("HOME", FHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", FConfig.toUtf8());
    qunsetenv("XDG_DATA_HOME");
  }

  QString Path(const QString &relative) const { return FDir->path() + QLatin1Char('/') + relative; }

  static void WriteFile(const QString &name, const QByteArray &data) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }

  static QByteArray ReadFile(const QString &name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  std::unique_ptr<QTemporaryDir> FDir;
  QString FHome;
  QString FConfig;
};
