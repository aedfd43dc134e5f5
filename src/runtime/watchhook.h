#pragma once
// The watch pane's refresh of one record after a contact value arrived (the pane fills it in).

#include <functional>

namespace runtime {

void setWatchRefresh(std::function<void(int record)> refresh);
void watchRefresh(int record);

}  // namespace runtime
