#include "views/basic.h"
#include "platform/usermessages.h"

#include "automation/dispatchcall.h"
#include "platform/messagetarget.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "views/childframe.h"
#include "views/contacts.h"

namespace views {

using namespace automation;
using project::CCommon;

CBasic::CBasic(CChildFrame* frame, bool isOperatorView, QWidget* parent)
    : platform::Window(parent), m_frame(frame), m_isOperatorView(isOperatorView) {}

CBasic::~CBasic() = default;

platform::HWND CBasic::frameWindow() const {
  return m_frame ? m_frame->handle() : 0;
}

int CBasic::createComponentSite(const platform::Guid& clsid, const QString& progId,
                                const platform::Guid& guid, bool operatorTwin) {
  CCommon& common = CCommon::instance();
  // 1. - 2.
  const int index = common.appendRecord(guid, progId);
  project::ComponentRecord& r = common.record(index);
  r.control = std::make_unique<ControlSite>();
  ControlCreateParams params;
  params.parent = handle();
  params.sink = this;
  params.controlId = platform::kFirstComponentControlId + index;
  params.visible = true;
  r.control->create(clsid, params);
  // Components do not react to the mouse while the page is edited.
  platform::enableWindow(r.controlWindow(), false);
  // 3.
  r.hostView = this;
  const auto& state = project::projectState();
  if (r.hasLiveControl() && (!state.loading || operatorTwin))
    m_controlWindows.push_back(r.controlWindow());
  r.isOperatorView = operatorTwin ? 1 : 0;
  r.labelVisible = operatorTwin ? 0 : 1;
  // 6. Operator twins sit at their rectangle less the scroll position.
  if (m_isOperatorView && r.hasLiveControl()) {
    IDispatch* disp = r.dispatch();
    putProperty(disp, 208, Variant::i4(r.rect.left - m_scroll.x()));
    putProperty(disp, 209, Variant::i4(r.rect.top - m_scroll.y()));
    platform::moveWindow(r.controlWindow(), r.rect.left - m_scroll.x(), r.rect.top - m_scroll.y(),
                         r.rect.width(), r.rect.height(), false);
  }
  return index;
}

int CBasic::createGroupBox(const platform::Guid& guid) {
  CCommon& common = CCommon::instance();
  const int index = common.appendRecord(guid, QString::fromLatin1(project::kGroupBoxProgId));
  common.record(index).hostView = this;
  return index;
}

void CBasic::placeControlWindow(platform::HWND window, int x, int y, int width, int height) {
  platform::moveWindow(window, x, y, width, height, true);
}

void CBasic::setBackgroundColour(std::uint32_t colour) {
  m_backgroundColour = colour;
  update();
}

void CBasic::setGridColour(std::uint32_t colour) {
  m_gridColour = colour;
  update();
}

void CBasic::setGridVisible(bool visible) {
  m_gridVisible = visible;
  update();
}

void CBasic::onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) {
  if (controlId < platform::kFirstComponentControlId ||
      controlId > platform::kLastComponentControlId)
    return;
  CCommon& common = CCommon::instance();
  switch (dispid) {
    case 103:  // the control asks which interface it lives in
      if (m_isOperatorView && !args.empty() && args[0].isByRef()) args[0].target() = Variant::i4(1);
      break;
    case 149: {  // a contact declaration (design view)
      if (m_isOperatorView || args.size() < 11) break;
      const auto window = static_cast<platform::HWND>(args[0].toInt());
      if (window == 0 || !platform::isWindow(window)) break;
      if (!common.isValidIndex(m_lastDeclaringRecord) ||
          common.record(m_lastDeclaringRecord).uniqueId() != window)
        m_lastDeclaringRecord = common.findRecordByWindow(window);
      if (!common.isValidIndex(m_lastDeclaringRecord)) break;
      ContactDeclaration c;
      c.number = args[1].toInt();
      c.name = args[2].toText();
      c.description = args[3].toText();
      c.x = static_cast<float>(args[4].toDouble());
      c.y = static_cast<float>(args[5].toDouble());
      c.side = args[6].toInt();
      c.type = args[7].toInt();
      c.extra = args[8].toInt();
      c.flagA = args[9].toBool();
      c.flagB = args[10].toBool();
      DeclareContact(m_lastDeclaringRecord, c);
      break;
    }
    default:
      break;
  }
}

platform::LRESULT CBasic::windowProc(platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) {
  CCommon& common = CCommon::instance();
  if (message == platform::kMsgCaptionChanged) {
    const int index = common.findRecordByWindow(static_cast<platform::HWND>(wParam));
    if (lParam < 10 && common.isValidIndex(index))
      common.record(index).caption =
          getTextProperty(common.record(index).dispatch(), 210, common.record(index).caption);
    if (!project::projectState().loading) update();
    return 0;
  }
  if (message == platform::kMsgRetitlePage && !m_isOperatorView) {
    m_frame->retitleFromPageTable();
    update();
    return 0;
  }
  if (message == platform::kMsgShowComponent) {
    update();
    return 0;
  }
  return platform::Window::windowProc(message, wParam, lParam);
}

}  // namespace views
