#pragma once
// The component library: the groups and component types of "_LibInfo.xml" that are registered
// with the class registry, loaded once and then fixed (an entry's index never changes), and the
// ignore list beside it. No widgets: the panes build their trees from it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "project/ignorelist.h"
#include "project/libraryentry.h"

namespace project {

struct LibraryGroup {
  std::int32_t group = 0;  // 1, 2, 3 … in the order of the "Page" elements
  std::int32_t icon = 0;   // the program's icon number for the group; 0: the default group icon
  QString name;
};

// Reads a library description into records in document order: one group record (ProgID "ROOT")
// per "Page", one record per usable "Component" of it. False when the text is not XML.
bool parseLibraryDescription(const QByteArray& xml, std::vector<LibraryRecord>& records);

enum class Registration { Registered, NotRegistered, ModuleFileMissing };

// Whether the class is registered with a module file that exists; with `icon`, the image its
// module carries for the ProgID (empty when none).
Registration checkRegistration(const platform::Guid& clsid, const QString& progId,
                               QByteArray* icon);

using LibraryJournal = std::function<void(int level, std::uint32_t code, const QString& text)>;

class Library {
 public:
  // Reads the ignore list and the description from `folder` (ending in a separator) and keeps
  // the registered entries. A description that is not XML gives its message box and leaves the
  // library empty; a missing one leaves it empty without a word. Unregistered component types
  // are journalled and left out (and raise the problem flag).
  void load(const QString& folder, const LibraryJournal& journal);
  bool loaded() const { return m_loaded; }

  const std::vector<LibraryGroup>& groups() const { return m_groups; }
  const std::vector<LibraryEntry>& entries() const { return m_entries; }
  int count() const { return static_cast<int>(m_entries.size()); }
  const LibraryEntry* entry(int index) const;
  const LibraryEntry* findByProgId(const QString& progId) const;
  // The group name of the type with this ProgID; empty when the library has none.
  QString groupNameOf(const QString& progId) const;
  // The indices of the entries of one group, in load order (the page views' context menus).
  std::vector<int> entriesOfGroup(std::int32_t group) const;
  // A component type of the description was not registered or had no module file.
  bool hasProblem() const { return m_problem; }
  // Counts the loads, so that views keeping icons of the entries know when to forget them.
  std::uint32_t generation() const { return m_generation; }

 private:
  std::vector<LibraryGroup> m_groups;
  std::vector<LibraryEntry> m_entries;
  bool m_loaded = false;
  bool m_problem = false;
  std::uint32_t m_generation = 0;
};

// The program's library.
Library& library();

}  // namespace project
