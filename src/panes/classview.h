#pragma once
// CClassView: the library pane ("Перечень компонентов ВП") — the tree of the component library
// under the bold root "Компоненты ВП Stendor", a filter box, and dragging a component type from
// the tree onto a page view (or double-clicking it, to place it on the page shown).

#include <QTreeWidget>
#include <functional>
#include <vector>

#include "panes/librarytree.h"
#include "platform/widgets/window.h"

class QLineEdit;

namespace project {
class Session;
struct LibraryEntry;
}

namespace panes {

inline constexpr platform::UINT kLibraryFilterTimer = 11025;
inline constexpr int kFilterDelayMs = 500;

class CClassView;

// The visible tree; a drag of a library leaf goes through the pane.
class LibraryTreeWidget : public QTreeWidget {
 public:
  explicit LibraryTreeWidget(CClassView* pane);

 protected:
  void startDrag(Qt::DropActions actions) override;

 private:
  CClassView* m_pane;
};

class CClassView : public platform::Window {
 public:
  // `session`: where a drag out of the tree leaves its entry.
  explicit CClassView(project::Session& session, QWidget* parent = nullptr);
  project::Session& session() const { return m_session; }

  // Builds the tree from the loaded library (project::library()).
  void rebuild();
  // The whole tree, whatever the filter (the project pane starts from it).
  const std::vector<TreeNode>& fullTree() const { return m_full; }
  QTreeWidget& tree() { return *m_tree; }
  QLineEdit& filterBox() { return *m_filterBox; }

  // Starts the library drag for a node: only a leaf of a library entry starts one (the library
  // drag state becomes active with a copy of the entry and the node is selected).
  bool beginDrag(QTreeWidgetItem* item);
  // What the filter timer does: shows the full tree pruned by the filter text.
  void applyFilter();
  // The library entry of a leaf; nullptr for a group, the root or another kind of node.
  const project::LibraryEntry* entryOf(QTreeWidgetItem* item) const;
  // What a double-click on a library leaf asks for (the frame places the entry on the page shown).
  std::function<void(const project::LibraryEntry&)> onEntryDoubleClicked;

  QSize sizeHint() const override { return {260, 260}; }
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  project::Session& m_session;
  QLineEdit* m_filterBox;
  LibraryTreeWidget* m_tree;
  std::vector<TreeNode> m_full;
  QString m_filter;
};

// A filter box as both panes have it: one line, 21 pixels high; each change keeps the lower-cased
// text in `filter` and restarts the pane's one-shot timer.
QLineEdit* makeFilterBox(platform::Window* pane, platform::UINT timer, QString& filter);

}  // namespace panes
