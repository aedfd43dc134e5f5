/*
 * Turns each journal entry into one UTF-8 line and appends it to a file whose size is kept in
 * bounds. A write formats the line, makes sure the file is open, rotates the numbered files if the
 * line would pass the limit, then opens a fresh file. Path and limits are settled before the first
 * open and stay fixed for the object's life.
 */
#include "platform/journalfile.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/profile.h"
#include "platform/stendorhome.h"

namespace platform {

namespace {

constexpr std::int64_t kSmallestJournal = 4 * 1024;
constexpr int kMostKeptFiles = 100;

QString codeText(std::uint32_t code) {
  return QStringLiteral("%1").arg(code, 8, 16, QChar(u'0'));
}

}  // namespace

JournalLimits journalLimitsFromProfile() {
  const QString section = QString::fromLatin1(profile::kSettingsSection);
  JournalLimits limits;
  const int kib = profile::getInt(section, QStringLiteral("JournalMaxKiB"), 0);
  if (kib > 0) limits.maxBytes = std::max(std::int64_t{kib} * 1024, kSmallestJournal);
  // -1 stands for "not set", because 0 is a valid choice: no old files are kept.
  const int kept = profile::getInt(section, QStringLiteral("JournalKeptFiles"), -1);
  if (kept >= 0) limits.keptFiles = std::min(kept, kMostKeptFiles);
  return limits;
}

QString journalFilePath() {
  return configFolder() + QStringLiteral("journal.log");
}

JournalFile::JournalFile(QString path, JournalLimits limits)
    : m_configured(true), m_path(std::move(path)), m_limits(limits) {}

bool JournalFile::open() {
  if (!m_configured) {
    m_path = journalFilePath();
    m_limits = journalLimitsFromProfile();
    m_configured = true;
  }
  if (m_file.isOpen()) {
    struct stat st;
    // A link count of 0 means the name was deleted while the handle stayed open, so further lines
    // would go to a file nobody can find.
    if (::fstat(m_file.handle(), &st) == 0 && st.st_nlink > 0) return true;
    m_file.close();
  }
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  m_file.setFileName(m_path);
  // Unbuffered: each line is one write to the system.
  return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

// QFile::rename does not overwrite, so the highest number goes first. With keptFiles 4: .4 is
// removed, .3 becomes .4, .2 becomes .3, .1 becomes .2, and the current file becomes .1.
void JournalFile::rotate() {
  m_file.close();
  auto numbered = [this](int n) { return m_path + u'.' + QString::number(n); };
  QFile::remove(numbered(m_limits.keptFiles));
  for (int n = m_limits.keptFiles - 1; n >= 1; --n) QFile::rename(numbered(n), numbered(n + 1));
  if (m_limits.keptFiles > 0)
    QFile::rename(m_path, numbered(1));
  else
    QFile::remove(m_path);
}

bool JournalFile::write(int level, std::uint32_t code, const QString& text) {
  // Code and text are filled in by one arg call, so a "%1" inside the text stays as written.
  const QByteArray line = QStringLiteral("%1\t%2\t0x%3\t%4\n")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                              .arg(level)
                              .arg(codeText(code), text)
                              .toUtf8();
  if (!open()) return false;
  // A line alone longer than the limit still gets a file of its own.
  if (m_file.size() > 0 && m_file.size() + line.size() > m_limits.maxBytes) {
    rotate();
    if (!open()) return false;
  }
  return m_file.write(line) == line.size();
}

QByteArray JournalFile::echoLine(int level, std::uint32_t code, const QString& text) {
  return QStringLiteral("journal: level %1, code 0x%2: %3\n")
      .arg(level)
      .arg(codeText(code), text)
      .toUtf8();
}

}  // namespace platform
