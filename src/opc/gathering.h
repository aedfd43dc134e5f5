#pragma once
// Gathering the OPC configuration: every OPC input component's hosts, servers and items (';'-lists)
// become sources in the host table.

#include <QString>
#include <QStringList>
#include <vector>

#include "opc/opctables.h"

namespace project {
class CCommon;
}

namespace opc {

inline constexpr const char* kOpcInputProgId = "QOV.OPCInput.1";

// What one OPC input component names: properties 12, 10, 9 and 16.
struct OpcComponent {
  platform::HWND window = 0;
  QString hosts, servers, items;
  bool output = false;
};

// Splits at ';': a trailing ';' adds no empty entry, two adjacent ones give an empty entry.
QStringList splitSourceList(const QString& text);

struct Source {
  QString host, server, item;
};
// The component's sources in order: entry i of each list when it is as long as the longest, its
// first entry otherwise. None when a text or a list is empty.
std::vector<Source> componentSources(const OpcComponent& component);

// Clears the table and enters every component's sources. An entry named again is entered once;
// every component naming it becomes one of its owners.
void gatherSources(HostTable& table, const std::vector<OpcComponent>& components);

// The OPC input components of the current project, in table order, whose window exists.
std::vector<OpcComponent> projectOpcComponents(const project::CCommon& common);

}  // namespace opc
