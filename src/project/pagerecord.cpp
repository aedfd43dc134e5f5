/*
 * Finds a page by its frame pointer in a linear scan, first match winning.
 */
#include "project/pagerecord.h"

namespace project {

int pageIndexOfFrame(const std::vector<PageRecord>& pages, const PageFrame* frame) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].frame == frame) return static_cast<int>(i);
  return -1;
}

}  // namespace project
