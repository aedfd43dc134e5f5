// The tag browser against the real server (see ../ua/testpeer.h): connecting through the dialog
// and its refusals, browsing on expansion, two roots of one host, a tag bound to an OPC input
// placed on a page, and the ping dialog.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "opc/browser/connectdialog.h"
#include "opc/browser/rpcpingdialog.h"
#include "opc/browser/tagbrowserwindow.h"
#include "opc/opctables.h"
#include "platform/messagebox.h"
#include "project/common.h"
#include "project/library.h"
#include "project/session.h"
#include "support/testmodules.h"
#include "ua/testpeer.h"
#include "views/childframe.h"
#include "views/stendor2view.h"

namespace opc::browser {
namespace {

// Goes into the dialog's server field and is the server's key in the table.
const QString kServer = QStringLiteral("urn:stendor:testpeer");

// The port is part of the host text. The same string is typed into the dialog and looked up in the
// table, so both have to be built here.
QString peerHost() {
  return QStringLiteral("127.0.0.1:%1").arg(QUrl(TestPeer::url()).port());
}

// A loopback port nobody listens on.
QString closedHost() {
  // Binding to port 0 lets the kernel pick a free port, and getsockname tells which one. The
  // socket is closed without listen(), so a connection to that port finds no listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Port 0 if no port could be had: nothing listens there either.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The port is stored in network byte order and has to be turned round before it is printed.
  return QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
}

// Keeps the order of the boxes, so a comparison with a list checks their number and sequence as
// well as the texts.
QStringList boxTexts() {
  QStringList texts;
  for (const platform::MessageBoxRecord& r : platform::recordedMessageBoxes()) texts << r.text;
  return texts;
}

class BrowserLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives a single test, so boxes of an earlier one would otherwise be counted
    // here.
    platform::clearRecordedMessageBoxes();
    // The window gets a function instead of a page and so sees whatever page exists when it asks.
    // Tests can add a tag with no page first and create one later.
    window = std::make_unique<TagBrowserWindow>(table, [this] { return page.get(); });
  }
  // The dialog's OK with the two texts; true when it ended with a new root.
  bool connectThrough(const QString& host, const QString& progId, ConnectDialog** left = nullptr) {
    // Success is judged by the tree: exactly one root more than before the dialog was opened.
    const int roots = window->model().rowCount();
    ConnectDialog* dialog = window->openConnectDialog();
    dialog->hostBox().setEditText(host);
    dialog->serverBox().setEditText(progId);
    EXPECT_TRUE(dialog->okButton().isEnabled());
    // The dialog may be deleted while the wait runs the event loop. The guarded pointer then
    // becomes null, which ends the wait without touching a freed object.
    QPointer<ConnectDialog> alive(dialog);
    QTest::mouseClick(&dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->busy(); }, 15000));
    // Null when the dialog is gone. After a refusal it is still open, and the caller has to close
    // it.
    if (left) *left = alive;
    return window->model().rowCount() == roots + 1;
  }
  // Expands the node and waits for the answer; its children's texts.
  QStringList expand(const QModelIndex& at) {
    window->tree().expand(at);
    // While the request runs, the node has a single child with the pending text. The wait ends
    // when the number of children is not one or that child has another text. No children at all is
    // an answer too, so an empty node does not run into the timeout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return window->model().rowCount(at) != 1 ||
                 window->model().index(0, 0, at).data().toString() !=
                     QString::fromUtf16(TagModel::kPendingText);
        },
        10000));
    QStringList texts;
    for (int r = 0; r < window->model().rowCount(at); ++r)
      texts << window->model().index(r, 0, at).data().toString();
    return texts;
  }
  // Gives an invalid index when nothing matches. The node must have been expanded before, as its
  // children are loaded on expansion.
  QModelIndex childNamed(const QModelIndex& at, const QString& text) {
    for (int r = 0; r < window->model().rowCount(at); ++r)
      if (window->model().index(r, 0, at).data().toString() == text)
        return window->model().index(r, 0, at);
    return {};
  }
  QString column(const QModelIndex& at, int c) { return at.siblingAtColumn(c).data().toString(); }
  // Takes the table lock itself, so call it outside the blocks that hold it. Zero stands both for
  // an unknown host and for a host without servers.
  int serversOfPeer() {
    std::lock_guard guard(table.lock());
    const int h = table.findHost(peerHost());
    return h < 0 ? 0 : static_cast<int>(table.hosts()[static_cast<size_t>(h)]->servers.size());
  }

  // Members are destroyed in reverse order: the window goes first, then the page it may ask for,
  // then the table it works on. Keep this order when adding members.
  HostTable table;
  std::unique_ptr<views::CChildFrame> page;
  std::unique_ptr<TagBrowserWindow> window;
};

TEST_F(BrowserLive, ExpandingListsBranchesThenTagsWithTheirTexts) {
  REQUIRE_TEST_PEER();
  ASSERT_TRUE(connectThrough(peerHost(), kServer));
  const QModelIndex root = window->model().index(0, 0);
  EXPECT_EQ(root.data().toString(), kServer + QStringLiteral(" (") + peerHost() + u')');
  EXPECT_EQ(serversOfPeer(), 1);
  EXPECT_TRUE(expand(root).contains(QStringLiteral("Device1")));
  const QModelIndex device = childNamed(root, QStringLiteral("Device1"));
  EXPECT_EQ(window->model().kind(device), TagKind::Branch);
  const QStringList tags = expand(device);
  for (const char* name : {"Temperature", "Setpoint", "Counter", "Name", "Running", "Fixed"})
    EXPECT_TRUE(tags.contains(QString::fromLatin1(name))) << name;
  const struct {
    const char* name;
    const char* type;
    const char* value;  // null: any
  } cases[] = {{"Temperature", "VT_R8", nullptr},
               {"Fixed", "VT_I4", "42"},
               {"Running", "VT_BOOL", nullptr},
               {"Name", "VT_BSTR", nullptr}};
  // Values that may differ from run to run are left out with a null; the fixed tag is compared
  // exactly.
  for (const auto& c : cases) {
    const QModelIndex tag = childNamed(device, QString::fromLatin1(c.name));
    EXPECT_EQ(window->model().kind(tag), TagKind::Tag) << c.name;
    EXPECT_EQ(column(tag, TagModel::TypeColumn), QString::fromLatin1(c.type)) << c.name;
    if (c.value) {
      EXPECT_EQ(column(tag, TagModel::ValueColumn), QString::fromLatin1(c.value));
    }
    EXPECT_EQ(column(tag, TagModel::QualityColumn), QStringLiteral("GOOD (192)")) << c.name;
    EXPECT_FALSE(column(tag, TagModel::TimestampColumn).isEmpty()) << c.name;
  }
  const QModelIndex temperature = childNamed(device, QStringLiteral("Temperature"));
  // The item id is a browse path of namespace:name steps joined by slashes. It is not the node id,
  // which for the same tag is the string "Device1.Temperature" in namespace 1.
  EXPECT_EQ(window->model().itemIdOf(temperature), QStringLiteral("1:Device1/1:Temperature"));
  // The path is what the OPC client resolves.
  ua::Client client;
  // A client of its own resolves the path, which shows that the id is usable outside the browser's
  // connection.
  ASSERT_EQ(client.connect(peerHost()), ua::status::Good);
  ua::NodeId node;
  EXPECT_EQ(client.resolveItem(window->model().itemIdOf(temperature), node), ua::status::Good);
  EXPECT_EQ(node, ua::NodeId::stringId(1, "Device1.Temperature"));

  // Only tags have the popup.
  window->show();
  // Item positions are needed next, and they depend on a window that is laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The tag may be below the visible part, where its rectangle would not be a point in the
  // viewport.
  window->tree().scrollTo(temperature);
  EXPECT_TRUE(window->showMenuAt(window->tree().visualRect(temperature).center()));
  // Closed again so that the next two calls start without an open popup.
  window->tagMenu().hide();
  EXPECT_FALSE(window->showMenuAt(window->tree().visualRect(device).center()));
  EXPECT_FALSE(window->showMenuAt(window->tree().visualRect(root).center()));
}

TEST_F(BrowserLive, RefusalsLeaveTheTableAsItWasAndTheDialogOpen) {
  REQUIRE_TEST_PEER();
  ASSERT_TRUE(connectThrough(peerHost(), kServer));
  const struct {
    QString host, progId;
    // The complete list expected. A duplicate gives two boxes, the particular reason and then the
    // general one; the other refusals give the general one alone.
    QStringList boxes;
  } cases[] = {
      {peerHost(),
       kServer,
       {QStringLiteral("Сервер %1 на хосте %2 уже подключен.").arg(kServer, peerHost()),
        QStringLiteral("Can't connect to server.")}},
      // The host answers, but runs no such server.
      {peerHost(), QStringLiteral("urn:nobody"), {QStringLiteral("Can't connect to server.")}},
      // Nobody answers on the host.
      {closedHost(), kServer, {QStringLiteral("Can't connect to server.")}},
  };
  for (const auto& c : cases) {
    // Boxes accumulate, so without this a case would also see those of the connection or case
    // before it.
    platform::clearRecordedMessageBoxes();
    // Taken before the attempt: the closed host is new to the table, and a refusal must not leave
    // an entry for it.
    const size_t hosts = table.hosts().size();
    ConnectDialog* dialog = nullptr;
    EXPECT_FALSE(connectThrough(c.host, c.progId, &dialog)) << c.progId.toStdString();
    EXPECT_EQ(boxTexts(), c.boxes) << c.progId.toStdString();
    EXPECT_EQ(table.hosts().size(), hosts);
    EXPECT_EQ(serversOfPeer(), 1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Closes the dialog before the next case opens one.
    dialog->reject();
  }
}

TEST_F(BrowserLive, TheProjectsServersAreListedAndBrowseThoughTheDialogRefusesThem) {
  REQUIRE_TEST_PEER();
  // What a run of a project with one OPC input on the server leaves in the table.
  {
    // The block ends the guard, so the lock is free again before the dialog and the browser work
    // on the table.
    std::lock_guard guard(table.lock());
    bool appended = false;
    table.findOrAppend(peerHost(), kServer, QStringLiteral("1:Device1/1:Temperature"), appended);
  }
  ConnectDialog* dialog = nullptr;
  // The result is not used because it counts roots rather than success: the project's server can
  // itself turn up as a new root although the dialog refuses it.
  connectThrough(peerHost(), kServer, &dialog);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible()) << "refused";
  EXPECT_EQ(
      boxTexts(),
      (QStringList{QStringLiteral("Сервер %1 на хосте %2 уже подключен.").arg(kServer, peerHost()),
                   QStringLiteral("Can't connect to server.")}));
  ASSERT_TRUE(dialog);
  dialog->reject();
  // The refused server is there to browse, on a connection of the browser's own.
  ASSERT_EQ(window->model().rowCount(), 1);
  const QModelIndex root = window->model().index(0, 0);
  EXPECT_EQ(root.data().toString(), kServer + QStringLiteral(" (") + peerHost() + u')');
  EXPECT_TRUE(expand(root).contains(QStringLiteral("Device1")));
  EXPECT_TRUE(
      expand(childNamed(root, QStringLiteral("Device1"))).contains(QStringLiteral("Temperature")));
  // Showing the window lists it once, not again.
  window->showBrowser();
  EXPECT_EQ(window->model().rowCount(), 1);
  // Disconnecting the root leaves the project's entry, with its item, in the table.
  window->tree().setCurrentIndex(root);
  window->disconnectSelected();
  EXPECT_EQ(window->model().rowCount(), 0);
  EXPECT_EQ(serversOfPeer(), 1);
  {
    std::lock_guard guard(table.lock());
    // Looks up the exact item, not just the server, so an entry that had been removed and added
    // again without its item would fail.
    EXPECT_TRUE(table.find(peerHost(), kServer, QStringLiteral("1:Device1/1:Temperature")).valid());
  }
  // A window opened afterwards lists it at once.
  window = std::make_unique<TagBrowserWindow>(table, [this] { return page.get(); });
  window->showBrowser();
  ASSERT_EQ(window->model().rowCount(), 1);
  EXPECT_TRUE(expand(window->model().index(0, 0)).contains(QStringLiteral("Device1")));
}

TEST_F(BrowserLive, TheSecondRootOfAHostStillBrowsesAfterTheFirstIsDisconnected) {
  REQUIRE_TEST_PEER();
  // The server answers to its URI and to its name: two servers of one host for the browser.
  ua::Client discovery;
  std::vector<ua::ApplicationDescription> found;
  ASSERT_EQ(discovery.findServers(peerHost(), found), ua::status::Good);
  ASSERT_FALSE(found.empty());
  const QString name = QString::fromUtf8(found.front().applicationName.text);
  // With equal names the second connection would be refused as a duplicate and the test would
  // prove nothing about two roots.
  ASSERT_NE(name, kServer);
  ASSERT_TRUE(connectThrough(peerHost(), kServer));
  ASSERT_TRUE(connectThrough(peerHost(), name));
  EXPECT_EQ(serversOfPeer(), 2);
  // Disconnecting works on the current row, so the first root has to be made current.
  window->tree().setCurrentIndex(window->model().index(0, 0));
  window->disconnectSelected();
  ASSERT_EQ(window->model().rowCount(), 1);
  EXPECT_EQ(serversOfPeer(), 1);
  {
    std::lock_guard guard(table.lock());
    EXPECT_GE(table.findHost(peerHost()), 0) << "the host entry stays";
  }
  // Fetched after the removal, since the remaining root has moved up to row 0 and an index taken
  // earlier would no longer be valid.
  const QModelIndex second = window->model().index(0, 0);
  EXPECT_EQ(window->model().progIdOf(second), name);
  EXPECT_TRUE(expand(second).contains(QStringLiteral("Device1")));

  // A table rebuilt by a project start: the root finds no entry, expanding adds nothing, and
  // disconnecting just deletes it.
  {
    std::lock_guard guard(table.lock());
    table.clear();
  }
  const QModelIndex device = childNamed(second, QStringLiteral("Device1"));
  // Device1 has not been expanded before, so this is its first request. Without a table entry the
  // pending row has to disappear with nothing in its place, which expand() accepts as an answer.
  EXPECT_TRUE(expand(device).isEmpty());
  window->tree().setCurrentIndex(second);
  window->disconnectSelected();
  EXPECT_EQ(window->model().rowCount(), 0);
}

TEST_F(BrowserLive, AddingATagPlacesAnOpcInputWithItsSourceAndChangingRebindsIt) {
  REQUIRE_TEST_PEER();
  // The modules come before the library, and the input's class is checked before a tag is added,
  // so a setup problem shows here and not as a missing record later.
  ASSERT_TRUE(testsupport::registerTestModules());
  ASSERT_TRUE(automation::succeeded(
      automation::classes::registerModule(QStringLiteral(STENDOR_OPCINPUT_MODULE))));
  project::ScopedSession session;
  project::CCommon& common = session.session().common();
  project::library().load(QStringLiteral(STENDOR_LIBRARY_DIR), {});
  ASSERT_NE(project::library().findByProgId(QStringLiteral("QOV.OPCInput.1")), nullptr);

  ASSERT_TRUE(connectThrough(peerHost(), kServer));
  const QModelIndex root = window->model().index(0, 0);
  // Children exist after expansion, so both levels are opened before they are searched by name.
  expand(root);
  const QModelIndex dev = childNamed(root, QStringLiteral("Device1"));
  expand(dev);

  // Without a page nothing happens.
  window->tree().setCurrentIndex(childNamed(dev, QStringLiteral("Temperature")));
  window->addTag();
  EXPECT_EQ(common.recordCount(), 0);

  page = std::make_unique<views::CChildFrame>(session.session());
  page->resize(900, 700);
  page->showInterface(true);
  // The current row is still Temperature; the page is the one thing that differs from the call
  // above that added no record.
  window->addTag();
  ASSERT_EQ(common.recordCount(), 2) << "both twins";
  // Reads a property by its number. As the checks below show, 9 holds the item path, 10 the server
  // and 12 the host, while 210 repeats the path that is also the caption.
  auto text = [&](int record, int dispid) {
    return automation::getTextProperty(common.record(record).dispatch(), dispid);
  };
  const QString path = QStringLiteral("1:Device1/1:Temperature");
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(common.record(r).progId, QStringLiteral("QOV.OPCInput.1"));
    EXPECT_EQ(common.record(r).caption, path);
    EXPECT_EQ(text(r, 210), path);
    EXPECT_EQ(text(r, 9), path);
    EXPECT_EQ(text(r, 10), kServer);
    EXPECT_EQ(text(r, 12), peerHost());
  }
  EXPECT_EQ(common.record(0).rect.left, 0);

  // On the design interface the block's upper left corner is the view's, in sight (the view
  // counts y upwards).
  page->showInterface(false);
  window->addTag();
  ASSERT_EQ(common.recordCount(), 4);
  // The first tag made records 0 and 1, the second 2 and 3. The next line confirms that 3 is the
  // one on the design interface.
  const int design = 3;
  ASSERT_FALSE(common.record(design).isOperatorView);
  const QPointF corner = page->design()->toWorld(QPointF(0, 0));
  const project::IntRect& block = common.record(design).rect;
  EXPECT_EQ(block.left, static_cast<int>(corner.x()));
  // With y growing upwards, the edge seen at the top has the larger y and is therefore the
  // rectangle's bottom. The casts drop fractions, as the record holds whole numbers.
  EXPECT_EQ(block.bottom, static_cast<int>(corner.y()));
  EXPECT_GT(block.height(), 0);
  EXPECT_EQ(text(design, 9), path);
  page->showInterface(true);

  // "Изменить тег" on the selected OPC input: one source, the new tag, on both twins.
  automation::putProperty(common.record(0).dispatch(), 9,
                          automation::Variant::text(path + QStringLiteral(";ns=1;s=Backup")));
  // Record 0 now has two sources joined by a semicolon. Finding Setpoint alone afterwards shows
  // that the whole list is replaced and not just its first part. Record 1 is not selected and has
  // to follow through its twin.
  common.selectOnly(0);
  window->tree().setCurrentIndex(childNamed(dev, QStringLiteral("Setpoint")));
  window->changeTag();
  for (int r = 0; r < 2; ++r) EXPECT_EQ(text(r, 9), QStringLiteral("1:Device1/1:Setpoint"));
  EXPECT_EQ(common.record(1).caption, QStringLiteral("1:Device1/1:Setpoint"));
  // The session is a local and ends before the fixture's members do. The window and then the page
  // built on that session must go now, or the page would outlive it.
  window.reset();
  page.reset();
  common.clear();
}

TEST_F(BrowserLive, PingTellsAvailableThenASecondCheckReplacesEverything) {
  REQUIRE_TEST_PEER();
  RpcPingDialog* dialog = window->openRpcPing();
  EXPECT_EQ(dialog->timeoutField().text(), QStringLiteral("500"));
  EXPECT_EQ(dialog->statusLabel().text(), QStringLiteral("Статус не определён"));
  // The cache key identifies a pixmap's content, so differing keys show that the icon was really
  // exchanged.
  const qint64 unknownIcon = dialog->statusIcon().pixmap().cacheKey();
  auto check = [&](const QString& host) {
    dialog->computerField().setText(host);
    QTest::mouseClick(&dialog->checkButton(), Qt::LeftButton);
    // The check runs in the background: right after the click it must be under way with a busy
    // cursor. The cursor has to be gone at the end, or it would stay for the whole application.
    EXPECT_TRUE(dialog->checking());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->checking(); }, 5000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  };
  check(peerHost());
  EXPECT_EQ(dialog->lastResult().code, 0);
  EXPECT_EQ(dialog->state(), RpcPingDialog::State::Available);
  EXPECT_EQ(dialog->statusLabel().text(), QStringLiteral("Доступен"));
  EXPECT_TRUE(dialog->details().toPlainText().startsWith(QStringLiteral("0x00000000: ")));
  const qint64 availableIcon = dialog->statusIcon().pixmap().cacheKey();
  EXPECT_NE(availableIcon, unknownIcon);

  check(closedHost());
  // Failure codes have the top bit set and so are negative as signed numbers, while 0 means
  // success.
  EXPECT_LT(dialog->lastResult().code, 0);
  EXPECT_EQ(dialog->state(), RpcPingDialog::State::Unavailable);
  EXPECT_EQ(dialog->statusLabel().text(), QStringLiteral("Недоступен"));
  EXPECT_NE(dialog->statusIcon().pixmap().cacheKey(), availableIcon);
  const QString details = dialog->details().toPlainText();
  // The dot does not match a line break and the pattern is anchored at both ends, so text left
  // over from the first check on a line of its own would fail here.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[0-9A-F]{8}: .+$")).match(details).hasMatch())
      << details.toStdString();
  EXPECT_EQ(details, ua::pingDetails(dialog->lastResult()));
  EXPECT_FALSE(details.contains(QStringLiteral("0x00000000")));
}

TEST_F(BrowserLive, ASilentHostIsReportedAfterTheTimeout) {
  // Accepts and never answers: the ping ends at its timeout, not later.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The kernel completes connections from the backlog without a call to accept(). The ping
  // therefore connects and then waits for an answer, unlike on a closed port, where it is refused
  // at once.
  ASSERT_EQ(::listen(fd, 4), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  QElapsedTimer timer;
  timer.start();
  const ua::PingResult r =
      ua::discoveryPing(QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port)), 300);
  const qint64 elapsed = timer.elapsed();
  ::close(fd);
  // The result is signed and the status constants are unsigned, hence the cast.
  EXPECT_EQ(static_cast<std::uint32_t>(r.code), ua::status::BadTimeout);
  // Slightly under the 300 ms asked for, to allow for timer rounding; an early refusal would still
  // fail. The upper bound leaves room for a slow machine but not for a longer built-in timeout.
  EXPECT_GE(elapsed, 250);
  EXPECT_LT(elapsed, 2000);
}

}  // namespace
}  // namespace opc::browser

// The variable exists so that its initialiser registers the environment before main() runs the
// tests. GoogleTest owns the object and deletes it, so it must not be freed here; its setup runs
// before the first test and its teardown after the last.
static ::testing::Environment* const g_peer = ::testing::AddGlobalTestEnvironment(new TestPeer);
