#pragma once
// Where the running session records its values, for components that show recorded values (a
// trend reads what was recorded before the run). The host sets it while it records and clears
// it at the stop; components read it at their run start.

#include <QString>

namespace platform {

struct RecordingHistory {
  QString url;          // a --history URL; empty: nothing is recorded
  QString projectFile;  // what the store's default file or site is made from
};

RecordingHistory recordingHistory();
void setRecordingHistory(const RecordingHistory& history);

}  // namespace platform
