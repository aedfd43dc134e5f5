/*
 * Turns typed requests into service calls on a blocking secure channel: a request gets a fresh
 * header, goes out, is awaited by its id and decoded, and the outcome comes back as a status code.
 * Connecting opens the channel, creates and activates the session and then reads the server's
 * operation limits, by which later reads, writes and monitored-item calls are cut. Publishing
 * differs, because its requests stay outstanding between calls: their ids, the waiting
 * acknowledgements and the time of the last answer are shared state that reconnecting,
 * disconnecting and deleting subscriptions must keep in step with the channel. Nothing here locks.
 */
#include "opc/ua/client.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace opc::ua {

namespace {

// Server/ServerCapabilities/OperationLimits/…
constexpr std::uint32_t kMaxNodesPerRead = 11705;
constexpr std::uint32_t kMaxNodesPerWrite = 11707;
constexpr std::uint32_t kMaxMonitoredItemsPerCall = 11714;

// The list cut into parts of at most `limit` entries (0: one part), each handed to `call` with
// its results appended; stops at the first part that fails and answers its code.
template <typename Item, typename Result, typename Call>
StatusCode inParts(const std::vector<Item>& items, std::uint32_t limit,
                   std::vector<Result>& results, Call call) {
  // An empty list takes this path too, so it still costs one request.
  if (limit == 0 || items.size() <= limit) return call(items, results);
  results.clear();
  results.reserve(items.size());
  std::vector<Result> part;
  // With 250 items and a limit of 100 the parts are 0–99, 100–199 and 200–249.
  for (size_t from = 0; from < items.size(); from += limit) {
    const auto begin = items.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end =
        items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), from + limit));
    const StatusCode s = call(std::vector<Item>(begin, end), part);
    // `results` then holds the parts answered so far and is shorter than `items`.
    if (s != status::Good) return s;
    results.insert(results.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
  }
  return status::Good;
}

}  // namespace

Client::Client(ClientOptions options) : options_(std::move(options)) {}

// May block for about a second when a session is active, as disconnect waits for the server's
// answer.
Client::~Client() {
  disconnect();
}

// The token comes from `session_`, so a header built before CreateSession is answered carries the
// default one. Handles start at 1 and count on across reconnects.
RequestHeader Client::header(std::uint32_t timeoutHint) {
  RequestHeader h;
  h.authenticationToken = session_.authenticationToken;
  h.timestamp = currentDateTime();
  h.requestHandle = ++nextHandle_;
  h.timeoutHint = timeoutHint;
  return h;
}

// A URL that does not parse is refused before the channel is touched. Otherwise opening ends at
// the earlier of the caller's deadline and the connect timeout.
StatusCode Client::openChannel(SecureChannel& channel, const QString& url, EndpointUrl& endpoint,
                               Deadline latest) {
  if (!parseEndpointUrl(url, endpoint)) return status::BadTcpEndpointUrlInvalid;
  return channel.open(endpoint, options_.channel,
                      std::min(latest, deadlineIn(options_.connectTimeoutMs)));
}

StatusCode Client::exchange(SecureChannel& channel, const QByteArray& request, QByteArray& response,
                            int timeoutMs, Deadline latest) {
  // One deadline covers renewal, sending and waiting together: a renewal that takes 2 of 5 seconds
  // leaves 3 for the rest.
  const Deadline deadline = std::min(latest, deadlineIn(timeoutMs));
  StatusCode s = channel.renewIfDue(deadline);
  if (s != status::Good) return s;
  std::uint32_t id = 0;
  s = channel.send(request, id, deadline);
  if (s != status::Good) return s;
  std::uint32_t answered = 0;
  s = channel.receive({id}, answered, response, deadline);
  // The answer may still arrive after the timeout, and nobody will ask for this id again.
  if (s == status::BadTimeout) channel.forget(id);
  return s;
}

// `url` must not refer to `url_`, which the disconnect at the start clears. A failed attempt
// leaves `url_` empty, so a later reconnect answers BadNotConnected until a connect has succeeded.
StatusCode Client::connect(const QString& url) {
  disconnect();
  StatusCode s = openChannel(channel_, url, endpoint_);
  if (s != status::Good) return s;
  CreateSessionRequest create;
  create.clientDescription.applicationUri = options_.applicationUri;
  create.clientDescription.applicationName = LocalizedText{{}, options_.sessionName};
  create.clientDescription.applicationType = 1;  // client
  create.endpointUrl = endpoint_.url;
  create.sessionName = options_.sessionName;
  create.requestedSessionTimeout = options_.sessionTimeoutMs;
  create.maxResponseMessageSize = options_.channel.limits.maxMessageSize;
  session_ = CreateSessionResponse();
  // `session_` can serve as the response although the header reads its token: the request is
  // encoded before the answer is decoded into it.
  s = call(create, session_);
  if (s != status::Good) {
    // `activated_` is still false here, so this sends no CloseSession; it closes the channel and
    // resets the state.
    disconnect();
    return s;
  }
  s = activate();
  if (s != status::Good) {
    disconnect();
    return s;
  }
  url_ = url;
  // Runs last because it needs the activated session. Its failure does not fail the connect.
  readOperationLimits();
  return status::Good;
}

// Unknown limits (a server without the nodes, or one refusing the read) stay 0: the lists go
// whole, as before.
void Client::readOperationLimits() {
  limits_ = OperationLimits();
  std::uint32_t* fields[] = {&limits_.maxNodesPerRead, &limits_.maxNodesPerWrite,
                             &limits_.maxMonitoredItemsPerCall};
  // Paired with `fields` by position: both lists must keep the same order.
  const std::uint32_t ids[] = {kMaxNodesPerRead, kMaxNodesPerWrite, kMaxMonitoredItemsPerCall};
  std::vector<ReadValueId> nodes;
  for (std::uint32_t id : ids) nodes.push_back({NodeId::numericId(0, id)});
  std::vector<DataValue> values;
  const StatusCode s = readOnce(nodes, values);
  if (s == status::BadTooManyOperations) {
    // A server that takes fewer than three nodes a call.
    values.clear();
    for (const ReadValueId& node : nodes) {
      std::vector<DataValue> one;
      // A node that fails still adds an entry, so that index k goes on naming the k-th limit.
      // `front()` is there on Good, since readOnce checks that one node gave one result.
      values.push_back(readOnce({node}, one) == status::Good ? one.front() : DataValue());
    }
  } else if (s != status::Good) {
    return;  // a server that does not answer this answers the next calls no better
  }
  // A value of 1000 is stored as it is; 0, a non-number or a value too large for 32 bits leaves
  // the field at 0, which means no splitting.
  for (size_t k = 0; k < values.size() && k < std::size(fields); ++k) {
    double limit = 0;
    if (isGood(values[k].status) && values[k].value.toDouble(limit) && limit >= 1 &&
        limit <= 0xFFFFFFFFu)
      *fields[k] = static_cast<std::uint32_t>(limit);
  }
}

StatusCode Client::activate() {
  // The anonymous policy id as the server names it for SecurityPolicy None.
  ActivateSessionRequest request;
  // Nothing breaks out of the loops, so the last matching policy wins. Without a match the request
  // keeps its default id.
  for (const EndpointDescription& e : session_.serverEndpoints)
    if (e.securityMode == 1)
      for (const UserTokenPolicy& p : e.userIdentityTokens)
        if (p.tokenType == 0 && !p.policyId.isEmpty()) request.anonymousPolicyId = p.policyId;
  ActivateSessionResponse activated;
  // A refusal comes back as an ActivateSessionResponse with a bad result or as a ServiceFault;
  // decodeResponse answers the service result in both cases.
  const StatusCode s = call(request, activated);
  activated_ = s == status::Good;
  return s;
}

// Tries the old session on a new channel first and falls back to a full connect when there is no
// token or activation fails. With `sameSession` true the operation limits and the silence limit
// stay as they were.
StatusCode Client::reconnect(bool& sameSession) {
  sameSession = false;
  if (url_.isEmpty()) return status::BadNotConnected;
  // The Publish requests of the old channel are lost with it.
  for (std::uint32_t id : publishIds_) channel_.forget(id);
  // The acknowledgements are kept: if the old session comes back, they go out with its next
  // Publish request.
  publishIds_.clear();
  activated_ = false;
  // Closed without a CloseSession, which would end the session this is trying to keep.
  channel_.close();
  if (!session_.authenticationToken.isNull()) {
    const StatusCode s = openChannel(channel_, url_, endpoint_);
    if (s != status::Good) return s;  // the session stays known for the next attempt
    if (activate() == status::Good) {
      sameSession = true;
      // The time spent offline must not count as server silence.
      lastPublishAnswer_ = Clock::now();
      return status::Good;
    }
  }
  // A copy is needed: connect takes a reference and clears `url_` before it uses the URL.
  const QString url = url_;
  return connect(url);
}

void Client::disconnect() {
  if (channel_.isOpen() && activated_) {
    // Short: a dead server must not hold the caller for the full request timeout.
    CloseSessionRequest close;
    QByteArray answer;
    // Uses exchange directly, because call would wait for the full request timeout. The outcome is
    // ignored, as the channel closes either way.
    exchange(channel_, encodeRequest(header(1000), close), answer, 1000);
  }
  activated_ = false;
  channel_.close();
  session_ = CreateSessionResponse();
  url_.clear();
  publishIds_.clear();
  acknowledgements_.clear();
  silenceLimitMs_ = 0;
}

StatusCode Client::findServers(const QString& url, std::vector<ApplicationDescription>& servers) {
  FindServersResponse response;
  const StatusCode s = discover<FindServersRequest>(url, response);
  if (s == status::Good) servers = std::move(response.servers);
  return s;
}

// With `withinMs` 0 connecting and the request have separate timeouts, by default 3000 and 5000
// ms, so the call can take about 8 seconds. On failure `endpoints` is left as it was.
StatusCode Client::getEndpoints(const QString& url, std::vector<EndpointDescription>& endpoints,
                                int withinMs) {
  GetEndpointsResponse response;
  const StatusCode s = discover<GetEndpointsRequest>(
      url, response, withinMs > 0 ? deadlineIn(withinMs) : Deadline::max());
  if (s == status::Good) endpoints = std::move(response.endpoints);
  return s;
}

// One Read for the whole list, without splitting; readOperationLimits needs this while the limits
// are still unknown.
StatusCode Client::readOnce(const std::vector<ReadValueId>& nodes,
                            std::vector<DataValue>& results) {
  ReadRequest request;
  request.nodesToRead = nodes;
  return callForResults<ReadResponse>(request, results, nodes.size());
}

StatusCode Client::read(const std::vector<ReadValueId>& nodes, std::vector<DataValue>& results) {
  return inParts(nodes, limits_.maxNodesPerRead, results,
                 [this](const auto& part, auto& out) { return readOnce(part, out); });
}

// Good means that the server answered for each value, not that it accepted them: the codes in
// `results` tell that. When a later part fails, the writes of the earlier parts have already been
// answered.
StatusCode Client::write(const std::vector<WriteValue>& values, std::vector<StatusCode>& results) {
  return inParts(values, limits_.maxNodesPerWrite, results, [this](const auto& part, auto& out) {
    WriteRequest request;
    request.nodesToWrite = part;
    return callForResults<WriteResponse>(request, out, part.size());
  });
}

// The list is not cut to any operation limit. A node with more references than asked for comes
// back with a continuation point for browseNext.
StatusCode Client::browse(const std::vector<BrowseDescription>& nodes,
                          std::vector<BrowseResult>& results, std::uint32_t maxReferencesPerNode) {
  BrowseRequest request;
  request.requestedMaxReferencesPerNode = maxReferencesPerNode;
  request.nodesToBrowse = nodes;
  return callForResults<BrowseResponse>(request, results, nodes.size());
}

StatusCode Client::browseNext(const std::vector<QByteArray>& continuationPoints, bool release,
                              std::vector<BrowseResult>& results) {
  BrowseNextRequest request;
  request.releaseContinuationPoints = release;
  request.continuationPoints = continuationPoints;
  return callForResults<BrowseNextResponse>(request, results, continuationPoints.size());
}

StatusCode Client::translateBrowsePaths(const std::vector<BrowsePath>& paths,
                                        std::vector<BrowsePathResult>& results) {
  TranslateBrowsePathsRequest request;
  request.browsePaths = paths;
  return callForResults<TranslateBrowsePathsResponse>(request, results, paths.size());
}

// "/1:Device1//Temperature" gives two elements, since empty parts are skipped; the second keeps
// the default namespace. `path` changes only on success.
bool parseBrowsePath(const QString& text, BrowsePath& path) {
  BrowsePath parsed;
  const QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return false;
  for (const QString& part : parts) {
    RelativePathElement e;
    const qsizetype colon = part.indexOf(u':');
    QString name = part;
    // Splits at the first colon, so "1:a:b" is name "a:b" in namespace 1. A prefix that is no
    // 16-bit number belongs to the name: "70000:X" stays whole, and so does ":X".
    if (colon > 0) {
      bool ok = false;
      const uint ns = part.left(colon).toUInt(&ok);
      if (ok && ns <= 0xFFFF) {
        e.targetName.namespaceIndex = static_cast<std::uint16_t>(ns);
        name = part.mid(colon + 1);
      }
    }
    // Reached by a part such as "1:", which has a namespace but no name.
    if (name.isEmpty()) return false;
    e.targetName.name = name.toUtf8();
    parsed.elements.push_back(std::move(e));
  }
  path = std::move(parsed);
  return true;
}

StatusCode Client::resolveItem(const QString& itemId, NodeId& node) {
  // NodeId text takes precedence and needs no call to the server.
  if (parseNodeId(itemId, node)) return status::Good;
  BrowsePath path;
  if (!parseBrowsePath(itemId, path)) return status::BadInvalidArgument;
  std::vector<BrowsePathResult> results;
  const StatusCode s = translateBrowsePaths({path}, results);
  if (s != status::Good) return s;
  const BrowsePathResult& r = results.front();
  if (isBad(r.statusCode)) return r.statusCode;
  // Takes the first target that lies on this server, needs no namespace URI lookup and was reached
  // by the whole path; an index of 0xFFFFFFFF means no path element was left over.
  for (const BrowsePathTarget& t : r.targets)
    if (t.targetId.namespaceUri.isNull() && t.targetId.serverIndex == 0 &&
        t.remainingPathIndex == 0xFFFFFFFFu) {
      node = t.targetId.nodeId;
      return status::Good;
    }
  return status::BadNoMatch;
}

// Also starts the silence watch used by publish. An interval of 1000 ms, a keep-alive count of 10
// and a request timeout of 5000 ms allow 15000 ms without an answer.
StatusCode Client::createSubscription(const CreateSubscriptionRequest& request,
                                      CreateSubscriptionResponse& response) {
  const StatusCode s = call(request, response);
  if (s != status::Good) return s;
  // The server answers at the latest after keep-alive count × interval; beyond that plus a
  // request timeout, it is silent, not slow.
  silenceLimitMs_ =
      static_cast<long long>(response.revisedPublishingInterval *
                             std::max<std::uint32_t>(1, response.revisedMaxKeepAliveCount)) +
      options_.requestTimeoutMs;
  lastPublishAnswer_ = Clock::now();
  return s;
}

// Unlike inParts this goes on after a failed part, and an empty list sends nothing and answers
// Good.
StatusCode Client::createMonitoredItems(std::uint32_t subscriptionId,
                                        const std::vector<MonitoredItemCreateRequest>& items,
                                        std::vector<MonitoredItemCreateResult>& results) {
  const std::uint32_t limit = limits_.maxMonitoredItemsPerCall;
  const size_t partSize = limit == 0 ? std::max<size_t>(1, items.size()) : limit;
  results.clear();
  results.reserve(items.size());
  StatusCode first = status::Good;
  std::vector<MonitoredItemCreateResult> part;
  for (size_t from = 0; from < items.size(); from += partSize) {
    const size_t to = std::min(items.size(), from + partSize);
    CreateMonitoredItemsRequest request;
    request.subscriptionId = subscriptionId;
    request.itemsToCreate.assign(items.begin() + static_cast<std::ptrdiff_t>(from),
                                 items.begin() + static_cast<std::ptrdiff_t>(to));
    const StatusCode s =
        callForResults<CreateMonitoredItemsResponse>(request, part, request.itemsToCreate.size());
    if (s == status::Good) {
      results.insert(results.end(), part.begin(), part.end());
      continue;
    }
    // The other parts may have been created: their items must not be asked for again.
    if (first == status::Good) first = s;
    MonitoredItemCreateResult failed;
    failed.statusCode = s;
    // Keeps result k with item k: if the second part of 250 items cut by 100 fails, results
    // 100–199 carry its code and the others their own.
    results.insert(results.end(), to - from, failed);
  }
  return first;
}

StatusCode Client::deleteSubscriptions(const std::vector<std::uint32_t>& ids,
                                       std::vector<StatusCode>& results) {
  DeleteSubscriptionsRequest request;
  request.subscriptionIds = ids;
  // The code is returned only after the cleanup, which happens even when the call fails.
  const StatusCode s = callForResults<DeleteSubscriptionsResponse>(request, results, ids.size());
  // The server answers the Publish requests still queued with BadNoSubscription; they are ours
  // no more.
  forgetPublishes();
  silenceLimitMs_ = 0;
  return s;
}

// For a channel that stays open: it has to be told about the dropped ids. The waiting
// acknowledgements go too.
void Client::forgetPublishes() {
  for (std::uint32_t id : publishIds_) channel_.forget(id);
  publishIds_.clear();
  acknowledgements_.clear();
}

// Tops up the outstanding requests, waits for an answer to one of them and notes what to
// acknowledge next time. `waitMs` bounds the wait for an answer; renewal and sending have the
// request timeout, so the call can last longer.
StatusCode Client::publish(int waitMs, PublishResponse& response, bool& received) {
  received = false;
  if (!isConnected()) return status::BadNotConnected;
  const Deadline deadline = deadlineIn(waitMs);
  StatusCode s = channel_.renewIfDue(deadlineIn(options_.requestTimeoutMs));
  if (s != status::Good) return s;
  // At a depth of 2 the first call sends two requests, and a later one replaces those answered
  // since. A depth of 0 or less counts as 1, as without a request no answer could come.
  while (static_cast<int>(publishIds_.size()) < std::max(1, options_.publishDepth)) {
    PublishRequest request;
    request.acknowledgements = std::move(acknowledgements_);
    // A moved-from vector has no specified content; clearing it keeps the next request from
    // acknowledging anything twice.
    acknowledgements_.clear();
    // No timeout hint: the server would answer a hint shorter than its keep-alive with
    // BadTimeout.
    std::uint32_t id = 0;
    s = channel_.send(encodeRequest(header(0), request), id, deadlineIn(options_.requestTimeoutMs));
    if (s != status::Good) return s;
    // With nothing outstanding the server had nothing to answer, so that time must not count as
    // silence.
    if (publishIds_.empty()) lastPublishAnswer_ = Clock::now();
    publishIds_.push_back(id);
  }
  QByteArray answer;
  std::uint32_t answered = 0;
  s = channel_.receive(std::vector<std::uint32_t>(publishIds_.begin(), publishIds_.end()), answered,
                       answer, deadline);
  // The requests stay outstanding after a timeout, and the next call waits for the same ids again.
  if (s == status::BadTimeout) {
    const auto silent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastPublishAnswer_);
    if (silenceLimitMs_ > 0 && silent.count() > silenceLimitMs_) return status::BadTimeout;
    return status::Good;
  }
  // Done before the status is checked, so that an answered request frees its place even if the
  // call then fails.
  publishIds_.erase(std::remove(publishIds_.begin(), publishIds_.end(), answered),
                    publishIds_.end());
  if (s != status::Good) return s;
  // Set before decoding: a service fault also shows that the server is alive.
  lastPublishAnswer_ = Clock::now();
  ResponseHeader h;
  response = PublishResponse();
  s = decodeResponse(answer, h, response);
  if (s != status::Good) return s;
  // Keep-alives carry the next sequence number, not one of a message: never acknowledged.
  if (!response.isKeepAlive())
    acknowledgements_.push_back({response.subscriptionId, response.sequenceNumber});
  // True for keep-alives as well; the caller tells them apart with `isKeepAlive()`.
  received = true;
  return status::Good;
}

}  // namespace opc::ua
