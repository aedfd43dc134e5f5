/*
 * Keeps the list of recently opened projects, newest first, in memory and in numbered profile
 * entries.
 */
#include "app/recentfiles.h"

#include "platform/profile.h"

namespace app {

namespace {
const QString kSection = QStringLiteral("Last Projects");
QString entry(int n) {
  return QStringLiteral("File%1").arg(n);
}
}  // namespace

void RecentFiles::read() {
  m_files.clear();
  for (int n = 1; n <= kEntries; ++n) {
    const QString f = platform::profile::getString(kSection, entry(n));
    // Empty entries are skipped, so gaps close up.
    if (!f.isEmpty()) m_files << f;
  }
}

void RecentFiles::add(const QString& path) {
  m_files.removeAll(path);
  m_files.prepend(path);
  while (m_files.size() > kEntries) m_files.removeLast();
  write();
}

void RecentFiles::write() const {
  // All ten entries are written: with three files, File4 to File10 become empty, which read()
  // skips.
  for (int n = 1; n <= kEntries; ++n)
    platform::profile::writeString(kSection, entry(n),
                                   n <= m_files.size() ? m_files[n - 1] : QString());
}

QString RecentFiles::displayName(const QString& path) {
  if (path.size() <= kDisplayLength) return path;
  // A path of 40 characters becomes three dots and its last 27.
  return QStringLiteral("...") + path.right(kDisplayLength - 3);
}

}  // namespace app
