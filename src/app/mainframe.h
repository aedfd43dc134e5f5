#pragma once
// CMainFrame: the main window. It adds to the host the page frames in its page area, the ribbon
// and commands, the docks and the looks of loading, saving and running.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/host.h"
#include "app/recentfiles.h"
#include "app/waketicker.h"

class QMimeData;
class QProgressBar;
class QLabel;
class QDockWidget;

namespace project {
struct LibraryEntry;
}  // namespace project

namespace undo {
class History;
}

namespace panes {
class CClassView;
class CProjectView;
}  // namespace panes

namespace app {

class AlarmStatus;
class HelpWindow;
class PageArea;
class WebServing;

}  // namespace app

namespace panes {
class CAlarmView;
class CPropertiesWnd;
class CWatchView;
}  // namespace panes

namespace app {

class CMainFrame : public QMainWindow, public Host, public project::UiFeedback {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The host's controls and folders, then the window's commands and rules.
  bool create() override;

  QObject* qobject() override { return this; }
  // The properties (0x4FB), copy (0x4FE) and paste-at-a-point (0x4FF) messages; the rest goes to
  // the host.
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

  // The new-page command (kCmdNewPage): a page frame in the page area.
  views::CChildFrame* newPage() override;
  QString statusText() const;
  // Help (kCmdHelp, kCmdHelpButton): the page of the selected component's topic, opened with the
  // default browser; headless runs only remember it.
  void showHelp();
  const QString& lastHelpPage() const { return m_lastHelpPage; }
  // The help window, once help was shown.
  HelpWindow* helpWindow() const { return m_helpWindow; }
  RecentFiles& recentFiles() { return m_recentFiles; }
  // Puts a project file the user closed first in the recent files (opening and saving do not).
  void addRecentFile(const QString& path);

  // Commands and the frame state they use.
  CommandTable& commands() { return *m_commands; }
  PageArea& pageArea() const { return *m_pageArea; }
  views::CChildFrame* activePage() const;
  void selectAllOfActivePage();
  // The alignment commands (kCmdFirstAlign … kCmdLastAlign) on the active page's selection.
  void alignSelection(int command);
  void switchActiveInterface();
  // Started for an automation client: no splash window, no page, and the run command stays
  // disabled.
  void setStartedForAutomation(bool on) { m_startedForAutomation = on; }
  bool startedForAutomation() const { return m_startedForAutomation; }
  // The profile entry (settings section) of the docks' state saved when a run starts.
  static constexpr const char* kMdiStateEntry = "MDIState";
  bool compileMode() const { return m_compileMode; }
  // kCmdCompileMode; the run button shows image 13 (build) in compile mode, else image 6 (run).
  void setCompileMode(bool on);
  int runButtonImage() const { return m_compileMode ? 13 : 6; }
  // The run command in compile mode: save, build the standalone program, offer to start it.
  void buildStandaloneProgram();
  // The program the last build's question started (empty when the answer was No).
  const QString& startedProgram() const { return m_startedProgram; }
  bool isPaneVisible(int command) const;
  void togglePane(int command);
  void repaintPages();
  void activateNextPage();
  void setVisualStyle(int id);
  // kCmdCloseAllWindows: discard the project (into the recent files), start a fresh copy of the
  // program, close this one.
  void closeAllWindows();
  // The open command (kCmdOpenProject): the file dialog, "LastPath", then OpenProject.
  void onFileOpen();

  // Copy (kCmdEditCopy, kMsgCopySelection): the selection into "copy.xml" and onto the system
  // clipboard.
  void copySelection();
  // Paste (kCmdEditPaste, kMsgPasteAtPoint at a point of the shown interface): our clipboard format
  // when the system clipboard holds it (another Stendor window copied), else "copy.xml".
  void pasteIntoActivePage(std::optional<QPoint> at = std::nullopt);
  bool canPaste() const;
  // Undo and redo (kCmdEditUndo, kCmdEditRedo) of the project's edits, and the steps they would
  // take (empty: none); refused while the project runs.
  bool canUndo() const;
  bool canRedo() const;
  QString undoText() const;
  QString redoText() const;
  void undoEdit();
  void redoEdit();
  // The new-page command: a page, as an edit undo closes again.
  void addPageAsEdit();
  // Merge (kCmdMergeProjects): the file dialog, then mergeProjectFile.
  void onMergeProjects();
  // The chosen file merged into the open project, autosave paused meanwhile.
  bool mergeProjectFile(const QString& file);

  // The question "Сохранить изменения в Stendor программе?" when a modified project holds a
  // component record (Yes saves); then the project joins the recent files. False on Cancel.
  bool askToSaveChanges();
  // Close in its order (the window's close box, kCmdExit, kCmdExitProgram, kMsgCloseByAutomation,
  // the server-watch request); false when the program keeps running (busy, or Cancel).
  bool runCloseSequence();

  // The save (kCmdSave) and save-as (kCmdSaveAs) commands.
  void onFileSave();
  void onFileSaveAs();
  QString windowTitleText() const;
  // Edits made since the last save by the save commands: the title then carries the modified
  // mark. The project's modified flag itself stays set after a save (the close question).
  bool hasUnsavedEdits() const;

  // project::ProjectHost: the pages live in the page area.
  void showPageFrames() override;

  // project::UiFeedback
  void beginLoadingLook() override;
  void endLoadingLook() override;
  void setProgressRange(int maximum) override;
  void setProgressPosition(int position) override;
  void setStatusText(const QString& text) override;
  void setRibbonSizeBoxes(int cx, int cy) override;
  // What the user typed into the boxes.
  void setRibbonSizeTexts(const QString& cx, const QString& cy);
  QString ribbonWidthText() const override { return m_ribbonCx; }
  QString ribbonHeightText() const override { return m_ribbonCy; }
  void setSavingLook(bool saving) override;
  void updateTitle() override;
  void noteClosedFile(const QString& path) override { addRecentFile(path); }
  void refreshProjectPaneLists() override { refillProjectPane(); }
  void refillProjectPane() override;

  // The library pane and the project components pane.
  panes::CClassView& classView() const { return *m_classView; }
  panes::CProjectView& projectView() const { return *m_projectView; }
  // The host's load, under the wait cursor, then the library pane's tree.
  void loadLibrary() override;
  void postPropertiesApply() override;
  void addToDebugWindow(int designRecord, int twinRecord) override;
  void showDebugPane() override;

  // Message 0x4FB: the properties of a record (an index outside the table: of the active page).
  // Mode 0 shows the pane first; modes 1 and 2 refresh it only while it is shown.
  void showProperties(int record, int mode);
  panes::CPropertiesWnd& propertiesPane() const { return *m_properties; }
  panes::CWatchView& watchPane() const { return *m_watch; }
  panes::CAlarmView& alarmPane() const { return *m_alarms; }
  // The alarm count of the status bar.
  AlarmStatus& alarmStatus() const { return *m_alarmStatus; }
  // The alarm pane shown and in front (a click on the status bar's count).
  void showAlarmPane();
  // Adding to and removing from the watch pane (component commands kCmdWatchAdd, kCmdWatchRemove).
  // A double-click on a library leaf: the entry at the centre of the view the active page shows,
  // selected, as a drop there would place it.
  void placeAtPageCentre(const project::LibraryEntry& entry);
  void addSelectionToWatch();
  void removeSelectionFromWatch();

  void discardProject() override;

 protected:
  // A standalone dialog-like run keeps its window at CX × CY.
  void resizeEvent(QResizeEvent* event) override;
  void deletePageFrames() override;
  QSize clientSize() const override;
  void setRunModeLook(bool running) override;
  void resetPropertiesPane() override;
  bool recordsFromProfile() const override { return true; }
  // The operator view in browsers while the project runs, when the profile's "bWebServe" says so
  // (framerunmode.cpp, webserving.h).
  void serveWhileRunning(bool running) override;
  void showWindow() override;
  void requestClose() override;
  void closeEvent(QCloseEvent* event) override;
  // A dropped project file opens (framedrop.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A page's × asks first when the page holds components of a modified project.
  bool confirmPageClose(QWidget* page);

 private:
  void createDocks();
  // The title's modified mark follows hasUnsavedEdits(); refreshed with the command states.
  void refreshModifiedMark();
  void noteSaved();
  // After an undo or redo: the modified mark, the panes and the pages follow the records.
  void afterHistoryStep(undo::History& history);
  // A page an undone step made goes again without the question: its records left it before.
  void closePageUnasked(int index);
  // The undo keys reach the project from a text box that has nothing of its own to undo.
  void watchTextBoxUndoKeys();
  // The window's place and size and the docks' state, from the profile and into it at close
  // (framelayout.cpp); neither in a built program nor headless.
  void restoreWindowLayout();
  void saveWindowLayout();
  // The panes' contents and what they are told by the runtime; undone by releasePanes.
  QWidget* createPane(int command);
  void releasePanes();
  // Entering run mode hides the library, properties and project panes; leaving it shows again
  // the panes that were shown when the run started.
  void hidePanesForRun(bool running);
  void createCommands();
  // The first project file a drop brings; empty when there is none or opening is refused now.
  QString droppedProjectFile(const QMimeData* data) const;
  // The save question for the current project, then the file opens in its place.
  void openDroppedFile(const QString& file);
  // The build's save, build and question, without the pane's reset that follows.
  void buildAndOffer();
  // What the page views ask of the frame: its page submenu, command states, the properties pane.
  void installViewHooks();
  // A standalone run: a dialog-like window without a maximise box at CX × CY, or the whole screen.
  void applyStandaloneFrameRules();
  // Keeps canPaste() from asking the system clipboard or the disk on every command refresh: the
  // clipboard is asked again when it changes, the file is looked for once and known after a copy.
  void watchSystemClipboard();

  bool m_compileMode = false;
  QString m_startedProgram;
  std::uint64_t m_editsAtSave = 0;  // the modified flag's count at the last save
  bool m_clipboardHoldsObjects = false;
  bool m_clipboardFileExists = false;
  std::unique_ptr<CommandTable> m_commands;
  std::unique_ptr<WakeTicker> m_commandTicker;  // the 250 ms update of the ribbon's states
  std::map<int, QDockWidget*> m_panes;
  panes::CClassView* m_classView = nullptr;
  panes::CProjectView* m_projectView = nullptr;
  std::map<int, bool> m_shownBeforeRun;
  panes::CPropertiesWnd* m_properties = nullptr;
  panes::CWatchView* m_watch = nullptr;
  panes::CAlarmView* m_alarms = nullptr;
  AlarmStatus* m_alarmStatus = nullptr;
  class Ribbon* m_ribbon = nullptr;
  QString m_lastHelpPage;
  HelpWindow* m_helpWindow = nullptr;
  QPointer<QWidget> m_splash;  // until it closes itself
  bool m_startedForAutomation = false;
  RecentFiles m_recentFiles;
  PageArea* m_pageArea;
  QProgressBar* m_progress;
  QLabel* m_statusText;
  // The texts of the ribbon's width and height boxes (the ribbon shows them once it exists).
  QString m_ribbonCx = QStringLiteral("498");
  QString m_ribbonCy = QStringLiteral("200");
  std::unique_ptr<WebServing> m_webServing;
};

}  // namespace app
