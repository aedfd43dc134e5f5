#pragma once
// The web server over a real running project: the host without a window opens
// tests/web/data/webview.sdx (a number box, a button, a text input, a pulse and a generator, each
// linked to a watched indicator, and a watched scope on the generator; a second, empty page) and
// runs it, and the server listens on a free loopback port.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <map>
#include <memory>

#include "app/host.h"
#include "automation/classregistry.h"
#include "httpclient.h"
#include "platform/stendorhome.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "support/testmodules.h"
#include "web/pagesjson.h"
#include "web/webaccess.h"
#include "web/webserver.h"

namespace webtest {

// Two tokens of a session token's form that answer their roles.
inline const QByteArray kOperatorToken(64, 'a');
inline const QByteArray kViewerToken(64, 'b');

struct FixedAccess : web::WebAccess {
  web::WebRole roleOf(QByteArrayView token) override {
    if (token == kOperatorToken) return web::WebRole::Operator;
    if (token == kViewerToken) return web::WebRole::Viewer;
    return web::WebRole::None;
  }
};

// A WebSocket client that keeps every message it gets.
struct Listener {
  explicit Listener(const QString& origin) : socket(origin) {
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
      messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
    });
  }
  bool open(quint16 port, const QByteArray& host = {}) {
    QNetworkRequest r(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    if (!host.isEmpty()) r.setRawHeader("Host", host);
    socket.open(r);
    return pumpUntil([&] { return !messages.empty() || closed(); });
  }
  bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
  // The newest value of (face, contact) among the messages, null when none came.
  QJsonValue latest(int id, int contact) const {
    QJsonValue v = QJsonValue::Undefined;
    for (const QJsonObject& m : messages)
      for (const QJsonValue& e : m.value(u"values").toArray())
        if (e[u"id"].toInt() == id && e[u"contact"].toInt() == contact) v = e[u"v"];
    return v;
  }
  QWebSocket socket;
  std::vector<QJsonObject> messages;
};

class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    static const bool measurement = automation::succeeded(
        automation::classes::registerModule(QStringLiteral(STENDOR_MEASUREMENT_MODULE)));
    ASSERT_TRUE(measurement);
    QDir().mkpath(platform::workingFolder());
    ASSERT_TRUE(host.create());
    const QString file = projectFile();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(project::OpenProject(host, file));
    QCoreApplication::processEvents();
    host.runCommand();
    QCoreApplication::processEvents();
    startServer(web::ServerOptions{});
  }
  virtual QString projectFile() {
    return QStringLiteral(STENDOR_SOURCE_DIR "/tests/web/data/webview.sdx");
  }
  void startServer(web::ServerOptions options, web::WebAccess* with = nullptr) {
    server.reset();
    options.projectName = QStringLiteral("webview");
    server = std::make_unique<web::WebServer>(host.session(), options, with ? with : &access);
    QString error;
    ASSERT_TRUE(server->start(error)) << error.toStdString();
    port = server->port();
  }
  void TearDown() override {
    server.reset();
    if (host.isRunning()) host.runCommand();
    host.discardProject();
  }
  // The face's record by caption (the operator twin), -1 when none.
  int face(const char* caption) {
    const QJsonObject pages = web::pagesJson(host.session(), {});
    for (const QJsonValue& c : pages[u"pages"][0][u"components"].toArray())
      if (c[u"caption"].toString() == QString::fromUtf8(caption)) return c[u"id"].toInt();
    return -1;
  }
  // The design twin of a face: the one that reports the values.
  const project::ComponentRecord& reporter(int faceRecord) {
    project::CCommon& common = host.session().common();
    return common.record(common.findTwin(faceRecord));
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  project::ScopedSession session;
  app::Host host;
  FixedAccess access;
  std::unique_ptr<web::WebServer> server;
  quint16 port = 0;
};

}  // namespace webtest
