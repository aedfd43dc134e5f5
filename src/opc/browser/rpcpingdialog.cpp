/*
 * Lets the user ping a computer's discovery service and shows whether it answered, with the
 * details below. The check button reads the fields, sets the checking state and posts the ping to
 * the browser's worker, so the window keeps responding. The answer comes back on the window's
 * thread, where showResult stores the result, updates the status and ends the checking state.
 */
#include "opc/browser/rpcpingdialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "opc/browser/browsericons.h"
#include "opc/browser/browserworker.h"

namespace opc::browser {

RpcPingDialog::RpcPingDialog(BrowserWorker& worker, QWidget* parent)
    : QDialog(parent), m_worker(worker) {
  setWindowTitle(QStringLiteral("RPC пинг"));
  setWindowIcon(browserIcon(BrowserIcon::Ping));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("RPC пинг определят доступность DCOM на удалённом компьютере")));
  auto* form = new QFormLayout;
  m_computer = new QLineEdit;
  m_timeout = new QLineEdit(QString::number(kDefaultTimeoutMs));
  // Accepts 1 ms to 10 minutes. The validator still lets unfinished input such as an empty field
  // stand, so check() tests the number again.
  m_timeout->setValidator(new QIntValidator(1, 600000, m_timeout));
  form->addRow(QStringLiteral("Имя компьютера"), m_computer);
  form->addRow(QStringLiteral("Время ожидания, мс"), m_timeout);
  layout->addLayout(form);
  auto* statusRow = new QHBoxLayout;
  m_icon = new QLabel;
  m_icon->setPixmap(browserIcon(BrowserIcon::StatusUnknown).pixmap(16, 16));
  m_status = new QLabel(QStringLiteral("Статус не определён"));
  statusRow->addWidget(m_icon);
  statusRow->addWidget(m_status, 1);
  layout->addLayout(statusRow);
  m_details = new QPlainTextEdit;
  m_details->setReadOnly(true);
  m_details->setMaximumHeight(60);
  layout->addWidget(m_details);
  auto* buttons = new QHBoxLayout;
  m_check = new QPushButton(QStringLiteral("Проверить"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  buttons->addStretch();
  buttons->addWidget(m_check);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(m_check, &QPushButton::clicked, this, &RpcPingDialog::check);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The wait cursor belongs to the application, not to this dialog, so it must be taken back if the
// dialog goes while a ping runs.
RpcPingDialog::~RpcPingDialog() {
  setChecking(false);
}

void RpcPingDialog::setChecking(bool on) {
  // Keeps the cursor's push and pop paired: the destructor can call this with nothing to restore.
  if (on == m_checking) return;
  m_checking = on;
  m_check->setEnabled(!on);
  // The application's cursor: the wait shows whatever the mouse is over.
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void RpcPingDialog::check() {
  if (m_checking) return;
  const QString computer = m_computer->text().trimmed();
  bool ok = false;
  int timeoutMs = m_timeout->text().toInt(&ok);
  // An empty field fails toInt and "0" is not positive; both give the default timeout, while "500"
  // is used as it is. The field itself is not corrected.
  if (!ok || timeoutMs <= 0) timeoutMs = kDefaultTimeoutMs;
  setChecking(true);
  // The job works on copies of the field values, as widgets may not be touched from the worker
  // thread. The pointer is tested only in the answer, which runs on the window's thread.
  QPointer<RpcPingDialog> self(this);
  m_worker.post([self, computer, timeoutMs](Clients&) -> BrowserWorker::Answer {
    const ua::PingResult result = ua::discoveryPing(computer, timeoutMs);
    return [self, result] {
      if (self) self->showResult(result);
    };
  });
}

void RpcPingDialog::showResult(const ua::PingResult& result) {
  m_result = result;
  const bool available = result.available();
  m_state = available ? State::Available : State::Unavailable;
  m_status->setText(available ? QStringLiteral("Доступен") : QStringLiteral("Недоступен"));
  m_icon->setPixmap(
      browserIcon(available ? BrowserIcon::Available : BrowserIcon::Unavailable).pixmap(16, 16));
  m_details->setPlainText(ua::pingDetails(result));
  // Comes last, so the button is enabled again once the new result is in place.
  setChecking(false);
}

}  // namespace opc::browser
