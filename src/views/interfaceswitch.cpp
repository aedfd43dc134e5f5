// Switching a page between its design and its operator interface.

#include <QCursor>

#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/twincopy.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/framehooks.h"
#include "views/mainframewindow.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {

namespace {

CChildFrame* g_currentPage = nullptr;

// Component windows do not take the mouse while the page is edited: the view hit-tests.
void disableWindowsOf(const CBasic* view) {
  const project::CCommon& common = view->session().common();
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (r.hostView == view && r.hasLiveControl()) platform::enableWindow(r.controlWindow(), false);
  }
}

// Each design record refers to its operator twin's control again.
void relinkTwins(const CBasic* view) {
  project::CCommon& common = view->session().common();
  for (int i = 0; i < common.recordCount(); ++i) {
    if (common.record(i).hostView != view || common.record(i).isLink) continue;
    const int t = common.findTwin(i);
    if (t < 0) continue;
    project::ComponentRecord& a = common.record(i);
    project::ComponentRecord& b = common.record(t);
    project::ComponentRecord& design = a.isOperatorView ? b : a;
    project::ComponentRecord& operate = a.isOperatorView ? a : b;
    if (&design != &operate && !design.isOperatorView && operate.isOperatorView)
      design.twinControl = operate.control.get();
  }
}

}  // namespace

CChildFrame* CChildFrame::currentPage() {
  return g_currentPage;
}

void forgetCurrentPage(CChildFrame* frame) {
  if (g_currentPage == frame) g_currentPage = nullptr;
}

void CChildFrame::switchInterface() {
  project::CCommon& common = session().common();
  const bool toOperator = !isOperatorShown();
  CBasic* leaving = toOperator ? static_cast<CBasic*>(m_design) : static_cast<CBasic*>(m_operate);
  CBasic* entering = toOperator ? static_cast<CBasic*>(m_operate) : static_cast<CBasic*>(m_design);
  // The switch copies the leaving view's shared properties to the twins: a step when it changed
  // any, which also takes the page back to the interface it showed.
  std::vector<int> leavingRecords;
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hostView == leaving && common.record(i).hasLiveControl())
      leavingRecords.push_back(i);
  undo::EditRecording edit(session(), QStringLiteral("Смена интерфейса"), leavingRecords,
                           undo::EditRecording::Scope::Records);
  edit.afterApply([this, toOperator](bool undone) {
    const bool operatorShown = undone ? !toOperator : toOperator;
    showInterface(operatorShown);
    disableWindowsOf(operatorShown ? static_cast<CBasic*>(m_operate) : m_design);
    m_interfaceText = operatorShown ? QStringLiteral("operate") : QStringLiteral("design");
  });
  leaving->saveSelection();
  common.clearSelection();
  if (const FrameHooks& hooks = frameHooks(); hooks.clearProperties) hooks.clearProperties();

  showInterface(toOperator);
  // The operator screen is edited unless the project runs; the block diagram never takes the
  // mouse through its hidden component windows.
  if (!toOperator || !session().state().running) disableWindowsOf(entering);
  relinkTwins(leaving);
  project::CopyPropertiesToTwins(*leaving);
  entering->setCursor(Qt::ArrowCursor);
  entering->restoreSelection();
  m_interfaceText = toOperator ? QStringLiteral("operate") : QStringLiteral("design");
  g_currentPage = this;
  m_design->redraw();
  m_operate->update();

  const auto& sel = common.selection();
  if (!sel.empty() && common.isValidIndex(sel.front()) &&
      (common.record(sel.front()).control || common.record(sel.front()).isGroupBox()))
    platform::postMessage(mainFrameWindow(), platform::kMsgShowProperties,
                          static_cast<platform::WPARAM>(sel.front()), 0);
}

}  // namespace views
