#pragma once
// CWatchView ("Окно отладки"): the watched components as a tree — per component its caption, its
// contacts with their last values and types, and its own properties with their values and types.
// Values arrive at bus speed, so refreshes are gathered and the pane is drawn at most once per
// kRefreshIntervalMs.

#include <QTimer>
#include <QWidget>
#include <vector>

#include "panes/watchrows.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace project {
class Session;
}

namespace panes {

inline constexpr int kWatchPaneId = 202;
inline constexpr int kRefreshIntervalMs = 50;

class CWatchView : public QWidget {
 public:
  explicit CWatchView(project::Session& session, QWidget* parent = nullptr);

  // Watches record `record` and its twin (-1 for none); nothing for a group box or a record
  // already watched through either index.
  void add(int record, int twin);
  // Stops watching the entry that `record` belongs to.
  void remove(int record);
  // Takes the record's new contact and property values into its entry now.
  void refresh(int record);
  // The same, gathered: done once for every record at the next refresh tick.
  void scheduleRefresh(int record);
  // The Delete key on the selected row: a component's entry goes and its records are no longer
  // marked for debugging.
  void deleteSelected();
  // Forgets every entry (the project is gone).
  void clear();
  // Does the gathered refreshes now, and draws the pane once after them.
  void flushRefreshes();

  QTreeWidget* tree() const { return m_tree; }
  // The root row of the entry that `record` belongs to; null when it is not watched.
  QTreeWidgetItem* entryOf(int record) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  project::Session& m_session;
  struct Entry {
    int record;
    int twin;
    QTreeWidgetItem* root;
    WatchedProperties recordProperties, twinProperties;
    WatchedProperties& propertiesOf(int r) {
      return r == record ? recordProperties : twinProperties;
    }
  };
  int entryIndexOf(int record) const;

  QTreeWidget* m_tree;
  std::vector<Entry> m_entries;
  std::vector<int> m_pending;
  std::vector<char> m_isPending;  // by record index
  QTimer m_refreshTimer;
};

}  // namespace panes
