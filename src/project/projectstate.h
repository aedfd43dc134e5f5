#pragma once
// Project settings and the flags of the open project.

#include <QString>
#include <cstdint>

#include "platform/guid.h"

namespace project {

struct CompileParams {
  bool asDialog = false;
  bool asFullWindowMax = false;
  std::int32_t cx = 498;
  std::int32_t cy = 400;
  bool saveConfigOnClose = false;
  // The station publishes every watched value to the MQTT broker ("MqttPublish").
  bool mqttPublish = false;
  // The broker of the project's MQTT components that name none ("MqttBroker"; empty: none).
  QString mqttBroker;
  platform::Guid projectGuid;
  // Once a project with AsDialog "True" was read, later loads leave these settings alone.
  bool lockedByAsDialog = false;
};

// The modified flag: set by every edit and never cleared while the program runs (the close
// question relies on that). Every setting is also counted, so that the window's title can tell
// an edit made after the last save from one made before it.
struct ModifiedFlag {
  bool set = false;
  std::uint64_t edits = 0;  // how often it was set
  ModifiedFlag& operator=(bool on) {
    set = on;
    if (on) ++edits;
    return *this;
  }
  operator bool() const { return set; }
};

struct ProjectState {
  QString projectPath;     // current project path
  QString loadedFilePath;  // path of the file last given to the loader
  bool checkConfiguration = false;
  QString projectXmlVersion;
  bool busy = false;
  bool loading = false;
  ModifiedFlag modified;
  bool running = false;
  bool closing = false;
  bool standaloneMode = false;
  // The file the standalone start opened: the extracted copy of the embedded project or the
  // configuration file (closing deletes the former).
  QString standaloneProjectFile;
  CompileParams compileParams;
};

// The current session's state. User-interface thread only.
ProjectState& projectState();

}  // namespace project
