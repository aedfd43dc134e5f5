// What the tag browser asks of a server, on the browser's worker thread: connecting a server for
// browsing and the children of a node, branches first, each tag with its texts.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "opc/browser/tagtexts.h"
#include "opc/ua/client.h"

namespace opc::browser {

// The tree's icons, in image-list order.
enum class TagKind { Server = 0, Branch = 1, Tag = 2 };

struct BrowsedChild {
  QString text;         // the browse name, as the tree shows it
  QString pathElement;  // the namespace-qualified name ("1:Device1"), one step of the item path
  ua::NodeId node;
  TagKind kind = TagKind::Branch;
  bool expandable = false;  // a branch, or a tag that has children of its own
  TagTexts texts;           // tags only
};

// The server's application is found on the host by discovery (its URI, name or product URI is
// the ProgID the components name), then a session is opened on the host.
ua::StatusCode connectForBrowsing(ua::Client& client, const QString& host, const QString& progId);

// The node's hierarchical children in the server's order: objects, and variables with children,
// as branches first (a variable keeps the tag icon), then the other variables as leaves. Other
// node classes are not listed.
ua::StatusCode browseChildren(ua::Client& client, const ua::NodeId& node,
                              std::vector<BrowsedChild>& children);

// The item ID components name for a tag: its path elements below the root joined as a browse
// path from Objects ("1:Device1/1:Temperature"), which the OPC client resolves; the node's own id
// text when a name holds a "/" no browse path can carry.
QString itemPath(const QStringList& elements, const ua::NodeId& node);
// One step: "ns:name", the namespace left out for 0 unless the name itself holds a ":".
QString pathElement(const ua::QualifiedName& name);

}  // namespace opc::browser
