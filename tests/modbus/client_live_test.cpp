// The Modbus client against a real, independent server (pymodbus): every data type and word
// order read and written, combined reads, exceptions, a server that goes away and comes back,
// and a slow one.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <modbus/modbus.h>

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <map>

#include "modbus/client.h"
#include "modbus/pollcycle.h"
#include "modbus/quality.h"
#include "testserver.h"

namespace {

// A loopback port that was free a moment ago, with nothing listening on it now.
int closedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

using namespace modbus;

struct Heard {
  std::map<int, std::vector<Reading>> values;  // by subscriber
  std::vector<QString> journal;
};

// A client delivering on request, and a record of what its sinks heard.
class Live : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_MODBUS_SERVER();
    ASSERT_TRUE(server.start());
  }
  ClientOptions fastOptions() {
    ClientOptions o;
    o.connection.timeouts = Timeouts{300, 300, 200};
    o.connection.minBackoffMs = 50;
    o.connection.maxBackoffMs = 400;
    return o;
  }
  Endpoint endpoint(int unit = 1) {
    return Endpoint{QStringLiteral("127.0.0.1"), server.port(), unit};
  }
  Sink sink(int* idOut) {
    return Sink{[this, idOut](double v, int q) {
                  heard.values[*idOut].push_back({v, q});
                },
                [this](int, const QString& t) { heard.journal.push_back(t); }};
  }
  // Delivers until `done` or the time is up.
  bool pump(Client& c, const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      c.deliver();
      if (done()) return true;
      QThread::msleep(5);
    }
    return false;
  }
  int reader(Client& c, const Point& p, int period = 50, Endpoint e = {}) {
    ids.push_back(std::make_unique<int>(-1));
    int* id = ids.back().get();
    *id = c.addReader(e.host.isEmpty() ? endpoint() : e, p, period, sink(id));
    return *id;
  }
  bool lastIs(int id, int q) {
    auto it = heard.values.find(id);
    return it != heard.values.end() && !it->second.empty() && it->second.back().quality == q;
  }

  ModbusTestServer server;
  Heard heard;
  std::vector<std::unique_ptr<int>> ids;
};

Point hr(int address, DataType t, WordOrder o = WordOrder::ABCD) {
  Point p;
  p.address = address;
  p.type = t;
  p.order = o;
  return p;
}

TEST_F(Live, ReadsEveryDataTypeAndWordOrderAndTable) {
  Client client(fastOptions());
  Point ir;
  ir.table = Table::InputRegisters;
  ir.address = 5;
  Point coil;
  coil.table = Table::Coils;
  coil.address = 7;
  Point di;
  di.table = Table::DiscreteInputs;
  di.address = 3;
  Point scaled = hr(10, DataType::Int16);
  scaled.scale = 0.5;
  scaled.offset = 10;
  const std::pair<Point, double> cases[] = {
      {hr(10, DataType::Int16), -5},
      {hr(10, DataType::UInt16), 65531},
      {hr(20, DataType::Float32, WordOrder::ABCD), 1.5},
      {hr(22, DataType::Float32, WordOrder::CDAB), 1.5},
      {hr(24, DataType::Float32, WordOrder::BADC), 1.5},
      {hr(26, DataType::Float32, WordOrder::DCBA), 1.5},
      {hr(30, DataType::Int32, WordOrder::ABCD), -100000},
      {hr(36, DataType::Int32, WordOrder::CDAB), -100000},
      {hr(34, DataType::UInt32, WordOrder::ABCD), 0x12345678},
      {hr(32, DataType::UInt32, WordOrder::CDAB), 0x12345678},
      {ir, 777},
      {coil, 1},
      {di, 1},
      {scaled, 7.5},
  };
  std::vector<int> subscribers;
  for (const auto& c : cases) subscribers.push_back(reader(client, c.first));
  EXPECT_EQ(client.connectionCount(), 1u);  // one device, one connection
  ASSERT_TRUE(pump(client, [&] {
    for (int id : subscribers)
      if (!lastIs(id, quality::kGood)) return false;
    return true;
  })) << "not every value arrived";
  for (std::size_t i = 0; i < subscribers.size(); ++i)
    EXPECT_EQ(heard.values[subscribers[i]].back().value, cases[i].second) << i;
  EXPECT_TRUE(heard.journal.empty());
}

TEST_F(Live, WritesEveryDataTypeAndWordOrderAsTheServerStoresThem) {
  Client client(fastOptions());
  int id = -1;
  id = client.addWriter(endpoint(), sink(&id));
  ASSERT_GE(id, 0);
  struct W {
    Point p;
    double value;
    bool multiple;
    std::vector<std::uint16_t> words;
  };
  Point coil;
  coil.table = Table::Coils;
  coil.address = 300;
  const W writes[] = {
      {hr(400, DataType::Int16), -5, false, {0xFFFB}},
      {hr(401, DataType::UInt16), 65000, true, {65000}},
      {hr(402, DataType::Float32, WordOrder::ABCD), 1.5, false, {0x3FC0, 0}},
      {hr(404, DataType::Float32, WordOrder::CDAB), 1.5, false, {0, 0x3FC0}},
      {hr(406, DataType::Float32, WordOrder::BADC), 1.5, true, {0xC03F, 0}},
      {hr(408, DataType::Float32, WordOrder::DCBA), 1.5, true, {0, 0xC03F}},
      {hr(410, DataType::Int32, WordOrder::ABCD), -100000, false, {0xFFFE, 0x7960}},
      {hr(412, DataType::UInt32, WordOrder::CDAB), 0x12345678, false, {0x5678, 0x1234}},
  };
  for (const W& w : writes) client.write(id, w.p, w.value, w.multiple);
  client.write(id, coil, 1, false);
  Point coil2 = coil;
  coil2.address = 301;
  client.write(id, coil2, 1, true);
  client.write(id, hr(414, DataType::UInt16), 70000, false);  // cannot be held: not written
  const std::size_t expected = std::size(writes) + 3;
  ASSERT_TRUE(pump(client, [&] { return heard.values[id].size() == expected; }));
  int refused = 0;
  for (const Reading& r : heard.values[id]) {
    if (r.quality == quality::kOutOfRange)
      ++refused;
    else
      EXPECT_EQ(r.quality, quality::kGood);
  }
  EXPECT_EQ(refused, 1);

  // The registers as the server holds them, read by libmodbus itself, not through our codec.
  modbus_t* raw = modbus_new_tcp("127.0.0.1", server.port());
  ASSERT_NE(raw, nullptr);
  modbus_set_slave(raw, 1);
  ASSERT_EQ(modbus_connect(raw), 0);
  for (const W& w : writes) {
    std::uint16_t got[2] = {0, 0};
    ASSERT_EQ(modbus_read_registers(raw, w.p.address, static_cast<int>(w.words.size()), got),
              static_cast<int>(w.words.size()));
    for (std::size_t i = 0; i < w.words.size(); ++i)
      EXPECT_EQ(got[i], w.words[i]) << w.p.address << "+" << i;
  }
  std::uint8_t bits[2] = {0, 0};
  ASSERT_EQ(modbus_read_bits(raw, 300, 2, bits), 2);
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[1], 1);
  std::uint16_t untouched = 1;
  ASSERT_EQ(modbus_read_registers(raw, 414, 1, &untouched), 1);
  EXPECT_EQ(untouched, 0);
  modbus_close(raw);
  modbus_free(raw);
}

TEST_F(Live, CombinesReadsAndConfinesAnIllegalAddressToItsOwnValue) {
  DeviceSession session(endpoint(), Timeouts{});
  std::vector<Point> points;
  for (int a = 100; a < 200; ++a) points.push_back(hr(a, DataType::UInt16));
  CycleStats stats;
  std::vector<Reading> r = readPoints(session, points, true, &stats);
  EXPECT_EQ(stats.requests, 1);
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].quality, quality::kGood);
    EXPECT_EQ(r[i].value, 100 + static_cast<double>(i));
  }
  CycleStats naive;
  readPoints(session, points, false, &naive);
  EXPECT_EQ(naive.requests, 100);

  // 998, 999 and 1000 join one block, which the server refuses; read again one by one, only
  // 1000 (past the server's table) carries the exception.
  points = {hr(998, DataType::UInt16), hr(999, DataType::UInt16), hr(1000, DataType::UInt16),
            hr(0, DataType::UInt16)};
  stats = {};
  r = readPoints(session, points, true, &stats);
  EXPECT_EQ(r[0].quality, quality::kGood);
  EXPECT_EQ(r[1].quality, quality::kGood);
  EXPECT_EQ(r[2].quality, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
  EXPECT_EQ(r[3].quality, quality::kGood);
  EXPECT_EQ(r[3].value, 1234);
  EXPECT_EQ(stats.requests, 5);      // 0; the block; 998, 999, 1000
  EXPECT_TRUE(session.connected());  // an exception is an answer: the connection stays
}

TEST_F(Live, AnIllegalAddressReportsItsExceptionOnceThroughTheClient) {
  Client client(fastOptions());
  const int bad = reader(client, hr(5000, DataType::UInt16), 20);
  const int good = reader(client, hr(0, DataType::UInt16), 20);
  ASSERT_TRUE(pump(client, [&] { return lastIs(bad, 2) && heard.values[good].size() >= 5; }));
  EXPECT_EQ(heard.values[bad].size(), 1u);  // a fault goes once, until it changes
  EXPECT_EQ(heard.values[good].back().value, 1234);
  EXPECT_TRUE(heard.journal.empty());  // the device answered: no outage
}

TEST_F(Live, AServerThatStopsAndComesBackIsJournalledOncePerOutage) {
  Client client(fastOptions());
  const int id = reader(client, hr(0, DataType::UInt16), 20);
  const int other = reader(client, hr(10, DataType::Int16), 20);
  ASSERT_TRUE(pump(client, [&] { return lastIs(id, quality::kGood); }));
  const int port = server.port();
  server.kill();
  ASSERT_TRUE(pump(client, [&] {
    return lastIs(id, quality::kNoConnection) && lastIs(other, quality::kNoConnection);
  }));
  // Several reconnection attempts go by while it is away.
  QElapsedTimer away;
  away.start();
  pump(
      client, [] { return false; }, 1000);
  const std::size_t faults = heard.values[id].size();
  ASSERT_TRUE(server.start(port));
  ASSERT_TRUE(pump(
      client, [&] { return lastIs(id, quality::kGood); }, 5000))
      << "no value after the server came back";
  // The backoff is bounded: back within its longest pause and a connect after the restart.
  EXPECT_LT(away.elapsed(), 1000 + 2000);
  EXPECT_EQ(heard.values[id][faults - 1].quality, quality::kNoConnection);
  EXPECT_EQ(std::count_if(heard.values[id].begin(), heard.values[id].end(),
                          [](const Reading& r) { return r.quality == quality::kNoConnection; }),
            1);
  ASSERT_EQ(heard.journal.size(), 2u) << heard.journal.size();
  EXPECT_TRUE(
      heard.journal[0].startsWith(QStringLiteral("Modbus: нет связи с 127.0.0.1:%1/1").arg(port)))
      << heard.journal[0].toStdString();
  EXPECT_EQ(heard.journal[1],
            QStringLiteral("Modbus: связь с 127.0.0.1:%1/1 восстановлена").arg(port));
}

TEST_F(Live, AWriteMadeWhileTheServerIsAwayLandsWhenItComesBack) {
  Client client(fastOptions());
  int id = -1;
  id = client.addWriter(endpoint(), sink(&id));
  const int port = server.port();
  server.kill();
  client.write(id, hr(450, DataType::UInt16), 111, false);
  client.write(id, hr(450, DataType::UInt16), 321, false);  // replaces the waiting one
  ASSERT_TRUE(pump(client, [&] { return lastIs(id, quality::kNoConnection); }));
  pump(
      client, [] { return false; }, 600);  // a few attempts while it is away
  EXPECT_EQ(heard.values[id].size(), 1u);  // the failure is told once
  ASSERT_TRUE(server.start(port));
  ASSERT_TRUE(pump(client, [&] { return lastIs(id, quality::kGood); }));
  EXPECT_EQ(heard.values[id].size(), 2u);

  modbus_t* raw = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(raw, nullptr);
  modbus_set_slave(raw, 1);
  ASSERT_EQ(modbus_connect(raw), 0);
  std::uint16_t word = 0;
  EXPECT_EQ(modbus_read_registers(raw, 450, 1, &word), 1);
  EXPECT_EQ(word, 321);
  modbus_close(raw);
  modbus_free(raw);
}

TEST_F(Live, ASlowServerTimesOutWithinTheBoundAndStoppingDoesNotHang) {
  server.kill();
  ASSERT_TRUE(server.start(0, 2000));
  QElapsedTimer t;
  t.start();
  {
    Client client(fastOptions());  // 300 ms response timeout
    const int id = reader(client, hr(0, DataType::UInt16), 50);
    ASSERT_TRUE(pump(
        client, [&] { return lastIs(id, quality::kTimeout); }, 3000));
    EXPECT_LT(t.elapsed(), 1500);
    ASSERT_EQ(heard.journal.size(), 1u);
    EXPECT_TRUE(heard.journal[0].contains(QStringLiteral("нет ответа")));
    // Leaving never waits for the thread, which is inside a request now and then.
    const int other = reader(client, hr(1, DataType::UInt16), 50);
    QThread::msleep(100);
    t.restart();
    client.remove(other);
    client.remove(id);
    EXPECT_LT(t.elapsed(), 50);
    t.restart();
  }
  // The client's end waits for its thread, which waits at most one response timeout.
  EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(Live, AnUnreachableHostIsReportedWithinTheConnectTimeout) {
  Client client(fastOptions());  // 300 ms to connect
  QElapsedTimer t;
  t.start();
  // A loopback port where nothing listens (tests send nothing beyond this machine): the connect
  // is refused at once, or runs into its timeout.
  const int port = closedLoopbackPort();
  ASSERT_GT(port, 0);
  const int id =
      reader(client, hr(0, DataType::UInt16), 50, Endpoint{QStringLiteral("127.0.0.1"), port, 1});
  ASSERT_TRUE(pump(
      client, [&] { return lastIs(id, quality::kTimeout) || lastIs(id, quality::kNoConnection); }));
  EXPECT_LT(t.elapsed(), 1500);
  EXPECT_EQ(heard.journal.size(), 1u);
}

TEST_F(Live, OneConnectionPerHostAndUnitEndingWithItsLastSubscriber) {
  Client client(fastOptions());
  const int a = reader(client, hr(0, DataType::UInt16));
  reader(client, hr(1, DataType::UInt16));
  EXPECT_EQ(client.connectionCount(), 1u);
  const int otherUnit = reader(client, hr(0, DataType::UInt16), 50, endpoint(2));
  EXPECT_EQ(client.connectionCount(), 2u);
  // Unit 2 does not exist on the server: it answers nothing, which is a timeout.
  ASSERT_TRUE(pump(
      client, [&] { return lastIs(a, quality::kGood) && lastIs(otherUnit, quality::kTimeout); }));
  client.remove(otherUnit);
  EXPECT_EQ(client.connectionCount(), 1u);
  int none = -1;
  EXPECT_EQ(client.addReader(Endpoint{QString(), 502, 1}, hr(0, DataType::UInt16), 50, sink(&none)),
            -1);
  EXPECT_EQ(heard.journal.size(), 2u);  // unit 2's outage, and the missing host

  // With every subscriber gone and their threads ended, the client's tables start again, so
  // run after run does not grow them.
  client.remove(a);
  client.remove(*ids[1]);
  EXPECT_EQ(client.connectionCount(), 0u);
  QThread::msleep(500);  // the threads end within a response timeout (300 ms)
  EXPECT_EQ(reader(client, hr(0, DataType::UInt16)), 0);
}

}  // namespace
