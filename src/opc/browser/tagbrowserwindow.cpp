/*
 * Ties the tag tree to the host table and to the OPC clients living on the worker. Roots come from
 * the connect dialog or from the project's servers in the table, and both kinds draw connection
 * numbers from one counter; m_projectRoots tells them apart. Expanding a node posts a browse job,
 * whose answer fills the model by node number. The popup commands pass the current tag to the
 * binding functions together with the active page. The table is read and changed under its lock,
 * which is released before model work or posting.
 */
#include "opc/browser/tagbrowserwindow.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

#include "opc/browser/browsericons.h"
#include "opc/browser/connectdialog.h"
#include "opc/browser/rpcpingdialog.h"
#include "opc/browser/tagbinding.h"
#include "opc/opctables.h"
#include "opc/worker.h"

namespace opc::browser {

namespace {
constexpr int kButtonTop = 4, kButtonHeight = 24, kButtonWidth = 130;
// The tree: left 4, top 32, the rest of the client area.
constexpr int kTreeLeft = 4, kTreeTop = 32;
}  // namespace

TagBrowserWindow::TagBrowserWindow(HostTable& table, ActivePage activePage, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(table), m_activePage(std::move(activePage)) {
  setWindowTitle(QStringLiteral("Просмотр тегов OPC-серверов"));
  struct ButtonSpec {
    const char* text;
    BrowserIcon icon;
  };
  static constexpr ButtonSpec kButtons[] = {{"Подключиться", BrowserIcon::Connect},
                                            {"Отключиться", BrowserIcon::Disconnect},
                                            {"RPC PING", BrowserIcon::Ping}};
  for (int i = 0; i < 3; ++i) {
    m_buttons[i] =
        new QPushButton(browserIcon(kButtons[i].icon), QString::fromUtf8(kButtons[i].text), this);
    // With a width of 130 and a gap of 4, the buttons start at x = 4, 138 and 272.
    m_buttons[i]->setGeometry(kTreeLeft + i * (kButtonWidth + 4), kButtonTop, kButtonWidth,
                              kButtonHeight);
  }
  connect(m_buttons[0], &QPushButton::clicked, this, [this] { openConnectDialog(); });
  connect(m_buttons[1], &QPushButton::clicked, this, &TagBrowserWindow::disconnectSelected);
  connect(m_buttons[2], &QPushButton::clicked, this, [this] { openRpcPing(); });

  m_tree = new QTreeView(this);
  m_tree->setModel(&m_model);
  m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setRootIsDecorated(true);
  // Lets the view measure one row for all of them, which holds because the style sheet below fixes
  // the item height.
  m_tree->setUniformRowHeights(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
  m_tree->header()->setStretchLastSection(false);
  for (int c = 0; c < TagModel::ColumnCount; ++c)
    m_tree->setColumnWidth(c, TagModel::kColumnWidths[c]);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tree, &QTreeView::expanded, this, &TagBrowserWindow::expanded);
  connect(m_tree, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { showMenuAt(at); });

  m_menu = new QMenu(this);
  m_menu->addAction(QStringLiteral("Добавить тег"), this, &TagBrowserWindow::addTag);
  m_menu->addAction(QStringLiteral("Изменить тег"), this, &TagBrowserWindow::changeTag);

  resize(kWidth, kHeight);
}

TagBrowserWindow::~TagBrowserWindow() = default;

void TagBrowserWindow::listProjectServers() {
  std::vector<std::pair<QString, QString>> servers;
  {
    // The names are copied out so that the lock isn't held while the model is searched and
    // changed.
    std::lock_guard guard(m_table.lock());
    // Zero marks an entry that isn't the browser's own; the browser's numbers start at 1.
    for (const auto& host : m_table.hosts())
      for (const auto& server : host->servers)
        if (server->browserConnection == 0) servers.emplace_back(host->name, server->progId);
  }
  for (const auto& [host, progId] : servers) {
    bool shown = false;
    // Compares with roots of both kinds, so a server the user connected by hand isn't listed
    // twice.
    for (int r = 0; r < m_model.rowCount() && !shown; ++r) {
      const QModelIndex root = m_model.index(r, 0);
      shown = m_model.hostOf(root) == host && m_model.progIdOf(root) == progId;
    }
    if (shown) continue;
    const int connection = m_nextConnection++;
    // Marks the root as having no client yet and no table entry under its number, which expanded
    // and disconnectSelected both rely on.
    m_projectRoots.insert(connection);
    addRoot(host, progId, connection);
  }
}

void TagBrowserWindow::showBrowser() {
  listProjectServers();
  if (!m_placed) {
    // First shown over the middle of its parent, and on the screen where it fits.
    m_placed = true;
    const QRect area = screen()->availableGeometry();
    QRect r(QPoint(), frameGeometry().size());
    r.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : area.center());
    // The inner max keeps the upper bound from falling below the lower one, as std::clamp
    // requires. On an area from 0 to 1919, a frame 1060 wide gets a left edge of at most 859; on
    // one from 0 to 1023 the bound would be -37, so the frame sits at 0.
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    move(r.topLeft());
  }
  show();
  raise();
  activateWindow();
}

void TagBrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Leaves 4 at the left, right and bottom and 32 at the top: a 1060 by 680 window gets a tree of
  // 1052 by 644.
  m_tree->setGeometry(kTreeLeft, kTreeTop, width() - 8, height() - 36);
}

ConnectDialog* TagBrowserWindow::openConnectDialog() {
  // The number is used up even if the dialog is cancelled, so a late cleanup job for it can't hit
  // a newer connection.
  auto* dialog = new ConnectDialog(m_worker, m_table, m_nextConnection++, this);
  // The returned pointer is good only until the dialog closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this,
          [this, dialog] { addRoot(dialog->host(), dialog->progId(), dialog->connection()); });
  // Refused as already connected: the project's server gets its root here.
  dialog->setOnAlreadyConnected([this] { listProjectServers(); });
  dialog->open();
  return dialog;
}

void TagBrowserWindow::addRoot(const QString& host, const QString& progId, int connection) {
  m_model.addRoot(host, progId, connection);
}

// Starts a browse at most once per node: beginBrowse puts up the pending child and hands out the
// number, and every path from there must reach finishBrowse or the pending child stays.
void TagBrowserWindow::expanded(const QModelIndex& index) {
  const int node = m_model.beginBrowse(index);
  if (node == 0) return;
  const int connection = m_model.connectionOf(index);
  const bool projectRoot = m_projectRoots.count(connection) != 0;
  const QString host = m_model.hostOf(index), progId = m_model.progIdOf(index);
  bool known = false;
  {
    std::lock_guard guard(m_table.lock());
    // A project root's number isn't in the table, so it is looked up by host and ProgID; the
    // browser's own entries are found by number.
    if (projectRoot) {
      const int h = m_table.findHost(host);
      known = h >= 0 && m_table.findServer(h, progId) >= 0;
    } else {
      known = m_table.findBrowserServer(connection).first >= 0;
    }
  }
  // The table was rebuilt by a project start: the root's connection is gone.
  if (!known) {
    m_model.finishBrowse(node, {});
    return;
  }
  // Taken here because the job must not touch the model, which belongs to the window's thread.
  const ua::NodeId id = m_model.nodeOf(node);
  QPointer<TagBrowserWindow> self(this);
  m_worker.post([=](Clients& clients) -> BrowserWorker::Answer {
    std::vector<BrowsedChild> children;
    auto found = clients.find(connection);
    // A root of the project's server connects at its first expansion.
    if (found == clients.end() && projectRoot) {
      // Stored under the root's number on success, so later expansions below this root reuse the
      // session; on failure nothing is stored and the children stay empty.
      auto client = std::make_unique<ua::Client>(WorkerOptions::defaultClientOptions());
      if (connectForBrowsing(*client, host, progId) == ua::status::Good)
        found = clients.emplace(connection, std::move(client)).first;
    }
    if (found != clients.end()) browseChildren(*found->second, id, children);
    // Mutable so that the children can be moved on into the model instead of copied.
    return [self, node, children = std::move(children)]() mutable {
      if (self) self->m_model.finishBrowse(node, std::move(children));
    };
  });
}

void TagBrowserWindow::disconnectSelected() {
  // The current cell may be in any column, while the checks here are made on the tree column.
  const QModelIndex at = m_tree->currentIndex().siblingAtColumn(0);
  if (!at.isValid() || at.parent().isValid() || m_model.kind(at) != TagKind::Server) return;
  const int connection = m_model.connectionOf(at);
  // The project's entry stays: only the browser's own connection goes.
  if (!m_projectRoots.erase(connection)) {
    std::lock_guard guard(m_table.lock());
    const auto [h, s] = m_table.findBrowserServer(connection);
    m_table.removeServer(h, s);
  }
  m_worker.post([connection](Clients& clients) -> BrowserWorker::Answer {
    clients.erase(connection);  // closes its session
    return {};
  });
  // Comes last because the connection number is read through this index; a browse answer arriving
  // later finds no node and is dropped.
  m_model.removeRoot(at);
}

RpcPingDialog* TagBrowserWindow::openRpcPing() {
  auto* dialog = new RpcPingDialog(m_worker, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

bool TagBrowserWindow::showMenuAt(QPoint viewportPoint) {
  const QModelIndex at = m_tree->indexAt(viewportPoint).siblingAtColumn(0);
  if (!at.isValid() || m_model.kind(at) != TagKind::Tag) return false;
  // addTag and changeTag act on the current index, so the tag under the pointer has to become
  // current before the menu opens.
  m_tree->setCurrentIndex(at);
  m_menu->popup(m_tree->viewport()->mapToGlobal(viewportPoint));
  return true;
}

namespace {

// The values follow the field order of TagBinding; all three are strings, so a swap would still
// compile.
TagBinding bindingOf(const TagModel& model, const QModelIndex& at) {
  return {model.itemIdOf(at), model.progIdOf(at), model.hostOf(at)};
}

}  // namespace

void TagBrowserWindow::addTag() {
  const QModelIndex at = m_tree->currentIndex().siblingAtColumn(0);
  if (!at.isValid() || m_model.kind(at) != TagKind::Tag) return;
  // Without a page callback a null page is passed, and nothing is placed.
  addTagComponent(m_activePage ? m_activePage() : nullptr, bindingOf(m_model, at));
}

void TagBrowserWindow::changeTag() {
  const QModelIndex at = m_tree->currentIndex().siblingAtColumn(0);
  if (!at.isValid() || m_model.kind(at) != TagKind::Tag) return;
  changeSelectedTag(m_activePage ? m_activePage() : nullptr, bindingOf(m_model, at));
}

}  // namespace opc::browser
