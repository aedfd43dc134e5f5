// The main window as the user left it: its place and size, and its docks' places, sizes and
// visibility, kept in the user profile from one close to the next start.

#include <QByteArray>

#include "app/mainframe.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "project/projectstate.h"

namespace app {

namespace {

// Separate from the docks' state a run keeps ("MDIState"): a run must not overwrite what the
// next start restores, nor the other way round.
constexpr const char* kGeometryEntry = "WindowGeometry";
constexpr const char* kStateEntry = "WindowState";
// Raised when the docks change so that an older state no longer fits; restoreState then
// refuses the old one and the docks keep their first places.
constexpr int kLayoutVersion = 1;

QString section() {
  return QString::fromLatin1(platform::profile::kSettingsSection);
}

// A built program sizes its window from its own parameters; a headless run has no window.
bool keepsLayout() {
  return !platform::isHeadless() && !project::projectState().standaloneMode;
}

}  // namespace

void CMainFrame::restoreWindowLayout() {
  if (!keepsLayout()) return;
  const QString geometry =
      platform::profile::getString(section(), QString::fromLatin1(kGeometryEntry));
  const QString state = platform::profile::getString(section(), QString::fromLatin1(kStateEntry));
  // Entries that cannot be read leave the first size and places.
  if (!geometry.isEmpty()) restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
  if (!state.isEmpty()) restoreState(QByteArray::fromBase64(state.toLatin1()), kLayoutVersion);
}

void CMainFrame::saveWindowLayout() {
  if (!keepsLayout()) return;
  platform::profile::writeString(section(), QString::fromLatin1(kGeometryEntry),
                                 QString::fromLatin1(saveGeometry().toBase64()));
  platform::profile::writeString(section(), QString::fromLatin1(kStateEntry),
                                 QString::fromLatin1(saveState(kLayoutVersion).toBase64()));
}

}  // namespace app
