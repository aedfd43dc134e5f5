#pragma once
// The journal's file, config/journal.log: one line per entry ("time<TAB>level<TAB>0xcode<TAB>
// text"), each reaching the system as it is written, so a crash loses nothing. At a size (profile
// settings "JournalMaxKiB", 1 024 by default, and "JournalKeptFiles", 4) the file becomes
// journal.log.1, the older ones move up a number and the oldest goes, so a program that journals
// for months holds at most (kept + 1) × the size. Written by the journal control; by the host
// itself when there is no journal control to write through.

#include <QFile>
#include <QString>
#include <cstdint>

namespace platform {

struct JournalLimits {
  std::int64_t maxBytes = 1024 * 1024;
  int keptFiles = 4;
};

// The limits the profile sets (its defaults otherwise; a size below 4 KiB counts as 4 KiB).
JournalLimits journalLimitsFromProfile();

// The journal file of the configuration folder.
QString journalFilePath();

class JournalFile {
 public:
  // The configuration folder's journal with the profile's limits, both read at the first entry.
  JournalFile() = default;
  JournalFile(QString path, JournalLimits limits);

  // Appends one entry; false when it could not be written.
  bool write(int level, std::uint32_t code, const QString& text);
  // The echo a headless run prints on stderr for an entry.
  static QByteArray echoLine(int level, std::uint32_t code, const QString& text);

 private:
  // Opens the file on first use and again when it was deleted under the open handle.
  bool open();
  void rotate();

  bool m_configured = false;
  QString m_path;
  JournalLimits m_limits;
  QFile m_file;
};

}  // namespace platform
