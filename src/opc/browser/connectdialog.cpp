/*
 * Runs the connection sequence as jobs posted to the browser's worker: accept pings,
 * connectAnswered enters the server in the host table and connects a client, connected ends it.
 * Each job works on captured copies, and the closure it returns does the widget work. The busy
 * flag is the state they share: it holds the wait cursor, disables OK and tells a late answer
 * whether the sequence is still wanted. The table entry exists before the client connects, so a
 * failure or a cancel from then on goes through undoConnection.
 */
#include "opc/browser/connectdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "opc/browser/addressspace.h"
#include "opc/browser/browserworker.h"
#include "opc/opctables.h"
#include "opc/ua/discoveryping.h"
#include "opc/worker.h"
#include "platform/messagebox.h"

namespace opc::browser {

namespace {

// The entry a connection appended goes again, and its client with it.
void undoConnection(HostTable& table, BrowserWorker& worker, int connection, bool hostAppended) {
  {
    // Lookup and removal share one lock, since another thread's change to the table could shift
    // the indices in between.
    std::lock_guard guard(table.lock());
    const auto [h, s] = table.findBrowserServer(connection);
    table.removeServer(h, s);
    if (hostAppended) table.removeLastHostIfEmpty();
  }
  // After a failed connect nothing is stored under this number and the erase does nothing.
  worker.post([connection](Clients& clients) -> BrowserWorker::Answer {
    clients.erase(connection);
    return {};
  });
}

}  // namespace

ConnectDialog::ConnectDialog(BrowserWorker& worker, HostTable& table, int connection,
                             QWidget* parent)
    : QDialog(parent), m_worker(worker), m_table(table), m_connection(connection) {
  setWindowTitle(QStringLiteral("Connect to OPC server"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_host = new QComboBox;
  m_server = new QComboBox;
  for (QComboBox* box : {m_host, m_server}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(320);
    // updateOk dereferences m_ok, which is set further down, so nothing may change the boxes' text
    // or index before that.
    connect(box, &QComboBox::editTextChanged, this, &ConnectDialog::updateOk);
    connect(box, &QComboBox::currentIndexChanged, this, &ConnectDialog::updateOk);
  }
  form->addRow(QStringLiteral("<HOST NAME>"), m_host);
  form->addRow(QStringLiteral("<OPC SERVER NAME>"), m_server);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  m_ok = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ConnectDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ConnectDialog::reject);
  // Leaving the host box asks the host which servers it has.
  connect(m_host->lineEdit(), &QLineEdit::editingFinished, this, &ConnectDialog::listServers);
  updateOk();
}

// Gives the wait cursor back when the dialog is destroyed in the middle of a sequence.
ConnectDialog::~ConnectDialog() {
  setBusy(false);
}

QString ConnectDialog::host() const {
  return m_host->currentText().trimmed();
}

QString ConnectDialog::progId() const {
  return m_server->currentText().trimmed();
}

void ConnectDialog::updateOk() {
  m_ok->setEnabled(!m_busy && !host().isEmpty() && !progId().isEmpty());
}

void ConnectDialog::setBusy(bool on) {
  // Qt stacks override cursors, so each set needs exactly one restore; ignoring an unchanged state
  // lets refuse, reject and the destructor all call this without counting.
  if (on == m_busy) return;
  m_busy = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  updateOk();
}

void ConnectDialog::refuse() {
  setBusy(false);
  platform::messageBox(QStringLiteral("Can't connect to server."), windowTitle(),
                       platform::MB_OK | platform::MB_ICONWARNING);
}

void ConnectDialog::listServers() {
  const QString host = this->host();
  if (host.isEmpty() || host == m_listedHost) return;
  // Remembered before the answer comes, so that a second editingFinished for the same text, such
  // as Enter and then a focus change, doesn't ask again.
  m_listedHost = host;
  QPointer<ConnectDialog> self(this);
  m_worker.post([self, host](Clients&) -> BrowserWorker::Answer {
    ua::Client client(WorkerOptions::defaultClientOptions());
    std::vector<ua::ApplicationDescription> found;
    client.findServers(host, found);
    QStringList uris;
    for (const ua::ApplicationDescription& d : found)
      if (d.applicationType != 1) uris << QString::fromUtf8(d.applicationUri);  // no clients
    return [self, host, uris] {
      if (!self || self->host() != host) return;
      // Clearing and refilling the list changes the edit text, so what was typed is kept and put
      // back; an empty box gets the first URI found.
      const QString typed = self->m_server->currentText();
      self->m_server->clear();
      self->m_server->addItems(uris);
      self->m_server->setEditText(typed.isEmpty() && !uris.isEmpty() ? uris.front() : typed);
    };
  });
}

void ConnectDialog::accept() {
  if (m_busy || host().isEmpty() || progId().isEmpty()) return;
  setBusy(true);
  const QString host = this->host(), progId = this->progId();
  QPointer<ConnectDialog> self(this);
  m_worker.post([self, host, progId](Clients&) -> BrowserWorker::Answer {
    const bool available = ua::discoveryPing(host, kPingTimeoutMs).available();
    return [self, host, progId, available] {
      // Cancel clears the busy flag, so the answer is dropped even while the dialog object still
      // exists.
      if (!self || !self->m_busy) return;
      if (available)
        self->connectAnswered(host, progId);
      else
        self->refuse();
    };
  });
}

void ConnectDialog::connectAnswered(const QString& host, const QString& progId) {
  bool already = false, hostAppended = false;
  {
    // The check and the append share one lock, so the same server can't be entered between them.
    std::lock_guard guard(m_table.lock());
    const int h = m_table.findHost(host);
    already = h >= 0 && m_table.findServer(h, progId) >= 0;
    if (!already) {
      m_table.appendServer(host, progId, m_connection);
      // True only if the host was missing before; a host that was already listed stays when the
      // connection is undone.
      hostAppended = h < 0;
    }
  }
  if (already) {
    setBusy(false);
    platform::messageBox(QStringLiteral("Сервер %1 на хосте %2 уже подключен.").arg(progId, host),
                         windowTitle());
    refuse();
    if (m_alreadyConnected) m_alreadyConnected();
    return;
  }
  QPointer<ConnectDialog> self(this);
  // Copied out of the dialog because the closure may outlive it and still has to undo the entry.
  HostTable* table = &m_table;
  BrowserWorker* worker = &m_worker;
  const int connection = m_connection;
  m_worker.post([=](Clients& clients) -> BrowserWorker::Answer {
    auto client = std::make_unique<ua::Client>(WorkerOptions::defaultClientOptions());
    const bool ok = connectForBrowsing(*client, host, progId) == ua::status::Good;
    if (ok) clients[connection] = std::move(client);
    return [=] {
      // Cancelled meanwhile: the connection is not wanted.
      if (!self || !self->m_busy) {
        undoConnection(*table, *worker, connection, hostAppended);
        return;
      }
      self->connected(ok, hostAppended);
    };
  });
}

void ConnectDialog::connected(bool ok, bool hostAppended) {
  if (ok) {
    setBusy(false);
    // The base class is named because the override would start the sequence again.
    QDialog::accept();
    return;
  }
  undoConnection(m_table, m_worker, m_connection, hostAppended);
  refuse();
}

// Clearing the busy flag also marks an answer still under way as unwanted; a table entry already
// appended is undone when that answer arrives.
void ConnectDialog::reject() {
  setBusy(false);
  QDialog::reject();
}

}  // namespace opc::browser
