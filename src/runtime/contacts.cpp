/*
 * Writes a declared contact into its record's slot and sizes the record's block from its contacts.
 * DeclareContact sets the slot's position, hot spot, letter and colours, then hands over to
 * UpdateBlockSize unless a project is loading. That function keeps the block's left and top, works
 * out right and bottom, moves the second points of links ending there and saves the rectangle.
 */
#include "runtime/contacts.h"

#include <algorithm>

#include "project/common.h"
#include "project/contacttypes.h"
#include "project/geometrylimits.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace runtime {

using project::CCommon;
using project::ComponentRecord;

void DeclareContact(project::Session& session, int recordIndex, const ContactDeclaration& c) {
  CCommon& common = session.common();
  if (!common.isValidIndex(recordIndex) || c.number < 1 || c.number > project::kMaxContacts) return;
  ComponentRecord& r = common.record(recordIndex);
  project::ContactSlot& slot = r.contacts.at(c.number - 1);
  slot.number = c.number;
  slot.name = c.name;
  slot.description = c.description;
  slot.xFraction = c.x;
  // The slot keeps y mirrored: a declared 0.25 is stored as 0.75.
  slot.yFraction = 1.0f - c.y;
  slot.flagA = c.flagA;
  slot.flagB = c.flagB;
  slot.side = c.side;
  slot.type = c.type;
  slot.extra = c.extra;
  // Declaring a contact again puts both fields back to these values, whatever they held.
  slot.linkSlot = 0xFFFF;
  slot.connected = 0;

  // The hot spot counts y from the block's upper edge, as declared.
  const float w = static_cast<float>(r.rect.width());
  const float m = c.y * static_cast<float>(r.rect.height());
  const float xw = c.x * w;
  // Declared fractions may be anything a component sends: every step is clamped.
  auto at = [](float v) { return project::geometryFromFloat(v); };
  int spot[4];
  bool known = true;
  // The box is first worked out relative to the block, as left, top, right, bottom. A left contact
  // at y 0.5 of a block 52 high has m = 26 and gets 0, 22, 10, 30.
  switch (c.side) {
    case project::SIDE_LEFT:
      spot[0] = 0, spot[1] = at(m - 4), spot[2] = 10, spot[3] = at(m + 4);
      break;
    case project::SIDE_RIGHT:
      spot[0] = at(xw - 10), spot[1] = at(m - 4), spot[2] = at(xw), spot[3] = at(m + 4);
      break;
    case project::SIDE_TOP:
      spot[0] = at(xw - 4), spot[1] = 0, spot[2] = at(xw + 4), spot[3] = 10;
      break;
    case project::SIDE_BOTTOM:
      spot[0] = at(xw - 4), spot[1] = at(m - 10), spot[2] = at(xw + 4), spot[3] = at(m);
      break;
    default:
      // An unknown side leaves the slot's hot spot as it was.
      known = false;
  }
  if (known) {
    using project::saturatedInt;
    // Added in 64 bits, so a clamped spot plus the block's origin saturates where an int sum would
    // overflow.
    slot.hotSpot[0] = saturatedInt(std::int64_t{spot[0]} + r.rect.left);
    slot.hotSpot[1] = saturatedInt(std::int64_t{spot[1]} + r.rect.top);
    slot.hotSpot[2] = saturatedInt(std::int64_t{spot[2]} + r.rect.left);
    slot.hotSpot[3] = saturatedInt(std::int64_t{spot[3]} + r.rect.top);
  }

  const project::ContactTypeStyle& style = project::contactTypeStyle(c.type);
  slot.letter = QString::fromLatin1(style.letter);
  if (style.hasContactColours) {
    slot.lineColour = style.lineColour;
    slot.fillColour = style.fillColour;
  }
  // Must follow the type's colours, so that it takes the new fill where the type has one.
  slot.currentColour = slot.fillColour;
  slot.present = (c.side == 0 && c.type == 0) ? 0 : 1;
  common.noteLayoutChange();  // links at the contact may have moved

  if (!session.state().loading) UpdateBlockSize(common, recordIndex);
}

void UpdateBlockSize(CCommon& common, int recordIndex) {
  if (!common.isValidIndex(recordIndex)) return;
  ComponentRecord& r = common.record(recordIndex);
  int left = 0, right = 0;
  const int present = r.contacts.presentCount();
  for (int i = 0; i < present; ++i) {
    if (r.contacts[i].side == project::SIDE_LEFT) ++left;
    if (r.contacts[i].side == project::SIDE_RIGHT) ++right;
  }
  // The fuller side decides: three contacts on the left and one on the right give 3 * 16 + 20 =
  // 68, while up to two on a side stay at 52.
  r.rect.bottom = project::saturatedInt(std::int64_t{r.rect.top} +
                                        std::max(std::max(left, right) * 16 + 20, 52));
  r.rect.right = project::saturatedInt(std::int64_t{r.rect.left} + (r.wide ? 180 : 62));
  const float width = static_cast<float>(r.rect.width());
  const float height = static_cast<float>(r.rect.height());
  for (int i = 0; i < common.recordCount(); ++i) {
    ComponentRecord& link = common.record(i);
    if (!link.isLink || link.link.secondHostGuid != r.guid()) continue;
    const int m = link.link.secondContNum;
    if (m < 1 || m > project::kMaxContacts) continue;
    const project::ContactSlot& slot = r.contacts[m - 1];
    // In a block at left 100 and 62 wide, a contact with xFraction 1 puts the link's end at x 162.
    link.link.secondPoint[0] = r.rect.left + slot.xFraction * width;
    link.link.secondPoint[1] = r.rect.top + slot.yFraction * height;
  }
  common.setSavedRect(recordIndex, r.rect);
}

}  // namespace runtime
