#include "views/stendor2view.h"

namespace views {

CStendor2View::CStendor2View(CChildFrame* frame, QWidget* parent) : CBasic(frame, false, parent) {}

}  // namespace views
