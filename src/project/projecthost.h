#pragma once
// What the project code needs of the page views and of the main frame. views/ and app/ implement
// these; the project code never sees a widget.

#include <QPoint>
#include <QString>
#include <cstdint>

#include "platform/guid.h"
#include "platform/wintypes.h"

namespace project {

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

 protected:
  ~PageView() = default;
};

class PageFrame {
 public:
  virtual PageView* designView() = 0;
  virtual PageView* operatorView() = 0;
  virtual platform::HWND frameWindow() const = 0;
  virtual void hideFrame() = 0;
  // Places the frame in the MDI client area and the operator window at the same rectangle.
  virtual void placeFrame(int left, int top, int width, int height) = 0;

 protected:
  ~PageFrame() = default;
};

class ProjectHost {
 public:
  // The new-page command: creates a child frame and appends its page record; false when no
  // frame came of it.
  virtual bool executeNewPage() = 0;
  // Discards the whole current project (controls, records, pages).
  virtual void discardProject() = 0;
  // One journal entry (dropped when the journal control has no window).
  virtual void journal(int level, std::uint32_t code, const QString& text) = 0;

  // Loading look: tab bar off, wait cursor, progress bar shown; and back.
  virtual void beginLoadingLook() = 0;
  virtual void endLoadingLook() = 0;
  virtual void setProgressRange(int maximum) = 0;
  virtual void setProgressPosition(int position) = 0;
  virtual void setStatusText(const QString& text) = 0;
  virtual void setRibbonSizeBoxes(int cx, int cy) = 0;
  // The texts of the ribbon's width and height boxes; empty when the ribbon has none.
  virtual QString ribbonWidthText() const = 0;
  virtual QString ribbonHeightText() const = 0;
  // Saving look: wait cursor and progress bar on (with the status text), and off again.
  virtual void setSavingLook(bool saving) = 0;
  // Each page view refreshes the project pane's lists for its current interface.
  virtual void refreshProjectPaneLists() = 0;
  virtual void updateTitle() = 0;

  // Main-frame link operations (the loader and paste use them, in this order, per link).
  virtual void beginFileLink(int record, int contact) = 0;
  virtual void finishFileLink(int first, int second, int secondContact) = 0;

  virtual void postPropertiesApply() = 0;
  virtual void reregisterServerClient(platform::HWND window) = 0;
  virtual void reregisterAllServerClients() = 0;
  virtual void addToDebugWindow(int designRecord, int twinRecord) = 0;
  virtual void showDebugPane() = 0;
  virtual void startStackingOrder() = 0;
  virtual void showPageFrames() = 0;
  virtual void restartPageCheckTimer() = 0;
  virtual void refillProjectPane() = 0;
  // Guards every call into a component during a run.
  virtual void waitComponentCall() = 0;
  virtual void resetComponentCall() = 0;
  virtual void setComponentCall() = 0;
  virtual void createComponentCallEvent() = 0;

 protected:
  ~ProjectHost() = default;
};

}  // namespace project
