/*
 * Turns the live OPC input controls of a project into entries of the host table.
 * projectOpcComponents reads the controls' properties; gatherSources expands them through
 * componentSources and links each source to the one before it, which gives delivery its fail-over
 * chain. gatherSources takes no lock, so it has to run while no worker uses the table.
 */
#include "opc/gathering.h"

#include <algorithm>

#include "automation/dispatch.h"
#include "project/common.h"
#include "runtime/opcrequests.h"

namespace opc {

using automation::InvokeKind;
using automation::Variant;

QStringList splitSourceList(const QString& text) {
  // Empty parts are kept because entry i of one list pairs with entry i of the others: "a;;b;"
  // gives "a", "" and "b".
  QStringList list = runtime::splitOpcList(text, Qt::KeepEmptyParts);
  if (text.endsWith(u';')) list.removeLast();
  return list;
}

std::vector<Source> componentSources(const OpcComponent& c) {
  std::vector<Source> sources;
  if (c.hosts.isEmpty() || c.servers.isEmpty() || c.items.isEmpty()) return sources;
  const QStringList hosts = splitSourceList(c.hosts), servers = splitSourceList(c.servers),
                    items = splitSourceList(c.items);
  if (hosts.isEmpty() || servers.isEmpty() || items.isEmpty()) return sources;
  // With hosts "h", servers "s1;s2" and items "i1;i2;i3", n is 3; two servers are too few to pair
  // up, so all three sources use s1.
  const qsizetype n = std::max({hosts.size(), servers.size(), items.size()});
  auto entry = [n](const QStringList& l, qsizetype i) { return l.size() == n ? l[i] : l.front(); };
  for (qsizetype i = 0; i < n; ++i)
    sources.push_back({entry(hosts, i), entry(servers, i), entry(items, i)});
  return sources;
}

void gatherSources(HostTable& table, const std::vector<OpcComponent>& components) {
  table.clear();
  for (const OpcComponent& c : components) {
    const std::vector<Source> sources = componentSources(c);
    ItemLocation previous;
    for (size_t i = 0; i < sources.size(); ++i) {
      bool appended = false;
      const ItemLocation at =
          table.findOrAppend(sources[i].host, sources[i].server, sources[i].item, appended);
      OpcItem& item = *table.item(at);
      const bool last = i + 1 == sources.size();
      auto named = std::find_if(item.owners.begin(), item.owners.end(),
                                [&](const ItemOwner& o) { return o.component == c.window; });
      // A component naming one source twice keeps its first place in the chain.
      if (named == item.owners.end()) item.owners.push_back({c.window, previous, last, false});
      // One owner with output set is enough; a later owner without it cannot clear the flag.
      item.output = item.output || c.output;
      previous = at;
    }
  }
}

namespace {

Variant property(automation::IDispatch* d, automation::DISPID id) {
  Variant v;
  // A failed call gives an empty variant, whatever it left in v.
  if (d->invoke(id, InvokeKind::PropertyGet, {}, &v) < 0) return {};
  return v;
}

}  // namespace

std::vector<OpcComponent> projectOpcComponents(const project::CCommon& common) {
  std::vector<OpcComponent> components;
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (r.progId != QLatin1String(kOpcInputProgId) || !r.hasLiveControl()) continue;
    automation::IDispatch* d = r.dispatch();
    if (!d) continue;
    // Filled by position: window, hosts, servers, items, output. The property order has to follow
    // the struct's fields.
    components.push_back({r.controlWindow(), property(d, 12).toText(), property(d, 10).toText(),
                          property(d, 9).toText(), property(d, 16).toInt() != 0});
  }
  return components;
}

}  // namespace opc
