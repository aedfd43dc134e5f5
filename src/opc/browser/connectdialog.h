// "Connect to OPC server": a host and a server ProgID. OK pings the host, refuses a server the
// host table already holds, else appends the entry and connects it for browsing; a refusal says
// "Can't connect to server." and leaves the dialog open. The network work runs on the browser's
// worker under the wait cursor.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace opc {
class HostTable;
}

namespace opc::browser {

class BrowserWorker;

class ConnectDialog : public QDialog {
 public:
  // How long the host's discovery service has to answer before the host counts as silent.
  static constexpr int kPingTimeoutMs = 2000;

  // `connection` is the number the new connection gets (its client and table entry).
  ConnectDialog(BrowserWorker& worker, HostTable& table, int connection, QWidget* parent = nullptr);
  ~ConnectDialog() override;

  // What the boxes hold; after Accepted, the connection's host and server.
  QString host() const;
  QString progId() const;
  int connection() const { return m_connection; }
  bool busy() const { return m_busy; }

  QComboBox& hostBox() const { return *m_host; }
  QComboBox& serverBox() const { return *m_server; }
  QPushButton& okButton() const { return *m_ok; }

  // Told when OK is refused because the host table already holds the server.
  void setOnAlreadyConnected(std::function<void()> told) { m_alreadyConnected = std::move(told); }

  // OK: the connection sequence; the dialog ends with Accepted once the server is connected.
  void accept() override;
  void reject() override;

 private:
  void updateOk();
  void setBusy(bool on);
  void refuse();
  // The second step, once the host answered: the table rules, then the connection.
  void connectAnswered(const QString& host, const QString& progId);
  void connected(bool ok, bool hostAppended);
  // FindServers of the host fills the server list.
  void listServers();

  BrowserWorker& m_worker;
  HostTable& m_table;
  const int m_connection;
  QComboBox* m_host;
  QComboBox* m_server;
  QPushButton* m_ok;
  bool m_busy = false;
  QString m_listedHost;
  std::function<void()> m_alreadyConnected;
};

}  // namespace opc::browser
