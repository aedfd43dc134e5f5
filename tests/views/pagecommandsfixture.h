#pragma once
// A page with real components of the test module, a main frame that records what the views send
// it, unit services that record the calls they receive, and a menu runner that picks.

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagetarget.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "runtime/hostservices.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/interactionstate.h"
#include "views/mainframewindow.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "viewsfixture.h"

namespace testsupport {

struct Message {
  platform::UINT message;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
};

class MessageLog : public platform::MessageTarget {
 public:
  platform::LRESULT windowProc(platform::UINT m, platform::WPARAM w, platform::LPARAM l) override {
    messages.push_back({m, w, l});
    return 0;
  }
  int count(platform::UINT m) const {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [m](const Message& x) { return x.message == m; }));
  }
  std::vector<Message> messages;
};

// Every unit control answers and remembers "unit member: arguments".
class RecordingUnits : public runtime::HostServices, public automation::IDispatch {
 public:
  automation::IDispatch* dataServer() override { return nullptr; }
  automation::IDispatch* unit(int childId) override {
    m_current = childId;
    return this;
  }
  automation::HRESULT invoke(automation::DISPID dispid, automation::InvokeKind,
                             std::span<automation::Variant> args, automation::Variant*) override {
    QStringList texts;
    for (const automation::Variant& a : args) texts << a.toText();
    calls << QStringLiteral("%1 %2: %3").arg(m_current).arg(dispid).arg(texts.join(u' '));
    return automation::S_OK;
  }
  automation::HRESULT getIdOfName(const QString&, automation::DISPID*) override {
    return automation::DISP_E_UNKNOWNNAME;
  }
  const automation::TypeInfo* typeInfo() override { return nullptr; }
  QStringList calls;

 private:
  int m_current = 0;
};

class PageCommandsTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    views::setMainFrameWindow(mainFrame.handle());
    runtime::setHostServices(&units);
    frame = std::make_unique<views::CChildFrame>(session);
    frame->resize(800, 600);
    views::interactionState() = {};
    views::setMenuRunner([this](const views::Menu& menu, QPoint) {
      shownMenus.push_back(menu);
      return pick;
    });
  }
  void TearDown() override {
    views::setMenuRunner({});
    common.clear();
    frame.reset();
    runtime::setHostServices(nullptr);
    views::setMainFrameWindow(0);
    RecordsTest::TearDown();
  }

  static project::LibraryEntry entryFor(const char* progId, bool inOperate = true,
                                        bool inDesign = true) {
    project::LibraryEntry e;
    e.progId = QString::fromLatin1(progId);
    automation::classes::clsidFromProgId(e.progId, &e.clsid);
    e.inOperate = inOperate, e.inDesign = inDesign;
    return e;
  }
  // Places a component through the operator view at a client point: {operator, design} records
  // (-1 for a twin the type does not have).
  std::pair<int, int> placeBoth(const char* progId, QPoint at = {100, 100}) {
    const int before = common.recordCount();
    const int op = frame->operate()->placeComponent(entryFor(progId), at);
    return {op, common.recordCount() > before + 1 ? common.recordCount() - 1 : -1};
  }
  void setCaption(int record, const QString& caption) {
    automation::putProperty(common.record(record).dispatch(), automation::dispid::Caption,
                            automation::Variant::text(caption));
    common.record(record).caption = caption;
  }
  // The test module's call log, emptied after reading.
  QStringList takeCallLog() {
    for (int i = 0; i < common.recordCount(); ++i) {
      automation::IDispatch* d = common.record(i).dispatch();
      if (!d) continue;
      const QString log = automation::getTextProperty(d, 8);
      automation::putProperty(d, 10, automation::Variant::boolean(true));
      return log.isEmpty() ? QStringList{} : log.split(u'\n');
    }
    return {};
  }
  void processPosted() { QCoreApplication::processEvents(); }

  MessageLog mainFrame;
  RecordingUnits units;
  std::unique_ptr<views::CChildFrame> frame;
  std::vector<views::Menu> shownMenus;
  int pick = 0;  // the command the menu runner answers
};

// A menu as text: commands by number, "|" for separators, "[Title: …]" for submenus, a "-"
// after a greyed command.
inline QString describe(const views::Menu& menu) {
  QStringList parts;
  for (const views::MenuItem& i : menu) {
    if (!i.submenu.empty())
      parts << QStringLiteral("[%1: %2]").arg(i.text, describe(i.submenu));
    else if (i.command == 0)
      parts << QStringLiteral("|");
    else
      parts << QString::number(i.command) + (i.enabled ? QString() : QStringLiteral("-"));
  }
  return parts.join(u' ');
}

}  // namespace testsupport
