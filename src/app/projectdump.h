#pragma once
// The project model as one JSON object, for users' scripts and tests (--dump).

#include <QByteArray>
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

// As the program prints it; a large project's dump is held once, in UTF-8.
QByteArray dumpProjectUtf8(project::Session& session, const JournalEntries& journal,
                           const DumpOptions& options = {});
QString dumpProject(project::Session& session, const JournalEntries& journal,
                    const DumpOptions& options = {});

}  // namespace app
