#pragma once
// The command ids of the ribbon, the menus and the accelerators, in one place: the main frame
// runs them, the page views offer some of them in their menus and post them as WM_COMMAND, and
// the properties pane receives the alignment commands. The values are those the command
// messages carry, so they never change.

namespace platform {

// The project and the program.
inline constexpr int kCmdNewPage = 57600;
inline constexpr int kCmdOpenProject = 57601;
inline constexpr int kCmdMergeProjects = 324;
inline constexpr int kCmdSave = 32811;
inline constexpr int kCmdSaveAs = 32854;
inline constexpr int kCmdCloseAllWindows = 32814;  // discard the project, start a fresh program
inline constexpr int kCmdExit = 32856;
inline constexpr int kCmdExitProgram = 57665;

// Editing.
inline constexpr int kCmdEditCopy = 57634;
inline constexpr int kCmdEditCut = 57635;  // never enabled
inline constexpr int kCmdEditPaste = 57637;
inline constexpr int kCmdSelectAll = 57642;
inline constexpr int kCmdPasteAtPoint = 32827;  // the page menu's paste, at the click point
inline constexpr int kCmdGroupComment = 32787;
inline constexpr int kCmdEditUndo = 57643;
inline constexpr int kCmdEditRedo = 57644;

// Running, compiling and the standalone program's window.
inline constexpr int kCmdSwitchInterface = 32772;
inline constexpr int kCmdRunStop = 32776;
inline constexpr int kCmdCompileMode = 32837;
inline constexpr int kCmdSaveConfigOnClose = 32855;
inline constexpr int kCmdAsDialog = 32851;
inline constexpr int kCmdDialogWidth = 32852;   // the CX box
inline constexpr int kCmdDialogHeight = 32853;  // the CY box
inline constexpr int kCmdAsFullWindow = 32890;

// Aligning the selection to the primary selection, and distributing it.
inline constexpr int kCmdAlignLeft = 32857;
inline constexpr int kCmdAlignTop = 32858;
inline constexpr int kCmdAlignMiddles = 32859;  // vertical centres onto one horizontal line
inline constexpr int kCmdAlignCentres = 32860;  // horizontal centres onto one vertical line
inline constexpr int kCmdAlignRight = 32861;
inline constexpr int kCmdAlignBottom = 32862;
inline constexpr int kCmdSameWidth = 32863;
inline constexpr int kCmdSameHeight = 32864;
inline constexpr int kCmdDistributeHorizontally = 32865;
inline constexpr int kCmdDistributeVertically = 32866;
inline constexpr int kCmdFirstAlign = kCmdAlignLeft;
inline constexpr int kCmdLastAlign = kCmdDistributeVertically;

// The pages and the panes.
inline constexpr int kCmdZoomToFit = 32847;
inline constexpr int kCmdRepaintPages = 32838;
inline constexpr int kCmdNextPage = 32869;
inline constexpr int kCmdStatusBar = 59393;
inline constexpr int kCmdLibraryPane = 32778;
inline constexpr int kCmdPropertiesPane = 32781;
inline constexpr int kCmdProjectPane = 32871;
inline constexpr int kCmdWatchPane = 32789;
inline constexpr int kCmdAlarmPane = 32873;  // also while a project runs
inline constexpr int kCmdScrollLines = 32782;
inline constexpr int kCmdGridLinkage = 32870;
inline constexpr int kCmdFullScreen = 32783;
inline constexpr int kCmdFullScreenProgram = 32785;  // never enabled
inline constexpr int kCmdFullScreenPages = 32786;    // never enabled
inline constexpr int kCmdOpcTags = 32872;
// The operator view in browsers while a project runs (the profile's "bWebServe").
inline constexpr int kCmdWebServe = 32874;

// The configuration.
inline constexpr int kCmdSaveConfiguration = 32849;
inline constexpr int kCmdCheckConfiguration = 32850;

// Help: the F1 key and the ribbon's help button.
inline constexpr int kCmdHelp = 32829;
inline constexpr int kCmdHelpButton = 57664;

}  // namespace platform
