// The start of a built program: its project opens 50 ms after the window exists and runs at once.

#include <QFileInfo>

#include "app/frametimers.h"
#include "app/host.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/configfiles.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "standalone/embeddedstart.h"

namespace app {

namespace {
// What timer 31 posts to a window that embeds ours.
constexpr platform::UINT kParentNotice = 0x3E8;
constexpr int kParentNoticeMs = 5000;
}  // namespace

QString Host::standaloneConfigurationFile() {
  return project::configurationFileName(m_configFolder, standalone::embeddedStart().executablePath,
                                        m_dataServer.callInt(55));
}

void Host::startStandaloneProject() {
  platform::killTimer(handle(), timer::kStandaloneStart);
  project::ProjectState& state = session().state();
  if (!state.standaloneMode) return;
  discardProject();
  // The configuration saved at the last close, when it belongs to this project; otherwise the
  // embedded project, whose extracted copy goes with the close.
  const QString extracted = standalone::embeddedStart().extractedPath;
  state.standaloneProjectFile = extracted;
  const QString file = project::chooseStandaloneStartFile(extracted, standaloneConfigurationFile());
  state.projectPath = file;
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  m_startedStandalone = true;
  platform::postMessage(handle(), platform::kMsgOpenProject, 0, 0);
}

void Host::runStandaloneProject() {
  platform::setTimer(handle(), timer::kDde, kParentNoticeMs);
  runCommand();
  showWindow();
}

void Host::noticeParentWindow() {
  if (const platform::HWND parent = platform::getParent(handle()))
    platform::postMessage(parent, kParentNotice, 0, 0);
}

}  // namespace app
