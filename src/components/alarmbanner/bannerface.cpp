/*
 * Paints alarm lines as coloured rows, top down in the order given. setLines replaces the list and
 * schedules a repaint; paintEvent draws no more rows than linesThatFit allows, the same number the
 * banner asks its host for. Fitting and painting share lineHeight, so both follow the widget's
 * font.
 */
#include "bannerface.h"

#include <QDateTime>
#include <QPainter>
#include <algorithm>

namespace alarmbanner {

namespace {

struct Look {
  QColor background, text;
  bool bold;
};

Look lookOf(const QString& state) {
  if (state == QLatin1String("active-unacknowledged")) return {QColor(176, 0, 0), Qt::white, true};
  if (state == QLatin1String("active-acknowledged"))
    return {QColor(230, 140, 30), Qt::black, false};
  return {QColor(235, 220, 90), Qt::black, false};  // cleared, not yet acknowledged
}

QColor priorityColour(int priority) {
  switch (priority) {
    case 1:
      return QColor(120, 0, 160);
    case 2:
      return QColor(220, 0, 0);
    case 3:
      return QColor(255, 160, 0);
    default:
      return QColor(40, 110, 220);
  }
}

constexpr int kStripe = 6;

}  // namespace

BannerFace::BannerFace(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BannerFace::setLines(std::vector<automation::AlarmLine> lines) {
  m_lines = std::move(lines);
  update();
}

int BannerFace::lineHeight() const {
  return fontMetrics().height() + 4;
}

int BannerFace::linesThatFit() const {
  // With rows of 20 pixels, a height of 88 gives 4 and a height of 10 gives 0, raised to 1.
  return std::clamp(height() / lineHeight(), 1, automation::kMostAlarmLines);
}

QString BannerFace::lineText(const automation::AlarmLine& line) {
  // One arg() call, so a "%3" inside a caption is not replaced by the message.
  return QStringLiteral("%1  %2: %3")
      .arg(QDateTime::fromMSecsSinceEpoch(line.timeMs).toString(QStringLiteral("HH:mm:ss")),
           line.caption, line.message);
}

void BannerFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Covers the whole widget at full opacity first: with WA_OpaquePaintEvent Qt does not erase old
  // pixels.
  p.fillRect(rect(), QColor(32, 32, 36));
  // Dimmed like the other components' faces until the project runs.
  if (!isEnabled()) p.setOpacity(0.55);
  const int h = lineHeight();
  if (m_lines.empty()) {
    p.setPen(QColor(150, 150, 150));
    p.drawText(rect().adjusted(kStripe + 4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Нет активных тревог"));
    return;
  }
  const int shown = std::min(static_cast<int>(m_lines.size()), linesThatFit());
  for (int i = 0; i < shown; ++i) {
    const automation::AlarmLine& line = m_lines[static_cast<std::size_t>(i)];
    // One pixel short of the row step, leaving a dark line between rows.
    const QRect row(0, i * h, width(), h - 1);
    const Look look = lookOf(line.state);
    p.fillRect(row, look.background);
    p.fillRect(QRect(row.left(), row.top(), kStripe, row.height()), priorityColour(line.priority));
    // Apart from a background of the same colour.
    p.fillRect(QRect(row.left() + kStripe, row.top(), 1, row.height()), QColor(32, 32, 36));
    QFont f = font();
    f.setBold(look.bold);
    p.setFont(f);
    p.setPen(look.text);
    // The elision width matches the margins, 10 left and 4 right, and is measured in the row's own
    // font because bold text may run wider.
    p.drawText(
        row.adjusted(kStripe + 4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(f).elidedText(lineText(line), Qt::ElideRight, row.width() - kStripe - 8));
  }
}

}  // namespace alarmbanner
