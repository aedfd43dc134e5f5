#pragma once
// Pages of the project, one per child frame, in page-table order.

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace project {

class PageFrame;

struct PageRecord {
  PageFrame* frame = nullptr;
  void* viewPointers[4] = {nullptr, nullptr, nullptr, nullptr};
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  QString name;
  platform::HWND frameWindow = 0;
  std::uint32_t backColor = 15793151;  // red 255, green 251, blue 240
  std::uint32_t foreColor = 12632256;  // grey 192
  std::uint8_t startVisibility = 0;
  std::uint8_t coordinateGrid = 1;
};

// The current session's page table. User-interface thread only.
std::vector<PageRecord>& pageTable();

// Index of the page whose frame is `frame`, -1 when none.
int pageIndexOfFrame(const std::vector<PageRecord>& pages, const PageFrame* frame);

}  // namespace project
