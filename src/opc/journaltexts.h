#pragma once
// The OPC client's journal codes and the texts that name a failure's code.

#include <QString>
#include <cstdint>

#include "opc/ua/statuscodes.h"

namespace opc {

inline constexpr std::uint32_t kJournalInfo = 0x200D8;            // level 4
inline constexpr std::uint32_t kJournalOpcError = 0xC002000C;     // levels 1 and 2
inline constexpr std::uint32_t kJournalUnreachable = 0xC0020008;  // level 1

// "(0x80AE0000 - BadConnectionClosed)": the code and its name, as every OPC error text ends.
inline QString codeText(ua::StatusCode s) {
  return QString::asprintf("(0x%X - %s)", static_cast<unsigned>(s), ua::statusName(s));
}

}  // namespace opc
