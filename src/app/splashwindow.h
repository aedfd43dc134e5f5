#pragma once
// The splash window: 600 × 290, the program's name, the MD5 of its own executable, its version as
// a date and the maker's notice, each in its band with a font that shrinks until the text fits.

#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>

namespace app {

struct SplashText {
  QString text;
  QRectF band;
  Qt::Alignment alignment;
  unsigned argb;
  int startSize;  // points
  int fittedSize = 0;
};

// The four texts and their bands for a client area of width × height.
std::array<SplashText, 4> splashTexts(int width, int height, const QString& executable);
// The largest size from `startSize` down at which the text, in Arial (Liberation Sans), is not
// wider than `width`; at least 1.
int fitFontSize(const QString& text, int startSize, qreal width);
// "MD5 " + the digest of the file, lower case.
QString md5Line(const QString& file);
// "Версия dd.mm.yyyy" from the program's version year.month.day.
QString versionLine();

class SplashWindow : public QWidget {
 public:
  SplashWindow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<SplashText, 4> m_texts;
  bool m_fitted = false;
};

}  // namespace app
