#pragma once
// Records with live test controls in the component table, for the link and contact rules.

#include <gtest/gtest.h>

#include "automation/controlsite.h"
#include "platform/widgets/window.h"
#include "project/common.h"
#include "project/session.h"
#include "runtime/contacts.h"
#include "support/testmodules.h"

namespace testsupport {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(registerTestModules()); }
  void TearDown() override { common.clear(); }
  // A component record as a page view makes it, with the given contacts declared:
  // {number, side, type}.
  int addComponent(const char* progId, std::initializer_list<std::array<int, 3>> contacts = {}) {
    const int index = common.appendRecord(platform::Guid::create(), QString::fromLatin1(progId));
    project::ComponentRecord& r = common.record(index);
    r.control = std::make_unique<automation::ControlSite>();
    automation::ControlCreateParams p;
    p.parent = view.handle();
    p.controlId = 34000 + index;
    r.control->create(*platform::Guid::parse(u"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}"), p);
    common.setUniqueId(index, r.controlWindow());
    r.rect = {0, 0, 62, 52};
    for (const auto& [number, side, type] : contacts) {
      runtime::ContactDeclaration c;
      c.number = number, c.side = side, c.type = type;
      c.x = side == 2 ? 1.f : 0.f, c.y = 0.5f;
      runtime::DeclareContact(session, index, c);
    }
    return index;
  }
  // First member: every test has a session of its own, handed to what it tests and gone after
  // the test.
  project::Session session;
  project::CCommon& common = session.common();
  platform::Window view;
};

}  // namespace testsupport
