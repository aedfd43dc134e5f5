#pragma once
// The user messages between the host's parts and the components, numbered from WM_USER as both
// sides know them.

#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT kMsgPartnerClosing = WM_USER + 205;  // 0x4CD component → partners, at close
inline constexpr UINT kMsgContacts = WM_USER + 211;        // 0x4D3 describe the contacts / relayout
inline constexpr UINT kMsgShowComponent = WM_USER + 214;   // 0x4D6 a view shows a record
inline constexpr UINT kMsgRunState = WM_USER + 215;        // 0x4D7 run (1) or stop (0)
inline constexpr UINT kMsgWatch = WM_USER + 217;           // 0x4D9 watch mode on or off
inline constexpr UINT kMsgOpenEditor = WM_USER + 226;      // 0x4E2 open the component's editor
inline constexpr UINT kMsgLinkRemoved = WM_USER + 227;     // 0x4E3 a link of the component is gone
inline constexpr UINT kMsgCaptionChanged = WM_USER + 228;  // 0x4E4 component → its view
inline constexpr UINT kMsgRetitlePage = WM_USER + 249;  // 0x4F9 the design view retitles its page
// 0x4FA to the properties pane: wParam 0 applies the grid, an alignment command aligns.
inline constexpr UINT kMsgPropertiesCommand = WM_USER + 250;
inline constexpr UINT kMsgShowProperties = WM_USER + 251;  // 0x4FB view → main frame
inline constexpr UINT kMsgFillColour = WM_USER + 252;      // 0x4FC background colour to a component
inline constexpr UINT kMsgWidthToggle = WM_USER + 259;     // 0x503
inline constexpr UINT kMsgInitialization = WM_USER + 265;  // 0x509
inline constexpr UINT kMsgConfiguration = WM_USER + 268;   // 0x50C component → its view
inline constexpr UINT kMsgServiceMode = WM_USER + 269;     // 0x50D service mode on (1) / off (0)
inline constexpr UINT kMsgRebuildProjectPane = WM_USER + 270;  // 0x50E view → main frame
inline constexpr UINT kMsgStoreValue = WM_USER + 100;          // 0x464 a value for the host
inline constexpr UINT kMsgOpenProject = WM_USER + 218;         // 0x4DA open the document's file
inline constexpr UINT kMsgCopySelection = WM_USER + 254;       // 0x4FE copy the selection
inline constexpr UINT kMsgPasteAtPoint = WM_USER + 255;        // 0x4FF paste at a point
inline constexpr UINT kMsgCloseByAutomation = WM_USER + 257;   // 0x501 close the program
inline constexpr UINT kMsgOpcItemValue = WM_USER + 260;        // 0x504 an OPC item value
inline constexpr UINT kMsgRefreshOpcInputs = WM_USER + 264;    // 0x508 refresh the OPC inputs
inline constexpr UINT kMsgZOrderChanged = WM_USER + 267;       // 0x50B view → main frame
inline constexpr UINT kMsgBroadcast = WM_USER + 300;           // 0x52C host → every component
inline constexpr UINT kMsgFrameIdle = WM_USER + 402;           // 0x592 answered, nothing to do

}  // namespace platform
