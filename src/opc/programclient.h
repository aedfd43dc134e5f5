#pragma once
// The program's OPC client and the places the host calls it: the run command starts it with the
// project's OPC inputs, stopping the project and closing the main window stop it, and message
// 0x504 hands over what the workers received.

#include "opc/opcclient.h"
#include "project/projecthost.h"

namespace project {
class CCommon;
}

namespace opc {

OpcClient& programClient();

// Gathers the running project's OPC inputs and starts the workers; their journal lines go to the
// host's journal, and 0x504 / 0x508 to the main frame. Also takes over event 130.
void startWithProject(project::ProjectHost& host, platform::HWND frame);
// Ends every worker (within a second).
void stopWithProject(const project::CCommon& common);
// Message 0x504 of the main frame.
void deliverArrivedValues(const project::CCommon& common);
// Message 0x508 of the main frame (posted once the workers started): every OPC input of the
// project with a live control refreshes itself (its member 4).
void refreshOpcInputs(project::CCommon& common);

}  // namespace opc
