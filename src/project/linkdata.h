#pragma once
// The link part of a record: both ends by record index, window handle, host GUID and contact.

#include <cstdint>

#include "platform/guid.h"
#include "platform/wintypes.h"

namespace project {

struct LinkData {
  std::uint8_t beingDrawn = 0;  // the loose end still follows the mouse
  std::uint8_t flags = 0;
  std::uint8_t samePage = 0;  // cleared when the ends live in different views
  std::int32_t firstContNum = 0;
  std::int32_t secondContNum = 0;  // -1 marks a refused duplicate
  std::int32_t firstSide = 0;
  std::int32_t secondSide = 0;
  std::int32_t firstRecord = 0;
  std::int32_t secondRecord = 0;
  float firstPoint[2] = {0, 0};
  float secondPoint[2] = {0, 0};
  platform::HWND firstWindow = 0;
  platform::HWND secondWindow = 0;
  platform::Guid firstHostGuid;
  platform::Guid secondHostGuid;
};

}  // namespace project
