/*
 * Stands in for a project::PageView without any window: setters drop what they are given and
 * getters answer constants, so backgroundColour() stays 0 whatever was set. Only session() depends
 * on how the view was constructed.
 */
#pragma once
// A page view that hosts nothing: what renderer tests and benchmarks hand the renderer as the
// host-view identity of their records.

#include "project/projecthost.h"
#include "project/session.h"

namespace testsupport {

struct NullPageView : project::PageView {
  NullPageView() = default;  // answers the current session
  // Keeps only the address, so `session` must outlive this view.
  explicit NullPageView(project::Session& session) : owner(&session) {}
  // Made-up handles, non-zero and different from frameWindow()'s 2; no real window stands behind
  // either.
  platform::HWND window() const override { return 1; }
  platform::HWND frameWindow() const override { return 2; }
  bool isOperatorView() const override { return false; }
  int createComponentSite(const platform::Guid&, const QString&, const platform::Guid&,
                          bool) override {
    return -1;
  }
  int createGroupBox(const platform::Guid&) override { return -1; }
  QPoint scrollPosition() const override { return {}; }
  void placeControlWindow(platform::HWND, int, int, int, int) override {}
  std::uint32_t backgroundColour() const override { return 0; }
  void setBackgroundColour(std::uint32_t) override {}
  void setGridColour(std::uint32_t) override {}
  void setGridVisible(bool) override {}
  void setStartVisibility(bool) override {}
  project::PageFrame* pageFrame() override { return nullptr; }
  void refreshRecord(int) override {}
  void scheduleRepaint() override {}
  QPoint lastRightPress() const override { return {}; }
  // Looked up at every call: a default-constructed view follows whatever session is current then,
  // not the one at its construction.
  project::Session& session() const override {
    return owner ? *owner : project::Session::current();
  }

  // Not owned; null means the current session.
  project::Session* owner = nullptr;
};

}  // namespace testsupport
