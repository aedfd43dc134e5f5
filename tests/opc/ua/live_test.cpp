// Against the real server on loopback (node-opcua, see testpeer.h): reads, writes with and
// without a status code, browse paths, browsing, discovery, chunking both ways, token renewal and
// a subscription delivering the changing temperature.

#include <gtest/gtest.h>

#include <signal.h>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>

#include "opc/ua/client.h"
#include "testpeer.h"

namespace opc::ua {
namespace {

// The tests rely on these two as opposites: the temperature keeps changing, while the other node
// holds 42 and refuses writes.
const NodeId kTemperature = NodeId::stringId(1, "Device1.Temperature");
const NodeId kFixed = NodeId::stringId(1, "Device1.Fixed");

// With STENDOR_OPCUA_CAPTURE set to a folder, each client's received bytes are saved there:
// the seeds of the decoder's fuzz corpus.
void captureInto(Client& client, const char* name) {
  const QString dir = qEnvironmentVariable("STENDOR_OPCUA_CAPTURE");
  if (dir.isEmpty()) return;
  // Named after the test, so a repeated run overwrites its own seed. The tap's copy of the shared
  // pointer keeps the file open after this function returns.
  auto file = std::make_shared<QFile>(dir + "/seed-" + name + ".bin");
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  client.channel().setReceiveTap([file](const char* data, size_t size) {
    file->write(data, static_cast<qint64>(size));
    // Flushed on each receipt, so the bytes are in the file even if the test later crashes.
    file->flush();
  });
}

// Gives each test its own connected client, and so its own session and channel. The server behind
// it is shared by the whole binary, so values a test writes are still there for the next one.
class UaLive : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_PEER();
    client_ = std::make_unique<Client>(options());
    // The tap goes in before the connect, so the capture also holds the server's first answers.
    captureInto(*client_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(client_->connect(TestPeer::url()), status::Good);
  }
  // Derived fixtures override this to change timeouts, buffers or the token lifetime. SetUp calls
  // it rather than a constructor, where the override would not be reached yet.
  virtual ClientOptions options() { return {}; }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
  // therefore goes on and, with nothing received, yields a default DataValue instead of taking the
  // front of an empty vector.
  DataValue readOne(const NodeId& node) {
    std::vector<DataValue> values;
    EXPECT_EQ(client_->read({ReadValueId{node}}, values), status::Good);
    return values.empty() ? DataValue() : values.front();
  }

  std::unique_ptr<Client> client_;
};

TEST_F(UaLive, ReadsTemperatureFixedAndServerState) {
  std::vector<DataValue> values;
  ASSERT_EQ(client_->read({ReadValueId{kTemperature}, ReadValueId{kFixed},
                           ReadValueId{NodeId::numericId(0, nodes::ServerStatusState)}},
                          values),
            status::Good);
  // An assertion, since the lines below index the vector.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].value.type, BuiltinType::Double);
  double t = 0;
  EXPECT_TRUE(values[0].value.toDouble(t));
  EXPECT_GE(t, 14.9);
  EXPECT_LE(t, 25.1);
  EXPECT_EQ(values[1].value, Variant::int32(42));
  // 192 (0xC0) is the classic OPC DA quality for good.
  EXPECT_EQ(daQuality(values[1].status), 192);
  EXPECT_EQ(values[2].value, Variant::int32(0));  // ServerState Running
  EXPECT_NE(values[0].sourceTimestamp, 0);
}

TEST_F(UaLive, WritesAndReadsBackWithAndWithoutStatus) {
  // The same four nodes are written twice, first without and then with a status. Each node's two
  // values differ, so the second read cannot pass on what the first round left behind. The
  // Cyrillic name also takes non-ASCII text through both directions.
  struct Case {
    const char* node;
    Variant value;
    bool withStatus;
  };
  const Case cases[] = {
      {"Device1.Setpoint", Variant::doubleValue(37.25), false},
      {"Device1.Counter", Variant::int32(-12345), false},
      {"Device1.Name", Variant::string(QString::fromUtf8("Насос B")), false},
      {"Device1.Running", Variant::boolean(true), false},
      {"Device1.Setpoint", Variant::doubleValue(12.5), true},
      {"Device1.Counter", Variant::int32(7), true},
      {"Device1.Name", Variant::string("Pump C"), true},
      {"Device1.Running", Variant::boolean(false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + (c.withStatus ? " with status" : ""));
    WriteValue w;
    w.nodeId = NodeId::stringId(1, c.node);
    w.value.mask = DataValue::HasValue;
    w.value.value = c.value;
    if (c.withStatus) {
      // A written status code, even an uncertain one, is stored and read back.
      w.value.mask |= DataValue::HasStatus;
      // The top two bits of a status code are its severity, here 01. The DA quality keeps the same
      // pair in bits 6 and 7, so 0x40000000 reads back as 0x40 = 64, against 192 for a write
      // without a status.
      w.value.status = 0x40000000;  // Uncertain
    }
    std::vector<StatusCode> results;
    ASSERT_EQ(client_->write({w}, results), status::Good);
    // Two levels of result: the call's own status says the service ran, and this vector says what
    // became of the single item.
    EXPECT_EQ(results, std::vector<StatusCode>{status::Good});
    const DataValue back = readOne(w.nodeId);
    EXPECT_TRUE(back.value == c.value) << back.value.toText().toStdString();
    EXPECT_EQ(daQuality(back.status), c.withStatus ? 64 : 192);
  }
  // Restore a good status for the tests after this one.
  WriteValue good;
  good.nodeId = NodeId::stringId(1, "Device1.Counter");
  good.value.mask = DataValue::HasValue | DataValue::HasStatus;
  good.value.value = Variant::int32(0);
  std::vector<StatusCode> ignored;
  client_->write({good}, ignored);
}

// The call as a whole succeeds although both items are refused; the refusals are in the results,
// in the order of the request. The last read shows that the refused write left the value at 42.
TEST_F(UaLive, RefusedWritesComeBackPerItem) {
  WriteValue fixed;
  fixed.nodeId = kFixed;
  fixed.value.mask = DataValue::HasValue;
  fixed.value.value = Variant::int32(1);
  WriteValue wrongType;
  wrongType.nodeId = NodeId::stringId(1, "Device1.Setpoint");
  wrongType.value.mask = DataValue::HasValue;
  wrongType.value.value = Variant::floatValue(1.0f);  // the node is Double: no conversion
  std::vector<StatusCode> results;
  ASSERT_EQ(client_->write({fixed, wrongType}, results), status::Good);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(isBad(results[0]));
  EXPECT_EQ(results[1], status::BadTypeMismatch);
  EXPECT_EQ(readOne(kFixed).value, Variant::int32(42));
}

// More nodes than the server takes in one call go in parts of its operation limits, read at
// the connect (uneven parts: 7 000 with a limit of 3 000).
TEST(UaLiveLimits, ReadsWritesAndSubscriptionsBeyondTheServersLimitsGoInParts) {
  // The limits are read during the connect, so the server has to be restarted with them before a
  // client exists. That is why this test does without the UaLive fixture, whose SetUp connects
  // first.
  ASSERT_TRUE(TestPeer::restartWith({"OPCUA_ITEMS=7000", "OPCUA_OPERATION_LIMIT=3000"}))
      << TestPeer::whyNotRunning().toStdString();
  Client client;
  ASSERT_EQ(client.connect(TestPeer::url()), status::Good);
  EXPECT_EQ(client.operationLimits().maxNodesPerRead, 3000u);
  EXPECT_EQ(client.operationLimits().maxNodesPerWrite, 3000u);
  EXPECT_EQ(client.operationLimits().maxMonitoredItemsPerCall, 3000u);
  constexpr int kItems = 7000;
  std::vector<ReadValueId> nodes;
  std::vector<MonitoredItemCreateRequest> items;
  for (int i = 0; i < kItems; ++i) {
    // Item i holds the value i, so a value found at the wrong index would show that the parts were
    // joined in the wrong order.
    nodes.push_back({NodeId::stringId(1, "Device1.Item" + QByteArray::number(i))});
    MonitoredItemCreateRequest item;
    item.itemToMonitor = nodes.back();
    item.clientHandle = static_cast<std::uint32_t>(i);
    items.push_back(item);
  }
  std::vector<DataValue> values;
  ASSERT_EQ(client.read(nodes, values), status::Good);
  ASSERT_EQ(values.size(), nodes.size());
  // With parts of 3 000, 3 000 and 1 000, the last index lies in the third and shortest part.
  EXPECT_EQ(values[6999].value, Variant::doubleValue(6999));
  // Written with the read-only variables' refusals, one per node.
  std::vector<WriteValue> writes(kItems);
  for (int i = 0; i < kItems; ++i) {
    writes[static_cast<size_t>(i)].nodeId = nodes[static_cast<size_t>(i)].nodeId;
    writes[static_cast<size_t>(i)].value.mask = DataValue::HasValue;
    writes[static_cast<size_t>(i)].value.value = Variant::doubleValue(1);
  }
  std::vector<StatusCode> written;
  ASSERT_EQ(client.write(writes, written), status::Good);
  ASSERT_EQ(written.size(), writes.size());
  // Compares a result of the last part with one of the first: every part has to be sent and its
  // refusals put in their place.
  EXPECT_EQ(written[6999], written[0]);
  EXPECT_TRUE(isBad(written[0]));  // BadNotWritable, not BadTooManyOperations for a whole part
  EXPECT_NE(written[0], status::BadTooManyOperations);

  CreateSubscriptionResponse subscription;
  ASSERT_EQ(client.createSubscription({}, subscription), status::Good);
  std::vector<MonitoredItemCreateResult> created;
  ASSERT_EQ(client.createMonitoredItems(subscription.subscriptionId, items, created), status::Good);
  ASSERT_EQ(created.size(), items.size());
  EXPECT_TRUE(std::all_of(created.begin(), created.end(),
                          [](const auto& r) { return isGood(r.statusCode); }));

  // A server that takes two nodes a call refuses the read of the three limits at once: they are
  // read one by one.
  ASSERT_TRUE(TestPeer::restartWith({"OPCUA_ITEMS=5", "OPCUA_OPERATION_LIMIT=2"}));
  // A new client, because the restart ended the server process that the first one was connected
  // to, and limits are learned at the connect.
  Client small;
  ASSERT_EQ(small.connect(TestPeer::url()), status::Good);
  EXPECT_EQ(small.operationLimits().maxNodesPerRead, 2u);
  EXPECT_EQ(small.operationLimits().maxMonitoredItemsPerCall, 2u);
  // The list still names 7 000 items and this server has only Item0 to Item4. Five nodes at two a
  // call make parts of 2, 2 and 1, so values[4] comes from the odd one at the end.
  nodes.resize(5);
  ASSERT_EQ(small.read(nodes, values), status::Good);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[4].value, Variant::doubleValue(4));
  // The later tests of this process get the usual server.
  EXPECT_TRUE(TestPeer::restartWith({}));
}

// An item's text can be a path of browse names, each with its namespace index before the colon, or
// a node id in its usual text form. Both forms must end in the same ids the other tests use
// directly.
TEST_F(UaLive, ResolvesItemsByNodeIdAndBrowsePath) {
  NodeId node;
  EXPECT_EQ(client_->resolveItem("1:Device1/1:Temperature", node), status::Good);
  EXPECT_EQ(node, kTemperature);
  EXPECT_EQ(client_->resolveItem("ns=1;s=Device1.Fixed", node), status::Good);
  EXPECT_EQ(node, kFixed);
  EXPECT_EQ(client_->resolveItem("1:Device1/1:NoSuchItem", node), status::BadNoMatch);
  // Browse names without their namespace do not match on this server.
  EXPECT_TRUE(isBad(client_->resolveItem("Device1/Temperature", node)));
}

TEST_F(UaLive, BrowsesDeviceWithContinuation) {
  BrowseDescription device;
  device.nodeId = NodeId::stringId(1, "Device1");
  std::vector<BrowseResult> results;
  // At most two references a call, so the six names checked below cannot arrive without
  // continuation points.
  ASSERT_EQ(client_->browse({device}, results, 2), status::Good);
  QStringList names;
  // The cap keeps a server that never stops handing out continuation points from looping the test
  // forever. Ten rounds of two leave room for 20 references; if the names are not complete by
  // then, the checks below fail.
  for (int rounds = 0; rounds < 10; ++rounds) {
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(isGood(results[0].statusCode));
    for (const ReferenceDescription& r : results[0].references)
      names << QString::fromUtf8(r.browseName.name);
    if (results[0].continuationPoint.isEmpty()) break;
    // Copied out first, because browseNext fills the same results vector the point lives in.
    const QByteArray cp = results[0].continuationPoint;
    ASSERT_EQ(client_->browseNext({cp}, false, results), status::Good);
  }
  for (const char* n : {"Temperature", "Setpoint", "Counter", "Name", "Running", "Fixed"})
    EXPECT_TRUE(names.contains(n)) << n << " in " << names.join(',').toStdString();
}

TEST_F(UaLive, DiscoveryFindsTheServerAndItsEndpoint) {
  std::vector<ApplicationDescription> servers;
  ASSERT_EQ(client_->findServers(TestPeer::url(), servers), status::Good);
  ASSERT_FALSE(servers.empty());
  EXPECT_EQ(servers[0].applicationUri, QByteArray("urn:stendor:testpeer"));
  std::vector<EndpointDescription> endpoints;
  ASSERT_EQ(client_->getEndpoints(TestPeer::url(), endpoints), status::Good);
  // The server may offer secured endpoints as well; one without security is enough. Mode 1 is None
  // in the OPC UA enumeration, and the policy has to say the same.
  bool none = false;
  for (const EndpointDescription& e : endpoints)
    none |= e.securityMode == 1 && e.securityPolicyUri == kSecurityPolicyNone;
  EXPECT_TRUE(none);
}

TEST_F(UaLive, SubscriptionDeliversTemperatureChanges) {
  CreateSubscriptionRequest request;  // 1000 ms publishing interval
  CreateSubscriptionResponse subscription;
  ASSERT_EQ(client_->createSubscription(request, subscription), status::Good);
  MonitoredItemCreateRequest item;
  item.itemToMonitor.nodeId = kTemperature;
  // The server sends this handle back with every notification, which is how a value finds its
  // item. An unusual number tells it from a default.
  item.clientHandle = 77;
  std::vector<MonitoredItemCreateResult> created;
  ASSERT_EQ(client_->createMonitoredItems(subscription.subscriptionId, {item}, created),
            status::Good);
  ASSERT_TRUE(isGood(created[0].statusCode));
  std::vector<double> seen;
  std::uint32_t lastSequence = 0;
  // Ends at three different values, or after 40 waits of 500 ms, some 20 s, so a subscription that
  // delivers nothing fails instead of hanging.
  for (int i = 0; i < 40 && seen.size() < 3; ++i) {
    PublishResponse publish;
    bool received = false;
    ASSERT_EQ(client_->publish(500, publish, received), status::Good);
    // Good without a received message only means that nothing came within the 500 ms. Keep-alives
    // are passed over before the sequence check, since they carry the number of the next message
    // without using it up, and that message would then seem to repeat it.
    if (!received || publish.isKeepAlive()) continue;
    EXPECT_EQ(publish.subscriptionId, subscription.subscriptionId);
    EXPECT_GT(publish.sequenceNumber, lastSequence);
    lastSequence = publish.sequenceNumber;
    for (const MonitoredItemNotification& n : publish.dataChanges) {
      EXPECT_EQ(n.clientHandle, 77u);
      double t = 0;
      EXPECT_TRUE(n.value.value.toDouble(t));
      // Counts changes, not notifications: a value equal to the one before it adds nothing.
      if (seen.empty() || seen.back() != t) seen.push_back(t);
    }
  }
  EXPECT_GE(seen.size(), 3u) << "the temperature changes every 100 ms";
  std::vector<StatusCode> deleted;
  EXPECT_EQ(client_->deleteSubscriptions({subscription.subscriptionId}, deleted), status::Good);
  EXPECT_EQ(deleted, std::vector<StatusCode>{status::Good});
  // The session is still usable after the queued Publish requests were answered.
  EXPECT_EQ(readOne(kFixed).value, Variant::int32(42));
}

TEST_F(UaLive, KeepAlivesArriveAndAreNotAcknowledged) {
  // Fixed never changes: after its first value only keep-alives come, every other interval.
  CreateSubscriptionRequest request;
  request.requestedPublishingInterval = 200;
  // Two intervals of 200 ms ask for a keep-alive about every 400 ms, so the three wanted below
  // take little more than a second.
  request.requestedMaxKeepAliveCount = 2;
  CreateSubscriptionResponse subscription;
  ASSERT_EQ(client_->createSubscription(request, subscription), status::Good);
  MonitoredItemCreateRequest item;
  item.itemToMonitor.nodeId = kFixed;
  item.clientHandle = 1;
  std::vector<MonitoredItemCreateResult> created;
  ASSERT_EQ(client_->createMonitoredItems(subscription.subscriptionId, {item}, created),
            status::Good);
  int values = 0, keepAlives = 0;
  for (int i = 0; i < 40 && keepAlives < 3; ++i) {
    PublishResponse publish;
    bool received = false;
    ASSERT_EQ(client_->publish(500, publish, received), status::Good);
    if (!received) continue;
    // Acknowledging a keep-alive's sequence number would come back as a bad result here.
    for (StatusCode r : publish.results) EXPECT_EQ(r, status::Good);
    if (publish.isKeepAlive()) {
      ++keepAlives;
    } else {
      // Summed over all messages, so a second notification for the unchanged node would be noticed
      // by the check for exactly one.
      values += static_cast<int>(publish.dataChanges.size());
    }
  }
  EXPECT_EQ(values, 1);
  EXPECT_GE(keepAlives, 3);
  std::vector<StatusCode> deleted;
  EXPECT_EQ(client_->deleteSubscriptions({subscription.subscriptionId}, deleted), status::Good);
}

// Subscribes to the temperature and waits for its first data change.
std::uint32_t subscribeTemperature(Client& client) {
  // Returns the id that the callers pass to dataChangeArrives. The 200 ms interval and the
  // keep-alive count of 2 ask for a sign of life every 400 ms, which the time limits of the silent
  // server test build on.
  CreateSubscriptionRequest request;
  request.requestedPublishingInterval = 200;
  request.requestedMaxKeepAliveCount = 2;
  CreateSubscriptionResponse subscription;
  EXPECT_EQ(client.createSubscription(request, subscription), status::Good);
  MonitoredItemCreateRequest item;
  item.itemToMonitor.nodeId = kTemperature;
  std::vector<MonitoredItemCreateResult> created;
  EXPECT_EQ(client.createMonitoredItems(subscription.subscriptionId, {item}, created),
            status::Good);
  return subscription.subscriptionId;
}

// Whether a data change of `subscriptionId` arrives within about two seconds.
bool dataChangeArrives(Client& client, std::uint32_t subscriptionId) {
  // A failed publish ends the wait at once. Empty waits, keep-alives and messages of other
  // subscriptions only use up a round.
  for (int i = 0; i < 10; ++i) {
    PublishResponse publish;
    bool received = false;
    if (client.publish(300, publish, received) != status::Good) return false;
    if (received && !publish.isKeepAlive() && publish.subscriptionId == subscriptionId) return true;
  }
  return false;
}

TEST_F(UaLive, ReconnectKeepsTheSessionAndItsSubscription) {
  const std::uint32_t subscription = subscribeTemperature(*client_);
  // Shows that the subscription delivers before the reconnect, so that a silence afterwards can be
  // blamed on the reconnect.
  ASSERT_TRUE(dataChangeArrives(*client_, subscription));
  // Both ids are copied now, because the reconnect replaces the channel and could replace the
  // session.
  const NodeId session = client_->session().sessionId;
  const std::uint32_t oldChannel = client_->channel().channelId();
  bool sameSession = false;
  ASSERT_EQ(client_->reconnect(sameSession), status::Good);
  EXPECT_TRUE(sameSession);
  EXPECT_EQ(client_->session().sessionId, session);
  // A different channel id proves that a new channel was really opened. The session, and with it
  // the subscription, has to outlive the old one.
  EXPECT_NE(client_->channel().channelId(), oldChannel);
  EXPECT_TRUE(dataChangeArrives(*client_, subscription));
  EXPECT_EQ(readOne(kFixed).value, Variant::int32(42));
}

// The server process stopped: it holds its connections but answers nothing.
class StoppedServer {
 public:
  // SIGSTOP freezes the process but leaves its sockets to the kernel, which still takes in data
  // and completes TCP handshakes. The destructor resumes the server however the scope is left;
  // otherwise the later tests would meet a frozen one.
  StoppedServer() { ::kill(static_cast<pid_t>(TestPeer::pid()), SIGSTOP); }
  ~StoppedServer() { ::kill(static_cast<pid_t>(TestPeer::pid()), SIGCONT); }
};

// Half-second timeouts bring the test's waits down to a few seconds. They also apply to the
// connect in SetUp, which the running server has to answer in that time.
class UaLiveQuickTimeouts : public UaLive {
 protected:
  ClientOptions options() override {
    ClientOptions o;
    o.connectTimeoutMs = 500;
    o.requestTimeoutMs = 500;
    return o;
  }
};

TEST_F(UaLiveQuickTimeouts, ASilentServerHoldsNoCallLong) {
  // Checked before any signal is sent: kill() with pid 0 would stop the test's own process group,
  // and with -1 every process it may signal.
  ASSERT_GT(TestPeer::pid(), 0);
  const std::uint32_t subscription = subscribeTemperature(*client_);
  ASSERT_TRUE(dataChangeArrives(*client_, subscription));
  using namespace std::chrono;
  {
    StoppedServer stopped;
    auto start = steady_clock::now();
    std::vector<DataValue> values;
    EXPECT_EQ(client_->read({ReadValueId{kFixed}}, values), status::BadTimeout);
    // Three times the request timeout, to leave a busy machine some slack.
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1500);
    // Publish calls return within their wait; once the keep-alive time plus a request timeout
    // has passed in silence, they say so.
    StatusCode s = status::Good;
    start = steady_clock::now();
    // With the intervals asked for, the limit is 400 ms of keep-alive time plus the 500 ms request
    // timeout, about 900 ms of silence. That is around five calls of 200 ms; the 20 allowed only
    // bound the loop if the timeout is never reported.
    for (int i = 0; i < 20 && s == status::Good; ++i) {
      PublishResponse publish;
      bool received = false;
      const auto call = steady_clock::now();
      s = client_->publish(200, publish, received);
      EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - call).count(), 700);
      EXPECT_FALSE(received);
    }
    EXPECT_EQ(s, status::BadTimeout);
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 3000);
    // The frozen server's kernel can still complete the TCP handshake, so this connect has to time
    // out on the missing answer, not on a refused connection.
    Client fresh(options());
    start = steady_clock::now();
    EXPECT_TRUE(isBad(fresh.connect(TestPeer::url())));
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1500);
  }
  // Back from its pause the server answers again, on a new channel.
  bool sameSession = false;
  // Whether the old session was still there is left open: a resumed and a new one are equally
  // good, as long as the read after it works.
  ASSERT_EQ(client_->reconnect(sameSession), status::Good);
  EXPECT_EQ(readOne(kFixed).value, Variant::int32(42));
}

// Small buffers: a 40 kB string goes out in many chunks and comes back in many.
class UaLiveSmallBuffers : public UaLive {
  ClientOptions options() override {
    ClientOptions o;
    // The text below takes 40 000 bytes, so at 8 192 a chunk it needs at least five in each
    // direction, headers not counted.
    o.channel.limits.receiveBufferSize = 8192;
    o.channel.limits.sendBufferSize = 8192;
    return o;
  }
};

TEST_F(UaLiveSmallBuffers, LongValuesAreChunkedBothWays) {
  QString text;
  // Groups of four characters, from "000," to "999," and over again. A lost, repeated or misplaced
  // chunk thus shows when the text is compared as a whole.
  for (int i = 0; i < 10000; ++i) text += QStringLiteral("%1,").arg(i % 1000, 3, 10, QChar('0'));
  WriteValue w;
  w.nodeId = NodeId::stringId(1, "Device1.Name");
  w.value.mask = DataValue::HasValue;
  w.value.value = Variant::string(text);
  std::vector<StatusCode> results;
  ASSERT_EQ(client_->write({w}, results), status::Good);
  EXPECT_EQ(results, std::vector<StatusCode>{status::Good});
  EXPECT_EQ(readOne(w.nodeId).value.toText(), text);
  // Puts a short name back, so that the long text does not stay on the shared server.
  w.value.value = Variant::string("Pump A");
  client_->write({w}, results);
}

// The shortest lifetime the server grants (2.5 s) renews while requests go on.
class UaLiveShortToken : public UaLive {
  ClientOptions options() override {
    ClientOptions o;
    o.channel.requestedLifetimeMs = 1000;
    return o;
  }
};

TEST_F(UaLiveShortToken, TokenIsRenewedBeforeItsLifetimeEnds) {
  const std::uint32_t channel = client_->channel().channelId();
  const std::uint32_t first = client_->channel().tokenId();
  // Requests go on until the token was renewed (due at 3/4 of the 2.5 s the server grants).
  QElapsedTimer waited;
  waited.start();
  // Ends with the new token or after 10 s. In the second case the token is still the first one and
  // the last check below fails. Three quarters of 2.5 s is about 1.9 s, so the limit leaves ample
  // room.
  while (client_->channel().tokenId() == first && waited.elapsed() < 10000) {
    readOne(kFixed);
    QThread::msleep(50);
  }
  // Read after the renewal, to show that the server accepts messages under the new token.
  EXPECT_EQ(readOne(kFixed).value, Variant::int32(42));
  // The same channel with a higher token id means a renewal; a reconnect would have brought a new
  // channel id.
  EXPECT_EQ(client_->channel().channelId(), channel);
  EXPECT_GT(client_->channel().tokenId(), first);
}

}  // namespace
}  // namespace opc::ua

// One server for the whole binary.
static ::testing::Environment* const g_peer = ::testing::AddGlobalTestEnvironment(new TestPeer);
