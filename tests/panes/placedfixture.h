#pragma once
// A page with real components placed on it as the user places them (both twins), for the panes.

#include <gtest/gtest.h>
#include <QApplication>
#include <memory>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "probe/probe.h"
#include "project/common.h"
#include "project/library.h"
#include "project/libraryentry.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "support/testmodules.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace panestest {

inline constexpr const char* kSelectorClsid = "{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}";

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    static const bool probe = automation::succeeded(
        automation::classes::registerModule(QStringLiteral(STENDOR_PROBE_MODULE)));
    ASSERT_TRUE(probe);
    // No library: what another test loaded does not name the groups here.
    project::library().load(QString(), {});
    frame = std::make_unique<views::CChildFrame>(session);
    frame->resize(900, 700);
    frame->showInterface(true);
  }
  void TearDown() override {
    common.clear();
    frame.reset();
  }
  // Places a component from the operator view; returns {operator twin, design twin}.
  std::pair<int, int> place(const char* progId, const char* clsid, QPoint at = {20, 20}) {
    project::LibraryEntry entry;
    entry.inOperate = entry.inDesign = true;
    entry.progId = QString::fromLatin1(progId);
    entry.clsid = *platform::Guid::parse(QString::fromLatin1(clsid));
    const int op = frame->operate()->placeComponent(entry, at);
    return {op, common.recordCount() - 1};
  }
  std::pair<int, int> selector(QPoint at = {20, 20}) {
    return place("QOV.Selector.1", kSelectorClsid, at);
  }
  std::pair<int, int> probe() { return place(probe::kProbeProgId, probe::kProbeClsid); }
  void select(std::initializer_list<int> records) {
    common.clearSelection();
    for (int r : records) common.select(r);
  }
  automation::Variant get(int record, int dispid, automation::VARTYPE vt) {
    automation::Variant v;
    automation::getProperty(common.record(record).dispatch(), dispid, vt, v);
    return v;
  }

  project::Session session;  // handed to the frame and the panes
  project::CCommon& common = session.common();
  std::unique_ptr<views::CChildFrame> frame;
};

}  // namespace panestest
