#include "views/childframe.h"

#include <QApplication>
#include <algorithm>

#include "platform/widgets/windowops.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {

void forgetCurrentPage(CChildFrame* frame);

CChildFrame::CChildFrame(project::Session& session, QWidget* parent)
    : platform::Window(parent),
      m_session(session),
      m_design(new CStendor2View(this, this)),
      m_operate(new CStendor2ViewOperate(this, this)) {
  m_operate->hide();
  project::PageRecord page;
  page.frame = this;
  page.frameWindow = handle();
  auto& pages = m_session.pages();
  // A new page is named after its number, unless the project being loaded names it.
  if (!m_session.state().loading)
    page.name = QString::asprintf("Страница %2d", static_cast<int>(pages.size()) + 1);
  pages.push_back(page);
  setWindowTitle(page.name);
}

CChildFrame::~CChildFrame() {
  forgetCurrentPage(this);
  // Closing a whole project empties the table before the frames go (erasing them one by one from
  // its front moved all the others each time).
  auto& pages = session().pages();
  const auto it = std::find_if(pages.begin(), pages.end(),
                               [this](const project::PageRecord& p) { return p.frame == this; });
  if (it != pages.end()) pages.erase(it);
}

project::PageView* CChildFrame::designView() {
  return m_design;
}
project::PageView* CChildFrame::operatorView() {
  return m_operate;
}

void CChildFrame::hideFrame() {
  // Inside an MDI area the surrounding sub-window carries the border and title, so hiding this
  // widget alone would leave an empty frame.
  if (QWidget* w = parentWidget(); w && w->inherits("QMdiSubWindow"))
    w->hide();
  else
    hide();
}

// Frames saved by the editor carry an empty rectangle: they keep the size the MDI area gave them.
void CChildFrame::placeFrame(int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  QWidget* target =
      parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
  target->setGeometry(left, top, width, height);
}

void CChildFrame::bringToTop() {
  platform::bringWindowToTop(handle());
}

void CChildFrame::retitleFromPageTable() {
  const int index = project::pageIndexOfFrame(session().pages(), this);
  if (index < 0) return;
  const QString& name = session().pages()[static_cast<size_t>(index)].name;
  setWindowTitle(name);
  if (QWidget* w = parentWidget(); w && w->inherits("QMdiSubWindow")) w->setWindowTitle(name);
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  platform::Window::resizeEvent(event);
  m_design->setGeometry(rect());
  m_operate->setGeometry(rect());
}

void CChildFrame::showInterface(bool operatorInterface) {
  m_operate->setShownAsOperatorInterface(operatorInterface);
  if (operatorInterface == m_operatorShown) return;
  QWidget* shown = operatorInterface ? static_cast<QWidget*>(m_operate) : m_design;
  QWidget* hidden = operatorInterface ? static_cast<QWidget*>(m_design) : m_operate;
  // As a stacked layout does: the view shown takes the focus the other one had.
  const QWidget* focus = QApplication::focusWidget();
  const bool hadFocus = focus && (focus == hidden || hidden->isAncestorOf(focus));
  m_operatorShown = operatorInterface;
  shown->setGeometry(rect());
  shown->show();
  hidden->hide();
  if (hadFocus) shown->setFocus();
}

}  // namespace views

namespace views {

bool CChildFrame::isOperatorShown() const {
  return m_operatorShown;
}

}  // namespace views
