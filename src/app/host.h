#pragma once
// app::Host: the document's host without a window. It owns the service controls, the journal,
// the folders and the run command, and serves the loader, the writer and the views. Headless runs
// use it alone; CMainFrame adds the window.

#include <QSize>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/journalentry.h"
#include "app/servicecontrols.h"
#include "app/terminalprogress.h"
#include "app/waketicker.h"
#include "platform/messagetarget.h"
#include "project/autosave.h"
#include "project/projecthost.h"
#include "runtime/hostservices.h"
#include "runtime/runcontrol.h"

namespace views {
class CChildFrame;
}

namespace app {

class HistoryFeed;

class Host : public platform::MessageTarget,
             public project::ProjectHost,
             public runtime::RunSurface,
             public runtime::HostServices,
             public automation::IEventSink {
 public:
  Host();
  ~Host() override;

  // Creates the service controls and reads the folders; false when the program must end (the
  // journal says why).
  virtual bool create();

  // Folders reported by the path service (empty when it is missing).
  const QString& workingFolder() const { return m_workingFolder; }
  const QString& installFolder() const { return m_installFolder; }
  const QString& configFolder() const { return m_configFolder; }
  // A built program's configuration file: configuration folder, program name, data-server
  // instance (".scfg").
  QString standaloneConfigurationFile();
  const QString& projectBaseFolder() const { return m_projectBaseFolder; }

  // The newest entries written to the journal control in this run.
  const JournalEntries& journalEntries() const { return m_journalEntries; }

  // The new-page command (kCmdNewPage): a page frame of its own (a plain widget here).
  virtual views::CChildFrame* newPage();
  // "Количество компонентов = …" — the status-bar text after every timer tick.
  QString countsText() const;
  // The document's open operation: the path becomes the project path and 0x4DA (0) is posted.
  void openDocument(const QString& path);
  // Loads the component library and its ignore list from the working folder (a window also
  // fills its library pane).
  virtual void loadLibrary();

  // The run command (kCmdRunStop): starts the project, or stops it when it runs.
  void runCommand();
  bool isRunning() const;
  // Set for the standalone start: a standalone run cannot be stopped.
  void setStartedStandalone(bool standalone) { m_startedStandalone = standalone; }
  bool startedStandalone() const { return m_startedStandalone; }

  // DiscardProject with recent files: the project discarded, its path (when there is one) into
  // the recent files, and the filter and formula servers (33998, 33997) told by their method 1.
  void discardProjectIntoRecentFiles();

  // The autosave tick (timer 18): the project into its autosave file in the configuration folder
  // (asked of the path service again), unless it runs, is busy or a modal dialog is up.
  project::AutosaveOutcome autosaveNow();
  // A start without a project file, once the window is shown: the autosave a crash left of an
  // untitled project is offered back (project/untitledautosave.h).
  void offerUntitledAutosave();
  // A normal exit: the untitled project's autosave this run wrote or recovered is not needed.
  void removeOwnUntitledAutosave();

  std::int64_t storedValue() const { return m_storedValue; }
  // The data server, automation or the window asked the program to close.
  bool closeRequested() const { return m_closeRequested; }

  // Where progress and looks go: nowhere until a window sets itself. The title timer runs only
  // while there is a window to show the title.
  void setFeedback(project::UiFeedback* feedback);

  // project::ProjectHost
  bool executeNewPage() override;
  void discardProject() override;
  void journal(int level, std::uint32_t code, const QString& text) override;
  void beginFileLink(int record, int contact) override;
  void finishFileLink(int first, int second, int secondContact) override;
  void reregisterServerClient(platform::HWND window) override;
  void reregisterAllServerClients() override;
  void startStackingOrder() override;
  void showPageFrames() override;
  void restartPageCheckTimer() override;
  project::UiFeedback& feedback() override;
  project::Session& session() const override;

  // runtime::HostServices
  automation::IDispatch* dataServer() override;
  automation::IDispatch* unit(int childId) override;
  // automation::IEventSink: the service controls' events (data server events 1 … 4).
  void onControlEvent(int controlId, automation::DISPID dispid,
                      std::span<automation::Variant> args) override;

  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 protected:
  // Stops the run, the watch thread and the project, then the service controls; messages that
  // arrive meanwhile are dropped. Safe to call twice; a window calls it while its widgets live.
  void shutDown();
  bool shuttingDown() const { return m_shuttingDown; }
  // Deletes the page frames (after the records are gone).
  virtual void deletePageFrames();
  // The size the counts text reports; a host without a window has none.
  virtual QSize clientSize() const { return {}; }
  // The run look of the window (the status bar follows the run state).
  virtual void setRunModeLook(bool running) { (void)running; }
  // The editor's operator view in browsers: from before the components start (what they send
  // as they start reaches the faces) to after they stopped. A headless run serves on its own.
  virtual void serveWhileRunning(bool running) { (void)running; }
  // At every start and stop: the properties pane forgets what it showed and shows record 0.
  virtual void resetPropertiesPane() {}
  // Whether a run records where the profile's "HistoryUrl" says: the editor's runs do; a
  // headless run records only what its --history names.
  virtual bool recordsFromProfile() const { return false; }
  // runtime::RunSurface: the pages and component windows of the run.
  void showRunInterfaces(bool running) override;
  void setComponentLive(platform::HWND window, bool live) override;
  void showOperatorViews() override;
  // The frame timer: once the project is up, the window is shown where there is a screen.
  virtual void showWindow() {}
  // Remembers the close request; a window closes as well.
  virtual void requestClose();

 private:
  void startFrameTimers();
  void startTitleTimer();
  void onFrameTimer(platform::UINT id);
  // Shows the counts text, built again only when one of its numbers changed.
  void showCounts();
  void startServerWatch();
  void stopServerWatch();
  void onUnitEvent(int unitId, automation::DISPID dispid);
  void openProjectMessage(platform::WPARAM wParam);
  // Timer 23: a built program opens the project it carries (standalonestart.cpp).
  void startStandaloneProject();
  // After that project opened: timer 31, the run, the window.
  void runStandaloneProject();
  // Timer 31: the notice to a window that embeds ours.
  void noticeParentWindow();
  void startComponents();
  void stopComponents();
  void connectUnits();
  void disconnectUnits();
  // The profile's recording, around the components' start and stop (profilerecording.cpp).
  void startProfileRecording();
  void stopProfileRecording();

  runtime::RunControl m_run;
  std::unique_ptr<HistoryFeed> m_profileHistory;
  bool m_startedStandalone = false;
  bool m_untitledAutosaveOurs = false;  // this run wrote or recovered "_autosave.sdx"
  bool m_shuttingDown = false;
  bool m_closeRequested = false;
  bool m_libraryLoaded = false;
  std::int64_t m_storedValue = 0;  // the value of message 0x464
  std::thread m_serverWatch;
  std::atomic<bool> m_shutdown{false};
  CDWindowslog m_journal;
  CDQovPath m_path;
  CDSRV m_dataServer;
  CDUnit m_units[6];
  QString m_workingFolder, m_installFolder, m_configFolder, m_projectBaseFolder;
  JournalEntries m_journalEntries;
  project::UiFeedback* m_feedback = nullptr;
  bool m_frameTimersStarted = false;
  // Timer 9 (title and counts) runs only while other events keep the program busy.
  WakeTicker m_titleTicker;
  struct ShownCounts {
    int components = 0, links = 0;
    QSize client;
    friend bool operator==(const ShownCounts&, const ShownCounts&) = default;
  } m_shownCounts;
  QString m_countsText;
  // Without a window: no looks, and the size boxes keep what the project set, as a hidden ribbon
  // would, so a converted file keeps its CX and CY.
  struct HeadlessFeedback : project::UiFeedback {
    void setRibbonSizeBoxes(int cx, int cy) override {
      width = QString::number(cx), height = QString::number(cy);
    }
    QString ribbonWidthText() const override { return width; }
    QString ribbonHeightText() const override { return height; }
    QString width = QStringLiteral("498"), height = QStringLiteral("200");
    // A long load or save on a terminal shows how far it got.
    void beginLoadingLook() override { progress.begin("loading"); }
    void endLoadingLook() override { progress.end(); }
    void setSavingLook(bool saving) override { saving ? progress.begin("saving") : progress.end(); }
    void setProgressRange(int maximum) override { progress.setRange(maximum); }
    void setProgressPosition(int position) override { progress.setPosition(position); }
    TerminalProgress progress;
  } m_headlessFeedback;

 protected:
  CDQovPath& pathService() { return m_path; }
  CDSRV& dataServerControl() { return m_dataServer; }
};

}  // namespace app
