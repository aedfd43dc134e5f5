// The web server on a free loopback port over a running project: its routes, the JSON of the
// pages, the bounds of a request, who may write, and the WebSocket's origin check.

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/valuerecording.h"
#include "web/guardedlistener.h"
#include "webfixture.h"

using namespace webtest;

// Talks to a running server over loopback with raw HTTP requests and WebSocket clients, and
// compares the answers with the records and values of the project, which lives in the same
// process. The `WebServerTest` fixture supplies the port, the project's session and the look-up of
// a face by caption; a derived fixture swaps the project file to get a component without its
// module. What arrives later than an answer, such as a push or a close, is awaited with
// `pumpUntil`. The last test needs no project and drives a `GuardedListener` alone.
TEST_F(WebServerTest, RoutesAnswerWithTheirStatusTypeAndAllowedMethods) {
  struct Route {
    const char* method;
    const char* path;
    int status;
    const char* type;   // start of Content-Type, "" for any
    const char* allow;  // Allow of a 405
  };
  // The project has two pages, so 0 and 1 exist and 2 does not. A page has one spelling: "01" is
  // not page 1, and neither a negative number nor one too large for 32 bits is taken. A known path
  // with the wrong method gives 405 and names the right one, while an unknown path is 404 whatever
  // the method.
  const Route routes[] = {
      {"GET", "/", 200, "text/html", ""},
      {"GET", "/page/0", 200, "text/html", ""},
      {"GET", "/page/1", 200, "text/html", ""},
      {"GET", "/page/2", 404, "text/plain", ""},
      {"GET", "/page/01", 404, "", ""},
      {"GET", "/page/-1", 404, "", ""},
      {"GET", "/page/99999999999", 404, "", ""},
      {"GET", "/assets/page.js", 200, "text/javascript", ""},
      {"GET", "/assets/index.js", 200, "text/javascript", ""},
      {"GET", "/assets/stendor.css", 200, "text/css", ""},
      {"GET", "/assets/nothing.js", 404, "", ""},
      {"GET", "/assets/../page.html", 404, "", ""},
      {"GET", "/assets/%2e%2e/page.html", 404, "", ""},
      {"GET", "/api/pages", 200, "application/json", ""},
      {"GET", "/api/pages?x=1", 200, "application/json", ""},
      {"POST", "/api/pages", 405, "", "GET"},
      {"PUT", "/", 405, "", "GET"},
      {"DELETE", "/page/0", 405, "", "GET"},
      {"GET", "/api/write", 405, "", "POST"},
      {"GET", "/ws", 426, "", ""},
      {"GET", "/nothing", 404, "", ""},
      {"DELETE", "/nothing", 404, "", ""},
  };
  for (const Route& r : routes) {
    const HttpAnswer a = exchange(port, request(r.method, r.path, port));
    const std::string what = std::string(r.method) + ' ' + r.path;
    EXPECT_EQ(a.status, r.status) << what;
    // An empty `type` fits here, since every text starts with the empty one. The comparison of
    // `allow` below is exact, so an empty entry demands that no Allow header was sent.
    EXPECT_TRUE(a.headers.value("content-type").startsWith(r.type)) << what;
    EXPECT_EQ(a.headers.value("allow"), QByteArray(r.allow)) << what;
    EXPECT_EQ(a.headers.value("x-content-type-options"), "nosniff") << what;
  }
  // The pages come from the program's resources and load their script.
  const HttpAnswer page = exchange(port, request("GET", "/page/0", port));
  EXPECT_TRUE(page.body.contains("/assets/page.js"));
}

// The expected numbers come from the fixture project, while ids, captions and program ids are
// checked against the live records, so the JSON and the project cannot drift apart unnoticed.
TEST_F(WebServerTest, ThePagesJsonDescribesEveryFaceFromTheRecords) {
  const HttpAnswer a = exchange(port, request("GET", "/api/pages", port));
  ASSERT_EQ(a.status, 200);
  const QJsonObject o = QJsonDocument::fromJson(a.body).object();
  EXPECT_EQ(o[u"project"].toString(), "webview");
  EXPECT_TRUE(o[u"running"].toBool());
  const QJsonArray pages = o[u"pages"].toArray();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0][u"name"].toString(), "Стенд");
  EXPECT_EQ(pages[0][u"backColor"].toString(), "#fffbf0");  // 15793151 is 0xF0FBFF as BGR
  EXPECT_EQ(pages[1][u"components"].toArray().size(), 0);
  // Keyed by caption, so two faces of one caption would fall together and the count of 11 below
  // would fail.
  std::map<QString, QJsonObject> byCaption;
  for (const QJsonValue& c : pages[0][u"components"].toArray())
    byCaption[c[u"caption"].toString()] = c.toObject();
  ASSERT_EQ(byCaption.size(), 11u);  // the operator twins only
  struct Expected {
    const char* caption;
    const char* kind;
    bool input;
    int x, y;
  };
  const Expected faces[] = {
      {"Задатчик_1", "number", true, 40, 40}, {"Индикатор_1", "indicator", false, 240, 40},
      {"Кнопка_1", "button", true, 40, 100},  {"Текст_1", "text", true, 40, 160},
      {"Импульс_1", "box", false, 40, 220},   {"Индикатор_4", "indicator", false, 240, 220},
  };
  // The id in the JSON must lead back to the record: browsers send it in `/api/write` to name the
  // component.
  project::CCommon& common = host.session().common();
  for (const Expected& e : faces) {
    const QJsonObject c = byCaption[QString::fromUtf8(e.caption)];
    EXPECT_EQ(c[u"face"][u"kind"].toString(), e.kind) << e.caption;
    EXPECT_EQ(c[u"input"].toBool(), e.input) << e.caption;
    EXPECT_EQ(c[u"rect"][u"x"].toInt(), e.x) << e.caption;
    EXPECT_EQ(c[u"rect"][u"y"].toInt(), e.y) << e.caption;
    EXPECT_EQ(c[u"rect"][u"w"].toInt(), 120) << e.caption;
    EXPECT_EQ(c[u"rect"][u"h"].toInt(), 26) << e.caption;
    const project::ComponentRecord& r = common.record(c[u"id"].toInt());
    EXPECT_TRUE(r.isOperatorView) << e.caption;
    EXPECT_EQ(r.caption, QString::fromUtf8(e.caption));
    EXPECT_EQ(c[u"progId"].toString(), r.progId);
  }
  // The number box gives the browser its bounds and step along with its value.
  const QJsonObject number = byCaption[QStringLiteral("Задатчик_1")][u"face"].toObject();
  EXPECT_EQ(number[u"min"].toDouble(), 0);
  EXPECT_EQ(number[u"max"].toDouble(), 100);
  EXPECT_EQ(number[u"step"].toDouble(), 0.5);
  EXPECT_EQ(number[u"value"].toDouble(), 12.5);
  EXPECT_EQ(byCaption[QStringLiteral("Кнопка_1")][u"face"][u"text"].toString(), "Пуск");
  // The indicator linked to the number box shows its value since the start (the contact slots
  // the watch fills).
  EXPECT_EQ(byCaption[QStringLiteral("Индикатор_1")][u"values"][u"1"].toDouble(), 12.5);
  EXPECT_EQ(byCaption[QStringLiteral("Индикатор_1")][u"value"].toDouble(), 12.5);
}

TEST_F(WebServerTest, RequestsBeyondTheBoundsAreRefusedBeforeTheyAreParsed) {
  // The 20000 bytes of one header take the head beyond its bound. The connection must be closed as
  // well, as the rest of an unread head cannot be told from a next request.
  const HttpAnswer longHead =
      exchange(port, request("GET", "/", port, "X-Long: " + QByteArray(20000, 'x') + "\r\n"));
  EXPECT_EQ(longHead.status, 431);
  EXPECT_TRUE(longHead.closed);
  // Refused at the declared length: the 10 MB never need to come.
  const HttpAnswer bigBody =
      exchange(port, "POST /api/write HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n{");
  EXPECT_EQ(bigBody.status, 413);
  EXPECT_TRUE(bigBody.closed);
  // A chunked body declares no length that could be held against the bound beforehand, so it is
  // refused as such, however short it is.
  const HttpAnswer chunked = exchange(
      port, "POST /api/write HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n");
  EXPECT_EQ(chunked.status, 400);
  // The server still answers.
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port)).status, 200);
}

TEST_F(WebServerTest, AnUpgradeHeaderWithoutAnUpgradeIsRefusedAndTheBoundsStay) {
  // Without Connection: Upgrade no WebSocket takes the connection; were it left unanswered, the
  // next request on it would go unbounded.
  const QByteArray loneUpgrade = request("GET", "/", port, "Upgrade: websocket\r\n");
  const HttpAnswer alone = exchange(port, loneUpgrade);
  EXPECT_EQ(alone.status, 400);
  EXPECT_TRUE(alone.closed);
  // The guard refuses the body's length whether or not the parser has answered the upgrade yet.
  const HttpAnswer pipelined =
      exchange(port, loneUpgrade + "POST /api/write HTTP/1.1\r\nHost: 127.0.0.1:" +
                         QByteArray::number(port) + "\r\nContent-Length: 300000000\r\n\r\n");
  EXPECT_TRUE(pipelined.status == 400 || pipelined.status == 413) << pipelined.status;
  EXPECT_TRUE(pipelined.closed);
  // The answer is 400 and not 413: the guard refuses the bare LF before it has a complete head, so
  // the length of 300000000 is not even weighed.
  const HttpAnswer bareLf =
      exchange(port, "POST /api/write HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 300000000\n\n");
  EXPECT_EQ(bareLf.status, 400);
  EXPECT_TRUE(bareLf.closed);
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port)).status, 200);
}

TEST_F(WebServerTest, OnlyTheServersOwnNamesAreAnswered) {
  // A page of another site whose name was made to resolve here reads nothing (DNS rebinding).
  const QByteArray p = QByteArray::number(port);
  // The Host must be a name of this server with its exact port, in upper or lower case. One digit
  // more makes another port, a missing port does not pass, and neither does text after the port.
  // The empty entry stands for a request without a Host line.
  struct Case {
    QByteArray host;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + p, 200},           {"localhost:" + p, 200},
      {"LOCALHOST:" + p, 200},           {"evil.example:" + p, 421},
      {"127.0.0.1:" + p + "0", 421},     {"127.0.0.1", 421},
      {"127.0.0.1:" + p + "@evil", 421}, {"", 421},
  };
  // Five paths with eight hosts each: pages, JSON and assets alike keep to the rule, so a new
  // route should be added here.
  for (const char* path : {"/", "/page/0", "/api/pages", "/api/session", "/assets/page.js"}) {
    for (const Case& c : cases) {
      // Put together by hand, since the Host must be wrong in some rows and absent in one.
      QByteArray raw = QByteArray("GET ") + path + " HTTP/1.1\r\n";
      if (!c.host.isEmpty()) raw += "Host: " + c.host + "\r\n";
      EXPECT_EQ(exchange(port, raw + "\r\n").status, c.status) << path << " " << c.host.data();
    }
  }
}

TEST_F(WebServerTest, OnlyAnOperatorsSessionOfThisOriginMayWrite) {
  // This indicator is linked to the number box, so its value shows whether a write reached the
  // project.
  const int indicator = face("Индикатор_1");
  const QByteArray number = QByteArray::number(face("Задатчик_1"));
  const QByteArray body = "{\"id\":" + number + ",\"value\":42.5}";
  const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
  struct Case {
    const char* what;
    QByteArray headers;
    QByteArray body;
    int status;
  };
  // The rows go from who asks to what is asked. Without a known session the answer is 401; a
  // viewer, or an operator's cookie sent from a foreign origin, gets 403. Only then does the body
  // count: 400 for broken JSON or a value of the wrong kind, 404 for an unknown id, 409 for a face
  // that takes no input.
  const Case cases[] = {
      {"no session", {}, body, 401},
      {"an unknown session", "Cookie: stendor_session=forged\r\n", body, 401},
      {"a viewer", "Cookie: stendor_session=" + kViewerToken + "\r\n", body, 403},
      {"an operator from another site",
       "Cookie: stendor_session=" + kOperatorToken + "\r\nOrigin: http://evil.example\r\n", body,
       403},
      {"an operator, not JSON", "Cookie: stendor_session=" + kOperatorToken + "\r\n" + own, "{",
       400},
      {"an operator, no face", "Cookie: stendor_session=" + kOperatorToken + "\r\n" + own,
       "{\"id\":99999}", 404},
      {"an operator, an indicator", "Cookie: stendor_session=" + kOperatorToken + "\r\n" + own,
       "{\"id\":" + QByteArray::number(indicator) + ",\"value\":1}", 409},
      {"an operator, a text for a number",
       "Cookie: stendor_session=" + kOperatorToken + "\r\n" + own,
       "{\"id\":" + number + ",\"value\":\"x\"}", 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchange(port, request("POST", "/api/write", port, c.headers, c.body)).status,
              c.status)
        << c.what;
  }
  // Nothing of that reached the component.
  EXPECT_EQ(web::currentValues(host.session().common(), indicator)[u"1"].toDouble(), 12.5);

  // The session cookie is found behind another one. The new value can be read directly afterwards,
  // so the write and its way over the link are done by the time the answer is here.
  const HttpAnswer done = exchange(
      port, request("POST", "/api/write", port,
                    "Cookie: a=b; stendor_session=" + kOperatorToken + "\r\n" + own, body));
  EXPECT_EQ(done.status, 200) << done.body.toStdString();
  EXPECT_EQ(web::currentValues(host.session().common(), indicator)[u"1"].toDouble(), 42.5);
}

// What a person enters reaches the component as its face's own edit does: the linked
// indicators show it, and the browsers hear it over their WebSocket.
TEST_F(WebServerTest, InputsReachTheComponentsAndTheirPartnersAsTheFacesEditsDo) {
  // Opened before the writes, so that the changes come to it as pushes; its first message is the
  // snapshot of the state before them.
  Listener browser(origin());
  ASSERT_TRUE(browser.open(port));
  EXPECT_EQ(browser.messages[0][u"type"].toString(), "snapshot");
  const QByteArray own =
      "Cookie: stendor_session=" + kOperatorToken + "\r\nOrigin: " + origin().toLatin1() + "\r\n";
  // `value` goes into the body as it stands and must be JSON itself, which is why the text below
  // brings its own quotes.
  auto post = [&](const char* caption, const QByteArray& value) {
    const QByteArray body =
        "{\"id\":" + QByteArray::number(face(caption)) + ",\"value\":" + value + "}";
    return exchange(port, request("POST", "/api/write", port, own, body)).status;
  };
  // A button has no value to send, so null is accepted for it; the press shows as 1 at the
  // indicator linked to it.
  EXPECT_EQ(post("Кнопка_1", "null"), 200);
  EXPECT_EQ(post("Задатчик_1", "250"), 200);  // beyond the box's maximum: its maximum
  EXPECT_EQ(post("Текст_1", "\"Партия 8\""), 200);
  const int pulses = face("Индикатор_2"), numbers = face("Индикатор_1"),
            texts = face("Индикатор_3");
  // The answer to a write does not wait for the browsers, so the pushes are awaited. The 250 sent
  // to the number box must arrive as 100, its maximum.
  EXPECT_TRUE(pumpUntil([&] {
    return browser.latest(pulses, 1) == QJsonValue(1) &&
           browser.latest(numbers, 1) == QJsonValue(100) &&
           browser.latest(texts, 1) == QJsonValue(QStringLiteral("Партия 8"));
  })) << QJsonDocument(browser.messages.back()).toJson().toStdString();
  // The operator twin tells its design twin, which carries the links: the number box's own
  // setting is the bounded value too.
  const QJsonObject pages = web::pagesJson(host.session(), {});
  for (const QJsonValue& c : pages[u"pages"][0][u"components"].toArray())
    if (c[u"caption"].toString() == QStringLiteral("Задатчик_1")) {
      EXPECT_EQ(c[u"face"][u"value"].toDouble(), 100);
    }
}

TEST_F(WebServerTest, TheWebSocketTakesOnlyPagesOfItsOwnOrigin) {
  const QByteArray own = "127.0.0.1:" + QByteArray::number(port);
  struct Case {
    const char* what;
    QString origin;
    QByteArray host;
    bool accepted;
  };
  // Origin and Host must both name this server. In the last row they agree with each other, and
  // the connection is refused all the same, because neither is a name of this server.
  const Case cases[] = {
      {"this server's page", origin(), own, true},
      {"the same server named localhost", QStringLiteral("http://localhost:%1").arg(port),
       "localhost:" + QByteArray::number(port), true},
      {"another site", QStringLiteral("http://evil.example"), own, false},
      {"another port", QStringLiteral("http://127.0.0.1:1"), own, false},
      {"no origin", QString(), own, false},
      // A name of another site that resolves to this machine: the Host is not ours.
      {"a rebound name", QStringLiteral("http://evil.example:%1").arg(port),
       "evil.example:" + QByteArray::number(port), false},
  };
  for (const Case& c : cases) {
    Listener browser(c.origin);
    // The result is not checked, as a refusal reaches the client as a close with a code and not
    // necessarily as a failed opening.
    browser.open(port, c.host);
    // A connection that should stay is watched for the full 200 ms; one that should go ends the
    // wait as soon as it is closed, within 5 s at most.
    pumpUntil([&] { return browser.closed(); }, c.accepted ? 200 : 5000);
    EXPECT_EQ(!browser.closed(), c.accepted) << c.what;
    // An accepted browser has its first message by now; a refused one must not have been sent
    // anything of the project.
    EXPECT_EQ(!browser.messages.empty(), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(browser.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated) << c.what;
    }
  }
}

namespace {

// The fixture with a component on its second page whose module is missing.
class MissingModuleTest : public WebServerTest {
 protected:
  // Copies the base fixture's project with one element added and returns the path of the copy, or
  // an empty path if reading or writing fails.
  QString projectFile() override {
    QFile in(WebServerTest::projectFile());
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray text = in.readAll();
    const QByteArray page = "<Page name=\"Вторая\"";
    // The start of the line after the page's opening tag, so the new element becomes the first
    // inside that page.
    const qsizetype at = text.indexOf('\n', text.indexOf(page)) + 1;
    text.insert(at,
                "\t\t<Component GUID=\"{5D00000B-0000-4000-8000-00000000000B}\" "
                "ProgID=\"QOV.Archive.1\" CLSID=\"{0A1B2C3D-0000-4000-8000-00000000000B}\" "
                "IsOperatorView=\"True\" Caption=\"Архив_1\" Width=\"200\" height=\"40\" "
                "Left=\"30\" Top=\"30\"/>\r\n");
    QFile out(dir.filePath(QStringLiteral("missing.sdx")));
    // The count of written bytes is compared so that a project cut short is not loaded. The file
    // is closed when `out` goes out of scope, before the caller has the path.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return {};
    return out.fileName();
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(MissingModuleTest, AFaceWhoseModuleIsMissingIsABoxWhereItsElementPutsIt) {
  const QJsonObject o =
      QJsonDocument::fromJson(exchange(port, request("GET", "/api/pages", port)).body).object();
  // The second page is empty in the base fixture, so its only face is the one added. Place and
  // size can come only from the attributes of the element, as there is no module to ask.
  const QJsonArray faces = o[u"pages"][1][u"components"].toArray();
  ASSERT_EQ(faces.size(), 1);
  EXPECT_EQ(faces[0][u"caption"].toString(), "Архив_1");
  EXPECT_EQ(faces[0][u"face"][u"kind"].toString(), "box");
  EXPECT_FALSE(faces[0][u"input"].toBool());
  EXPECT_EQ(faces[0][u"rect"].toObject(),
            (QJsonObject{{"x", 30}, {"y", 30}, {"w", 200}, {"h", 40}}));
  // The page reaches to the right edge of the face: 30 from the left and 200 wide.
  EXPECT_EQ(o[u"pages"][1][u"width"].toInt(), 230);
}

TEST(GuardedListenerTest, OnePeerGetsNoMoreThanItsShareOfConnections) {
  web::GuardedListener listener({}, 128, 60000);
  listener.limitPerPeer(3, true);
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  std::vector<QTcpSocket*> taken;
  // Accepted sockets are kept, because the share is counted by them and one is deleted below to
  // free a place.
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = listener.nextPendingConnection()) taken.push_back(s);
  });
  std::vector<std::unique_ptr<QTcpSocket>> clients;
  const auto connectOne = [&] {
    clients.push_back(std::make_unique<QTcpSocket>());
    clients.back()->connectToHost(QStringLiteral("127.0.0.1"), listener.serverPort());
    // The system completes a connection before the listener has looked at it, so the clients
    // beyond the share connect too and are closed later. The result therefore says nothing about
    // the share.
    clients.back()->waitForConnected(2000);
  };
  for (int i = 0; i < 5; ++i) connectOne();
  const auto open = [&] {
    return std::count_if(clients.begin(), clients.end(), [](const auto& c) {
      return c->state() == QAbstractSocket::ConnectedState;
    });
  };
  // The two beyond the share are closed at once; the three stay.
  EXPECT_TRUE(pumpUntil([&] { return open() == 3; }));
  // A further 100 ms show that the count rests at three and was not just passing through it.
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(open(), 3);
  EXPECT_EQ(listener.openConnections(), 3);
  // One that goes makes room for another.
  ASSERT_FALSE(taken.empty());
  // The place is free as soon as the accepted socket is deleted, with no events run in between.
  delete taken.front();
  EXPECT_EQ(listener.openConnections(), 2);
  connectOne();
  pumpUntil([] { return false; }, 100);
  // The newcomer itself must have stayed; the count alone could not tell which connection was
  // closed.
  EXPECT_EQ(clients.back()->state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(listener.openConnections(), 3);
}
