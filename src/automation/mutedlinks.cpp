/*
 * Keeps silenced links in a set keyed by both windows and both contacts, with a flag that is true
 * exactly while the set has entries.
 */
#include "automation/mutedlinks.h"

#include <set>
#include <tuple>

namespace automation {

namespace {

using LinkEnds = std::tuple<platform::HWND, std::int32_t, platform::HWND, std::int32_t>;

std::set<LinkEnds>& muted() {
  static std::set<LinkEnds> links;
  return links;
}

bool g_anyMuted = false;

}  // namespace

void muteLink(platform::HWND from, std::int32_t fromContact, platform::HWND to,
              std::int32_t toContact) {
  // Direction counts: muting (A, 1, B, 2) leaves (B, 2, A, 1) live. A repeat adds nothing.
  muted().emplace(from, fromContact, to, toContact);
  g_anyMuted = true;
}

void unmuteAllLinks() {
  muted().clear();
  g_anyMuted = false;
}

bool isLinkMuted(platform::HWND from, std::int32_t fromContact, platform::HWND to,
                 std::int32_t toContact) {
  return g_anyMuted && muted().count({from, fromContact, to, toContact}) != 0;
}

}  // namespace automation
