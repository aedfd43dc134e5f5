#pragma once
// What a headless run without --dump prints at its end: the journal's errors, then one row per
// contact of every component with contacts — its caption, the contact and its last value — in
// columns aligned for reading.

#include <QString>

#include "app/journalentry.h"

namespace app {

QString runTable(const JournalEntries& journal);

}  // namespace app
