#pragma once
// CProjectView: the project components pane ("Компоненты в проекте") — the library tree reduced
// to the component types the open project holds, with one node per placed twin below its type;
// selecting one shows that component.

#include <QTreeWidget>
#include <vector>

#include "panes/librarytree.h"
#include "platform/widgets/window.h"

class QLineEdit;

namespace project {
class CCommon;
class Session;
}  // namespace project

namespace panes {

inline constexpr platform::UINT kProjectFilterTimer = 11026;

class CProjectView : public platform::Window {
 public:
  explicit CProjectView(project::Session& session, QWidget* parent = nullptr);

  // Rebuilds from the library tree and the component table: every twin with a control (group
  // boxes and links have none) below the type with its ProgID, sorted by caption; types and
  // groups left without components are left out. The chosen component stays chosen.
  void rebuild(const std::vector<TreeNode>& libraryTree);
  // Nothing listed (the nodes name records of a project being discarded).
  void clear();
  const std::vector<TreeNode>& fullTree() const { return m_full; }
  QTreeWidget& tree() { return *m_tree; }
  QLineEdit& filterBox() { return *m_filterBox; }
  void applyFilter();

  // Shows the component of a record: its properties, its page in front in the twin's
  // interface, the record alone selected and the view holding it showing it.
  static void showRecord(project::CCommon& common, int record);

  QSize sizeHint() const override { return {260, 260}; }
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  void markChosen(int record);

  project::Session& m_session;
  QLineEdit* m_filterBox;
  QTreeWidget* m_tree;
  std::vector<TreeNode> m_full;
  QString m_filter;
};

}  // namespace panes
