#pragma once
// A helper process (a test server, the program under measure) started with posix_spawn rather
// than QProcess: the thread checker loses the parent's synchronisation after QProcess forks, and
// then reports every hand-over of the client's threads. The child's output goes to `log`, so a
// chatty child never blocks on a full pipe.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

// Runs `command` (looked up on PATH) in `dir` with this process's environment and `extraEnv`;
// the child's pid, or 0 when it could not be started.
inline pid_t spawnLogged(const QString& dir, const QStringList& command, const QString& log,
                         const QList<QByteArray>& extraEnv = {}) {
  std::vector<QByteArray> args, env;
  for (const QString& a : command) args.push_back(a.toLocal8Bit());
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const QByteArray& e : extraEnv) env.push_back(e);
  std::vector<char*> argv, envp;
  for (QByteArray& a : args) argv.push_back(a.data());
  for (QByteArray& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir).constData());
  posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(log).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
}

}  // namespace testsupport
