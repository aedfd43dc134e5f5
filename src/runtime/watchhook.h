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

}  // namespace runtime
