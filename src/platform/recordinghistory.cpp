#include "platform/recordinghistory.h"

namespace platform {

namespace {
// The user-interface thread sets and reads it (the host, the components it runs).
RecordingHistory& current() {
  static RecordingHistory value;
  return value;
}
}  // namespace

RecordingHistory recordingHistory() {
  return current();
}

void setRecordingHistory(const RecordingHistory& history) {
  current() = history;
}

}  // namespace platform
