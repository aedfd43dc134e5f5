#pragma once
// What the project code needs of the page views and of its host. views/ and app/ implement
// these; the project code never sees a widget.

#include <QPoint>
#include <QString>
#include <cstdint>

#include "platform/guid.h"
#include "platform/wintypes.h"

namespace project {

class PageFrame;
class Session;

class PageView {
 public:
  virtual platform::HWND window() const = 0;
  // The window of the page frame the view belongs to.
  virtual platform::HWND frameWindow() const = 0;
  virtual bool isOperatorView() const = 0;
  // Creating a component site: appends a record with the GUID and ProgID and creates its control
  // from the class id as a child window with id 34000 + index. Returns the record index; the
  // record stays (without a window) when the control cannot be created.
  virtual int createComponentSite(const platform::Guid& clsid, const QString& progId,
                                  const platform::Guid& guid, bool operatorTwin) = 0;
  // The group-box command: appends a "GroupBox" record hosted by this view; returns its index.
  virtual int createGroupBox(const platform::Guid& guid) = 0;
  virtual QPoint scrollPosition() const = 0;
  // Moves a control window of this view to (x, y, width, height) and repaints it.
  virtual void placeControlWindow(platform::HWND window, int x, int y, int width, int height) = 0;
  virtual std::uint32_t backgroundColour() const = 0;
  virtual void setBackgroundColour(std::uint32_t colour) = 0;
  virtual void setGridColour(std::uint32_t colour) = 0;
  virtual void setGridVisible(bool visible) = 0;
  virtual void setStartVisibility(bool visible) = 0;
  // The page frame the view belongs to (null for a view without a page).
  virtual PageFrame* pageFrame() = 0;
  // Refreshing a record of this view from its component: caption, label flag, and 0x4D3 so it
  // describes itself.
  virtual void refreshRecord(int record) = 0;
  // The view is drawn again soon.
  virtual void scheduleRepaint() = 0;
  // The client point of the last right-button press; the operator view has none.
  virtual QPoint lastRightPress() const = 0;
  // The session whose records and pages the view shows.
  virtual Session& session() const = 0;

 protected:
  ~PageView() = default;
};

class PageFrame {
 public:
  virtual PageView* designView() = 0;
  virtual PageView* operatorView() = 0;
  virtual platform::HWND frameWindow() const = 0;
  virtual void hideFrame() = 0;
  // Places the frame in the main window's page area and the operator window at the same rectangle.
  virtual void placeFrame(int left, int top, int width, int height) = 0;
  // Raises the frame above the other pages.
  virtual void bringToTop() = 0;

 protected:
  ~PageFrame() = default;
};

// What the user sees of the document's work: progress, status text, the busy looks, the ribbon's
// size boxes and the panes. Each member does nothing by default, as a host without a window shows
// nothing; a window overrides what it shows.
class UiFeedback {
 public:
  // Loading look: tab bar off, wait cursor, progress bar shown; and back.
  virtual void beginLoadingLook() {}
  virtual void endLoadingLook() {}
  // Saving look: wait cursor and progress bar on (with the status text), and off again.
  virtual void setSavingLook(bool saving) { (void)saving; }
  virtual void setProgressRange(int maximum) { (void)maximum; }
  virtual void setProgressPosition(int position) { (void)position; }
  virtual void setStatusText(const QString& text) { (void)text; }
  virtual void updateTitle() {}
  virtual void setRibbonSizeBoxes(int cx, int cy) { (void)cx, (void)cy; }
  // The texts of the ribbon's width and height boxes; empty when there is no ribbon.
  virtual QString ribbonWidthText() const { return {}; }
  virtual QString ribbonHeightText() const { return {}; }
  // The panes: properties, project tree, debug window.
  virtual void postPropertiesApply() {}
  virtual void refreshProjectPaneLists() {}
  virtual void refillProjectPane() {}
  virtual void addToDebugWindow(int designRecord, int twinRecord) {
    (void)designRecord, (void)twinRecord;
  }
  virtual void showDebugPane() {}
  // A project file was closed (it joins the recent files).
  virtual void noteClosedFile(const QString& path) { (void)path; }

 protected:
  ~UiFeedback() = default;
};

// The document's events: what the loader, the writer and the run control tell their host.
class ProjectHost {
 public:
  // The new-page command: creates a page frame and appends its page record; false when no
  // frame came of it.
  virtual bool executeNewPage() = 0;
  // Discards the whole current project (controls, records, pages).
  virtual void discardProject() = 0;
  // One journal entry (dropped when the journal control has no window).
  virtual void journal(int level, std::uint32_t code, const QString& text) = 0;

  // Link operations (the loader and paste use them, in this order, per link).
  virtual void beginFileLink(int record, int contact) = 0;
  virtual void finishFileLink(int first, int second, int secondContact) = 0;

  virtual void reregisterServerClient(platform::HWND window) = 0;
  virtual void reregisterAllServerClients() = 0;
  virtual void startStackingOrder() = 0;
  // The pages take their titles from the page table (and are shown where there is a screen).
  virtual void showPageFrames() = 0;
  virtual void restartPageCheckTimer() = 0;

  // Where the document's progress and looks are shown.
  virtual UiFeedback& feedback() = 0;
  // The session the document's records, pages and state live in.
  virtual Session& session() const = 0;

 protected:
  ~ProjectHost() = default;
};

}  // namespace project
