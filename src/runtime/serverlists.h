#pragma once
// The filter and formula-channel lists: the parameters of every "QOV.Filter.1" and
// "QOV.FormulaChannel.1" component, which the host forwards to the filter server and the formula
// server (unit controls 33998 and 33997). The first registration starts a server, the removal of
// the last stops it; a removal in between sends every remaining entry again.

#include <QString>
#include <mutex>
#include <span>
#include <vector>

#include "platform/guid.h"
#include "platform/wintypes.h"

namespace project {
class CCommon;
}

namespace runtime {

inline constexpr int kFilterServerUnit = 33998;
inline constexpr int kFormulaServerUnit = 33997;

enum class ServerKind { Filter, Formula };

// One parameter of an entry: a text or a number, sent at base + offset with member 28 (texts)
// or member 8 (numbers).
struct ServerParameter {
  QString text;
  double value = 0;
};

struct ServerEntry {
  platform::HWND window = 0;
  platform::Guid guid;  // the component's: a change may come through either twin
  std::vector<ServerParameter> parameters;  // by parameter number k
};

enum class ServerCall { Add = 0, Remove = 1, Change = 2 };

class ServerList {
 public:
  explicit ServerList(ServerKind kind) : m_kind(kind) {}

  // The registration calls: add (the GUID names the component whichever twin speaks later),
  // remove, and parameter k changed. `common` finds the other twin of a registered component.
  void registration(const project::CCommon& common, platform::HWND window, ServerCall call,
                    int k = 0, const platform::Guid& guid = {});
  // Events 155 and 160: parameter k of every entry of that window from the value or the text,
  // then the change is sent.
  void parameterChanged(const project::CCommon& common, platform::HWND window, int k, double value,
                        const QString& text);

  std::vector<ServerEntry> entries() const;
  void clear();

 private:
  int indexOf(const project::CCommon& common, platform::HWND window) const;
  void send(int entry, int k) const;

  ServerKind m_kind;
  // Changes may arrive from the formula server's callers off the user-interface thread.
  mutable std::recursive_mutex m_lock;
  std::vector<ServerEntry> m_entries;
};

ServerList& filterList();
ServerList& formulaList();
// The list for a ProgID, or null when the type has none.
ServerList* serverListFor(const QString& progId);

// Registers every filter and formula component of the table, once per component.
void RegisterServerComponents(const project::CCommon& common);
// The project closes: the servers with entries are stopped and the lists emptied.
void ClearServerLists();
// Registers or removes one component of a record, once per component.
void RegisterServerComponent(const project::CCommon& common, int record);
void UnregisterServerComponent(const project::CCommon& common, int record);

}  // namespace runtime
