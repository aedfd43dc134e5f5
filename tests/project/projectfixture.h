#pragma once
// The fixture of the loader, writer and run tests: a real host with real modules, a fresh session
// per test, helpers to open fixtures and read what the journal and the message boxes got. The
// shell and command tests take the main window as their host.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/mainframe.h"
#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "platform/stendorhome.h"
#include "project/common.h"
#include "project/linkdragstate.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "support/testmodules.h"

namespace testsupport {

using namespace project;
using automation::getTextProperty;

constexpr std::uint32_t kErrorCode = 0xC0020008;

// A host whose new-page command can be told to fail.
template <class Base>
class TestHost : public Base {
 public:
  int failPageAt = -1;  // the n-th page (0-based) fails
  bool executeNewPage() override {
    return m_pagesAsked++ == failPageAt ? false : Base::executeNewPage();
  }

 private:
  int m_pagesAsked = 0;
};

template <class Host>
class ProjectTestOn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    QDir().mkpath(platform::workingFolder());
    writeIgnoreList("<begin><9><Ignored><QOV.Ignored.1><end>");
    frame = std::make_unique<TestHost<Host>>();
    ASSERT_TRUE(frame->create());
    platform::clearRecordedMessageBoxes();
    projectState() = ProjectState{};
    automation::putProperty(probeDispatch(), 10, automation::Variant::boolean(true));
  }
  void TearDown() override {
    frame.reset();
    projectState() = ProjectState{};
    linkDragState() = LinkDragState{};
  }
  static void writeIgnoreList(const char* text) {
    QFile f(platform::workingFolder() + QStringLiteral("_IgnoreInfo.inf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  static QString fixture(const char* name) {
    return testsupport::testDataFolder() + u'/' + QString::fromLatin1(name);
  }
  bool open(const QString& path) {
    const bool accepted = OpenProject(*frame, path);
    QApplication::processEvents();
    return accepted;
  }
  // A test control outside the project, to reach the module-wide call log.
  automation::IDispatch* probeDispatch() {
    if (!m_probe.isLive()) {
      automation::ControlCreateParams p;
      p.parent = frame->handle();
      p.visible = false;
      m_probe.create(*platform::Guid::parse(u"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}"), p);
    }
    return m_probe.dispatch();
  }
  QString callLog() { return getTextProperty(probeDispatch(), 8); }
  std::vector<QString> journalTexts() const {
    std::vector<QString> texts;
    for (const auto& e : frame->journalEntries()) texts.push_back(e.text);
    return texts;
  }
  ComponentRecord& rec(int i) { return common.record(i); }

  // First member: every test has a model of its own, gone after the frame.
  ScopedSession session;
  std::unique_ptr<TestHost<Host>> frame;
  CCommon& common = session.session().common();
  automation::ControlSite m_probe;
};

// The loader, the writer and the run need no window.
using ProjectTest = ProjectTestOn<app::Host>;
// The shell and the commands belong to the main window.
using WindowProjectTest = ProjectTestOn<app::CMainFrame>;

}  // namespace testsupport
