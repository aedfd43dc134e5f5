// The service structures this client sends and understands, with their binary encoding ids.
// A request is written as its type id, the request header, then its fields; a response is read
// the same way, and a ServiceFault in its place answers the fault's result.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "opc/ua/binary.h"
#include "opc/ua/types.h"

namespace opc::ua {

namespace typeids {
// The ids are numeric node ids in namespace 0 and name the binary encoding of a structure. This
// one is no message: it marks the identity token wrapped inside ActivateSessionRequest.
inline constexpr std::uint32_t AnonymousIdentityToken = 321;
// May arrive in place of the response to a request; it has no structure here because its content
// is the response header alone.
inline constexpr std::uint32_t ServiceFault = 397;
inline constexpr std::uint32_t FindServersRequest = 422;
inline constexpr std::uint32_t FindServersResponse = 425;
inline constexpr std::uint32_t GetEndpointsRequest = 428;
inline constexpr std::uint32_t GetEndpointsResponse = 431;
inline constexpr std::uint32_t OpenSecureChannelRequest = 446;
inline constexpr std::uint32_t OpenSecureChannelResponse = 449;
// Has no response id beside it: closing the channel is not answered, so nothing should wait for a
// reply.
inline constexpr std::uint32_t CloseSecureChannelRequest = 452;
inline constexpr std::uint32_t CreateSessionRequest = 461;
inline constexpr std::uint32_t CreateSessionResponse = 464;
inline constexpr std::uint32_t ActivateSessionRequest = 467;
inline constexpr std::uint32_t ActivateSessionResponse = 470;
inline constexpr std::uint32_t CloseSessionRequest = 473;
inline constexpr std::uint32_t CloseSessionResponse = 476;
inline constexpr std::uint32_t BrowseRequest = 527;
inline constexpr std::uint32_t BrowseResponse = 530;
inline constexpr std::uint32_t BrowseNextRequest = 533;
inline constexpr std::uint32_t BrowseNextResponse = 536;
inline constexpr std::uint32_t TranslateBrowsePathsRequest = 554;
inline constexpr std::uint32_t TranslateBrowsePathsResponse = 557;
inline constexpr std::uint32_t ReadRequest = 631;
inline constexpr std::uint32_t ReadResponse = 634;
inline constexpr std::uint32_t WriteRequest = 673;
inline constexpr std::uint32_t WriteResponse = 676;
inline constexpr std::uint32_t CreateMonitoredItemsRequest = 751;
inline constexpr std::uint32_t CreateMonitoredItemsResponse = 754;
inline constexpr std::uint32_t CreateSubscriptionRequest = 787;
inline constexpr std::uint32_t CreateSubscriptionResponse = 790;
// This id and the next mark notifications inside PublishResponse. They are compared with the type
// of an extension object, not with that of a message.
inline constexpr std::uint32_t DataChangeNotification = 811;
inline constexpr std::uint32_t StatusChangeNotification = 820;
inline constexpr std::uint32_t PublishRequest = 826;
inline constexpr std::uint32_t PublishResponse = 829;
inline constexpr std::uint32_t DeleteSubscriptionsRequest = 847;
inline constexpr std::uint32_t DeleteSubscriptionsResponse = 850;
}  // namespace typeids

// Well-known nodes and attribute ids.
namespace nodes {
// Abstract parent of the reference types that form the hierarchy. It finds concrete references
// such as Organizes only together with includeSubtypes, which is why the structures below default
// that to true.
inline constexpr std::uint32_t HierarchicalReferences = 33;
inline constexpr std::uint32_t ObjectsFolder = 85;
inline constexpr std::uint32_t ServerStatusState = 2259;
}  // namespace nodes
// The attribute that holds a variable's value; default for reads, writes and monitored items.
inline constexpr std::uint32_t kAttributeValue = 13;

// Sent in front of the fields of each request. Member types select the write overload, so changing
// one changes the bytes sent.
struct RequestHeader {
  // Comes from CreateSessionResponse and ties a request to its session. It stays null for requests
  // made before a session exists.
  NodeId authenticationToken;
  DateTime timestamp = 0;
  std::uint32_t requestHandle = 0;
  // Bit mask of the diagnostics wanted; 0 asks for none.
  std::uint32_t returnDiagnostics = 0;
  // Milliseconds the client is prepared to wait; 0 gives the server no hint. It does not end any
  // wait on this side.
  std::uint32_t timeoutHint = 0;
};

struct ResponseHeader {
  DateTime timestamp = 0;
  std::uint32_t requestHandle = 0;
  // Outcome of the call as a whole. It can be good while single items failed, so services that
  // work on lists need their `results` checked too.
  StatusCode serviceResult = status::Good;
  DiagnosticInfo serviceDiagnostics;
  // Diagnostics refer to these texts by index instead of carrying them.
  std::vector<QByteArray> stringTable;
  ExtensionObject additionalHeader;
};

struct ApplicationDescription {
  QByteArray applicationUri;
  QByteArray productUri;
  LocalizedText applicationName;
  // Enumerations are held as std::int32_t here, since OPC UA encodes them as 32-bit integers; a
  // narrower type would shift the fields after it.
  std::int32_t applicationType = 0;
  QByteArray gatewayServerUri;
  QByteArray discoveryProfileUri;
  std::vector<QByteArray> discoveryUrls;
};

struct UserTokenPolicy {
  // Chosen by the server. A client logging in under this policy has to repeat it in its identity
  // token.
  QByteArray policyId;
  std::int32_t tokenType = 0;  // 0 anonymous
  QByteArray issuedTokenType;
  QByteArray issuerEndpointUrl;
  QByteArray securityPolicyUri;
};

// One way to reach a server: address, security mode and policy, and the logins accepted there. A
// server may list the same address several times with different security.
struct EndpointDescription {
  QByteArray endpointUrl;
  ApplicationDescription server;
  QByteArray serverCertificate;
  std::int32_t securityMode = 0;  // 1 None
  QByteArray securityPolicyUri;
  std::vector<UserTokenPolicy> userIdentityTokens;
  QByteArray transportProfileUri;
  // The server's own ranking, higher being better; it is a single byte on the wire, unlike the
  // enumerations.
  std::uint8_t securityLevel = 0;
};

// To be compared with securityPolicyUri when looking for an endpoint without security. The text is
// an identifier and must match exactly.
inline constexpr char kSecurityPolicyNone[] = "http://opcfoundation.org/UA/SecurityPolicy#None";

// ---- secure channel ----
struct OpenSecureChannelRequest {
  // Each message structure carries its id as kTypeId; encodeRequest writes it and decodeResponse
  // compares it, so a new message needs the constant and an encodeBody or decodeBody overload.
  static constexpr std::uint32_t kTypeId = typeids::OpenSecureChannelRequest;
  std::uint32_t clientProtocolVersion = 0;
  // A renewal keeps the channel and gets a new token; an issue creates a new channel.
  std::int32_t requestType = 0;   // 0 issue, 1 renew
  std::int32_t securityMode = 1;  // None
  QByteArray clientNonce;
  // In milliseconds, so 600000 asks for ten minutes. If the server grants that, three quarters of
  // it are over after 450000 ms.
  std::uint32_t requestedLifetime = 600000;
};
struct OpenSecureChannelResponse {
  static constexpr std::uint32_t kTypeId = typeids::OpenSecureChannelResponse;
  std::uint32_t serverProtocolVersion = 0;
  std::uint32_t channelId = 0;
  // Changes with a renewal, while channelId stays the same.
  std::uint32_t tokenId = 0;
  DateTime createdAt = 0;
  std::uint32_t revisedLifetime = 0;
  QByteArray serverNonce;
};
struct CloseSecureChannelRequest {
  static constexpr std::uint32_t kTypeId = typeids::CloseSecureChannelRequest;
};

// ---- discovery ----
struct FindServersRequest {
  static constexpr std::uint32_t kTypeId = typeids::FindServersRequest;
  QByteArray endpointUrl;
};
struct FindServersResponse {
  static constexpr std::uint32_t kTypeId = typeids::FindServersResponse;
  std::vector<ApplicationDescription> servers;
};
struct GetEndpointsRequest {
  static constexpr std::uint32_t kTypeId = typeids::GetEndpointsRequest;
  QByteArray endpointUrl;
};
struct GetEndpointsResponse {
  static constexpr std::uint32_t kTypeId = typeids::GetEndpointsResponse;
  std::vector<EndpointDescription> endpoints;
};

// ---- session ----
struct CreateSessionRequest {
  static constexpr std::uint32_t kTypeId = typeids::CreateSessionRequest;
  ApplicationDescription clientDescription;
  QByteArray endpointUrl;
  QByteArray sessionName;
  // In milliseconds, as a double because OPC UA defines durations so: one minute without a request
  // and the server may drop the session. The server's answer is in revisedSessionTimeout.
  double requestedSessionTimeout = 60000;
  // 0 sets no limit from the client's side.
  std::uint32_t maxResponseMessageSize = 0;
};
struct CreateSessionResponse {
  static constexpr std::uint32_t kTypeId = typeids::CreateSessionResponse;
  // Names the session publicly, for instance in diagnostics. It is not what authorises requests;
  // that is authenticationToken.
  NodeId sessionId;
  NodeId authenticationToken;
  double revisedSessionTimeout = 0;
  QByteArray serverNonce;
  QByteArray serverCertificate;
  std::vector<EndpointDescription> serverEndpoints;
  // Largest request body the server takes in this session; 0 means no limit.
  std::uint32_t maxRequestMessageSize = 0;
};
// Follows CreateSessionRequest: a session must be activated before it can be used for other
// services.
struct ActivateSessionRequest {
  static constexpr std::uint32_t kTypeId = typeids::ActivateSessionRequest;
  // Only a common default. It has to equal the policyId of an anonymous UserTokenPolicy of the
  // endpoint, so take it from there when the server uses another name.
  QByteArray anonymousPolicyId = "anonymous";
};
struct ActivateSessionResponse {
  static constexpr std::uint32_t kTypeId = typeids::ActivateSessionResponse;
  QByteArray serverNonce;
  std::vector<StatusCode> results;
};
struct CloseSessionRequest {
  static constexpr std::uint32_t kTypeId = typeids::CloseSessionRequest;
  // With false, the subscriptions outlive the session until their own lifetime runs out.
  bool deleteSubscriptions = true;
};
struct CloseSessionResponse {
  static constexpr std::uint32_t kTypeId = typeids::CloseSessionResponse;
};

// ---- browse ----
struct BrowseDescription {
  NodeId nodeId;
  std::int32_t browseDirection = 0;  // forward
  NodeId referenceTypeId = NodeId::numericId(0, nodes::HierarchicalReferences);
  bool includeSubtypes = true;
  // 0 sets no filter, so nodes of all classes are returned.
  std::uint32_t nodeClassMask = 0;
  // Six bits for six optional fields: reference type, direction, node class, browse name, display
  // name and type definition. The target's nodeId is returned regardless. Clearing a bit leaves
  // that field null in the answer, yet still present in the stream.
  std::uint32_t resultMask = 0x3F;  // every field
};
struct ReferenceDescription {
  NodeId referenceTypeId;
  bool isForward = true;
  // Expanded, because the target may lie in another server.
  ExpandedNodeId nodeId;
  QualifiedName browseName;
  LocalizedText displayName;
  std::int32_t nodeClass = 0;
  ExpandedNodeId typeDefinition;
};
struct BrowseResult {
  // Applies to this one node; the other results of the same response can be good.
  StatusCode statusCode = status::Good;
  // Given when the server holds back further references. Pass it to BrowseNextRequest until none
  // comes back, otherwise the list is incomplete.
  QByteArray continuationPoint;
  std::vector<ReferenceDescription> references;
};
struct BrowseRequest {
  static constexpr std::uint32_t kTypeId = typeids::BrowseRequest;
  // 0 leaves the number to the server, which may still split the answer.
  std::uint32_t requestedMaxReferencesPerNode = 0;
  std::vector<BrowseDescription> nodesToBrowse;
};
struct BrowseResponse {
  static constexpr std::uint32_t kTypeId = typeids::BrowseResponse;
  std::vector<BrowseResult> results;
};
struct BrowseNextRequest {
  static constexpr std::uint32_t kTypeId = typeids::BrowseNextRequest;
  // True frees the points on the server without fetching more; use it when a browse is given up
  // early, as servers keep a limited number of them.
  bool releaseContinuationPoints = false;
  std::vector<QByteArray> continuationPoints;
};
struct BrowseNextResponse {
  static constexpr std::uint32_t kTypeId = typeids::BrowseNextResponse;
  std::vector<BrowseResult> results;
};

// One step of a path: follow a reference of this type to the node whose browse name is targetName.
// The namespace index is part of the name, so equal text in another namespace does not match.
struct RelativePathElement {
  NodeId referenceTypeId = NodeId::numericId(0, nodes::HierarchicalReferences);
  bool isInverse = false;
  bool includeSubtypes = true;
  QualifiedName targetName;
};
struct BrowsePath {
  // Paths start at the Objects folder unless told otherwise, so a path of two elements names a
  // child of one of its children.
  NodeId startingNode = NodeId::numericId(0, nodes::ObjectsFolder);
  std::vector<RelativePathElement> elements;
};
struct BrowsePathTarget {
  ExpandedNodeId targetId;
  // Tells how far the server got. The largest 32-bit value means the whole path was followed; a
  // smaller one is the index of the first element left, to be resolved in the server that targetId
  // names.
  std::uint32_t remainingPathIndex = 0;
};
struct BrowsePathResult {
  StatusCode statusCode = status::Good;
  // Can hold more than one target, since browse names need not be unique below a node.
  std::vector<BrowsePathTarget> targets;
};
struct TranslateBrowsePathsRequest {
  static constexpr std::uint32_t kTypeId = typeids::TranslateBrowsePathsRequest;
  std::vector<BrowsePath> browsePaths;
};
struct TranslateBrowsePathsResponse {
  static constexpr std::uint32_t kTypeId = typeids::TranslateBrowsePathsResponse;
  std::vector<BrowsePathResult> results;
};

// ---- attributes ----
struct ReadValueId {
  NodeId nodeId;
  std::uint32_t attributeId = kAttributeValue;
};
struct ReadRequest {
  static constexpr std::uint32_t kTypeId = typeids::ReadRequest;
  double maxAge = 0;                    // from the device
  std::int32_t timestampsToReturn = 2;  // both
  std::vector<ReadValueId> nodesToRead;
};
struct ReadResponse {
  static constexpr std::uint32_t kTypeId = typeids::ReadResponse;
  // One value for each entry of nodesToRead, in the same order. Each carries its own status, so a
  // node that cannot be read does not fail the call.
  std::vector<DataValue> results;
};
struct WriteValue {
  NodeId nodeId;
  std::uint32_t attributeId = kAttributeValue;
  DataValue value;
};
struct WriteRequest {
  static constexpr std::uint32_t kTypeId = typeids::WriteRequest;
  std::vector<WriteValue> nodesToWrite;
};
struct WriteResponse {
  static constexpr std::uint32_t kTypeId = typeids::WriteResponse;
  std::vector<StatusCode> results;
};

// ---- subscriptions ----
struct CreateSubscriptionRequest {
  static constexpr std::uint32_t kTypeId = typeids::CreateSubscriptionRequest;
  // Milliseconds between publishing cycles; the two counts below are multiples of it.
  double requestedPublishingInterval = 1000;
  // At 1000 ms, 60 cycles let the subscription expire after about 60 s without a publish request
  // from the client. It must be at least three times the keep-alive count, here 60 against 30.
  std::uint32_t requestedLifetimeCount = 60;
  // After 10 cycles without news, about 10 s, the server sends an empty response to show that the
  // subscription is alive.
  std::uint32_t requestedMaxKeepAliveCount = 10;
  // 0 means no limit; with one, moreNotifications tells that further data is waiting.
  std::uint32_t maxNotificationsPerPublish = 0;
  bool publishingEnabled = true;
  std::uint8_t priority = 0;
};
struct CreateSubscriptionResponse {
  static constexpr std::uint32_t kTypeId = typeids::CreateSubscriptionResponse;
  std::uint32_t subscriptionId = 0;
  double revisedPublishingInterval = 0;
  std::uint32_t revisedLifetimeCount = 0;
  std::uint32_t revisedMaxKeepAliveCount = 0;
};
struct MonitoredItemCreateRequest {
  ReadValueId itemToMonitor;
  std::int32_t monitoringMode = 2;  // reporting
  // Picked by the client and returned with each notification. As notifications carry no node id,
  // it is the only link from a value to its item and should be unique within the subscription.
  std::uint32_t clientHandle = 0;
  double samplingInterval = -1;  // the publishing interval
  // With room for one value the newest replaces the one waiting. If a value changes three times
  // between two samples being published, only the last is delivered.
  std::uint32_t queueSize = 1;
  bool discardOldest = true;
};
struct MonitoredItemCreateResult {
  StatusCode statusCode = status::Good;
  // The server's id for the item, not the handle that notifications carry. It means something only
  // if statusCode is good.
  std::uint32_t monitoredItemId = 0;
  double revisedSamplingInterval = 0;
  std::uint32_t revisedQueueSize = 0;
};
struct CreateMonitoredItemsRequest {
  static constexpr std::uint32_t kTypeId = typeids::CreateMonitoredItemsRequest;
  std::uint32_t subscriptionId = 0;
  std::int32_t timestampsToReturn = 2;
  std::vector<MonitoredItemCreateRequest> itemsToCreate;
};
struct CreateMonitoredItemsResponse {
  static constexpr std::uint32_t kTypeId = typeids::CreateMonitoredItemsResponse;
  std::vector<MonitoredItemCreateResult> results;
};
struct SubscriptionAcknowledgement {
  // Both numbers are taken from a received PublishResponse. Until acknowledged, the server may
  // keep the message for retransmission.
  std::uint32_t subscriptionId = 0;
  std::uint32_t sequenceNumber = 0;
};
struct MonitoredItemNotification {
  std::uint32_t clientHandle = 0;
  DataValue value;
};
// Sent ahead of need: the server holds it until a subscription has something to report, so the
// response can take far longer than that of other services. It names no subscription except in
// acknowledgements.
struct PublishRequest {
  static constexpr std::uint32_t kTypeId = typeids::PublishRequest;
  std::vector<SubscriptionAcknowledgement> acknowledgements;
};
struct PublishResponse {
  static constexpr std::uint32_t kTypeId = typeids::PublishResponse;
  std::uint32_t subscriptionId = 0;
  // Messages the server still keeps for retransmission, including those not yet acknowledged.
  std::vector<std::uint32_t> availableSequenceNumbers;
  bool moreNotifications = false;
  std::uint32_t sequenceNumber = 0;
  DateTime publishTime = 0;
  // Decoded from the notification data: data changes in order, and a status change if any.
  std::vector<MonitoredItemNotification> dataChanges;
  // Needed because subscriptionStatus starts as Good and could not show by itself that a change
  // had arrived.
  bool hasStatusChange = false;
  StatusCode subscriptionStatus = status::Good;
  std::vector<StatusCode> results;  // of the acknowledgements
  // Judged by what was decoded. A response whose notifications were all of skipped kinds also
  // counts as a keep-alive.
  bool isKeepAlive() const { return dataChanges.empty() && !hasStatusChange; }
};
struct DeleteSubscriptionsRequest {
  static constexpr std::uint32_t kTypeId = typeids::DeleteSubscriptionsRequest;
  std::vector<std::uint32_t> subscriptionIds;
};
struct DeleteSubscriptionsResponse {
  static constexpr std::uint32_t kTypeId = typeids::DeleteSubscriptionsResponse;
  std::vector<StatusCode> results;
};

// The fields after the header. One overload per structure.
void encodeBody(BinaryWriter& w, const OpenSecureChannelRequest& r);
// Empty body, declared so that encodeRequest works for this type too.
void encodeBody(BinaryWriter& w, const CloseSecureChannelRequest& r);
void encodeBody(BinaryWriter& w, const FindServersRequest& r);
void encodeBody(BinaryWriter& w, const GetEndpointsRequest& r);
void encodeBody(BinaryWriter& w, const CreateSessionRequest& r);
void encodeBody(BinaryWriter& w, const ActivateSessionRequest& r);
void encodeBody(BinaryWriter& w, const CloseSessionRequest& r);
void encodeBody(BinaryWriter& w, const BrowseRequest& r);
void encodeBody(BinaryWriter& w, const BrowseNextRequest& r);
void encodeBody(BinaryWriter& w, const TranslateBrowsePathsRequest& r);
void encodeBody(BinaryWriter& w, const ReadRequest& r);
void encodeBody(BinaryWriter& w, const WriteRequest& r);
void encodeBody(BinaryWriter& w, const CreateSubscriptionRequest& r);
void encodeBody(BinaryWriter& w, const CreateMonitoredItemsRequest& r);
void encodeBody(BinaryWriter& w, const PublishRequest& r);
void encodeBody(BinaryWriter& w, const DeleteSubscriptionsRequest& r);

bool decodeBody(BinaryReader& r, OpenSecureChannelResponse& v);
bool decodeBody(BinaryReader& r, FindServersResponse& v);
bool decodeBody(BinaryReader& r, GetEndpointsResponse& v);
bool decodeBody(BinaryReader& r, CreateSessionResponse& v);
bool decodeBody(BinaryReader& r, ActivateSessionResponse& v);
// Reads nothing and succeeds; the outcome is in the header.
bool decodeBody(BinaryReader& r, CloseSessionResponse& v);
bool decodeBody(BinaryReader& r, BrowseResponse& v);
bool decodeBody(BinaryReader& r, BrowseNextResponse& v);
bool decodeBody(BinaryReader& r, TranslateBrowsePathsResponse& v);
bool decodeBody(BinaryReader& r, ReadResponse& v);
bool decodeBody(BinaryReader& r, WriteResponse& v);
bool decodeBody(BinaryReader& r, CreateSubscriptionResponse& v);
bool decodeBody(BinaryReader& r, CreateMonitoredItemsResponse& v);
bool decodeBody(BinaryReader& r, PublishResponse& v);
bool decodeBody(BinaryReader& r, DeleteSubscriptionsResponse& v);

// For encoding server-side messages in tests and benchmarks.
void encodeBody(BinaryWriter& w, const PublishResponse& v);
// Publish and Read are the response types with an encoder, so encodeResponse compiles for these
// two.
void encodeBody(BinaryWriter& w, const ReadResponse& v);

void encodeRequestHeader(BinaryWriter& w, const RequestHeader& h);
bool decodeResponseHeader(BinaryReader& r, ResponseHeader& h);
void encodeResponseHeader(BinaryWriter& w, const ResponseHeader& h);

// Gives the complete message body that SecureChannel::send takes. The writer fills `out` as it
// goes, in the order the server reads: type id, header, fields. The overload of encodeBody is
// chosen by the type of `request`.
template <typename Request>
QByteArray encodeRequest(const RequestHeader& header, const Request& request) {
  QByteArray out;
  BinaryWriter w(out);
  w.write(NodeId::numericId(0, Request::kTypeId));
  encodeRequestHeader(w, header);
  encodeBody(w, request);
  return out;
}

// Same layout as a request but with the response header, so decodeResponse can read the result
// back.
template <typename Response>
QByteArray encodeResponse(const ResponseHeader& header, const Response& response) {
  QByteArray out;
  BinaryWriter w(out);
  w.write(NodeId::numericId(0, Response::kTypeId));
  encodeResponseHeader(w, header);
  encodeBody(w, response);
  return out;
}

// Reads the type id and header. A ServiceFault answers its result (never Good); another type than
// `expected`, or bytes that do not decode, answer BadDecodingError / BadUnknownResponse.
StatusCode decodeResponseStart(BinaryReader& r, std::uint32_t expected, ResponseHeader& header);

// The whole response: the service result, or a decoding failure.
template <typename Response>
StatusCode decodeResponse(const QByteArray& body, ResponseHeader& header, Response& response,
                          const DecodeLimits& limits = {}) {
  // Reader state carries over from one step to the next: decodeResponseStart leaves it at the
  // first field and decodeBody continues there. Anything but Good ends here with `response`
  // untouched.
  BinaryReader r(body, limits);
  const StatusCode start = decodeResponseStart(r, Response::kTypeId, header);
  if (start != status::Good) return start;
  // The fields are decoded even if serviceResult is bad, so a failed service that answers with its
  // normal type must still have a readable body. If it has not, BadDecodingError hides the
  // service's own code, which can then be found in `header`.
  if (!decodeBody(r, response)) return status::BadDecodingError;
  return header.serviceResult;
}

// Decodes a response of any type this client understands (the fuzz target's entry point).
StatusCode decodeAnyResponse(const QByteArray& body, const DecodeLimits& limits = {});

}  // namespace opc::ua
