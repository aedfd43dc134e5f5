#pragma once
// CPropertiesWnd ("Настраиваемые свойства"): the properties of the first selected component, of a
// group box or of the active page in a property grid; edits are written back to every selected
// component of the same type in the interface shown, and to their twins.

#include <functional>
#include <vector>

#include "panes/contactsettingrows.h"
#include "platform/widgets/window.h"
#include "project/propertylist.h"

namespace propertygrid {
class PropertyGrid;
}
namespace views {
class CChildFrame;
}

namespace project {
class Session;
}

namespace panes {

// The library's name for the group of a component type, for the title of "Общие свойства";
// empty when the library does not list the type.
QString libraryGroupTitle(const QString& progId);

class CPropertiesWnd : public platform::Window {
 public:
  // `activePage` answers the page frame in front, null when there is none.
  explicit CPropertiesWnd(project::Session& session,
                          std::function<views::CChildFrame*()> activePage,
                          QWidget* parent = nullptr);

  // Shows the first selected component's properties; an index outside the component table shows
  // the active page's. The grid is rebuilt only when the list differs from the one shown.
  void refresh(int record);
  // Forgets what is shown and empties the grid, so the next refresh builds it again.
  void reset();
  // Writes the grid's values to the targets (message 0x4FA with 0); the watch pane refreshes
  // each target written.
  void apply();
  // An operator-interface alignment command (kMsgPropertiesCommand with kCmdFirstAlign …
  // kCmdLastAlign).
  void align(int command);

  // Told of every component an apply wrote, after it was written.
  void setOnComponentWritten(std::function<void(int record)> written) {
    m_written = std::move(written);
  }

  propertygrid::PropertyGrid& grid() const { return *m_grid; }
  const std::vector<project::PropertyDescriptor>& shownList() const { return m_shown; }
  const QString& shownProgId() const { return m_progId; }
  // How many times the grid was built since the pane was made.
  int rebuildCount() const { return m_rebuilds; }

  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  enum class Mode { None, Page, GroupBox, Component };
  // The selected records of the shown type in the interface the active page shows.
  std::vector<int> targets() const;
  void applyToPage();
  void applyToGroupBox(int record);
  // Per shown descriptor: its row holds a value other than the one read into the list.
  std::vector<char> changedRows() const;
  // Writes the changed rows to one target.
  void writeComponent(int record, bool shownInterface, const std::vector<char>& changed);
  void showWrittenValues(int record);
  // Writes the contact settings' changed rows to every target.
  void applyContactSettings(const std::vector<int>& primary);
  int rowOf(const QString& name) const;

  project::Session& m_session;
  std::function<views::CChildFrame*()> m_activePage;
  propertygrid::PropertyGrid* m_grid;
  std::vector<project::PropertyDescriptor> m_shown;
  std::vector<int> m_rowOf;  // per shown descriptor, its grid row or -1
  Mode m_mode = Mode::None;
  bool m_designTwin = false;
  QString m_progId;
  std::vector<int> m_lastTargets;
  // The contact settings shown after the properties, and what they were built from.
  std::vector<ContactSettingGroup> m_contactGroups;
  std::vector<InputContact> m_shownContacts;
  project::ContactSettings m_shownSettings;
  std::function<void(int)> m_written;
  int m_rebuilds = 0;
};

}  // namespace panes
