#pragma once
// CChildFrame: the window of one page, owning its design view and its operator view.

#include "platform/widgets/window.h"
#include "project/projecthost.h"

namespace project {
class Session;
}

namespace views {

class CStendor2View;
class CStendor2ViewOperate;

class CChildFrame : public platform::Window, public project::PageFrame {
 public:
  // Appends the page's record to the page table of `session`.
  explicit CChildFrame(project::Session& session, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CStendor2View* design() const { return m_design; }
  CStendor2ViewOperate* operate() const { return m_operate; }
  // The session the page belongs to; its views show that session's records.
  project::Session& session() const { return m_session; }

  // project::PageFrame
  project::PageView* designView() override;
  project::PageView* operatorView() override;
  platform::HWND frameWindow() const override { return handle(); }
  void hideFrame() override;
  void placeFrame(int left, int top, int width, int height) override;
  void bringToTop() override;

  // Takes the page name from the page table as the window title.
  void retitleFromPageTable();

  // Shows the design (false) or the operator (true) interface of the page.
  void showInterface(bool operatorInterface);
  bool isOperatorShown() const;

  // The switch command: the selection of the view left is kept for it and the other view's
  // comes back, the component windows are enabled as the interface needs, the twins are linked
  // again and take the shared properties of the components left; the page becomes current.
  void switchInterface();
  // "design" or "operate", as the page was last switched.
  const QString& interfaceText() const { return m_interfaceText; }

  // The page the user last switched (null when it is gone).
  static CChildFrame* currentPage();

  // The page's own close request (its tab's close button, close()). Refused while the project
  // runs; a page without components asks the user first (unless the whole project is being
  // discarded). Then the page's components and group boxes are deleted as a selection is, its
  // views go and its record leaves the page table. False when the page stays.
  bool closePage();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  project::Session& m_session;
  QString m_interfaceText = QStringLiteral("design");
  // The two views fill the frame, one shown at a time. No layout: a layout posts a layout request
  // to each new frame, which already waits for its polish request, and Qt then searches the whole
  // queue of posted events for one to merge with, so a load of N pages cost N² (the queue is only
  // delivered after the load).
  bool m_operatorShown = false;
  CStendor2View* m_design;
  CStendor2ViewOperate* m_operate;
};

}  // namespace views
