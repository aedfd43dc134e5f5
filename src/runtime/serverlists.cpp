/*
 * Keeps one ordered list of component entries per server and mirrors it into that server's flat
 * index space. An entry's place in the list decides where its parameters lie, so adding or
 * removing one also changes what the server must be told. Components enter and leave through the
 * record functions, which look up the list by ProgID; later changes arrive as events 155 and 160,
 * are stored in the entry and then sent. Public list operations take the list's lock, and the
 * private helpers rely on it being held.
 */
#include "runtime/serverlists.h"

#include <algorithm>
#include <cmath>

#include "automation/dispatchcall.h"
#include "project/common.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/hostservices.h"

namespace runtime {

namespace {

using automation::Variant;

// The number member has two uses: index 0 carries the entry count, while indexes from 10 up carry
// the parameters of the entries.
constexpr automation::DISPID kStopMember = 1;
constexpr automation::DISPID kStartMember = 7;
constexpr automation::DISPID kNumberMember = 8;
constexpr automation::DISPID kRunMember = 12;
constexpr automation::DISPID kTextMember = 28;

// The kind picks the member a parameter is sent with and how an incoming value is brought into
// shape before it is stored.
enum class Kind { Text, Integer, Flag, Real };

// Offsets must stay within 0 to 9, since entries lie ten apart: entry 0 owns 10 to 19, entry 1
// owns 20 to 29.
struct ParameterLayout {
  Kind kind;
  int offset;  // from the entry's base 10 × j + 10
  const char* initialText;
  double initialValue;
};

// By parameter number k.
constexpr ParameterLayout kFilterParameters[] = {
    {Kind::Text, 9, "Filter", 0}, {Kind::Integer, 0, "", 0}, {Kind::Integer, 1, "", 0},
    {Kind::Flag, 2, "", 0},       {Kind::Real, 3, "", 1.0},  {Kind::Flag, 4, "", 0},
    {Kind::Real, 5, "", 1.0},     {Kind::Flag, 6, "", 0},    {Kind::Real, 7, "", 1.0},
};
// Here the offset equals the parameter number; in the filter table it does not, as the text is
// parameter 0 but lies at offset 9.
constexpr ParameterLayout kFormulaParameters[] = {
    {Kind::Text, 0, "Канал", 0}, {Kind::Text, 1, "мВ", 0}, {Kind::Real, 2, "", 1000.0},
    {Kind::Real, 3, "", 0.001},  {Kind::Text, 4, "0", 0},  {Kind::Real, 5, "", 0.001},
    {Kind::Real, 6, "", 100.0},
};

std::span<const ParameterLayout> parametersOf(ServerKind kind) {
  if (kind == ServerKind::Filter) return kFilterParameters;
  return kFormulaParameters;
}

int unitOf(ServerKind kind) {
  return kind == ServerKind::Filter ? kFilterServerUnit : kFormulaServerUnit;
}

const char* programOf(ServerKind kind) {
  return kind == ServerKind::Filter ? "filtrdiff" : "QOVFormula";
}

// Server calls go to the unit control whether or not its program runs; the answers are ignored.
void callServer(ServerKind kind, automation::DISPID member, std::initializer_list<Variant> args) {
  // Without host services the call is dropped, but the list still changes.
  HostServices* services = hostServices();
  if (!services) return;
  automation::invokeMethod(services->unit(unitOf(kind)), member, args);
}

// Parameters are filled in table order, so the same k indexes both the layout table and the
// entry's values. The bounds checks elsewhere look at the table alone and depend on this.
ServerEntry defaultEntry(ServerKind kind, platform::HWND window, const platform::Guid& guid) {
  ServerEntry e;
  e.window = window;
  e.guid = guid;
  for (const ParameterLayout& s : parametersOf(kind))
    e.parameters.push_back({QString::fromUtf8(s.initialText), s.initialValue});
  return e;
}

void setCount(ServerKind kind, std::size_t count) {
  callServer(kind, kNumberMember, {Variant::i4(0), Variant::r8(static_cast<double>(count))});
}

}  // namespace

// The window is tried first, then the GUID of the record that owns the window. The caller holds
// the lock.
int ServerList::indexOf(const project::CCommon& common, platform::HWND window) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].window == window) return static_cast<int>(i);
  // A change through the other twin of a registered component.
  const int record = common.findRecordByWindow(window);
  // A null GUID must not be compared, or it would match any entry that was registered without one.
  if (!common.isValidIndex(record) || common.record(record).guid().isNull()) return -1;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].guid == common.record(record).guid()) return static_cast<int>(i);
  return -1;
}

// The entry must be a valid position; only k is checked here. For the filter's entry 1 and k = 4
// the offset is 3, so the value goes to index 10 × 1 + 10 + 3 = 23.
void ServerList::send(int entry, int k) const {
  const auto table = parametersOf(m_kind);
  if (k < 0 || k >= static_cast<int>(table.size())) return;
  const ParameterLayout& s = table[static_cast<size_t>(k)];
  const ServerParameter& p =
      m_entries[static_cast<size_t>(entry)].parameters[static_cast<size_t>(k)];
  const Variant index = Variant::i4(10 * entry + 10 + s.offset);
  if (s.kind == Kind::Text)
    callServer(m_kind, kTextMember, {index, Variant::text(p.text), Variant::r8(0.0)});
  else
    callServer(m_kind, kNumberMember, {index, Variant::r8(p.value)});
}

// The GUID matters only for Add and k only for Change. Add does not look for duplicates;
// RegisterServerComponent does that before calling.
void ServerList::registration(const project::CCommon& common, platform::HWND window,
                              ServerCall call, int k, const platform::Guid& guid) {
  // Held across the server calls too, so that indexes sent match the list as it stands. The mutex
  // is recursive, so the same thread may enter again.
  std::lock_guard lock(m_lock);
  switch (call) {
    case ServerCall::Add: {
      m_entries.push_back(defaultEntry(m_kind, window, guid));
      // The first entry brings the server up: start with the program name, then the count, then
      // run.
      if (m_entries.size() == 1) {
        callServer(m_kind, kStartMember, {Variant::text(QString::fromLatin1(programOf(m_kind)))});
        callServer(m_kind, kNumberMember, {Variant::i4(0), Variant::r8(1.0)});
        callServer(m_kind, kRunMember, {Variant::i4(0)});
      } else {
        setCount(m_kind, m_entries.size());
      }
      return;
    }
    case ServerCall::Remove: {
      const int index = indexOf(common, window);
      if (index < 0) return;
      // With the last entry gone the server is stopped, so there is nothing to renumber or send
      // again.
      if (m_entries.size() == 1) {
        callServer(m_kind, kStopMember, {});
        m_entries.clear();
        return;
      }
      // Later entries slide down one place: after removing entry 0, the one that had base 20 has
      // base 10.
      m_entries.erase(m_entries.begin() + index);
      setCount(m_kind, m_entries.size());
      // Every entry moves to the base of its new place; sent in the order of the offsets.
      std::vector<int> order(parametersOf(m_kind).size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      // For the filter this gives 1, 2 … 8 and then 0, because its text has the highest offset.
      std::sort(order.begin(), order.end(), [this](int a, int b) {
        return parametersOf(m_kind)[static_cast<size_t>(a)].offset <
               parametersOf(m_kind)[static_cast<size_t>(b)].offset;
      });
      for (size_t j = 0; j < m_entries.size(); ++j)
        for (int param : order) send(static_cast<int>(j), param);
      return;
    }
    case ServerCall::Change: {
      const int index = indexOf(common, window);
      // Sends the value already stored; this call brings no new one.
      if (index >= 0) send(index, k);
      return;
    }
  }
}

// Text parameters take the text and ignore the value, the others the reverse. An unknown k or an
// unregistered window changes nothing.
void ServerList::parameterChanged(const project::CCommon& common, platform::HWND window, int k,
                                  double value, const QString& text) {
  std::lock_guard lock(m_lock);
  const auto table = parametersOf(m_kind);
  if (k < 0 || k >= static_cast<int>(table.size())) return;
  const ParameterLayout& s = table[static_cast<size_t>(k)];
  // The window may be the other twin's, so the loop below compares with the window of the entry
  // found, not with the argument.
  const int index = indexOf(common, window);
  if (index < 0) return;
  // Every entry of the component, though registration makes one.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    ServerEntry& e = m_entries[i];
    if (e.window != m_entries[static_cast<size_t>(index)].window) continue;
    ServerParameter& p = e.parameters[static_cast<size_t>(k)];
    switch (s.kind) {
      case Kind::Text:
        p.text = text;
        break;
      case Kind::Integer:
        // Truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2.
        p.value = std::trunc(value);
        break;
      case Kind::Flag:
        p.value = value != 0 ? 1.0 : 0.0;
        break;
      case Kind::Real:
        p.value = value;
        break;
    }
    send(static_cast<int>(i), k);
  }
}

// Returns a copy, so callers can walk it without holding the lock.
std::vector<ServerEntry> ServerList::entries() const {
  std::lock_guard lock(m_lock);
  return m_entries;
}

void ServerList::clear() {
  std::lock_guard lock(m_lock);
  // An empty list has no started server, so stop is sent only when there are entries.
  if (!m_entries.empty()) callServer(m_kind, kStopMember, {});
  m_entries.clear();
}

ServerList& filterList() {
  static ServerList list(ServerKind::Filter);
  return list;
}

ServerList& formulaList() {
  static ServerList list(ServerKind::Formula);
  return list;
}

// The pointer refers to a list that lives until the program ends; the caller does not own it.
ServerList* serverListFor(const QString& progId) {
  if (progId == u"QOV.Filter.1") return &filterList();
  if (progId == u"QOV.FormulaChannel.1") return &formulaList();
  return nullptr;
}

void RegisterServerComponent(const project::CCommon& common, int record) {
  if (!common.isValidIndex(record)) return;
  const project::ComponentRecord& r = common.record(record);
  ServerList* list = serverListFor(r.progId);
  // The control window is the entry's key, so a record without a live control cannot be
  // registered.
  if (!list || !r.hasLiveControl()) return;
  // One entry per component: its other twin is already known by the GUID.
  for (const ServerEntry& e : list->entries())
    if (e.window == r.controlWindow() || (!r.guid().isNull() && e.guid == r.guid())) return;
  list->registration(common, r.controlWindow(), ServerCall::Add, 0, r.guid());
}

// Either twin can remove the shared entry, since the lookup falls back to the GUID; a second
// removal then finds nothing and does nothing.
void UnregisterServerComponent(const project::CCommon& common, int record) {
  if (!common.isValidIndex(record)) return;
  const project::ComponentRecord& r = common.record(record);
  if (ServerList* list = serverListFor(r.progId); list && r.hasLiveControl())
    list->registration(common, r.controlWindow(), ServerCall::Remove);
}

void ClearServerLists() {
  filterList().clear();
  formulaList().clear();
}

void registerServerHandlers() {
  // 155 and 160: (window, parameter, value, text).
  auto handler = [](ServerList& list) {
    // Capturing the list by reference holds because both lists are function-local statics that
    // outlast the call.
    return [&list](const ComponentEvent& e) {
      if (e.args.size() < 4) return;
      list.parameterChanged(e.common(), static_cast<platform::HWND>(e.args[0].toInt()),
                            e.args[1].toInt(), e.args[2].toDouble(), e.args[3].toText());
    };
  };
  registerEventHandler(155, 155, handler(filterList()));
  registerEventHandler(160, 160, handler(formulaList()));
}

// Both twins of a component are visited; the GUID check in the single registration drops the
// second.
void RegisterServerComponents(const project::CCommon& common) {
  for (int i = 0; i < common.recordCount(); ++i) RegisterServerComponent(common, i);
}

}  // namespace runtime
