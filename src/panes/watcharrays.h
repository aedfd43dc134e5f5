#pragma once
// The copies of the arrays components report for the watch (event 164). A component's array lives
// only as long as the component keeps it, so the values are copied when the event arrives and the
// watch shows the copy.

#include <cstdint>
#include <span>

namespace panes {

// Copies the floats of the array that `reference` names (an array lent for the delivery, or a
// shared buffer's index) for the record's contact. `reportedCount` is the event's count: the array's length plus one. Only what the buffer
// holds is copied; a reference to no buffer keeps an empty copy.
void copyWatchArray(int record, int contact, std::int32_t reference, std::int32_t reportedCount);
// The copy for the record's contact; empty when there is none.
std::span<const float> watchArray(int record, int contact);
// The project's records are gone.
void clearWatchArrays();

// Registers the contact-value events (161 … 164) with the array copy above, replacing the
// runtime's own handlers.
void registerWatchEvents();

}  // namespace panes
