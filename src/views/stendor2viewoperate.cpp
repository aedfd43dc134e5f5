#include "views/stendor2viewoperate.h"

namespace views {

CStendor2ViewOperate::CStendor2ViewOperate(CChildFrame* frame, QWidget* parent)
    : CBasic(frame, true, parent) {}

}  // namespace views
