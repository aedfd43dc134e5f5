// The WebSocket's pushes: many changes become one message per interval for each client, with
// the newest value of each face; a client that stops reading is dropped, and the others go on.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "automation/lentarrays.h"
#include "runtime/valuerecording.h"
#include "web/tracepoints.h"
#include "webfixture.h"

using namespace webtest;
using automation::Variant;

namespace {

// Value messages that name `id`, after the snapshot.
int messagesNaming(const Listener& l, int id) {
  int n = 0;
  for (const QJsonObject& m : l.messages) {
    if (m[u"type"].toString() != QLatin1String("values")) continue;
    for (const QJsonValue& e : m[u"values"].toArray())
      if (e[u"id"].toInt() == id) {
        ++n;
        break;
      }
  }
  return n;
}

// A client that opens the WebSocket and then never reads: a small receive buffer and no reads.
int stalledClient(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  const QByteArray p = QByteArray::number(port);
  const QByteArray handshake = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + p +
                               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:" +
                               p + "\r\n\r\n";
  if (::send(fd, handshake.constData(), static_cast<size_t>(handshake.size()), 0) < 0) return -1;
  return fd;
}

}  // namespace

TEST_F(WebServerTest, ABurstOfChangesBecomesAFewMessagesPerClientWithTheNewestValue) {
  Listener first(origin()), second(origin());
  ASSERT_TRUE(first.open(port));
  ASSERT_TRUE(second.open(port));
  const int id = face("Индикатор_1");
  const project::ComponentRecord& design = reporter(id);
  // 1000 changes through the runtime's value listeners within 50 ms, the event loop running.
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < 1000; ++i) {
    runtime::recordContactValue(design, 1, 161, Variant::r4(static_cast<float>(i)));
    if (i % 50 == 49) QCoreApplication::processEvents();
  }
  ASSERT_LT(t.elapsed(), 50) << "the burst took longer than the interval";
  ASSERT_TRUE(pumpUntil([&] {
    return first.latest(id, 1) == QJsonValue(999) && second.latest(id, 1) == QJsonValue(999);
  }));
  pumpUntil([] { return false; }, 150);  // anything still to come
  for (const Listener* l : {&first, &second}) {
    EXPECT_GE(messagesNaming(*l, id), 1);
    EXPECT_LE(messagesNaming(*l, id), 2);
    // Each message holds the face once: values are kept per face and contact, not queued.
    for (const QJsonObject& m : l->messages) {
      int named = 0;
      for (const QJsonValue& e : m[u"values"].toArray())
        named += e[u"id"].toInt() == id && e[u"contact"].toInt() == 1;
      EXPECT_LE(named, 1);
    }
  }
  // Pushes keep their interval: the pulse's changes every 100 ms give no more than one message
  // per 50 ms.
  const std::size_t before = first.messages.size();
  QElapsedTimer span;
  span.start();
  pumpUntil([] { return false; }, 500);
  EXPECT_LE(first.messages.size() - before, static_cast<std::size_t>(span.elapsed() / 50 + 1));
  EXPECT_GE(first.messages.size() - before, 2u);  // the pulse goes on
}

TEST_F(WebServerTest, AClientThatDoesNotReadIsDroppedAndTheOthersGoOn) {
  web::ServerOptions options;
  options.push.clientBufferLimit = 1 << 20;
  startServer(options);
  Listener reader(origin());
  ASSERT_TRUE(reader.open(port));
  const int stalled = stalledClient(port);
  ASSERT_GE(stalled, 0);
  ASSERT_TRUE(pumpUntil([&] { return server->live().clientCount() == 2; }));
  const int id = face("Индикатор_3");
  const project::ComponentRecord& design = reporter(id);
  // A megabyte of text per push: the stalled client's buffers fill within a few pushes.
  int pushes = 0;
  pumpUntil(
      [&] {
        const QString text(1 << 20, QChar(u'a' + pushes % 26));
        runtime::recordContactValue(design, 1, 163, Variant::text(text));
        ++pushes;
        pumpUntil([] { return false; }, 60);
        return server->live().droppedClients() == 1;
      },
      20000);
  EXPECT_EQ(server->live().droppedClients(), 1) << pushes << " pushes";
  EXPECT_EQ(server->live().clientCount(), 1);
  // The reader goes on getting values.
  const std::size_t before = reader.messages.size();
  runtime::recordContactValue(design, 1, 163, Variant::text(QStringLiteral("после")));
  EXPECT_TRUE(
      pumpUntil([&] { return reader.latest(id, 1) == QJsonValue(QStringLiteral("после")); }));
  EXPECT_GT(reader.messages.size(), before);
  ::close(stalled);
}

TEST_F(WebServerTest, StoppingWithClientsConnectedClosesEachOfThem) {
  std::vector<std::unique_ptr<Listener>> browsers;
  for (int i = 0; i < 4; ++i) {
    browsers.push_back(std::make_unique<Listener>(origin()));
    ASSERT_TRUE(browsers.back()->open(port));
  }
  ASSERT_TRUE(pumpUntil([&] { return server->live().clientCount() == 4; }));
  server.reset();
  EXPECT_TRUE(pumpUntil([&] {
    return std::all_of(browsers.begin(), browsers.end(), [](const auto& b) { return b->closed(); });
  }));
}

TEST_F(WebServerTest, AClientThatPingsAndNeverReadsIsDroppedInAQuietProject) {
  web::ServerOptions options;
  options.push.clientBufferLimit = 64 * 1024;
  startServer(options);
  host.runCommand();  // stopped: no value goes out, so no send looks at the buffer
  ASSERT_FALSE(host.isRunning());
  const int stalled = stalledClient(port);
  ASSERT_GE(stalled, 0);
  ASSERT_TRUE(pumpUntil([&] { return server->live().clientCount() == 1; }));
  // Pings of 125 bytes, masked with a zero key as a client must mask.
  QByteArray pings;
  for (int i = 0; i < 1000; ++i) pings += QByteArray("\x89\xfd\0\0\0\0", 6) + QByteArray(125, 'p');
  pumpUntil(
      [&] {
        ::send(stalled, pings.constData(), static_cast<size_t>(pings.size()), MSG_DONTWAIT);
        pumpUntil([] { return false; }, 5);
        return server->live().droppedClients() == 1;
      },
      20000);
  EXPECT_EQ(server->live().droppedClients(), 1);
  EXPECT_EQ(server->live().clientCount(), 0);
  ::close(stalled);
}

TEST(TracePointsTest, ALongTraceKeepsEachStretchsExtremesInOrder) {
  std::vector<float> trace(10000, 0.f);
  trace[1234] = 7.f;   // a spike one sample wide
  trace[8000] = -3.f;  // and a dip
  const std::vector<float> points = web::tracePoints(trace, 100);
  ASSERT_EQ(points.size(), 100u);
  EXPECT_EQ(*std::max_element(points.begin(), points.end()), 7.f);
  EXPECT_EQ(*std::min_element(points.begin(), points.end()), -3.f);
  // Where they were: the spike in the 7th of 50 stretches (after its zeros), the dip at the
  // start of the 41st (before them).
  EXPECT_EQ(std::max_element(points.begin(), points.end()) - points.begin(), 2 * 6 + 1);
  EXPECT_EQ(std::min_element(points.begin(), points.end()) - points.begin(), 2 * 40);
  const std::vector<float> shortTrace{1.f, 2.f, 3.f};
  EXPECT_EQ(web::tracePoints(shortTrace, 100), shortTrace);
}

// A watched scope's trace (event 164 with its lent array) reaches the browsers made small; only
// the contact a face draws travels.
TEST_F(WebServerTest, AWatchedTraceReachesTheBrowsersMadeSmall) {
  Listener browser(origin());
  ASSERT_TRUE(browser.open(port));
  const int scope = face("Осциллограф_1");
  ASSERT_GE(scope, 0);
  const project::ComponentRecord& design = reporter(scope);
  std::vector<float> trace(4096);
  for (std::size_t i = 0; i < trace.size(); ++i) trace[i] = static_cast<float>(i % 100);
  {
    const automation::LentArray loan(trace);
    runtime::recordContactArray(design, 1, loan.reference(), static_cast<int>(trace.size()) + 1);
    runtime::recordContactArray(design, 3, loan.reference(), static_cast<int>(trace.size()) + 1);
  }
  // The generator's blocks of 50 reach contact 1 too: look for ours among the messages.
  auto ours = [&]() -> QJsonArray {
    for (const QJsonObject& m : browser.messages)
      for (const QJsonValue& e : m[u"values"].toArray())
        if (e[u"id"].toInt() == scope && e[u"contact"].toInt() == 1 &&
            e[u"v"].toArray().size() == web::kMaxTracePoints)
          return e[u"v"].toArray();
    return {};
  };
  ASSERT_TRUE(pumpUntil([&] { return !ours().isEmpty(); }));
  double low = 1e9, high = -1e9;
  for (const QJsonValue& v : ours())
    low = std::min(low, v.toDouble()), high = std::max(high, v.toDouble());
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 99);
  EXPECT_TRUE(browser.latest(scope, 3).isUndefined());  // no face draws contact 3
  // The running scope's own trace, from the generator's blocks of 50.
  EXPECT_TRUE(pumpUntil([&] { return browser.latest(scope, 1).toArray().size() == 50; }));
  // The face says which contact it draws.
  const QJsonObject pages = web::pagesJson(host.session(), {});
  for (const QJsonValue& c : pages[u"pages"][0][u"components"].toArray())
    if (c[u"id"].toInt() == scope) {
      EXPECT_EQ(c[u"face"][u"kind"].toString(), "scope");
      EXPECT_EQ(c[u"face"][u"plotContact"].toInt(), 1);
    }
}

// A float travels as the number it was given as, in the pushes, the snapshot and /api/pages:
// 33.3f as 33.3 (a number box would show 33.29999923706 otherwise), and a trace's points alike.
TEST_F(WebServerTest, FloatsTravelAsTheirShortestNumbers) {
  Listener browser(origin());
  ASSERT_TRUE(browser.open(port));
  const int id = face("Индикатор_1");
  runtime::recordContactValue(reporter(id), 1, 161, Variant::r4(33.3f));
  // After the snapshot's 12.5, what came from the report.
  ASSERT_TRUE(pumpUntil([&] { return std::abs(browser.latest(id, 1).toDouble() - 33.3) < 1e-3; }));
  EXPECT_EQ(browser.latest(id, 1).toDouble(), 33.3);
  // The slots hold the float: the snapshot of a new client and the pages read it from there.
  const int selector = face("Задатчик_1");
  project::CCommon& common = host.session().common();
  common.record(common.findTwin(selector)).contacts.at(0).valueFloat = 0.1f;
  common.record(common.findTwin(selector)).contacts.at(0).valueKind =
      project::ContactValueKind::Float;
  Listener late(origin());
  ASSERT_TRUE(late.open(port));
  EXPECT_EQ(late.latest(selector, 1).toDouble(), 0.1);
  const QJsonObject pages = web::pagesJson(host.session(), {});
  for (const QJsonValue& c : pages[u"pages"][0][u"components"].toArray())
    if (c[u"id"].toInt() == selector) {
      EXPECT_EQ(c[u"values"][u"1"].toDouble(), 0.1);
    }
  EXPECT_EQ(web::floatJson(0.3f).toDouble(), 0.3);
  EXPECT_TRUE(web::floatJson(std::numeric_limits<float>::infinity()).isNull());
}
