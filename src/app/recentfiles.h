#pragma once
// The recent-file list of the profile: section "Last Projects", entries "File1" … "File10".

#include <QString>
#include <QStringList>

namespace app {

class RecentFiles {
 public:
  static constexpr int kEntries = 10;
  static constexpr int kDisplayLength = 30;

  // Reads the list from the profile.
  void read();
  // Puts a file first (moving it up when listed), keeps at most 10 and writes the profile.
  void add(const QString& path);
  const QStringList& files() const { return m_files; }
  // A path shortened for the menu to at most 30 characters, keeping its end.
  static QString displayName(const QString& path);

 private:
  void write() const;
  QStringList m_files;
};

}  // namespace app
