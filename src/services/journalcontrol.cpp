#include "services/journalcontrol.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <cstdio>

#include "platform/runmode.h"
#include "platform/stendorhome.h"

namespace services {

using namespace automation;

JournalControl::JournalControl(const platform::Guid& clsid, const ControlCreateParams& params)
    : ControlBase(clsid, params) {
  addMethod(1, QStringLiteral("WriteMessage"), {VT_I4, VT_I4, VT_BSTR}, VT_EMPTY,
            [this](std::span<Variant> a, Variant&) {
              write(Entry{a[0].toInt(), static_cast<unsigned>(a[1].toInt()), a[2].toText()});
              return S_OK;
            });
}

JournalControl::~JournalControl() {
  reportUnwrittenRepeats();
}

void JournalControl::onClose() {
  reportUnwrittenRepeats();
}

void JournalControl::write(const Entry& entry) {
  if (m_last && *m_last == entry) {
    // Counted only; the count is written when the run of repeats ends.
    if (++m_lastCount > kWrittenRepeats) return;
  } else {
    reportUnwrittenRepeats();
    m_last = entry;
    m_lastCount = 1;
  }
  writeLine(entry);
}

void JournalControl::reportUnwrittenRepeats() {
  if (!m_last || m_lastCount <= kWrittenRepeats) return;
  const int unwritten = m_lastCount - kWrittenRepeats;
  m_lastCount = kWrittenRepeats;  // reported once
  writeLine(Entry{
      m_last->level, m_last->code,
      QStringLiteral("Повторов предыдущей записи, не записанных в журнал: %1").arg(unwritten)});
}

// Opens the log on first use and again when it was deleted under the open handle (the next
// lines would otherwise go nowhere).
bool JournalControl::openLog() {
  if (m_log.isOpen()) {
    struct stat st;
    if (::fstat(m_log.handle(), &st) == 0 && st.st_nlink > 0) return true;
    m_log.close();
  }
  const QString folder = platform::configFolder();
  QDir().mkpath(folder);
  m_log.setFileName(folder + QStringLiteral("journal.log"));
  // Unbuffered: each line is one write to the system, so a crash loses no entry.
  return m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void JournalControl::writeLine(const Entry& entry) {
  const QString code = QStringLiteral("%1").arg(entry.code, 8, 16, QChar(u'0'));
  const QString line = QStringLiteral("%1\t%2\t0x%3\t%4\n")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                           .arg(entry.level)
                           .arg(code, entry.text);
  if (openLog()) m_log.write(line.toUtf8());
  if (platform::isHeadless()) {
    // On a terminal the line first clears what a progress line left there.
    static const bool terminal = isatty(2) == 1;
    const QByteArray echo = QByteArray(terminal ? "\r\033[K" : "") +
                            QStringLiteral("journal: level %1, code 0x%2: %3\n")
                                .arg(entry.level)
                                .arg(code, entry.text)
                                .toUtf8();
    std::fwrite(echo.constData(), 1, static_cast<size_t>(echo.size()), stderr);
  }
}

}  // namespace services
