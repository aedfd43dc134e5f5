// Message 0x508 of the main frame: every OPC input of the project shows its value again.

#include <gtest/gtest.h>
#include <QLabel>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

using OpcRefreshTest = WindowProjectTest;

// Each label is overwritten after its value was seen there, so the last check passes only when the
// message made the control write it anew.
TEST_F(OpcRefreshTest, RefreshingTheOpcInputsRedrawsEachFaceFromItsValue) {
  ASSERT_TRUE(automation::succeeded(
      automation::classes::registerModule(QStringLiteral(STENDOR_OPCINPUT_MODULE))));
  // On the screen: a hidden face is written only when it is shown.
  frame->show();
  views::CChildFrame* page = frame->newPage();
  page->showInterface(true);
  const platform::Guid clsid = *platform::Guid::parse(u"{5A1C0101-7D3E-4B8A-9C21-0F5E3A6B7D01}");
  std::vector<QLabel*> faces;
  // Two inputs with different values, 20 and 21, so a refresh that reached only one, or gave both
  // the same value, would fail.
  for (int i = 0; i < 2; ++i) {
    const int r = page->operate()->createComponentSite(clsid, QStringLiteral("QOV.OPCInput.1"),
                                                       platform::Guid::create(), true);
    ASSERT_GE(r, 0);
    ASSERT_TRUE(common.record(r).hasLiveControl());
    automation::invokeMethod(common.record(r).dispatch(), 15,
                             {automation::Variant::r8(20 + i), automation::Variant::i2(192)});
    QWidget* w = platform::widgetFromHandle(common.record(r).controlWindow());
    ASSERT_NE(w, nullptr);
    w->show();
    faces.push_back(w->findChild<QLabel*>());
    ASSERT_NE(faces.back(), nullptr);
    ASSERT_TRUE(faces.back()->text().startsWith(QString::number(20 + i)));
    // Only the label's text is changed here; the control is not told, so the number can come back
    // only from the value it still holds.
    faces.back()->setText(QStringLiteral("стёрто"));
  }
  // Sent, not posted: the faces are read straight after with no event processing between, so they
  // must be rewritten by the time the call returns.
  platform::sendMessage(frame->handle(), platform::kMsgRefreshOpcInputs, 0, 0);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(faces[i]->text().startsWith(QString::number(20 + i)))
        << faces[i]->text().toStdString();
}

}  // namespace
