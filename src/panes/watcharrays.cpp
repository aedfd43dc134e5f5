#include "panes/watcharrays.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "automation/lentarrays.h"
#include "runtime/contactvalues.h"
#include "runtime/sharedbuffers.h"
#include "runtime/watchhook.h"

namespace panes {

namespace {

std::unordered_map<std::uint64_t, std::vector<float>>& copies() {
  static std::unordered_map<std::uint64_t, std::vector<float>> table;
  return table;
}

std::uint64_t keyOf(int record, int contact) {
  return std::uint64_t(std::uint32_t(record)) << 32 | std::uint32_t(contact);
}

}  // namespace

void copyWatchArray(int record, int contact, std::int32_t reference, std::int32_t reportedCount) {
  std::vector<float>& copy = copies()[keyOf(record, contact)];
  // The count carries one more than the array holds; reading that one would read past its end.
  const std::size_t wanted = reportedCount > 1 ? std::size_t(reportedCount - 1) : 0;
  // The event comes while the sender delivers, so an array it lent for the delivery is still
  // lent; otherwise the reference names a shared buffer.
  const std::span<const float> lent =
      automation::borrowedFloats(reference, static_cast<std::int32_t>(wanted));
  if (!lent.empty()) {
    copy.assign(lent.begin(), lent.end());
    return;
  }
  const std::size_t n = std::min(wanted, runtime::sharedBufferSize(reference) / sizeof(float));
  copy.resize(n);
  if (n > 0) std::memcpy(copy.data(), runtime::sharedBuffer(reference), n * sizeof(float));
}

std::span<const float> watchArray(int record, int contact) {
  const auto it = copies().find(keyOf(record, contact));
  return it == copies().end() ? std::span<const float>() : std::span<const float>(it->second);
}

void clearWatchArrays() {
  copies().clear();
}

void registerWatchEvents() {
  runtime::registerEventHandler(161, 164, [](runtime::ComponentEvent& e) {
    runtime::storeContactValue(e, [&e](int record) {
      if (e.dispid == 164) copyWatchArray(record, e.i4(1), e.i4(3), e.i4(2));
      runtime::watchRefresh(record);
    });
  });
}

}  // namespace panes
