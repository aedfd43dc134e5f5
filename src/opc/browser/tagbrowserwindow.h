// "Просмотр тегов OPC-серверов": connect servers, browse their address space, see each tag's
// value, type, quality and timestamp, and bind a tag to an OPC input. Made once, hidden; closing
// only hides it, so its tree and connections stay. Nothing here waits on the network.
#pragma once

#include <QWidget>
#include <functional>
#include <set>

#include "opc/browser/browserworker.h"
#include "opc/browser/tagmodel.h"

class QMenu;
class QPushButton;
class QTreeView;

namespace opc {
class HostTable;
}
namespace views {
class CChildFrame;
}

namespace opc::browser {

class ConnectDialog;
class RpcPingDialog;

class TagBrowserWindow : public QWidget {
 public:
  using ActivePage = std::function<views::CChildFrame*()>;
  static constexpr int kWidth = 1060, kHeight = 680;

  // `table` holds the browser's connections beside the components' ones; `activePage` is the
  // page a new OPC input goes to.
  TagBrowserWindow(HostTable& table, ActivePage activePage, QWidget* parent = nullptr);
  ~TagBrowserWindow() override;

  // Shows the window as it was left, with a root for every server of the project's OPC inputs.
  void showBrowser();
  // A root for each server the host table holds for the project's OPC inputs (left by the last
  // run) and the tree does not show yet. The connect dialog refuses those as already connected;
  // their roots browse on a connection of the browser's own and leave the table's entry alone.
  void listProjectServers();

  // "Подключиться": the connect dialog (modal, not blocking); a connection it makes becomes a
  // root.
  ConnectDialog* openConnectDialog();
  // "Отключиться": the selected root's server leaves the host table, the root the tree.
  void disconnectSelected();
  // "RPC PING": the ping dialog, modal.
  RpcPingDialog* openRpcPing();
  // Popup commands on the selected tag.
  void addTag();
  void changeTag();
  // The popup for the item at a point of the tree's viewport: only tags have one.
  bool showMenuAt(QPoint viewportPoint);

  TagModel& model() { return m_model; }
  QTreeView& tree() const { return *m_tree; }
  BrowserWorker& worker() { return m_worker; }
  QMenu& tagMenu() const { return *m_menu; }
  QPushButton* button(int which) const { return m_buttons[which]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A node expanded for the first time asks the server for its children.
  void expanded(const QModelIndex& index);
  void addRoot(const QString& host, const QString& progId, int connection);

  HostTable& m_table;
  ActivePage m_activePage;
  TagModel m_model;
  QTreeView* m_tree;
  QPushButton* m_buttons[3];
  QMenu* m_menu;
  int m_nextConnection = 1;
  // The connections of the roots listProjectServers made: their client is made at the first
  // expansion, and the table entry is the project's.
  std::set<int> m_projectRoots;
  bool m_placed = false;
  // Last: its thread ends before anything its answers touch is gone.
  BrowserWorker m_worker;
};

}  // namespace opc::browser
