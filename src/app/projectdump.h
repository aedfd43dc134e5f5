#pragma once
// The project model as one JSON object, for users' scripts and tests (--dump).

#include <QString>
#include <vector>

#include "app/journalentry.h"

namespace project {
class Session;
}

namespace app {

struct DumpOptions {
  // Each contact also carries the slot's last values.
  bool withValues = false;
};

QString dumpProject(project::Session& session, const JournalEntries& journal,
                    const DumpOptions& options = {});

}  // namespace app
