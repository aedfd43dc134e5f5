#pragma once

#include <QString>
#include <cstdint>

namespace app {

// One message to the journal control.
struct JournalEntry {
  int level = 1;
  std::uint32_t code = 0;
  QString text;
};

}  // namespace app
