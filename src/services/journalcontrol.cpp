/*
 * Turns each call of method 1 into an Entry and folds runs of identical entries before they reach
 * the log. write() compares the entry with m_last and counts in m_lastCount; writeLine() does the
 * output. A run's unwritten rest is reported when a different entry arrives, on closing or on
 * destruction.
 */
#include "services/journalcontrol.h"

#include <unistd.h>

#include <cstdio>

#include "platform/runmode.h"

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
  // With the limit of 100, 103 equal entries give 100 lines and leave m_lastCount at 103.
  if (m_last && *m_last == entry) {
    // Counted only; the count is written when the run of repeats ends.
    if (++m_lastCount > kWrittenRepeats) return;
  } else {
    // Must come before m_last is replaced, since the report takes its level, code and count from
    // the old run.
    reportUnwrittenRepeats();
    m_last = entry;
    m_lastCount = 1;
  }
  writeLine(entry);
}

void JournalControl::reportUnwrittenRepeats() {
  if (!m_last || m_lastCount <= kWrittenRepeats) return;
  const int unwritten = m_lastCount - kWrittenRepeats;
  // Lets onClose() and the destructor both report without a second line; a further equal entry
  // makes it 101 and is counted again.
  m_lastCount = kWrittenRepeats;  // reported once
  // Goes past write(), so the summary never becomes m_last.
  writeLine(Entry{
      m_last->level, m_last->code,
      QStringLiteral("Повторов предыдущей записи, не записанных в журнал: %1").arg(unwritten)});
}

void JournalControl::writeLine(const Entry& entry) {
  m_log.write(entry.level, entry.code, entry.text);
  if (platform::isHeadless()) {
    // On a terminal the line first clears what a progress line left there.
    static const bool terminal = isatty(2) == 1;
    const QByteArray echo = QByteArray(terminal ? "\r\033[K" : "") +
                            platform::JournalFile::echoLine(entry.level, entry.code, entry.text);
    std::fwrite(echo.constData(), 1, static_cast<size_t>(echo.size()), stderr);
  }
}

}  // namespace services
