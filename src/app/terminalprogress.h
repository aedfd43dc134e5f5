#pragma once
// Progress of a long load or save of a run without a window, on a terminal: one line on stderr,
// rewritten in place, once the work has taken longer than a second. Nothing at all when the
// stream is not a terminal, so pipes, logs and tests stay clean.

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace app {

class TerminalProgress {
 public:
  // `fd` is shown to only when it is a terminal.
  explicit TerminalProgress(int fd = 2, int delayMs = 1000);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // The work is still going on while the caller is busy: a thread of its own draws the line.
  void begin(const char* what);
  void setRange(int maximum) { m_maximum = maximum; }
  void setPosition(int position) { m_position = position; }
  // Clears the line when one was drawn.
  void end();

 private:
  void draw(qint64 elapsedMs);

  const int m_fd;
  const int m_delayMs;
  const bool m_terminal;
  QByteArray m_what;
  std::atomic<int> m_maximum{0}, m_position{0};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  bool m_drawn = false;
  std::thread m_thread;
};

}  // namespace app
