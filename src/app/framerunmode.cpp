// The main window while a project runs: no status bar, the ribbon minimised, the library,
// properties and project panes hidden; the frame's rectangle stays where it was. Leaving run mode
// brings back what was shown, in the docks as they were when the run started.

#include <QDockWidget>
#include <QFileInfo>
#include <QLayout>
#include <QStatusBar>

#include "app/mainframe.h"
#include "app/ribbon.h"
#include "app/webserving.h"
#include "platform/profile.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace app {

namespace {
// The settings section, for the docks' state.
QString settingsSection() {
  return QString::fromLatin1(platform::profile::kSettingsSection);
}
}  // namespace

void CMainFrame::serveWhileRunning(bool running) {
  if (!running) {
    if (m_webServing) m_webServing->stop();
    return;
  }
  const WebServeSetting setting = webServeSetting();
  if (!setting.on) return;
  const QHostAddress address(setting.address.isEmpty() ? QStringLiteral("127.0.0.1")
                                                       : setting.address);
  if (!m_webServing) m_webServing = std::make_unique<WebServing>();
  QString error;
  QSslConfiguration tls;
  if ((!setting.certificateFile.isEmpty() || !setting.keyFile.isEmpty()) &&
      !web::loadTlsFiles(setting.certificateFile, setting.keyFile, tls, error)) {
    journal(2, project::kJournalErrorCode,
            QStringLiteral("Операторский веб-интерфейс не запущен: ") + error);
    return;
  }
  if (address.isNull() || setting.port < 0 || setting.port > 65535 ||
      !m_webServing->start(*this, address, static_cast<quint16>(setting.port),
                           QFileInfo(session().state().projectPath).completeBaseName(), tls, error))
    journal(2, project::kJournalErrorCode,
            QStringLiteral("Операторский веб-интерфейс не запущен: %1 порт %2: %3")
                .arg(setting.address.isEmpty() ? QStringLiteral("127.0.0.1") : setting.address)
                .arg(setting.port)
                .arg(address.isNull() ? QStringLiteral("не IP-адрес")
                     : setting.port < 0 || setting.port > 65535 ? QStringLiteral("не номер порта")
                                                                : error));
}

void CMainFrame::setRunModeLook(bool running) {
  // A maximised or full-screen window keeps its state; only a normal one is moved back.
  const bool normal = windowState() == Qt::WindowNoState;
  const QRect before = geometry();
  if (running) {
    statusBar()->hide();
    if (m_ribbon && !m_ribbon->isMinimised()) m_ribbon->setMinimised(true);
    if (normal) setGeometry(before);
    if (layout()) layout()->activate();
    platform::profile::writeString(settingsSection(), QString::fromLatin1(kMdiStateEntry),
                                   QString::fromLatin1(saveState().toBase64()));
    hidePanesForRun(true);
    return;
  }
  if (m_ribbon) {
    if (m_ribbon->isMinimised()) m_ribbon->setMinimised(false);
    m_ribbon->setEnabled(true);
  }
  if (normal) setGeometry(before);
  statusBar()->show();
  // The docks' places and sizes as the run found them; a state that cannot be read leaves them.
  const QString saved =
      platform::profile::getString(settingsSection(), QString::fromLatin1(kMdiStateEntry));
  if (!saved.isEmpty()) restoreState(QByteArray::fromBase64(saved.toLatin1()));
  hidePanesForRun(false);
  if (layout()) layout()->activate();
}

}  // namespace app
