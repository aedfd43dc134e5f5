// The OPC client against the real server on loopback (see ua/testpeer.h): subscriptions reaching
// components, fail-over, shared items, writes read back, reconnection after the server was
// killed, an unreachable host and a silent server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <csignal>

#include <algorithm>
#include <functional>

#include "opc/opcclient.h"
#include "opc/ua/client.h"
#include "ua/testpeer.h"

namespace opc {
namespace {

using automation::Variant;

// Components name the server by this URI, and the expected journal lines join it to the host as
// server@host. The browse-path test reaches a server by the name "NodeOPCUA" instead.
const char* const kServer = "urn:stendor:testpeer";

// Keeps the whole Variant rather than a double, because some tests check the value's type or that
// it is empty.
struct Received {
  platform::HWND component;
  Variant value;
  std::uint16_t quality;
};

struct RecordingSink : ComponentSink {
  bool accepts(platform::HWND) override { return true; }
  void deliver(platform::HWND component, const Variant& value, std::uint16_t quality) override {
    received.push_back({component, value, quality});
  }
  // Copies one component's deliveries in arrival order, so back() is the latest. The copy may be
  // empty, and back() is then undefined: wait for a first delivery before calling it.
  std::vector<Received> of(platform::HWND component) const {
    std::vector<Received> r;
    for (const Received& x : received)
      if (x.component == component) r.push_back(x);
    return r;
  }
  std::vector<Received> received;
};

// A loopback port that accepts connections and never answers (or, closed, refuses them).
class SilentListener {
 public:
  // Port 0 lets the kernel choose a free port. open() reads the choice back into port_, so a test
  // can later close the listener and reopen the same port.
  SilentListener() { open(0); }
  ~SilentListener() { close(); }
  // Nothing calls accept(): the kernel completes connections in the listen backlog, so a client
  // connects and then waits for bytes that do not come. Close the listener before opening it
  // again, since fd_ is overwritten here.
  void open(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a reopened listener bind its old port while connections from the previous
    // one may still linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 64), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  // May be called repeatedly: fd_ becomes -1, so the destructor does nothing after a test has
  // closed the listener itself. port_ keeps its value for reopening.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Health checks every ~200 ms instead of ~5 s, so a test sees several.
WorkerOptions fastOptions() {
  WorkerOptions o;
  o.tickMs = 20;
  o.ticksPerCheck = 10;
  o.reachTimeoutMs = 300;
  o.reconnectSettleMs = 50;
  o.client.connectTimeoutMs = 1000;
  // One second suits the small requests of most tests. The 20,000-item test raises it to 20 s, and
  // the closing-thread test to 5 s so that it exceeds the grace period.
  o.client.requestTimeoutMs = 1000;
  return o;
}

// Runs an OpcClient against the test peer while ua_, a separate connection, changes and reads the
// server's nodes directly. What a test sees through ua_ therefore does not depend on the client
// under test.
class OpcLive : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_PEER();
    const QUrl url(TestPeer::url());
    host_ = QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    ASSERT_EQ(ua_.connect(TestPeer::url()), ua::status::Good);
  }
  void TearDown() override {
    // client_ is null if the test ended before start(). Stopping here matters because sink_ and
    // journal_ are declared after client_ and so are destroyed before it, while its journal
    // callback still refers to this fixture. Tests that stop the client themselves cause a second
    // stop here.
    if (client_) client_->stop(sink_);
  }

  // Each call makes a new OpcClient and destroys the previous one, so tests that start twice stop
  // the first client beforehand. journal_ and sink_ are not cleared, so their contents add up over
  // several starts.
  void start(const std::vector<OpcComponent>& components, WorkerOptions options = fastOptions()) {
    client_ = std::make_unique<OpcClient>(std::move(options));
    client_->start(
        components,
        [this](int level, std::uint32_t code, const QString& text) {
          journal_.push_back({level, code, text});
        },
        [] {}, sink_);
  }
  // Hands over what arrived every 10 ms until the condition holds or the time is up.
  bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      client_->deliverArrived(sink_);
      if (done()) return true;
      QThread::msleep(10);
    }
    // One last hand-over after the deadline catches what arrived during the final sleep. With a
    // condition that stays false, waitFor simply keeps delivering for the given time, which
    // several tests use as a pause.
    client_->deliverArrived(sink_);
    return done();
  }
  // A negative level matches on text alone and ignores the code too; pass both to check either.
  int journalCount(const QString& text, int level = -1, std::uint32_t code = 0) const {
    int n = 0;
    for (const JournalLine& l : journal_)
      if (l.text == text && (level < 0 || (l.level == level && l.code == code))) ++n;
    return n;
  }
  bool journalHas(const QString& start) const {
    for (const JournalLine& l : journal_)
      if (l.text.startsWith(start)) return true;
    return false;
  }
  // `items` may be a ';' list. The single host and server then serve each entry, so
  // "ns=1;s=Device1.Setpoint;ns=1;s=Device1.Counter" gives two sources on one server, in that
  // order.
  OpcComponent component(platform::HWND window, const QString& items) {
    return {window, host_, kServer, items, false};
  }
  // The mask names both fields, so the status travels with the value and a test can turn a source
  // bad. A failed ASSERT leaves only this helper; the calling test carries on.
  void serverWrite(const char* node, const ua::Variant& value, ua::StatusCode status) {
    ua::WriteValue w;
    w.nodeId = ua::NodeId::stringId(1, node);
    w.value.value = value;
    w.value.mask = ua::DataValue::HasValue | ua::DataValue::HasStatus;
    w.value.status = status;
    std::vector<ua::StatusCode> results;
    ASSERT_EQ(ua_.write({w}, results), ua::status::Good);
    ASSERT_EQ(results, std::vector<ua::StatusCode>{ua::status::Good});
  }
  // A failed read gives a default DataValue instead of failing the test, so a polling caller
  // simply tries again.
  ua::DataValue serverRead(const char* node) {
    std::vector<ua::DataValue> values;
    if (ua_.read({ua::ReadValueId{ua::NodeId::stringId(1, node)}}, values) != ua::status::Good)
      return {};
    return values.front();
  }

  QString host_;
  ua::Client ua_;
  std::unique_ptr<OpcClient> client_;
  RecordingSink sink_;
  std::vector<JournalLine> journal_;
};

TEST_F(OpcLive, TwoComponentsOnTheTemperatureBothReceiveItChanging) {
  start({component(1, "ns=1;s=Device1.Temperature"), component(2, "ns=1;s=Device1.Temperature")});
  // Counts changes, not deliveries: consecutive equal good values count once, so 20, 20, 21, 20
  // gives 3.
  auto distinctGood = [this](platform::HWND c) {
    std::vector<double> seen;
    for (const Received& r : sink_.of(c))
      if (r.quality == 192 && (seen.empty() || seen.back() != r.value.toDouble()))
        seen.push_back(r.value.toDouble());
    return seen.size();
  };
  EXPECT_TRUE(waitFor([&] { return distinctGood(1) >= 3 && distinctGood(2) >= 3; }, 8000))
      << distinctGood(1) << " " << distinctGood(2);
  for (const Received& r : sink_.received) {
    EXPECT_GE(r.value.toDouble(), 14.9);
    EXPECT_LE(r.value.toDouble(), 25.1);
  }
  // The journal lines below are expected once each although two components were started: they
  // share one host, one server and one item.
  const QString at = QString::fromLatin1(kServer) + u'@' + host_;
  EXPECT_EQ(journalCount("Запускаю поток OPC для " + host_, 4, 0x200D8), 1);
  EXPECT_EQ(journalCount("Подключение к " + at + " произведено успешно.", 4, 0x200D8), 1);
  EXPECT_EQ(journalCount("Операция чтения из OPC@" + host_ + " произведена успешно", 4, 0x200D8),
            1);
  QElapsedTimer t;
  t.start();
  client_->stop(sink_);
  EXPECT_LT(t.elapsed(), 1000) << "the workers end within a second";
}

// The temperature changes every 100 ms: a subscription of 100 ms brings most of its values, the
// specified one of 1 000 ms one a second.
TEST_F(OpcLive, PublishingAndSamplingIntervalsAreSettings) {
  auto valuesInTwoSeconds = [this](SubscriptionRates rates) {
    WorkerOptions options = fastOptions();
    options.rates = rates;
    sink_.received.clear();
    start({component(1, "ns=1;s=Device1.Temperature")}, options);
    EXPECT_TRUE(waitFor([this] { return !sink_.received.empty(); }, 8000));
    // Counting starts after the first value, so the time taken to connect does not reduce the
    // result.
    const size_t first = sink_.received.size();
    waitFor([] { return false; }, 2000);
    const size_t n = sink_.received.size() - first;
    client_->stop(sink_);
    return n;
  };
  const size_t fast = valuesInTwoSeconds({100, 100});
  const size_t specified = valuesInTwoSeconds({});
  // In two seconds a 100 ms subscription could bring about 20 values and a 1,000 ms one about 2.
  // The bounds of 8 and 4 leave room for a slow machine yet still tell the two apart.
  EXPECT_GE(fast, 8u);
  EXPECT_LE(specified, 4u);
}

// Twice node-opcua's own limit of 10 000 nodes per call, on a server that takes 3 000: every
// component gets its item's value.
TEST_F(OpcLive, TwentyThousandItemsOnOneServerAllDeliver) {
  // At 3,000 nodes a call, 20,000 items need at least seven calls, so the client has to split its
  // requests.
  ASSERT_TRUE(TestPeer::restartWith({"OPCUA_ITEMS=20000", "OPCUA_OPERATION_LIMIT=3000"}))
      << TestPeer::whyNotRunning().toStdString();
  constexpr int kItems = 20000;
  std::vector<OpcComponent> components;
  // Component numbers start at 1 while items start at 0, so component w expects the value w - 1:
  // component 1 expects 0 from Item0, component 20000 expects 19999.
  for (int i = 0; i < kItems; ++i)
    components.push_back(component(static_cast<platform::HWND>(i + 1),
                                   QStringLiteral("ns=1;s=Device1.Item%1").arg(i)));
  WorkerOptions options = fastOptions();
  options.client.requestTimeoutMs = 20000;  // thousands of items a call
  start(components, options);
  std::vector<char> good(kItems + 1, 0);
  int goodCount = 0;
  // Kept outside the condition so that each poll examines only the new deliveries instead of
  // rescanning tens of thousands. It is an index because the vector may reallocate between polls.
  size_t seen = 0;
  const bool all = waitFor(
      [&] {
        for (; seen < sink_.received.size(); ++seen) {
          const Received& r = sink_.received[seen];
          const auto w = static_cast<size_t>(r.component);
          if (w <= kItems && !good[w] && r.quality == kQualityGood &&
              r.value.toDouble() == static_cast<double>(w - 1)) {
            good[w] = 1;
            ++goodCount;
          }
        }
        return goodCount == kItems;
      },
      60000);
  EXPECT_TRUE(all) << goodCount << " of " << kItems << " components got their value";
  EXPECT_FALSE(journalHas(QStringLiteral("Операция чтения из OPC@") + host_ + " не произведена"));
  // Stopped before the server is restarted, so the client does not react to the server going away;
  // TearDown would come too late for that.
  client_->stop(sink_);
  // The later tests of this process get the usual server.
  EXPECT_TRUE(TestPeer::restartWith({}));
}

TEST_F(OpcLive, BrowsePathAndNodeIdItemsOfAServerFoundByName) {
  start({{3, host_, "NodeOPCUA", "1:Device1/1:Fixed", false},
         {4, host_, "NodeOPCUA", "ns=1;s=Device1.Fixed", false},
         {5, host_, "NodeOPCUA", "ns=1;s=Device1.NoSuchTag", false}});
  auto got42 = [this](platform::HWND c) {
    for (const Received& r : sink_.of(c))
      if (r.quality == 192 && r.value == Variant::i4(42)) return true;
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return got42(3) && got42(4); }, 5000));
  // A node the server does not have: refused, and its component learns it has no good value.
  for (const Received& r : sink_.of(5)) {
    // The loop also passes when component 5 received nothing: it limits what may be delivered and
    // does not require a delivery.
    EXPECT_EQ(r.quality, 64);
    EXPECT_TRUE(r.value.isEmpty());
  }
  // A server the host does not have is looked for, and then left alone.
  client_->stop(sink_);
  start({{6, host_, "NoSuchServer", "ns=1;s=Device1.Fixed", false}});
  EXPECT_TRUE(waitFor([&] { return journalHas("CLSID для NoSuchServer@"); }, 3000));
  EXPECT_TRUE(sink_.of(6).empty());
}

TEST_F(OpcLive, FailsOverWhenTheFirstSourceTurnsBadAndBack) {
  serverWrite("Device1.Setpoint", ua::Variant::doubleValue(1), ua::status::Good);
  serverWrite("Device1.Counter", ua::Variant::int32(100), ua::status::Good);
  start({component(7, "ns=1;s=Device1.Setpoint;ns=1;s=Device1.Counter")});
  auto last = [this] {
    auto r = sink_.of(7);
    return r.empty() ? -1.0 : r.back().value.toDouble();
  };
  ASSERT_TRUE(waitFor([&] { return last() == 1; }, 5000)) << last();
  serverWrite("Device1.Setpoint", ua::Variant::doubleValue(2), 0x80000000u);  // the first turns bad
  // Counter needs a new value after Setpoint turns bad: the second source takes over with its next
  // arrival, not with the 100 that arrived earlier.
  serverWrite("Device1.Counter", ua::Variant::int32(101), ua::status::Good);
  EXPECT_TRUE(waitFor([&] { return last() == 101; }, 5000)) << last();
  for (const Received& r : sink_.of(7)) EXPECT_NE(r.value.toDouble(), 2) << "a bad first source";
  serverWrite("Device1.Setpoint", ua::Variant::doubleValue(3), ua::status::Good);  // and back
  EXPECT_TRUE(waitFor([&] { return last() == 3; }, 5000)) << last();
  serverWrite("Device1.Counter", ua::Variant::int32(102), ua::status::Good);
  // Long enough for more than two publishing intervals of 1,000 ms, so 102 has had time to arrive
  // and be held back.
  waitFor([] { return false; }, 2500);
  EXPECT_EQ(last(), 3) << "the first source supplies again";
}

TEST_F(OpcLive, WritesWithAndWithoutAStatusCodeAreReadBack) {
  struct Case {
    const char* node;
    Variant value;
    std::uint8_t quality;
    ua::Variant expected;
    ua::StatusCode status;
  };
  // The quality byte becomes the severity of the UA status: 192 gives Good (0), 64 Uncertain
  // (0x40000000), 0 Bad (0x80000000). Values also change type to suit the node, such as r8 -17 to
  // Int32. 37.25 is exact in a float, so comparing it with a double is sound.
  const Case cases[] = {
      {"Device1.Setpoint", Variant::r4(37.25f), 192, ua::Variant::doubleValue(37.25), 0},
      {"Device1.Counter", Variant::r8(-17), 64, ua::Variant::int32(-17), 0x40000000u},
      {"Device1.Name", Variant::text(QStringLiteral("Pump 2")), 192,
       ua::Variant::string(QStringLiteral("Pump 2")), 0},
      {"Device1.Running", Variant::boolean(true), 0, ua::Variant::boolean(true), 0x80000000u},
  };
  std::vector<OpcComponent> components;
  for (const Case& c : cases)
    components.push_back(component(8, QStringLiteral("ns=1;s=") + c.node));
  start(components);
  // Once the items are known (their first values arrived) the requests are made.
  ASSERT_TRUE(waitFor([&] { return sink_.received.size() >= std::size(cases); }, 5000));
  for (const Case& c : cases)
    client_->requestWrite({c.value, c.quality, kServer, QStringLiteral("ns=1;s=") + c.node, host_});
  for (const Case& c : cases) {
    // Declared outside the condition so that the status checked below comes from the same read as
    // the matching value.
    ua::DataValue v;
    EXPECT_TRUE(waitFor(
        [&] {
          v = serverRead(c.node);
          return v.value == c.expected;
        },
        3000))
        << c.node;
    EXPECT_EQ(v.status, c.status) << c.node;
  }
}

TEST_F(OpcLive, AKilledServerIsReconnectedAndItsHeldValuesWrittenAgain) {
  start({component(9, "ns=1;s=Device1.Temperature"), component(10, "ns=1;s=Device1.Setpoint")});
  ASSERT_TRUE(waitFor([&] { return !sink_.of(9).empty() && !sink_.of(10).empty(); }, 5000));
  client_->requestWrite({Variant::r4(11.5f), 192, kServer, "ns=1;s=Device1.Setpoint", host_});
  ASSERT_TRUE(waitFor(
      [&] { return serverRead("Device1.Setpoint").value == ua::Variant::doubleValue(11.5); },
      3000));
  ASSERT_TRUE(TestPeer::kill());
  const QString unreachable = "Хост " + host_ + " недоступен (0x1)";
  EXPECT_TRUE(waitFor([&] { return journalCount(unreachable, 1, 0xC0020008) == 1; }, 5000));
  // Its single source is delivered whatever the quality: the component learns the value is stale.
  EXPECT_TRUE(waitFor([&] { return sink_.of(9).back().quality == 64; }, 2000));
  // Deliveries so far, the stale one included. The wait after the restart asks for more than two
  // beyond these, so old values cannot satisfy it.
  const size_t before = sink_.of(9).size();
  ASSERT_TRUE(TestPeer::startAgain()) << TestPeer::whyNotRunning().toStdString();
  EXPECT_TRUE(
      waitFor([&] { return journalHas("Переинициализация подключения OPC@" + host_); }, 8000));
  EXPECT_TRUE(waitFor(
      [&] { return sink_.of(9).size() > before + 2 && sink_.of(9).back().quality == 192; }, 5000));
  // The restarted server starts from its defaults: the value the component set is written again.
  ua_.disconnect();
  // The session opened in SetUp belonged to the killed process, so serverRead needs a new
  // connection.
  ASSERT_EQ(ua_.connect(TestPeer::url()), ua::status::Good);
  EXPECT_TRUE(waitFor(
      [&] { return serverRead("Device1.Setpoint").value == ua::Variant::doubleValue(11.5); },
      3000));
  // Still one report after the whole outage, although the health checks ran about every 200 ms.
  EXPECT_EQ(journalCount(unreachable), 1);
}

TEST_F(OpcLive, AStopLeavesTheGoodbyesToAClosingThreadAndTheNextStartWaitsForThem) {
  WorkerOptions options = fastOptions();
  options.stopGraceMs = 4000;
  options.client.requestTimeoutMs = 5000;
  start({component(14, "ns=1;s=Device1.Temperature")}, options);
  ASSERT_TRUE(waitFor([&] { return !sink_.of(14).empty(); }, 8000));
  // A server that has stopped answering: closing its session waits out the grace period.
  ASSERT_EQ(::kill(static_cast<pid_t>(TestPeer::pid()), SIGSTOP), 0);
  QElapsedTimer t;
  t.start();
  client_->stop(sink_);
  // Measured while the server is still suspended. The server is resumed before any check, so the
  // second start and later tests find it answering.
  const qint64 stopMs = t.elapsed();
  ::kill(static_cast<pid_t>(TestPeer::pid()), SIGCONT);
  // The user-interface thread does not sit it out.
  EXPECT_LT(stopMs, 500);
  EXPECT_FALSE(client_->running());
  // A new start takes the table once the closing workers have let go of it.
  client_->start(
      {component(14, "ns=1;s=Device1.Temperature")},
      [this](int level, std::uint32_t code, const QString& text) {
        journal_.push_back({level, code, text});
      },
      [] {}, sink_);
  EXPECT_TRUE(client_->running());
  // One line per start, since journal_ still holds the first.
  EXPECT_EQ(journalCount("Запускаю поток OPC для " + host_), 2);
  EXPECT_TRUE(waitFor([&] { return sink_.of(14).size() >= 2; }, 8000));
}

TEST(OpcHosts, AnUnreachableHostIsReportedOnceUntilItWasReachableInBetween) {
  // Opened only to obtain a free port number, then closed so that connections to it are refused.
  SilentListener listener;
  const std::uint16_t port = listener.port();
  listener.close();  // nothing listens: unreachable
  OpcClient client(fastOptions());
  std::vector<JournalLine> journal;
  RecordingSink sink;
  const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
  client.start(
      {{11, host, kServer, "ns=1;s=Device1.Fixed", false}},
      [&](int level, std::uint32_t code, const QString& text) {
        journal.push_back({level, code, text});
      },
      [] {}, sink);
  // Counts over the whole journal, so the expected results run 1, 1, 2: the report is not repeated
  // while the host stays unreachable, and a reachable spell in between allows a second one.
  auto reports = [&] {
    client.deliverArrived(sink);
    int n = 0;
    for (const JournalLine& l : journal)
      if (l.text == "Хост " + host + " недоступен (0x1)" && l.level == 1 && l.code == 0xC0020008)
        ++n;
    return n;
  };
  QThread::msleep(1500);  // several health checks
  EXPECT_EQ(reports(), 1);
  ASSERT_FALSE(sink.received.empty());
  EXPECT_EQ(sink.received.back().quality, 64);
  listener.open(port);  // reachable (though no OPC server answers)
  QThread::msleep(2500);
  EXPECT_EQ(reports(), 1);
  listener.close();
  QThread::msleep(2500);
  EXPECT_EQ(reports(), 2);
  client.stop(sink);
}

TEST(OpcHosts, ASilentServerNeitherHangsTheWorkerNorItsStop) {
  SilentListener listener;  // accepts, never answers
  OpcClient client;         // the program's own timeouts
  std::vector<JournalLine> journal;
  RecordingSink sink;
  client.start(
      {{12, listener.host(), kServer, "ns=1;s=Device1.Fixed", false}},
      [&](int level, std::uint32_t code, const QString& text) {
        journal.push_back({level, code, text});
      },
      [] {}, sink);
  QElapsedTimer t;
  t.start();
  bool reported = false;
  while (!reported && t.elapsed() < 8000) {
    client.deliverArrived(sink);
    for (const JournalLine& l : journal)
      reported =
          reported || (l.text.startsWith("Не могу создать объект OpcEnum@" + listener.host()) &&
                       l.text.contains("BadTimeout") && l.level == 1 && l.code == 0xC002000C);
    QThread::msleep(20);
  }
  EXPECT_TRUE(reported) << "the discovery times out and says so";
  // Stopped while it waits on the silent server again (the next health check).
  QThread::msleep(5200);
  // The 5.2 s pause exceeds the default interval of about 5 s between checks, so the stop is meant
  // to fall while the worker waits for an answer.
  t.restart();
  client.stop(sink);
  EXPECT_LT(t.elapsed(), 1000);
}

}  // namespace
}  // namespace opc

// The variable exists for its initializer, which registers the peer before main() runs the tests.
// GoogleTest owns the object and deletes it, so do not delete it here.
static ::testing::Environment* const g_peer = ::testing::AddGlobalTestEnvironment(new TestPeer);
