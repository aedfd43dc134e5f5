#pragma once
// What the watch pane is told of: a record's contact values changed, a component was deleted (the
// pane fills both in; without it nothing happens).

#include <functional>

#include "automation/variant.h"

namespace runtime {

void setWatchRefresh(std::function<void(int record)> refresh);
void watchRefresh(int record);

void setWatchRemove(std::function<void(int record)> remove);
void watchRemove(int record);

// Every contact value a watched component reports (kind: event 161 float, 162 integer, 163 text,
// 164 array), for whoever passes them on (the station's broker publishing); one observer at most.
using ContactValueObserver = std::function<void(int record, automation::DISPID kind, int contact,
                                                const automation::Variant& value)>;
void setContactValueObserver(ContactValueObserver observer);
void observeContactValue(int record, automation::DISPID kind, int contact,
                         const automation::Variant& value);

}  // namespace runtime
