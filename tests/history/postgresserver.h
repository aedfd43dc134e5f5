#pragma once
// A PostgreSQL server of the test's own: initdb into a temporary folder and postgres on a free
// loopback port, run as an unprivileged user when the tests run as root (CI does; PostgreSQL
// refuses root). Trust authentication on loopback for the user "stendor".

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class PostgresServer {
 public:
  ~PostgresServer();
  // Makes the cluster and starts the server; false with `why` (what is missing) otherwise.
  bool start(QString& why);
  // The server once more on the same data and port (after kill()).
  bool restart(QString& why);
  // SIGKILL, as a lost server.
  void kill();
  QString url() const;  // postgresql://stendor@127.0.0.1:PORT/postgres

 private:
  QStringList asServerUser(const QString& program, const QStringList& arguments) const;
  bool run(const QString& program, const QStringList& arguments, QString& why) const;
  bool launch(QString& why);
  void stop();

  QString m_bin;
  std::unique_ptr<QTemporaryDir> m_dir;
  int m_port = 0;
  QProcess m_server;
};

}  // namespace testsupport
