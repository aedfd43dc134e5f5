// The link subsystem's component events: a link begun at a contact (107), the type of the pending
// link (111) and contact declarations (149).

#include "project/linkdragstate.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/contacts.h"
#include "runtime/eventhandlers.h"
#include "runtime/linkrules.h"

namespace runtime {

using automation::Variant;

// All three handlers act only for the design view and ignore the same event from an operator view.
// Window handles arrive as 32-bit integers and are cast back.
void registerLinkHandlers() {
  registerEventHandler(107, 107, [](ComponentEvent& e) {
    if (!e.inDesignView() || e.args.size() < 7) return;
    LinkEnd end;
    end.x = static_cast<float>(e.args[0].toDouble());
    end.y = static_cast<float>(e.args[1].toDouble());
    end.window = static_cast<platform::HWND>(e.i4(2));
    end.component = static_cast<platform::HWND>(e.i4(3));
    end.record = e.i4(4), end.type = e.i4(5), end.side = e.i4(6);
    BeginLink(e.session(), end, &e.view);
  });
  registerEventHandler(111, 111, [](ComponentEvent& e) {
    if (!e.inDesignView() || e.args.empty()) return;
    const project::LinkDragState& drag = e.session().linkDrag();
    // With no link being drawn the answer is 0, whatever type the last drag left behind.
    writeOut(e.args[0], Variant::i4(drag.active ? drag.firstType : 0));
  });
  registerEventHandler(149, 149, [](ComponentEvent& e) {
    if (!e.inDesignView() || e.args.size() < 11) return;
    // The contact goes to the component whose window the first argument names, not necessarily the
    // one that fired the event.
    const int r = liveRecordOf(e.common(), e.args[0]);
    if (r < 0) return;
    ContactDeclaration c;
    // The number is passed on unchecked, as DeclareContact ignores one outside its range.
    c.number = e.i4(1), c.name = e.args[2].toText(), c.description = e.args[3].toText();
    c.x = static_cast<float>(e.args[4].toDouble()), c.y = static_cast<float>(e.args[5].toDouble());
    c.side = e.i4(6), c.type = e.i4(7), c.extra = e.i4(8), c.flagA = e.args[9].toBool(),
    c.flagB = e.args[10].toBool();
    DeclareContact(e.session(), r, c);
  });
}

}  // namespace runtime
