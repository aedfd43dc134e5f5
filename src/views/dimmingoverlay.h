#pragma once
// A dark veil over the whole desktop while a grave question is asked: the question's box opens
// on it, so nothing else on the screen competes with it. Nothing is shown without a desktop.

#include <QPointer>
#include <memory>

class QWidget;

namespace views {

class DimmingOverlay {
 public:
  DimmingOverlay();
  ~DimmingOverlay();
  DimmingOverlay(const DimmingOverlay&) = delete;
  DimmingOverlay& operator=(const DimmingOverlay&) = delete;

  // The veil, while it is shown.
  QWidget* window() const { return m_veil.get(); }

 private:
  std::unique_ptr<QWidget> m_veil;
  QPointer<QWidget> m_previouslyActive;
};

}  // namespace views
