// The start of a built program: its project opens 50 ms after the window exists and runs at once.

#include <QFileInfo>

#include "app/frametimers.h"
#include "app/host.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/projectstate.h"
#include "standalone/embeddedstart.h"

namespace app {

namespace {
// What timer 31 posts to a window that embeds ours.
constexpr platform::UINT kParentNotice = 0x3E8;
constexpr int kParentNoticeMs = 5000;
}  // namespace

void Host::startStandaloneProject() {
  platform::killTimer(handle(), timer::kStandaloneStart);
  project::ProjectState& state = project::projectState();
  if (!state.standaloneMode) return;
  discardProject();
  const QString file = standalone::startFile(standalone::embeddedStart().extractedPath);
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
