#pragma once
// CStendor2ViewOperate: the operator view of a page, where components show their own windows on
// a scrollable page of 6500 x 6500 pixels.

#include "views/basic.h"

namespace views {

class CStendor2ViewOperate : public CBasic {
 public:
  CStendor2ViewOperate(CChildFrame* frame, QWidget* parent);

  static constexpr int kPageSize = 6500;
  static constexpr int kScrollStep = 5;
};

}  // namespace views
