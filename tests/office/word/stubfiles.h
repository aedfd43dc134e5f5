#pragma once
// Files the Word tests write and read back, among them the stand-in soffice scripts.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace office {

// The file's bytes, or "<missing>" so a missing file never equals expected contents.
inline QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

}  // namespace office
