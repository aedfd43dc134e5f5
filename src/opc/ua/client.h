// A blocking OPC UA client for one worker thread: one secure channel, one anonymous session,
// every request bounded by the request timeout. Failures come back as status codes; nothing
// throws.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "opc/ua/securechannel.h"
#include "opc/ua/services.h"

namespace opc::ua {

struct ClientOptions {
  ChannelOptions channel;
  int connectTimeoutMs = 3000;  // TCP connect, HEL/ACK and OPN together
  int requestTimeoutMs = 5000;  // each service call
  double sessionTimeoutMs = 60000;
  QByteArray sessionName = "SCADA Stendor";
  QByteArray applicationUri = "urn:stendor:client";
  int publishDepth = 2;  // Publish requests kept outstanding
};

// What the server takes in one call (Server/ServerCapabilities/OperationLimits); 0: no limit.
struct OperationLimits {
  std::uint32_t maxNodesPerRead = 0;
  std::uint32_t maxNodesPerWrite = 0;
  std::uint32_t maxMonitoredItemsPerCall = 0;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Opens the channel and creates and activates the session.
  StatusCode connect(const QString& url);
  // Closes the session (with its subscriptions) and the channel; quick even for a dead server.
  void disconnect();
  bool isConnected() const { return channel_.isOpen() && activated_; }
  // After a lost connection: a new channel with the old session activated on it (the server
  // keeps a session and its subscriptions until the session times out; `sameSession`), or else
  // a new session, whose subscriptions the caller makes again.
  StatusCode reconnect(bool& sameSession);
  SecureChannel& channel() { return channel_; }
  const CreateSessionResponse& session() const { return session_; }
  // Read at every connect; read, write and createMonitoredItems split their lists to them.
  const OperationLimits& operationLimits() const { return limits_; }

  // Discovery: answered on a channel of their own, no session needed.
  StatusCode findServers(const QString& url, std::vector<ApplicationDescription>& servers);
  // `withinMs` above 0 bounds the whole exchange, connecting included.
  StatusCode getEndpoints(const QString& url, std::vector<EndpointDescription>& endpoints,
                          int withinMs = 0);

  StatusCode read(const std::vector<ReadValueId>& nodes, std::vector<DataValue>& results);
  StatusCode write(const std::vector<WriteValue>& values, std::vector<StatusCode>& results);
  StatusCode browse(const std::vector<BrowseDescription>& nodes, std::vector<BrowseResult>& results,
                    std::uint32_t maxReferencesPerNode = 0);
  StatusCode browseNext(const std::vector<QByteArray>& continuationPoints, bool release,
                        std::vector<BrowseResult>& results);
  StatusCode translateBrowsePaths(const std::vector<BrowsePath>& paths,
                                  std::vector<BrowsePathResult>& results);
  // An item id as NodeId text ("ns=1;s=Device1.Temperature") or as a browse path from Objects
  // ("1:Device1/1:Temperature").
  StatusCode resolveItem(const QString& itemId, NodeId& node);

  StatusCode createSubscription(const CreateSubscriptionRequest& request,
                                CreateSubscriptionResponse& response);
  // One result per item even when a part of the list failed: those items carry the failure,
  // which is also answered (the first one); the items of the other parts are created.
  StatusCode createMonitoredItems(std::uint32_t subscriptionId,
                                  const std::vector<MonitoredItemCreateRequest>& items,
                                  std::vector<MonitoredItemCreateResult>& results);
  StatusCode deleteSubscriptions(const std::vector<std::uint32_t>& ids,
                                 std::vector<StatusCode>& results);
  // Keeps `publishDepth` Publish requests outstanding (acknowledging what arrived before) and
  // waits up to `waitMs` for one answer. Good with `received` false when none came in time;
  // BadTimeout when the server has been silent longer than the subscription's keep-alive allows.
  StatusCode publish(int waitMs, PublishResponse& response, bool& received);

  // The calls behind the typed ones: request out, response in, matched and decoded.
  template <typename Request, typename Response>
  StatusCode call(const Request& request, Response& response);

 private:
  // Each bounded by its own timeout and by `latest`.
  StatusCode openChannel(SecureChannel& channel, const QString& url, EndpointUrl& endpoint,
                         Deadline latest = Deadline::max());
  StatusCode exchange(SecureChannel& channel, const QByteArray& request, QByteArray& response,
                      int timeoutMs, Deadline latest = Deadline::max());
  RequestHeader header(std::uint32_t timeoutHint);
  // A call answered with one result per item asked for; a list of another length is as bad as
  // none.
  template <typename Response, typename Request, typename Result>
  StatusCode callForResults(const Request& request, std::vector<Result>& results, size_t expected);
  // A discovery service on a channel of its own, asked about the endpoint's URL.
  template <typename Request, typename Response>
  StatusCode discover(const QString& url, Response& response, Deadline latest = Deadline::max());
  StatusCode activate();
  void readOperationLimits();
  StatusCode readOnce(const std::vector<ReadValueId>& nodes, std::vector<DataValue>& results);
  void forgetPublishes();

  ClientOptions options_;
  SecureChannel channel_;
  EndpointUrl endpoint_;
  QString url_;  // of the last successful connect, for reconnecting
  CreateSessionResponse session_;
  bool activated_ = false;
  OperationLimits limits_;
  std::uint32_t nextHandle_ = 0;
  std::deque<std::uint32_t> publishIds_;
  std::vector<SubscriptionAcknowledgement> acknowledgements_;
  Clock::time_point lastPublishAnswer_;
  long long silenceLimitMs_ = 0;  // 0 until a subscription exists
};

template <typename Request, typename Response>
StatusCode Client::call(const Request& request, Response& response) {
  if (!channel_.isOpen()) return status::BadNotConnected;
  QByteArray answer;
  const StatusCode s = exchange(channel_, encodeRequest(header(options_.requestTimeoutMs), request),
                                answer, options_.requestTimeoutMs);
  if (s != status::Good) return s;
  ResponseHeader responseHeader;
  return decodeResponse(answer, responseHeader, response);
}

template <typename Response, typename Request, typename Result>
StatusCode Client::callForResults(const Request& request, std::vector<Result>& results,
                                  size_t expected) {
  Response response;
  const StatusCode s = call(request, response);
  results = std::move(response.results);
  if (s != status::Good) return s;
  return results.size() == expected ? status::Good : status::BadUnexpectedError;
}

template <typename Request, typename Response>
StatusCode Client::discover(const QString& url, Response& response, Deadline latest) {
  SecureChannel channel;
  EndpointUrl endpoint;
  StatusCode s = openChannel(channel, url, endpoint, latest);
  if (s != status::Good) return s;
  QByteArray answer;
  s = exchange(channel, encodeRequest(header(options_.requestTimeoutMs), Request{endpoint.url}),
               answer, options_.requestTimeoutMs, latest);
  if (s != status::Good) return s;
  ResponseHeader responseHeader;
  return decodeResponse(answer, responseHeader, response);
}

// "1:Device1/1:Temperature": namespace-qualified browse names separated by "/".
bool parseBrowsePath(const QString& text, BrowsePath& path);

}  // namespace opc::ua
