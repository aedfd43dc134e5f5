#include "views/dimmingoverlay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/runmode.h"

namespace views {

DimmingOverlay::DimmingOverlay() {
  if (platform::isHeadless() || !QGuiApplication::primaryScreen()) return;
  m_previouslyActive = QApplication::activeWindow();
  m_veil = std::make_unique<QWidget>(nullptr,
                                     Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  m_veil->setObjectName(QStringLiteral("DimmingOverlay"));
  QPalette black = m_veil->palette();
  black.setColor(QPalette::Window, Qt::black);
  m_veil->setPalette(black);
  m_veil->setAutoFillBackground(true);
  m_veil->setWindowOpacity(205.0 / 255.0);
  m_veil->setGeometry(QGuiApplication::primaryScreen()->virtualGeometry());
  m_veil->show();
  // The box is opened over the active window: the veil's child stays above the veil, whatever
  // the window manager does with windows kept on top.
  QApplication::setActiveWindow(m_veil.get());
}

DimmingOverlay::~DimmingOverlay() {
  if (!m_veil) return;
  m_veil->hide();
  m_veil.reset();
  if (m_previouslyActive) m_previouslyActive->activateWindow();
}

}  // namespace views
