#pragma once
// The runtime's subsystems register their component-event handlers through these (each in the
// file of its subsystem). Registering twice replaces the handlers with the same ones.

namespace runtime {

void registerLinkHandlers();        // 107, 111, 149: drawing links, declaring contacts
void registerPageHandlers();        // 103, 108, 114 … 117, 157, 159, 178: the page and its views
void registerPropertyHandlers();    // 109, 125 … 128, 139, 141 … 147, 151: other components
void registerDataServerHandlers();  // 118 … 123: channels and the data server
void registerBufferHandlers();      // 140, 148, 158: buffers for components
void registerOpcHandlers();         // 130: OPC requests
void registerWatchHandlers();       // 161 … 164: contact values for the watch
void registerUnitHandlers();        // 165 … 182: the unit lists
void registerServerHandlers();      // 155, 160: filter and formula-channel parameters
void registerErrorHandlers();       // 112: a component's error, journalled
void registerAlarmHandlers();       // 113: a component's alarm condition, into the alarm table
// 110: the latest alarms, for a component that shows them
void registerAlarmBannerHandlers();

}  // namespace runtime
