/*
 * Fixes the numbers under which standard members are called through dispatch, so that host and
 * components agree on them without a lookup by name. Properties and methods share one range: the
 * method GetMethodsDisp, 225, lies between the properties 223 and 226. A new member therefore
 * needs a number free in both lists, and changing an existing one breaks every side still using
 * the old value.
 */
#pragma once
// The dispids of the standard component interface (200 and above), as the host and every
// component know them. Component-specific members use dispids below 200.

#include "automation/dispatch.h"

namespace automation::dispid {

// Properties.
inline constexpr DISPID CompWidth = 206;
inline constexpr DISPID CompHeight = 207;
inline constexpr DISPID LeftX = 208;
inline constexpr DISPID LeftY = 209;
inline constexpr DISPID Caption = 210;
inline constexpr DISPID uniqueIdent = 211;
inline constexpr DISPID SecondIdent = 212;
inline constexpr DISPID hasLeftOffset = 213;
inline constexpr DISPID savedHwnd = 219;
inline constexpr DISPID LabelHWND = 221;
inline constexpr DISPID hasRightOffset = 222;
inline constexpr DISPID IdentModify = 223;
inline constexpr DISPID IsSource = 226;
inline constexpr DISPID IsVisibleAtRunTime = 230;
inline constexpr DISPID sHelpString = 231;
inline constexpr DISPID queue = 232;
inline constexpr DISPID meDispatch = 233;
// Separate members from CompWidth (206) and CompHeight (207); the numbers are not interchangeable.
inline constexpr DISPID Width = 236;
inline constexpr DISPID Height = 237;
inline constexpr DISPID Left = 238;
inline constexpr DISPID Top = 239;
inline constexpr DISPID Configuration = 248;
inline constexpr DISPID QueOnRun = 252;

// Methods.
inline constexpr DISPID GetMethodsDisp = 225;
// The numbers of the RefreshData members follow no pattern (227, 244, 247, 253), so they cannot be
// worked out from the suffix.
inline constexpr DISPID RefreshData = 227;
inline constexpr DISPID connectionInfo = 228;
inline constexpr DISPID ContactCaption = 229;
inline constexpr DISPID RefreshDataArray1 = 235;
inline constexpr DISPID fillChannels = 240;
inline constexpr DISPID removeAllChannels = 241;
inline constexpr DISPID applyChannels = 242;
inline constexpr DISPID RefreshData2 = 244;
inline constexpr DISPID fillDevices = 245;
inline constexpr DISPID OnChangeGenParam = 246;
inline constexpr DISPID RefreshData3 = 247;
inline constexpr DISPID PostRunFromScada = 250;
inline constexpr DISPID GetUncertainData = 251;
inline constexpr DISPID RefreshData5 = 253;
inline constexpr DISPID ResetMemoryLeak = 254;
inline constexpr DISPID GetMemoryLeak = 255;
inline constexpr DISPID RefreshDataU = 256;

// The first and last dispid of the standard interface.
inline constexpr DISPID kFirstStandard = 200;
// Inclusive, and equal to RefreshDataU; it has to grow with any member added above 256. Being in
// the range does not mean a member exists: 243, for one, has no name here.
inline constexpr DISPID kLastStandard = 256;

}  // namespace automation::dispid
