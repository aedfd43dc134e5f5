// Binding a browsed tag to an OPC input component: a new one placed on the page, or the one
// selected. The component gets the item ID as its caption and as its only source.
#pragma once

#include <QString>

namespace project {
class CCommon;
}

namespace views {
class CChildFrame;
}

namespace opc::browser {

struct TagBinding {
  QString itemId, progId, host;
};

// The library's OPC input placed at (0, 0) of the page's shown view, as a library drop places
// it (with its twin), then bound. The record placed; -1 without a page or a library entry.
int addTagComponent(views::CChildFrame* page, const TagBinding& tag);
// Binds the first record of the selection of the page's session when it is an OPC input (its
// backup sources are dropped); false without a page or such a record.
bool changeSelectedTag(views::CChildFrame* page, const TagBinding& tag);
// Caption field and members 210, 9, 10 and 12 of the record and of its twin.
void bindRecord(project::CCommon& common, int record, const TagBinding& tag);

}  // namespace opc::browser
