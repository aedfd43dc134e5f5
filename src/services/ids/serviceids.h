#pragma once
// Class ids of the measurement system's service controls, as the host knows them. Their members
// are called on the user-interface thread only, except the data server's close poll (member 27),
// which the server-watch thread calls (see dataservercontrol.h).

namespace services {

inline constexpr const char* kJournalClsid = "{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}";
inline constexpr const char* kPathServiceClsid = "{81A7C169-2312-4D88-A87A-82C2FBA700E8}";
inline constexpr const char* kDataServerClsid = "{F563E0CD-C570-411B-BE7E-8C45A1702895}";
inline constexpr const char* kUnitClsid = "{81485D29-20E5-4356-8061-A3552FE20ADC}";
inline constexpr const char* kUnitClientClsid = "{00E5B5E2-8B11-4C20-8657-1C8FCFBCC50A}";

// Member of the unit stand-ins that answers their call log, one call per line.
inline constexpr int kCallLogDispid = 900;

}  // namespace services
