#include "app/terminalprogress.h"

#include <unistd.h>

#include <chrono>
#include <string>

namespace app {

TerminalProgress::TerminalProgress(int fd, int delayMs)
    : m_fd(fd), m_delayMs(delayMs), m_terminal(isatty(fd) == 1) {}

TerminalProgress::~TerminalProgress() {
  end();
}

void TerminalProgress::begin(const char* what) {
  if (!m_terminal || m_thread.joinable()) return;
  m_what = what;
  m_maximum = 0;
  m_position = 0;
  m_stop = false;
  m_drawn = false;
  m_thread = std::thread([this] {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::milliseconds(m_delayMs), [this] { return m_stop; }))
      return;
    // A few redraws a second: enough to see it move, few enough to cost nothing.
    do {
      draw(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
               .count());
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; }));
  });
}

void TerminalProgress::draw(qint64 elapsedMs) {
  std::string line = "\rstendor: " + m_what.toStdString();
  const int maximum = m_maximum, position = m_position;
  // A file's own count may be wrong: past it, the position alone.
  if (maximum > 0 && position <= maximum)
    line += ' ' + std::to_string(position) + '/' + std::to_string(maximum);
  else if (position > 0)
    line += ' ' + std::to_string(position);
  line += " (" + std::to_string(elapsedMs / 1000) + " s)\033[K";
  m_drawn = true;
  // A terminal that does not take the line loses only the progress.
  [[maybe_unused]] const ssize_t written = write(m_fd, line.data(), line.size());
}

void TerminalProgress::end() {
  if (!m_thread.joinable()) return;
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
  if (m_drawn) {
    static const char clear[] = "\r\033[K";
    [[maybe_unused]] const ssize_t written = write(m_fd, clear, sizeof clear - 1);
  }
}

}  // namespace app
