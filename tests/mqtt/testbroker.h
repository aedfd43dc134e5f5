#pragma once
// A mosquitto broker of the test's own on a free loopback port, configured in a temporary folder;
// it can be killed and started again on the same port.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace mqtttest {

class TestBroker {
 public:
  TestBroker();
  ~TestBroker();
  // The broker program, or empty when it is not installed.
  static QString program();
  // Starts the broker on its port (chosen when it is made, free then) and waits until it takes
  // connections.
  bool start();
  // From the next start on, only this user with this password may connect.
  bool requirePassword(const QString& user, const QString& password);
  // From the next start on, the broker speaks TLS only, with a certificate for 127.0.0.1 signed
  // by a certificate authority made for it; `caFile` is that authority's certificate. A second
  // call makes a second authority (the certificate of the first then fails to verify).
  bool useTls(QString& caFile);
  QString tlsUrl() const { return QStringLiteral("mqtts://127.0.0.1:%1").arg(m_port); }
  void kill();
  int port() const { return m_port; }
  QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_port); }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<QProcess> m_process;
  int m_port = 0;
  QString m_passwordFile;
  bool m_tls = false;
};

// Runs the event loop until `done` or `timeoutMs`; whether `done` came true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace mqtttest
