#pragma once
// A scratch folder that is the process's current directory for the test: the report resolves
// templates and names against it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class ReportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    cwd = QDir::currentPath();
  }
  void TearDown() override { QDir::setCurrent(previous); }

  QString path(const QString& name) const { return cwd + u'/' + name; }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir folder;
  QString previous, cwd;
};

}  // namespace testsupport
