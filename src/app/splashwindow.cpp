/*
 * Builds and paints a splash window that closes itself. The constructor computes the texts and
 * their bands once; the first paint shrinks each font to its band and keeps the size, and every
 * paint then draws background, lines and texts into a pixmap before showing it.
 */
#include "app/splashwindow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace app {

namespace {

QFont arial(int points) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(points);
  return f;
}

const char* kNotice =
    "© Разработчики Stendor.\nПрограмма для измерительных и испытательных систем.\n"
    "Все права защищены.";

}  // namespace

// The file is hashed as a stream, not loaded whole. Lowering the joined string also lowers the
// prefix, so the line starts with "md5".
QString md5Line(const QString& file) {
  QFile f(file);
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
  return (QStringLiteral("MD5 ") + QString::fromLatin1(hash.result().toHex())).toLower();
}

// A version of 2024.3.7.0 is shown as 07.03.2024; a part that is missing or not a number counts as
// 0.
QString versionLine() {
  // The file version is year.month.day.0: shown as a date.
  const QStringList parts = QStringLiteral(STENDOR_VERSION).split(u'.');
  const int year = parts.value(0).toInt(), month = parts.value(1).toInt(),
            day = parts.value(2).toInt();
  return QStringLiteral("Версия") + QString::asprintf(" %02d.%02d.%04d", day, month, year);
}

std::array<SplashText, 4> splashTexts(int width, int height, const QString& executable) {
  const qreal w = width, h = height, x = w / 2.65, bandWidth = w - w / 2.65;
  return {{
      {QStringLiteral("Программное обеспечение Stendor ®"), QRectF(x, h / 1.8, bandWidth, h / 7.5),
       Qt::AlignLeft | Qt::AlignVCenter, 0xFF464646u, 14},
      {md5Line(executable), QRectF(x, h / 1.8 + h / 7.5, bandWidth, h / 7.5),
       Qt::AlignLeft | Qt::AlignVCenter, 0xFF464646u, 8},
      {versionLine(), QRectF(x, h / 3.8, bandWidth, h / 3.8), Qt::AlignLeft | Qt::AlignBottom,
       0xFF464646u, 8},
      {QString::fromUtf8(kNotice), QRectF(x, h - h / 5.9, bandWidth, h / 6),
       Qt::AlignLeft | Qt::AlignBottom, 0xFFC8C8C8u, 9},
  }};
}

// Tries one point less at a time and measures each line of the text by itself, so the widest line
// decides. Size 1 is returned even if the text is still too wide, and a start size below 1 counts
// as 1.
int fitFontSize(const QString& text, int startSize, qreal width) {
  int size = std::max(1, startSize);
  for (; size > 1; --size) {
    qreal widest = 0;
    const QFontMetricsF metrics(arial(size));
    for (const QString& line : text.split(u'\n'))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= width) break;
  }
  return size;
}

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint),
      m_texts(splashTexts(600, 290, QCoreApplication::applicationFilePath())) {
  setFixedSize(600, 290);
  // Closing deletes the object, so it has to be created with new and not used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  QTimer::singleShot(5000, this, &QWidget::close);
}

void SplashWindow::paintEvent(QPaintEvent*) {
  if (!m_fitted) {
    // The sizes found at the first paint serve every later one.
    for (SplashText& t : m_texts) t.fittedSize = fitFontSize(t.text, t.startSize, t.band.width());
    m_fitted = true;
  }
  // Drawn off-screen with anti-aliasing, then copied to the window.
  QPixmap canvas(size());
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(250, 250, 252));
  g.setColorAt(1, QColor(214, 224, 236));
  p.fillRect(rect(), g);
  p.setPen(QPen(QColor(120, 150, 190), 3));
  // Even lines rise by 20 and odd ones fall by 20: the second runs from y = 120 to 140 and the
  // third from 160 to 140, so they meet at the right end.
  for (int i = 0; i < 4; ++i) p.drawLine(40, 80 + i * 40, 170, 80 + i * 40 + (i % 2 ? 20 : -20));
  for (const SplashText& t : m_texts) {
    p.setFont(arial(t.fittedSize));
    p.setPen(QColor::fromRgba(t.argb));
    p.drawText(t.band, t.alignment, t.text);
  }
  // Painting on the pixmap has to end before the pixmap is itself drawn.
  p.end();
  QPainter(this).drawPixmap(0, 0, canvas);
}

}  // namespace app
