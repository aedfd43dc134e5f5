/*
 * Turns OPC UA service structures into their binary encoding and back, field by field in wire
 * order. A request is built by encodeRequest, which writes the type id and calls
 * encodeRequestHeader and then the encodeBody overload for its type; a response passes
 * decodeResponseStart, which checks type and fault, before its decodeBody runs. Nothing in the
 * stream names a field, so the order and width of the calls are the format, and parts the
 * structures do not hold are still written as nulls or read and dropped. A failed read ends its &&
 * chain with false, which decodeResponse turns into BadDecodingError. PublishResponse needs a
 * second stage, since its notifications are byte strings with an encoding of their own.
 */
#include "opc/ua/services.h"

namespace opc::ua {

namespace {

// Both fields keep their place in the stream although nothing is signed; leaving one out would
// make the server read whatever follows from the wrong position.
void writeNullSignature(BinaryWriter& w) {
  w.writeString(QByteArray());  // algorithm
  w.writeString(QByteArray());  // signature
}

// Steps over two strings and drops them, so that the fields behind them can be reached.
bool readSignature(BinaryReader& r) {
  QByteArray algorithm, signature;
  return r.readString(algorithm) && r.readString(signature);
}

// The diagnostics array is part of the encoding even when no diagnostics were asked for. It is
// decoded and thrown away, so damaged diagnostics still fail the whole response.
bool readDiagnostics(BinaryReader& r) {
  std::vector<DiagnosticInfo> ignored;
  return r.readArray(ignored);
}

// Keep the order equal to the matching read() below. This direction describes the client in
// CreateSessionRequest; the other one describes servers in FindServersResponse and
// EndpointDescription.
void write(BinaryWriter& w, const ApplicationDescription& a) {
  w.writeString(a.applicationUri);
  w.writeString(a.productUri);
  w.write(a.applicationName);
  w.write(a.applicationType);
  w.writeString(a.gatewayServerUri);
  w.writeString(a.discoveryProfileUri);
  w.writeStringArray(a.discoveryUrls);
}

// && evaluates from left to right, so the chain is both the field order and the error handling:
// the first read that fails ends it, and the later members stay as they were.
bool read(BinaryReader& r, ApplicationDescription& a) {
  return r.readString(a.applicationUri) && r.readString(a.productUri) &&
         r.read(a.applicationName) && r.read(a.applicationType) &&
         r.readString(a.gatewayServerUri) && r.readString(a.discoveryProfileUri) &&
         r.readStringArray(a.discoveryUrls);
}

bool read(BinaryReader& r, UserTokenPolicy& p) {
  return r.readString(p.policyId) && r.read(p.tokenType) && r.readString(p.issuedTokenType) &&
         r.readString(p.issuerEndpointUrl) && r.readString(p.securityPolicyUri);
}

// Structures go through the free read() overloads, built-in types through the reader's own
// methods. The lambda is needed because an overloaded name such as read cannot be handed to a
// template like readArray by itself.
bool read(BinaryReader& r, EndpointDescription& e) {
  return r.readString(e.endpointUrl) && read(r, e.server) && r.readString(e.serverCertificate) &&
         r.read(e.securityMode) && r.readString(e.securityPolicyUri) &&
         r.readArray(e.userIdentityTokens,
                     [](BinaryReader& rr, UserTokenPolicy& p) { return read(rr, p); }) &&
         r.readString(e.transportProfileUri) && r.read(e.securityLevel);
}

bool readEndpoints(BinaryReader& r, std::vector<EndpointDescription>& out) {
  return r.readArray(out, [](BinaryReader& rr, EndpointDescription& e) { return read(rr, e); });
}

// A node that could not be browsed still has its continuation point and reference array in the
// stream, so all three parts are read whatever statusCode says. Judging the status is left to the
// caller.
bool read(BinaryReader& r, BrowseResult& b) {
  return r.read(b.statusCode) && r.readString(b.continuationPoint) &&
         r.readArray(b.references, [](BinaryReader& rr, ReferenceDescription& d) {
           return rr.read(d.referenceTypeId) && rr.read(d.isForward) && rr.read(d.nodeId) &&
                  rr.read(d.browseName) && rr.read(d.displayName) && rr.read(d.nodeClass) &&
                  rr.read(d.typeDefinition);
         });
}

bool readBrowseResults(BinaryReader& r, std::vector<BrowseResult>& out) {
  return r.readArray(out, [](BinaryReader& rr, BrowseResult& b) { return read(rr, b); }) &&
         readDiagnostics(r);
}

// Common ending of the ActivateSession, Write, DeleteSubscriptions and Publish responses. A bad
// code in the list is data, not a decoding failure.
bool readStatusResults(BinaryReader& r, std::vector<StatusCode>& out) {
  return r.readArray(out) && readDiagnostics(r);
}

// Used for reads and for monitored items. The null index range selects the whole value and the
// null data encoding the default one; ReadValueId has no members for them, so part of an array
// cannot be asked for.
void write(BinaryWriter& w, const ReadValueId& v) {
  w.write(v.nodeId);
  w.write(v.attributeId);
  w.writeString(QByteArray());  // index range
  w.write(QualifiedName());     // data encoding
}

// Decodes the body of one notification with a reader of its own, since the body is a separate byte
// string. `v` is changed only after items and diagnostics have both been read.
bool readDataChange(const QByteArray& body, PublishResponse& v, const BinaryReader& parent) {
  BinaryReader r(body, parent);
  std::vector<MonitoredItemNotification> items;
  if (!r.readArray(items, [](BinaryReader& rr, MonitoredItemNotification& n) {
        return rr.read(n.clientHandle) && rr.read(n.value);
      }))
    return false;
  if (!readDiagnostics(r)) return false;
  // One response may carry several data change notifications. The first list is moved in and later
  // ones are appended, so 2 items followed by 3 give 5 in the order of arrival.
  if (v.dataChanges.empty())
    v.dataChanges = std::move(items);
  else
    v.dataChanges.insert(v.dataChanges.end(), items.begin(), items.end());
  return true;
}

// The flag is set before the fields are read, so after a false return `v` must not be used. With
// two status changes in one response the later status replaces the earlier one.
bool readStatusChange(const QByteArray& body, PublishResponse& v, const BinaryReader& parent) {
  BinaryReader r(body, parent);
  DiagnosticInfo ignored;
  v.hasStatusChange = true;
  return r.read(v.subscriptionStatus) && r.read(ignored);
}

}  // namespace

// The audit entry id and the additional header have no member in RequestHeader and go out as
// nulls. The audit id has to stay between returnDiagnostics and timeoutHint, or the server would
// take the hint from the wrong bytes.
void encodeRequestHeader(BinaryWriter& w, const RequestHeader& h) {
  w.write(h.authenticationToken);
  w.write(h.timestamp);
  w.write(h.requestHandle);
  w.write(h.returnDiagnostics);
  w.writeString(QByteArray());  // audit entry id
  w.write(h.timeoutHint);
  w.write(ExtensionObject());  // additional header
}

// Mirrors encodeResponseHeader, so change both together. True means only that the bytes decoded;
// serviceResult may still be bad.
bool decodeResponseHeader(BinaryReader& r, ResponseHeader& h) {
  return r.read(h.timestamp) && r.read(h.requestHandle) && r.read(h.serviceResult) &&
         r.read(h.serviceDiagnostics) && r.readStringArray(h.stringTable) &&
         r.read(h.additionalHeader);
}

void encodeResponseHeader(BinaryWriter& w, const ResponseHeader& h) {
  w.write(h.timestamp);
  w.write(h.requestHandle);
  w.write(h.serviceResult);
  w.write(h.serviceDiagnostics);
  w.writeStringArray(h.stringTable);
  w.write(h.additionalHeader);
}

// The header is read before the type is judged, because a fault carries its result there. After
// Good the reader stands at the first body field, where decodeBody goes on.
StatusCode decodeResponseStart(BinaryReader& r, std::uint32_t expected, ResponseHeader& header) {
  NodeId type;
  if (!r.read(type) || !decodeResponseHeader(r, header)) return status::BadDecodingError;
  // Tested before `expected`, since a server may send a fault in place of the response asked for.
  // A fault that claims a good result would look like success without a body, so it becomes
  // BadUnexpectedError.
  if (type == NodeId::numericId(0, typeids::ServiceFault))
    return isGood(header.serviceResult) ? status::BadUnexpectedError : header.serviceResult;
  if (type != NodeId::numericId(0, expected)) return status::BadDecodingError;
  return status::Good;
}

// ---- requests ----

void encodeBody(BinaryWriter& w, const OpenSecureChannelRequest& r) {
  w.write(r.clientProtocolVersion);
  w.write(r.requestType);
  w.write(r.securityMode);
  w.writeString(r.clientNonce);
  w.write(r.requestedLifetime);
}

// The message is complete after the type id and header. The overload must exist all the same,
// because encodeRequest calls encodeBody for whatever request it is given.
void encodeBody(BinaryWriter&, const CloseSecureChannelRequest&) {}

void encodeBody(BinaryWriter& w, const FindServersRequest& r) {
  w.writeString(r.endpointUrl);
  // Null lists set no filter, so the server answers without regard to language or server uri. Both
  // must be written, as the server expects two arrays here.
  w.writeNullArray();  // locale ids
  w.writeNullArray();  // server uris
}

void encodeBody(BinaryWriter& w, const GetEndpointsRequest& r) {
  w.writeString(r.endpointUrl);
  w.writeNullArray();  // locale ids
  w.writeNullArray();  // profile uris
}

void encodeBody(BinaryWriter& w, const CreateSessionRequest& r) {
  // This is the free write() for the structure; `w.write` handles built-in types.
  write(w, r.clientDescription);
  w.writeString(QByteArray());  // server uri
  w.writeString(r.endpointUrl);
  w.writeString(r.sessionName);
  w.writeString(QByteArray());  // client nonce: not needed without security
  w.writeString(QByteArray());  // client certificate
  w.write(r.requestedSessionTimeout);
  w.write(r.maxResponseMessageSize);
}

void encodeBody(BinaryWriter& w, const ActivateSessionRequest& r) {
  writeNullSignature(w);  // client signature
  w.writeNullArray();     // client software certificates
  w.writeNullArray();     // locale ids
  // An extension object holds its content as a byte string, so the token is first encoded into a
  // buffer of its own and then wrapped with the type id that tells the server how to read it. The
  // buffer must be filled before the ExtensionObject is built from it.
  QByteArray token;
  BinaryWriter tw(token);
  tw.writeString(r.anonymousPolicyId);
  w.write(ExtensionObject{NodeId::numericId(0, typeids::AnonymousIdentityToken),
                          ExtensionObject::Encoding::Binary, token});
  writeNullSignature(w);  // user token signature
}

void encodeBody(BinaryWriter& w, const CloseSessionRequest& r) {
  w.write(r.deleteSubscriptions);
}

void encodeBody(BinaryWriter& w, const BrowseRequest& r) {
  // A view description has three parts: node id, timestamp and version. The zeros are typed on
  // purpose, because the type selects the write overload and with it the number of bytes.
  w.write(NodeId());  // view: the whole address space
  w.write(DateTime{0});
  w.write(std::uint32_t{0});
  w.write(r.requestedMaxReferencesPerNode);
  w.writeArray(r.nodesToBrowse, [](BinaryWriter& ww, const BrowseDescription& d) {
    ww.write(d.nodeId);
    ww.write(d.browseDirection);
    ww.write(d.referenceTypeId);
    ww.write(d.includeSubtypes);
    ww.write(d.nodeClassMask);
    ww.write(d.resultMask);
  });
}

void encodeBody(BinaryWriter& w, const BrowseNextRequest& r) {
  w.write(r.releaseContinuationPoints);
  // Continuation points are opaque to the client and go back as the server gave them.
  w.writeStringArray(r.continuationPoints);
}

void encodeBody(BinaryWriter& w, const TranslateBrowsePathsRequest& r) {
  // Arrays within an array: a path writes its starting node and then its own element list. A path
  // with 3 elements thus gives one node id, the length 3 and 12 element fields.
  w.writeArray(r.browsePaths, [](BinaryWriter& ww, const BrowsePath& p) {
    ww.write(p.startingNode);
    ww.writeArray(p.elements, [](BinaryWriter& www, const RelativePathElement& e) {
      www.write(e.referenceTypeId);
      www.write(e.isInverse);
      www.write(e.includeSubtypes);
      www.write(e.targetName);
    });
  });
}

void encodeBody(BinaryWriter& w, const ReadRequest& r) {
  w.write(r.maxAge);
  w.write(r.timestampsToReturn);
  w.writeArray(r.nodesToRead, [](BinaryWriter& ww, const ReadValueId& v) { write(ww, v); });
}

void encodeBody(BinaryWriter& w, const WriteRequest& r) {
  // Not the same layout as ReadValueId: a write has no data encoding, so the value comes directly
  // after the index range and write() for ReadValueId cannot be reused.
  w.writeArray(r.nodesToWrite, [](BinaryWriter& ww, const WriteValue& v) {
    ww.write(v.nodeId);
    ww.write(v.attributeId);
    ww.writeString(QByteArray());  // index range
    ww.write(v.value);
  });
}

void encodeBody(BinaryWriter& w, const CreateSubscriptionRequest& r) {
  w.write(r.requestedPublishingInterval);
  w.write(r.requestedLifetimeCount);
  w.write(r.requestedMaxKeepAliveCount);
  w.write(r.maxNotificationsPerPublish);
  w.write(r.publishingEnabled);
  w.write(r.priority);
}

void encodeBody(BinaryWriter& w, const CreateMonitoredItemsRequest& r) {
  w.write(r.subscriptionId);
  w.write(r.timestampsToReturn);
  w.writeArray(r.itemsToCreate, [](BinaryWriter& ww, const MonitoredItemCreateRequest& m) {
    write(ww, m.itemToMonitor);
    ww.write(m.monitoringMode);
    ww.write(m.clientHandle);
    ww.write(m.samplingInterval);
    // The null filter still takes its place between sampling interval and queue size. Without it
    // the server would read the queue size as the start of a filter.
    ww.write(ExtensionObject());  // no filter
    ww.write(m.queueSize);
    ww.write(m.discardOldest);
  });
}

// An empty list is normal: until a notification has arrived there is nothing to acknowledge.
void encodeBody(BinaryWriter& w, const PublishRequest& r) {
  w.writeArray(r.acknowledgements, [](BinaryWriter& ww, const SubscriptionAcknowledgement& a) {
    ww.write(a.subscriptionId);
    ww.write(a.sequenceNumber);
  });
}

void encodeBody(BinaryWriter& w, const DeleteSubscriptionsRequest& r) {
  w.writeArray(r.subscriptionIds);
}

// ---- responses ----

bool decodeBody(BinaryReader& r, OpenSecureChannelResponse& v) {
  // revisedLifetime is what the server grants and can differ from the requested lifetime, so
  // renewal has to be timed by it.
  return r.read(v.serverProtocolVersion) && r.read(v.channelId) && r.read(v.tokenId) &&
         r.read(v.createdAt) && r.read(v.revisedLifetime) && r.readString(v.serverNonce);
}

bool decodeBody(BinaryReader& r, FindServersResponse& v) {
  return r.readArray(v.servers,
                     [](BinaryReader& rr, ApplicationDescription& a) { return read(rr, a); });
}

bool decodeBody(BinaryReader& r, GetEndpointsResponse& v) {
  return readEndpoints(r, v.endpoints);
}

bool decodeBody(BinaryReader& r, CreateSessionResponse& v) {
  std::int32_t certificates = 0;
  if (!(r.read(v.sessionId) && r.read(v.authenticationToken) && r.read(v.revisedSessionTimeout) &&
        r.readString(v.serverNonce) && r.readString(v.serverCertificate) &&
        readEndpoints(r, v.serverEndpoints) && r.readArrayLength(certificates)))
    return false;
  // The array has no total size to skip by, so it is walked. With a count of 2 the loop reads four
  // strings, and the server signature and the size limit come next; a zero or negative count runs
  // no round.
  for (std::int32_t i = 0; i < certificates; ++i)
    if (!readSignature(r)) return false;  // certificate data and signature: two byte strings
  return readSignature(r) && r.read(v.maxRequestMessageSize);
}

bool decodeBody(BinaryReader& r, ActivateSessionResponse& v) {
  // The results belong to the client software certificates, of which the request sends none.
  // Whether activation worked is told by the header's serviceResult.
  return r.readString(v.serverNonce) && readStatusResults(r, v.results);
}

bool decodeBody(BinaryReader&, CloseSessionResponse&) {
  return true;
}

bool decodeBody(BinaryReader& r, BrowseResponse& v) {
  return readBrowseResults(r, v.results);
}

bool decodeBody(BinaryReader& r, BrowseNextResponse& v) {
  return readBrowseResults(r, v.results);
}

bool decodeBody(BinaryReader& r, TranslateBrowsePathsResponse& v) {
  // Targets are nested per path, while the diagnostics come once, after all the results.
  return r.readArray(v.results, [](BinaryReader& rr, BrowsePathResult& p) {
    return rr.read(p.statusCode) &&
           rr.readArray(p.targets, [](BinaryReader& r3, BrowsePathTarget& t) {
             return r3.read(t.targetId) && r3.read(t.remainingPathIndex);
           });
  }) && readDiagnostics(r);
}

bool decodeBody(BinaryReader& r, ReadResponse& v) {
  return r.readArray(v.results) && readDiagnostics(r);
}

bool decodeBody(BinaryReader& r, WriteResponse& v) {
  return readStatusResults(r, v.results);
}

bool decodeBody(BinaryReader& r, CreateSubscriptionResponse& v) {
  return r.read(v.subscriptionId) && r.read(v.revisedPublishingInterval) &&
         r.read(v.revisedLifetimeCount) && r.read(v.revisedMaxKeepAliveCount);
}

bool decodeBody(BinaryReader& r, CreateMonitoredItemsResponse& v) {
  return r.readArray(v.results, [](BinaryReader& rr, MonitoredItemCreateResult& m) {
    // Needed only to move past the filter result; if it were not read, the next array element
    // would start in the middle of it.
    ExtensionObject filterResult;
    return rr.read(m.statusCode) && rr.read(m.monitoredItemId) &&
           rr.read(m.revisedSamplingInterval) && rr.read(m.revisedQueueSize) &&
           rr.read(filterResult);
  }) && readDiagnostics(r);
}

bool decodeBody(BinaryReader& r, PublishResponse& v) {
  // First stage: the whole message is read, including the acknowledgement results behind the
  // notifications, which stay raw for now. Pass a fresh `v`, because the second stage appends to
  // dataChanges.
  std::vector<ExtensionObject> notifications;
  if (!(r.read(v.subscriptionId) && r.readArray(v.availableSequenceNumbers) &&
        r.read(v.moreNotifications) && r.read(v.sequenceNumber) && r.read(v.publishTime) &&
        r.readArray(notifications) && readStatusResults(r, v.results)))
    return false;
  // Event notifications are not asked for; anything else unknown is skipped, not an error.
  for (const ExtensionObject& n : notifications) {
    // Only a binary body can be read by the nested reader. One that is absent or encoded otherwise
    // is passed over like an unknown type.
    if (n.encoding != ExtensionObject::Encoding::Binary) continue;
    if (n.typeId == NodeId::numericId(0, typeids::DataChangeNotification)) {
      // It was the nested reader that failed, so the failure is raised on the outer reader too.
      if (!readDataChange(n.body, v, r)) return r.fail();
    } else if (n.typeId == NodeId::numericId(0, typeids::StatusChangeNotification)) {
      if (!readStatusChange(n.body, v, r)) return r.fail();
    }
  }
  return true;
}

bool decodeBody(BinaryReader& r, DeleteSubscriptionsResponse& v) {
  return readStatusResults(r, v.results);
}

// Counterpart of the decoder, with the notifications rebuilt from the decoded members. Data
// changes go into a single notification, so a message that arrived with two is written back with
// one.
void encodeBody(BinaryWriter& w, const PublishResponse& v) {
  w.write(v.subscriptionId);
  w.writeArray(v.availableSequenceNumbers);
  w.write(v.moreNotifications);
  w.write(v.sequenceNumber);
  w.write(v.publishTime);
  std::vector<ExtensionObject> notifications;
  // With no data changes and no status change the notification list stays empty, which decodes
  // again as a keep-alive.
  if (!v.dataChanges.empty()) {
    QByteArray body;
    BinaryWriter bw(body);
    bw.writeArray(v.dataChanges, [](BinaryWriter& ww, const MonitoredItemNotification& n) {
      ww.write(n.clientHandle);
      ww.write(n.value);
    });
    bw.writeNullArray();  // diagnostics
    notifications.push_back({NodeId::numericId(0, typeids::DataChangeNotification),
                             ExtensionObject::Encoding::Binary, body});
  }
  if (v.hasStatusChange) {
    QByteArray body;
    BinaryWriter bw(body);
    bw.write(v.subscriptionStatus);
    bw.write(DiagnosticInfo());
    notifications.push_back({NodeId::numericId(0, typeids::StatusChangeNotification),
                             ExtensionObject::Encoding::Binary, body});
  }
  w.writeArray(notifications);
  w.writeArray(v.results);
  w.writeNullArray();  // diagnostics
}

void encodeBody(BinaryWriter& w, const ReadResponse& v) {
  w.writeArray(v.results);
  w.writeNullArray();
}

namespace {
// Decodes into locals that are dropped on return, so just the status remains. This gives the
// switch below one line per type.
template <typename Response>
StatusCode decodeAs(const QByteArray& body, const DecodeLimits& limits) {
  ResponseHeader header;
  Response response;
  return decodeResponse(body, header, response, limits);
}
}  // namespace

StatusCode decodeAnyResponse(const QByteArray& body, const DecodeLimits& limits) {
  // This reader only looks at the type id. decodeResponse expects the type id itself, so the
  // chosen decoder starts again from the first byte of `body`.
  BinaryReader r(body, limits);
  NodeId type;
  if (!r.read(type) || type.namespaceIndex != 0 || type.kind != NodeId::Kind::Numeric)
    return status::BadDecodingError;
  switch (type.numeric) {
    case typeids::ServiceFault: {
      // The type is already known to be ServiceFault, so the fault branch answers before
      // `expected` is compared and the 0 has no effect. A header that does not decode gives
      // BadDecodingError.
      BinaryReader fault(body, limits);
      ResponseHeader header;
      return decodeResponseStart(fault, 0, header);
    }
    case typeids::OpenSecureChannelResponse:
      return decodeAs<OpenSecureChannelResponse>(body, limits);
    case typeids::FindServersResponse:
      return decodeAs<FindServersResponse>(body, limits);
    case typeids::GetEndpointsResponse:
      return decodeAs<GetEndpointsResponse>(body, limits);
    case typeids::CreateSessionResponse:
      return decodeAs<CreateSessionResponse>(body, limits);
    case typeids::ActivateSessionResponse:
      return decodeAs<ActivateSessionResponse>(body, limits);
    case typeids::CloseSessionResponse:
      return decodeAs<CloseSessionResponse>(body, limits);
    case typeids::BrowseResponse:
      return decodeAs<BrowseResponse>(body, limits);
    case typeids::BrowseNextResponse:
      return decodeAs<BrowseNextResponse>(body, limits);
    case typeids::TranslateBrowsePathsResponse:
      return decodeAs<TranslateBrowsePathsResponse>(body, limits);
    case typeids::ReadResponse:
      return decodeAs<ReadResponse>(body, limits);
    case typeids::WriteResponse:
      return decodeAs<WriteResponse>(body, limits);
    case typeids::CreateSubscriptionResponse:
      return decodeAs<CreateSubscriptionResponse>(body, limits);
    case typeids::CreateMonitoredItemsResponse:
      return decodeAs<CreateMonitoredItemsResponse>(body, limits);
    case typeids::PublishResponse:
      return decodeAs<PublishResponse>(body, limits);
    case typeids::DeleteSubscriptionsResponse:
      return decodeAs<DeleteSubscriptionsResponse>(body, limits);
    default:
      return status::BadDecodingError;
  }
}

}  // namespace opc::ua
