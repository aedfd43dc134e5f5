#pragma once
// Starting and stopping the components of the project: the run command's part that needs no
// widgets. What it needs of the pages and of the component windows the host supplies.

#include <vector>

#include "platform/wintypes.h"

namespace project {
class Session;
}

namespace runtime {

class RunSurface {
 public:
  // Every page shows its operator interface (the run starts) or its design interface again.
  virtual void showRunInterfaces(bool running) = 0;
  // A component takes the mouse only while it is live.
  virtual void setComponentLive(platform::HWND window, bool live) = 0;
  // Once everything is started: every page's operator view is shown.
  virtual void showOperatorViews() = 0;

 protected:
  ~RunSurface() = default;
};

class RunControl {
 public:
  // The assistants learn the components by caption, the initialisation components hear of the
  // run, the components start by run queue and the script components last, with the start
  // passes in between.
  void start(project::Session& session, RunSurface& surface);
  // The reverse, scripts first; the project no longer runs.
  void stop(project::Session& session, RunSurface& surface);

 private:
  // Started components: the run list (by queue) and the script components, started last.
  std::vector<int> m_runList, m_scriptList;
};

}  // namespace runtime
