// A workflow of its own for each test: US options and a profiles folder in a
// temporary folder, where the test writes the statements it loads.
#pragma once

#include "app/Workflow.h"
#include "app/WorkflowOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

template <class Base = ::testing::Test> class TWorkflowFixture : public Base {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
    QDir().mkpath(w.ProfilesFolder);
    w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
  }
  // Writes bytes into the folder under name; answers the file's path.
  QString WriteInput(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Writes bytes into the folder under name and loads that file.
  bool LoadInput(const QString &name, const QByteArray &bytes) {
    return w.LoadSourceFile(WriteInput(name, bytes));
  }
  QTemporaryDir dir;
  TConversionWorkflow w;
};
