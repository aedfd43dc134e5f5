#pragma once

#include <QString>
#include <cstdint>
#include <deque>

namespace app {

// One message to the journal control.
struct JournalEntry {
  int level = 1;
  std::uint32_t code = 0;
  QString text;
};

// The entries of this run kept in memory, newest last: only the last kMaxJournalEntries, so a
// long run cannot grow the list without bound (the journal control keeps them all).
inline constexpr std::size_t kMaxJournalEntries = 10000;
using JournalEntries = std::deque<JournalEntry>;

}  // namespace app
