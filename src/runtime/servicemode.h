#pragma once
// The hidden service mode: every component and the outside measuring-unit services hear when
// it is switched on or off.

namespace project {
class CCommon;
}

namespace runtime {

// Posts 0x50D (1, 1) or (0, 0) to every component window of the table and tells the unit
// services: member 3 of the DC and AC voltmeter clients and of the synchronisation client (as a
// flag), member 12 of the vibrometer and of the filter and formula servers.
void SwitchServiceMode(const project::CCommon& common, bool on);

}  // namespace runtime
