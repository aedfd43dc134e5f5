#pragma once
// The OPC client's tables: hosts → servers → items, gathered from the OPC input components at
// every project start. Records are named by index; each host, server and item is held by pointer
// so an entry a worker is walking is never moved when another is appended.

#include <QHashFunctions>  // std::hash<QString>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "automation/variant.h"
#include "opc/ua/client.h"
#include "opc/ua/types.h"
#include "platform/wintypes.h"

namespace opc {

// Where an item sits: host, server and item index. Host −1 names no item.
struct ItemLocation {
  int host = -1, server = -1, item = -1;
  bool valid() const { return host >= 0; }
  friend bool operator==(const ItemLocation&, const ItemLocation&) = default;
};

inline constexpr std::uint16_t kQualityGood = 192;
inline constexpr std::uint16_t kQualityUncertain = 64;
// The two top bits of a DA quality: both set is good.
inline bool isGoodQuality(std::uint16_t quality) {
  return (quality & 0xC0) == 0xC0;
}

// One component that names an item among its sources. Every component naming the item gets its
// values, not only the first (two displays on one tag both show it).
struct ItemOwner {
  platform::HWND component = 0;
  ItemLocation previous;  // the component's previous source; invalid for its first
  bool lastSource = false;
  bool delivered = false;  // user-interface thread only
};

struct OpcItem {
  QString itemId;
  std::vector<ItemOwner> owners;
  bool output = false;  // some owner has property 16 set
  // Written by the host's worker and by write requests, under the table lock.
  automation::Variant value;
  std::uint16_t quality = kQualityUncertain;
  std::int64_t timestamp = 0;  // file time (100 ns since 1601) of the last value
  bool pendingWrite = false;
  // What the components asked to write: written again at every write cycle for an output item,
  // and after the server was reconnected. Items only read are never written back (their value
  // would be older than the server's).
  automation::Variant writeValue;
  std::uint16_t writeQuality = kQualityGood;
  bool hasWriteValue = false;
  // The worker's own: the resolved node, its value type, the handles exchanged with the server.
  ua::NodeId node;
  bool resolved = false;
  ua::BuiltinType valueType = ua::BuiltinType::Null;
  std::uint32_t clientHandle = 0;
  std::uint32_t serverHandle = 0;  // monitored item id; 0 until the server accepted it
};

struct OpcServer {
  QString progId;
  std::vector<std::unique_ptr<OpcItem>> items;
  std::unordered_map<QString, int> itemOfId;  // HostTable's index of `items`
  std::vector<int> retryItems;  // refused by the server, tried again at each health check
  std::uint32_t nextClientHandle = 0;
  bool failureMark = false;
  // The host's worker's own (the tag browser's for the entries it appended).
  std::unique_ptr<ua::Client> client;
  std::uint32_t subscriptionId = 0;
  std::unordered_map<std::uint32_t, int> itemOfClientHandle;
  // The tag browser's connection that appended the entry; 0 for the components' entries.
  int browserConnection = 0;
  bool connected() const;
};

// The server a component names by ProgID: its application URI, name or product URI.
bool describesServer(const ua::ApplicationDescription& server, const QString& progId);

struct OpcHost {
  QString name;
  std::vector<std::unique_ptr<OpcServer>> servers;
  enum class Reach { Unknown, Reachable, Unreachable };
  Reach lastReachability = Reach::Unknown;
};

// The one lock serialises the workers' walks, the write requests and the tag browser's appends
// and removals. Nobody holds it across a network call.
class HostTable {
 public:
  HostTable();
  ~HostTable();
  std::mutex& lock() { return mutex_; }
  std::vector<std::unique_ptr<OpcHost>>& hosts() { return hosts_; }
  // Only while no worker runs (the project start, after the old workers ended).
  void clear() {
    hosts_.clear();
    retired_.clear();
  }

  // The tag browser's entries, under the lock. Host and server positions, -1 when absent.
  int findHost(const QString& name) const;
  int findServer(int host, const QString& progId) const;
  // A server entry without items for the host, appending the host when it has none; returns
  // {host, server}. `connection` names the browser's connection that owns it.
  std::pair<int, int> appendServer(const QString& host, const QString& progId, int connection);
  // The entry the browser's connection appended; {-1, -1} once the table was rebuilt.
  std::pair<int, int> findBrowserServer(int connection) const;
  // Takes the entry out of its host's list (the host stays, even empty). A worker may be walking
  // it: it is kept, unused, until the table is cleared.
  void removeServer(int host, int server);
  // Removes the last host entry when it has no server (the host a failed first connection
  // appended); other hosts keep their positions, which the workers go by.
  void removeLastHostIfEmpty();

  OpcItem* item(const ItemLocation& at);
  // Find or append, in order of first appearance (exact, case-sensitive names).
  ItemLocation findOrAppend(const QString& host, const QString& server, const QString& itemId,
                            bool& appended);
  ItemLocation find(const QString& host, const QString& server, const QString& itemId) const;

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<OpcHost>> hosts_;
  std::vector<std::unique_ptr<OpcServer>> retired_;
};

}  // namespace opc
