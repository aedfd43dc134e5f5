#include "views/stendor2view.h"

#include <QPainter>
#include <cmath>

#include "project/common.h"
#include "views/colorref.h"

namespace views {

CStendor2View::CStendor2View(CChildFrame* frame, QWidget* parent) : CBasic(frame, false, parent) {}

QPointF CStendor2View::toClient(float x, float y) const {
  const float z = zoom();
  return QPointF(x * z + width() / 2.0 - m_panX, height() / 2.0 - (y * z + m_panY));
}

void CStendor2View::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fromColorRef(backgroundColour()));
  if (gridVisible()) {
    QColor grid = fromColorRef(gridColour());
    grid.setAlpha(150);
    p.setPen(grid);
    const float step = 25 * zoom();
    const QPointF origin = toClient(0, 0);
    for (double x = std::fmod(origin.x(), step); x < width(); x += step)
      p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (double y = std::fmod(origin.y(), step); y < height(); y += step)
      p.drawLine(QPointF(0, y), QPointF(width(), y));
  }
  const project::CCommon& common = project::CCommon::instance();
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (r.hostView != this || r.isLink) continue;
    const bool groupBox = r.isGroupBox();
    if (!groupBox && !r.hasLiveControl()) continue;
    // The record's top is the block's lower edge: y points up in the design view.
    const QRectF box(toClient(r.rect.left, r.rect.bottom), toClient(r.rect.right, r.rect.top));
    if (groupBox) {
      QColor fill = fromColorRef(r.groupColor);
      fill.setAlpha(60);
      p.fillRect(box, fill);
      p.setPen(fromColorRef(r.groupColor).darker());
      p.drawRect(box);
      p.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, r.caption);
    } else {
      p.fillRect(box, QColor(255, 255, 255));
      p.setPen(Qt::black);
      p.drawRect(box);
      p.drawText(box.translated(0, -16).adjusted(-40, 0, 40, 0), Qt::AlignHCenter | Qt::AlignTop,
                 r.caption);
    }
  }
}

}  // namespace views
