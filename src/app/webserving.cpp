/*
 * Reads the web settings from the profile and replaces the running server with one built from the
 * caller's options. Sign-in state sits in m_access, which each new server gets by pointer, so it
 * carries over from one server to the next.
 */
#include "app/webserving.h"

#include "app/host.h"
#include "platform/profile.h"

namespace app {

WebServeSetting webServeSetting() {
  const QString section = QString::fromLatin1(platform::profile::kSettingsSection);
  WebServeSetting s;
  s.on = platform::profile::getInt(section, QStringLiteral("bWebServe"), 0) != 0;
  s.port = platform::profile::getInt(section, QStringLiteral("WebServePort"), s.port);
  s.address = platform::profile::getString(section, QStringLiteral("WebServeAddress"));
  s.certificateFile = platform::profile::getString(section, QStringLiteral("WebServeCertificate"));
  s.keyFile = platform::profile::getString(section, QStringLiteral("WebServeKey"));
  return s;
}

bool WebServing::start(Host& host, const QHostAddress& address, quint16 port,
                       const QString& projectName, const QSslConfiguration& tls, QString& error) {
  // The old server goes first, so after a failed start nothing is being served.
  m_server.reset();
  web::ServerOptions options;
  options.address = address;
  options.port = port;
  options.projectName = projectName;
  options.tls = tls;
  // Held locally until it has started, so isServing() does not report a server that failed to
  // listen.
  auto server = std::make_unique<web::WebServer>(host.session(), options, &m_access);
  if (!server->start(error)) return false;
  m_server = std::move(server);
  host.journal(4, 0x200D8, QStringLiteral("Операторский веб-интерфейс: ") + m_server->url());
  return true;
}

}  // namespace app
