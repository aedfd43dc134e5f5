#pragma once
// CMainFrame: the main window. It hosts the service controls, owns the page frames in its MDI
// area and serves the project code as its host.

#include <QMainWindow>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "app/journalentry.h"
#include "app/recentfiles.h"
#include "app/servicecontrols.h"
#include "platform/manualresetevent.h"
#include "platform/messagetarget.h"
#include "project/projecthost.h"
#include "views/hostservices.h"

class QProgressBar;
class QLabel;
class QDockWidget;

namespace views {
class CChildFrame;
}

namespace app {

class PageArea;

class CMainFrame : public QMainWindow,
                   public platform::MessageTarget,
                   public project::ProjectHost,
                   public views::HostServices,
                   public automation::IEventSink {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Creates the service controls and reads the folders; false when the program must end (the
  // journal says why).
  bool create();

  QObject* qobject() override { return this; }

  // Folders reported by the path service (empty when it is missing).
  const QString& workingFolder() const { return m_workingFolder; }
  const QString& installFolder() const { return m_installFolder; }
  const QString& configFolder() const { return m_configFolder; }
  const QString& projectBaseFolder() const { return m_projectBaseFolder; }

  // Every entry written to the journal control in this run.
  const std::vector<JournalEntry>& journalEntries() const { return m_journalEntries; }

  // The new-page command (57600).
  views::CChildFrame* newPage();
  // "Количество компонентов = …" — the status-bar text after every timer tick.
  QString countsText() const;
  QString statusText() const;
  // The document's open operation: the path becomes the project path and 0x4DA (0) is posted.
  void openDocument(const QString& path);
  // Help (commands 32829, 57664): the page of the selected component's topic, opened with the
  // default browser; headless runs only remember it.
  void showHelp();
  const QString& lastHelpPage() const { return m_lastHelpPage; }
  bool closeRequested() const { return m_closeRequested; }
  RecentFiles& recentFiles() { return m_recentFiles; }
  // Puts a project file the user opened or saved first in the recent files.
  void addRecentFile(const QString& path);

  // The run command (32776): starts the project, or stops it when it runs.
  void runCommand();
  bool isRunning() const;
  // Set for the standalone start: a standalone run cannot be stopped.
  void setStartedStandalone(bool standalone) { m_startedStandalone = standalone; }

  // views::HostServices
  automation::IDispatch* dataServer() override;
  automation::IDispatch* unit(int childId) override;
  // automation::IEventSink: the service controls' events (data server events 1 … 4).
  void onControlEvent(int controlId, automation::DISPID dispid,
                      std::span<automation::Variant> args) override;

  // Commands and the frame state they use.
  CommandTable& commands() { return *m_commands; }
  PageArea& pageArea() const { return *m_pageArea; }
  views::CChildFrame* activePage() const;
  void selectAllOfActivePage();
  void switchActiveInterface();
  bool compileMode() const { return m_compileMode; }
  void setCompileMode(bool on) { m_compileMode = on; }
  bool isPaneVisible(int command) const;
  void togglePane(int command);
  void repaintPages();
  void activateNextPage();
  void setVisualStyle(int id);
  // Command 32814: discard the project (into the recent files), start a fresh copy of the
  // program, close this one.
  void closeAllWindows();
  // The open command (57601): the file dialog, "LastPath", then OpenProject.
  void onFileOpen();

  // The save (32811) and save-as (32854) commands.
  void onFileSave();
  void onFileSaveAs();
  // Loads the component library (for now: the ignore list).
  void loadLibrary();
  QString windowTitleText() const;

  // project::ProjectHost
  bool executeNewPage() override;
  void discardProject() override;
  void journal(int level, std::uint32_t code, const QString& text) override;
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
  void refreshProjectPaneLists() override {}
  void updateTitle() override;
  void beginFileLink(int record, int contact) override;
  void finishFileLink(int first, int second, int secondContact) override;
  void postPropertiesApply() override {}
  void reregisterServerClient(platform::HWND window) override;
  void reregisterAllServerClients() override;
  void addToDebugWindow(int, int) override {}
  void showDebugPane() override {}
  void startStackingOrder() override;
  void showPageFrames() override;
  void restartPageCheckTimer() override;
  void refillProjectPane() override {}
  void waitComponentCall() override;
  void resetComponentCall() override;
  void setComponentCall() override;
  void createComponentCallEvent() override;

  std::int64_t storedValue() const { return m_storedValue; }

 protected:
  // A standalone dialog-like run keeps its window at CX × CY.
  void resizeEvent(QResizeEvent* event) override;

 public:
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  void startFrameTimers();
  void onFrameTimer(platform::UINT id);
  void startServerWatch();
  void stopServerWatch();
  void onUnitEvent(int unitId, automation::DISPID dispid);
  void openProjectMessage(platform::WPARAM wParam);
  void createDocks();
  void createCommands();
  // A standalone run: a dialog-like window without a maximise box at CX × CY, or the whole screen.
  void applyStandaloneFrameRules();
  void startComponents();
  void stopComponents();
  void connectUnits();
  void disconnectUnits();
  void setRunModeFrame(bool running);

  // Started components: the run list (by queue) and the script components, started last.
  std::vector<int> m_runList, m_scriptList;
  bool m_startedStandalone = false;
  bool m_closeRequested = false;
  bool m_compileMode = false;
  std::int64_t m_storedValue = 0;  // the value of message 0x464
  std::unique_ptr<CommandTable> m_commands;
  std::map<int, QDockWidget*> m_panes;
  class Ribbon* m_ribbon = nullptr;
  QString m_lastHelpPage;
  RecentFiles m_recentFiles;
  std::thread m_serverWatch;
  std::atomic<bool> m_shutdown{false};
  PageArea* m_pageArea;
  QProgressBar* m_progress;
  QLabel* m_statusText;
  CDWindowslog m_journal;
  CDQovPath m_path;
  CDSRV m_dataServer;
  CDUnit m_units[6];
  QString m_workingFolder, m_installFolder, m_configFolder, m_projectBaseFolder;
  std::vector<JournalEntry> m_journalEntries;
  std::unique_ptr<platform::ManualResetEvent> m_componentCall;
  bool m_libraryLoaded = false;
  // The texts of the ribbon's width and height boxes (the ribbon shows them once it exists).
  QString m_ribbonCx = QStringLiteral("498");
  QString m_ribbonCy = QStringLiteral("200");
};

}  // namespace app
