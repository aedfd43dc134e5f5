// The progress line of long headless loads and saves: on a terminal only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <QByteArray>
#include <thread>

#include "app/terminalprogress.h"

namespace {

// What arrived on `fd` within `ms` (it is read without blocking).
QByteArray readWithin(int fd, int ms) {
  QByteArray got;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0) {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
    ms = 50;
  }
  return got;
}

}  // namespace

TEST(TerminalProgressTest, ATerminalSeesOneLineRedrawnAndClearedAPipeSeesNothing) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  for (const bool terminal : {true, false}) {
    const int readFrom = terminal ? master : pipeEnds[0];
    {
      app::TerminalProgress progress(terminal ? slave : pipeEnds[1], 0);
      progress.begin("loading");
      progress.setRange(10);
      progress.setPosition(3);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      progress.end();
    }
    const QByteArray got = readWithin(readFrom, terminal ? 1000 : 100);
    if (!terminal) {
      EXPECT_TRUE(got.isEmpty()) << got.toStdString();
      continue;
    }
    // Redrawn a few times a second, so the position set after the start shows by the second.
    EXPECT_TRUE(got.startsWith("\rstendor: loading")) << got.toStdString();
    EXPECT_TRUE(got.contains("\rstendor: loading 3/10 (0 s)\033[K")) << got.toStdString();
    EXPECT_FALSE(got.contains('\n'));       // updated in place
    EXPECT_TRUE(got.endsWith("\r\033[K"));  // and gone when the work is done
  }
  // A position past the range (a file's count was wrong) shows alone.
  {
    app::TerminalProgress progress(slave, 0);
    progress.begin("loading");
    progress.setRange(13);
    progress.setPosition(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(readWithin(master, 1000).contains("\rstendor: loading 200 (0 s)\033[K"));
  // Work shorter than the delay draws nothing.
  {
    app::TerminalProgress progress(slave, 1000);
    progress.begin("saving");
    progress.end();
  }
  EXPECT_TRUE(readWithin(master, 100).isEmpty());
  for (int fd : {master, slave, pipeEnds[0], pipeEnds[1]}) close(fd);
}
