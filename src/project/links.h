#pragma once
// Completing a pending link, one way for links drawn with the mouse and for links read from files
// or the clipboard: the ends, the look from the contact types, the contact marks and the index of
// links by first host. Only what makes two links the same differs between the two.

#include <functional>

#include "platform/wintypes.h"

namespace project {

class CCommon;
struct LinkDragState;

enum class DuplicateRule {
  SameWindows,  // drawn with the mouse: the same end windows and contacts
  SameHosts,    // from a file: the same host GUIDs and contacts
};

struct LinkCompletion {
  int link = -1;                // the pending link record
  int first = -1, second = -1;  // the records at its ends
  int firstContact = 0, secondContact = 0;
  platform::HWND secondWindow = 0;  // the window the second end names
  int firstType = 0, secondType = 0;
  int secondSide = 0;
};

// True when another link joins the same ends under the rule.
bool IsDuplicateLink(const CCommon& common, const LinkCompletion& c, DuplicateRule rule);

// Completes the link: the second end is set and `announce` tells both components, then the look,
// the ends and the contact marks are written, the link is indexed and nothing is pending any more.
void CompleteLink(CCommon& common, LinkDragState& drag, const LinkCompletion& c,
                  const std::function<void(int link)>& announce);

}  // namespace project
