/*
 * Turns a server's address space into the rows of a browse tree and the text of item paths.
 * browseAll gathers the references of several nodes at once; browseChildren calls it first for the
 * node itself, then for the variables found, to learn which of them can be expanded, and reads
 * their values in one further request. pathElement gives one step of a path and itemPath joins the
 * steps. The caller's list is filled at the very end, so after an error it is empty.
 */
#include "opc/browser/addressspace.h"

#include <algorithm>

#include "opc/opctables.h"

namespace opc::browser {

using namespace ua;

namespace {

constexpr std::int32_t kObjectClass = 1, kVariableClass = 2, kViewClass = 128;

// A reference can point into another server or name its namespace by URI; this session can browse
// neither by the plain node id.
bool local(const ExpandedNodeId& id) {
  return id.namespaceUri.isNull() && id.serverIndex == 0;
}

// Browse with its continuation points followed to the end.
StatusCode browseAll(Client& client, const std::vector<NodeId>& nodes,
                     std::vector<std::vector<ReferenceDescription>>& references,
                     std::uint32_t maxPerNode) {
  std::vector<BrowseDescription> asked;
  for (const NodeId& n : nodes) {
    BrowseDescription d;
    d.nodeId = n;
    d.nodeClassMask = kObjectClass | kVariableClass | kViewClass;
    asked.push_back(d);
  }
  std::vector<BrowseResult> results;
  StatusCode s = client.browse(asked, results, maxPerNode);
  if (s != status::Good) return s;
  // Results are matched to nodes by position, so a different count cannot be assigned to them.
  if (results.size() != nodes.size()) return status::BadUnexpectedError;
  references.assign(nodes.size(), {});
  std::vector<QByteArray> unfollowed;
  for (size_t i = 0; i < results.size(); ++i) {
    BrowseResult r = std::move(results[i]);
    // A node's own bad status leaves it without children; the others still count.
    for (int rounds = 0; !isBad(r.statusCode); ++rounds) {
      auto& list = references[i];
      list.insert(list.end(), r.references.begin(), r.references.end());
      if (r.continuationPoint.isEmpty()) break;
      // With a limit set the caller wants no more than the first batch. Without one, the round
      // count ends the loop for a server that keeps handing out continuation points: the point is
      // given up once rounds reaches 10001.
      if (maxPerNode != 0 || rounds > 10000) {
        unfollowed.push_back(r.continuationPoint);
        break;
      }
      std::vector<BrowseResult> next;
      // When the follow-up fails, the node keeps the references gathered so far.
      if (client.browseNext({r.continuationPoint}, false, next) != status::Good || next.empty())
        break;
      r = std::move(next.front());
    }
  }
  // The server keeps few continuation points per session: those not followed are given back.
  if (!unfollowed.empty()) {
    std::vector<BrowseResult> released;
    client.browseNext(unfollowed, true, released);
  }
  return status::Good;
}

}  // namespace

StatusCode connectForBrowsing(Client& client, const QString& host, const QString& progId) {
  std::vector<ApplicationDescription> found;
  StatusCode s = client.findServers(host, found);
  if (s != status::Good) return s;
  // The answer is checked before a session is opened, so a host without the named server gives
  // BadNoMatch and no connection.
  if (std::none_of(found.begin(), found.end(),
                   [&](const ApplicationDescription& d) { return describesServer(d, progId); }))
    return status::BadNoMatch;
  return client.connect(host);
}

StatusCode browseChildren(Client& client, const NodeId& node, std::vector<BrowsedChild>& children) {
  children.clear();
  std::vector<std::vector<ReferenceDescription>> found;
  StatusCode s = browseAll(client, {node}, found, 0);
  if (s != status::Good) return s;
  std::vector<BrowsedChild> listed;
  std::vector<NodeId> variables;
  // Maps the k-th variable to its row in `listed`. With a branch, a tag and another tag it holds 1
  // and 2. The rows must not move until the results below are stored, which is why sorting comes
  // last.
  std::vector<size_t> variableAt;
  for (const ReferenceDescription& r : found.front()) {
    // Browsing can also return inverse references, which lead back to parents; they are left out.
    if (!r.isForward || !local(r.nodeId)) continue;
    BrowsedChild c;
    c.text = QString::fromUtf8(r.browseName.name);
    c.pathElement = pathElement(r.browseName);
    c.node = r.nodeId.nodeId;
    if (r.nodeClass == kVariableClass) {
      c.kind = TagKind::Tag;
      variables.push_back(c.node);
      variableAt.push_back(listed.size());
    } else {
      c.kind = TagKind::Branch;
      c.expandable = true;
    }
    listed.push_back(std::move(c));
  }
  if (!variables.empty()) {
    // One reference is enough to know a variable has children.
    std::vector<std::vector<ReferenceDescription>> below;
    if (browseAll(client, variables, below, 1) == status::Good)
      for (size_t k = 0; k < variables.size(); ++k)
        listed[variableAt[k]].expandable = !below[k].empty();
    // Failing to look below the variables or to read them is no error for the listing: the tags
    // then stay leaves or go without texts.
    std::vector<ReadValueId> reads;
    for (const NodeId& n : variables) reads.push_back(ReadValueId{n});
    std::vector<DataValue> values;
    if (client.read(reads, values) == status::Good)
      for (size_t k = 0; k < variables.size(); ++k)
        listed[variableAt[k]].texts = tagTexts(values[k]);
  }
  // Branches (expandable) before leaves, each kind in the server's order.
  std::stable_partition(listed.begin(), listed.end(),
                        [](const BrowsedChild& c) { return c.expandable; });
  children = std::move(listed);
  return status::Good;
}

// In namespace 0, "Server" stays "Server", but "a:b" becomes "0:a:b", so that "a" is not taken for
// a namespace. The name is inserted by the last arg(), so a "%1" inside it is left as it is.
QString pathElement(const QualifiedName& name) {
  const QString text = QString::fromUtf8(name.name);
  if (name.namespaceIndex == 0 && !text.contains(u':')) return text;
  return QStringLiteral("%1:%2").arg(name.namespaceIndex).arg(text);
}

// An empty element would leave two slashes together or one at the end, so it too switches to the
// node id. An empty list gives an empty path.
QString itemPath(const QStringList& elements, const NodeId& node) {
  for (const QString& e : elements)
    if (e.contains(u'/') || e.isEmpty()) return nodeIdToString(node);
  return elements.join(u'/');
}

}  // namespace opc::browser
