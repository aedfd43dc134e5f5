#pragma once
// The life of a link drawn with the mouse: begun at an output contact, finished on a compatible
// input contact (or refused, or abandoned with Esc), and the deletion of links and components.

#include <QString>
#include <functional>

#include "platform/wintypes.h"
#include "project/contactslot.h"

namespace project {
class CCommon;
class PageView;
class Session;
}

namespace runtime {

// The text a contact's last value shows, in the watch and in the dump alike. A universal contact
// (OUT_ALL, IN_ALL) shows the kind it last received; an array "size = N", with N = `arrayLength`
// when the caller holds a copy of the elements, else the count the component reported.
QString ContactValueText(const project::ContactSlot& slot, int arrayLength = -1);
// True when the contact's value is an array: an array contact, or a universal one whose last
// value was an array.
bool ContactShowsArray(const project::ContactSlot& slot);

struct LinkEnd {
  float x = 0, y = 0;            // the contact's position in design units
  platform::HWND window = 0;     // stored as the link end's window
  platform::HWND component = 0;  // the component's control window
  int record = 0;
  int type = 0;
  int side = 0;
  int contact = 0;
};

// Starts the pending link at an output contact (nothing for type 0 or an unknown window).
void BeginLink(project::Session& session, const LinkEnd& end, project::PageView* view);

// Completes the pending link at an input contact. Returns true when a link was made (it may still
// be removed again by the generator rule); false leaves the link pending or does nothing.
// `releaseCursor` is called when the link is done with the mouse.
bool FinishLink(project::Session& session, const LinkEnd& end,
                const std::function<void()>& releaseCursor = {});

// Abandons the pending link (Esc).
void CancelLink(project::Session& session, const std::function<void()>& releaseCursor = {});

// Deletes the selection: neutralises its components, links and group boxes in place (indices stay
// valid) and tells the surviving ends. `destroyed` is told of every component removed (panes).
void DeleteSelection(project::CCommon& common,
                     const std::function<void(int record)>& destroyed = {});

}  // namespace runtime
