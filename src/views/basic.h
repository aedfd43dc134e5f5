#pragma once
// CBasic: what the design and the operator view of a page share — the component sites on the
// page, creating them, and answering the events of the controls they host.

#include <utility>
#include <vector>

#include "automation/control.h"
#include "platform/widgets/window.h"
#include "project/libraryentry.h"
#include "project/projecthost.h"

namespace views {

class CChildFrame;

class CBasic : public platform::Window, public project::PageView, public automation::IEventSink {
 public:
  CBasic(CChildFrame* frame, bool isOperatorView, QWidget* parent);
  ~CBasic() override;

  CChildFrame* frame() const { return m_frame; }

  // project::PageView
  platform::HWND window() const override { return handle(); }
  platform::HWND frameWindow() const override;
  bool isOperatorView() const override { return m_isOperatorView; }
  int createComponentSite(const platform::Guid& clsid, const QString& progId,
                          const platform::Guid& guid, bool operatorTwin) override;
  int createGroupBox(const platform::Guid& guid) override;

  // The view's saved selection, kept while the page shows its other interface.
  void saveSelection();
  void restoreSelection();
  const std::vector<int>& savedSelection() const { return m_savedSelection; }
  // Paste selects in both views: the records of the interface not shown wait here.
  void setSavedSelection(std::vector<int> records) { m_savedSelection = std::move(records); }

  void refreshRecord(int record) override;
  project::PageFrame* pageFrame() override;
  void scheduleRepaint() override { update(); }
  QPoint lastRightPress() const override { return {}; }
  project::Session& session() const override;

  // The end of a library drag over this view: the operator view places on release at the point
  // rounded to 10 pixels; the design view on the first mouse movement, then follows the mouse.
  int dropLibraryComponent(const project::LibraryEntry& entry, QPoint client);

  // Placement of a library component at a client point of this view (a library drop or the page
  // menu). Returns the record placed in this view, or -1 when the entry is not for this interface.
  int placeComponent(const project::LibraryEntry& entry, QPoint client);
  QPoint scrollPosition() const override { return m_scroll; }
  void placeControlWindow(platform::HWND window, int x, int y, int width, int height) override;
  std::uint32_t backgroundColour() const override { return m_backgroundColour; }
  void setBackgroundColour(std::uint32_t colour) override;
  void setGridColour(std::uint32_t colour) override;
  void setGridVisible(bool visible) override;
  void setStartVisibility(bool visible) override { m_startVisibility = visible; }

  bool gridVisible() const { return m_gridVisible; }
  bool startVisibility() const { return m_startVisibility; }
  std::uint32_t gridColour() const { return m_gridColour; }
  const std::vector<platform::HWND>& controlWindows() const { return m_controlWindows; }

  // --- the context menus and their commands ---
  // The right button at a client point: the component menu for a selection, else the page menu
  // (also while the project runs, unless the program started it by itself); then its command.
  void openContextMenu(QPoint client);
  // A command of the menus, on the current item (the first selected record) or on the page at
  // the menu's point; the main frame hears 0x4FB for the current item afterwards.
  void runContextCommand(int command);
  // The client point at which the last context menu was opened.
  QPoint menuPoint() const { return m_menuPoint; }
  void setMenuPoint(QPoint client) { m_menuPoint = client; }
  // The other twin for the twin search: the record whose control is the design record's twin
  // reference, or the design record whose twin reference is this operator record's control;
  // -1 when there is none.
  int twinRecord(int record) const;
  // A key released in the view (the hidden service-mode switch listens to the last three).
  void keyReleased(int key);

  // automation::IEventSink: events of controls 34000 … 99535.
  void onControlEvent(int controlId, automation::DISPID dispid,
                      std::span<automation::Variant> args) override;

  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

  // Deletes the selected components and links; the project components pane follows.
  void deleteSelection();

 protected:
  // A library leaf dragged over the view (Qt drag and drop): each view places it its own way.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  virtual void libraryDragMoved(QPoint client) = 0;
  virtual void libraryDragEnded(QPoint client, bool dropped) = 0;

  // While the project runs the page is the operator's: no editing in either view.
  bool editingRefused() const;
  // Arrow keys: the step (5, or 1 with Ctrl) along x and along y counted as the view counts it
  // (`yUp` for the design view); false for every other key.
  static bool arrowStep(int key, Qt::KeyboardModifiers modifiers, bool yUp, int& dx, int& dy);
  // Moves every selected record by (dx, dy), or with `resize` moves only its right and bottom
  // values; returns the records touched.
  std::vector<int> nudgeSelection(int dx, int dy, bool resize);
  // After the selection moved: the properties pane shows the primary selection's values again.
  void postSelectionToPropertiesPane() const;
  // Both views of the page draw again.
  void redrawPage();

  QPoint m_scroll{0, 0};

 private:
  CChildFrame* m_frame;
  bool m_isOperatorView;
  std::uint32_t m_backgroundColour = 15793151;
  std::uint32_t m_gridColour = 13882323;
  bool m_gridVisible = true;
  bool m_startVisibility = false;
  // Creates and sets up one placed twin at a point (world units in the design view, client pixels
  // in the operator view); `guid` null gives a fresh one.
  int placeTwin(const project::LibraryEntry& entry, QPointF point, const platform::Guid& guid);

  // The commands on the current item.
  void editComponent(int record);
  void changeStackingOrder(int record, bool toFront);
  void findTwin(int record);
  // Placement from the page menu: library entry `index`, or the inter-page connector to page
  // `page`, at the menu's point rounded to 10.
  void placeFromMenu(int index);
  void placeConnector(int page);
  void createGroupComment();
  // The menu's point in the interface's own coordinates (world units, or page pixels).
  QPoint menuPointInPage() const;

  std::vector<platform::HWND> m_controlWindows;
  std::vector<int> m_savedSelection;
  QPoint m_menuPoint;
  QString m_lastKeys;  // the last three keys released, lower case
};

}  // namespace views
