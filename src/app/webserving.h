#pragma once
// Serving the running project's operator view to browsers (src/web), for as long as a run goes
// on: `--serve` in a headless run, the profile's "WebServePort" in the editor. The users of the
// profile sign in; operators may write.

#include <QHostAddress>
#include <QString>
#include <memory>

#include "web/sessionaccess.h"
#include "web/webserver.h"

namespace app {

class Host;

// The editor's settings, in "Settings": "bWebServe" (the ribbon's "Веб-интерфейс при запуске":
// 1 serves each run), "WebServePort" (8080 unless set), "WebServeAddress" (127.0.0.1 unless
// set), and for TLS "WebServeCertificate" and "WebServeKey" (PEM files).
struct WebServeSetting {
  bool on = false;
  int port = 8080;
  QString address;
  QString certificateFile, keyFile;  // "WebServeCertificate", "WebServeKey": TLS when both
};
WebServeSetting webServeSetting();

class WebServing {
 public:
  // Listens on `address`:`port` (0: any free port), over TLS when `tls` holds a certificate and
  // key, and says where in the journal; false with `error` when the address cannot be had.
  bool start(Host& host, const QHostAddress& address, quint16 port, const QString& projectName,
             const QSslConfiguration& tls, QString& error);
  void stop() { m_server.reset(); }
  bool isServing() const { return m_server != nullptr; }
  QString url() const { return m_server ? m_server->url() : QString(); }

 private:
  web::SessionAccess m_access;  // sessions outlive a run's server: the browsers stay signed in
  std::unique_ptr<web::WebServer> m_server;
};

}  // namespace app
