// Delivering arrived values: the fail-over through a component's previous sources, every
// component of a shared item, and the write requests of event 130.

#include <gtest/gtest.h>

#include "opc/delivery.h"
#include "opc/gathering.h"
#include "opc/opcclient.h"

namespace opc {
namespace {

using automation::Variant;

struct RecordingSink : ComponentSink {
  struct Call {
    platform::HWND component;
    double value;
    std::uint16_t quality;
    friend bool operator==(const Call&, const Call&) = default;
  };
  bool accepts(platform::HWND component) override { return component != gone; }
  void deliver(platform::HWND component, const Variant& value, std::uint16_t quality) override {
    calls.push_back({component, value.toDouble(), quality});
  }
  std::vector<Call> calls;
  platform::HWND gone = 0;
};

constexpr std::uint16_t kGood = 192, kBad = 0;

class OpcDelivery : public ::testing::Test {
 protected:
  void arrive(const char* host, const char* item, double value, std::uint16_t quality) {
    deliverArrival(table, {table.find(host, "S", item), Variant::r8(value), quality, 0}, sink);
  }
  HostTable table;
  RecordingSink sink;
};

TEST_F(OpcDelivery, FailsOverToTheNextSourceWhileTheFirstIsBadAndBack) {
  gatherSources(table, {{7, "A;B", "S", "T", false}});
  struct Step {
    const char* host;
    double value;
    std::uint16_t quality;
    bool delivered;
  };
  const Step steps[] = {
      {"A", 1, kGood, true},  {"B", 2, kGood, false},  // A supplies the value
      {"A", 3, kBad, false},  // A's value is bad: not delivered, A no longer supplies
      {"B", 4, kGood, true},  // so B's next value is
      {"B", 5, kBad, true},   // B is the last source: delivered whatever its quality
      {"A", 6, kGood, true},  // A is good again and takes over
      {"B", 7, kGood, false},
  };
  for (const Step& s : steps) {
    sink.calls.clear();
    arrive(s.host, "T", s.value, s.quality);
    EXPECT_EQ(sink.calls.size(), s.delivered ? 1u : 0u) << s.host << " " << s.value;
    if (s.delivered && !sink.calls.empty()) {
      EXPECT_EQ(sink.calls[0], (RecordingSink::Call{7, s.value, s.quality}));
    }
  }
}

TEST_F(OpcDelivery, EveryComponentOfASharedItemReceivesIt) {
  // Component 8's only source is the shared item; component 9 names it second, after U.
  gatherSources(table, {{8, "A", "S", "T", false}, {9, "A", "S", "U;T", false}});
  arrive("A", "T", 1, kBad);
  EXPECT_EQ(sink.calls, (std::vector<RecordingSink::Call>{{8, 1, kBad}, {9, 1, kBad}}));
  sink.calls.clear();
  arrive("A", "U", 2, kGood);  // 9's first source now supplies
  arrive("A", "T", 3, kGood);
  EXPECT_EQ(sink.calls, (std::vector<RecordingSink::Call>{{9, 2, kGood}, {8, 3, kGood}}));
  sink.calls.clear();
  sink.gone = 8;  // a component whose window is gone gets nothing
  arrive("A", "T", 4, kGood);
  EXPECT_TRUE(sink.calls.empty());
}

TEST(OpcWriteRequests, EventArgumentsSplitWithNodeIdItemsKeptWhole) {
  const Variant args[] = {Variant::r4(1.5f), Variant::ui1(64), Variant::text("S"),
                          Variant::text("ns=1;s=Device1.A;ns=1;s=Device1.B"),
                          Variant::text("hostA;hostB")};
  const auto requests = runtime::splitOpcRequest(args);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].itemId, "ns=1;s=Device1.A");
  EXPECT_EQ(requests[0].hostName, "hostA");
  EXPECT_EQ(requests[1].itemId, "ns=1;s=Device1.B");
  EXPECT_EQ(requests[1].hostName, "hostB");
  EXPECT_EQ(requests[1].serverProgId, "S");
  EXPECT_EQ(requests[1].flag, 64);
}

TEST(OpcWriteRequests, StoreValueAndQualityInTheNamedItemOnly) {
  OpcClient client;
  gatherSources(client.table(), {{7, "A", "S", "T;U", false}});
  client.requestWrite({Variant::r4(2.5f), 64, "S", "T", "A"});
  client.requestWrite({Variant::r4(1.0f), 192, "S", "X", "A"});  // no such item: ignored
  client.requestWrite({Variant::r4(1.0f), 192, "s", "U", "A"});  // names compare exactly
  const OpcItem* t = client.table().item(client.table().find("A", "S", "T"));
  const OpcItem* u = client.table().item(client.table().find("A", "S", "U"));
  ASSERT_TRUE(t && u);
  EXPECT_TRUE(t->pendingWrite);
  EXPECT_TRUE(t->hasWriteValue);
  EXPECT_EQ(t->writeQuality, 64);
  EXPECT_DOUBLE_EQ(t->writeValue.toDouble(), 2.5);
  EXPECT_FALSE(u->pendingWrite);
  EXPECT_FALSE(u->hasWriteValue);
}

}  // namespace
}  // namespace opc
