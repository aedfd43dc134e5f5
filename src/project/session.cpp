/*
 * Answers the table accessors from whichever session is current, falling back to the program's own
 * when the pointer is null.
 */
#include "project/session.h"

#include <atomic>

namespace project {
namespace {

std::atomic<Session*> g_current{nullptr};

Session& programSession() {
  static Session session;
  return session;
}

}  // namespace

Session& Session::current() {
  Session* s = g_current.load(std::memory_order_acquire);
  return s ? *s : programSession();
}

Session* Session::makeCurrent(Session* session) {
  // The old pointer comes back in the same atomic step, null included, so ScopedSession can put
  // back exactly what it replaced.
  return g_current.exchange(session, std::memory_order_acq_rel);
}

CCommon& CCommon::instance() {
  return Session::current().common();
}

std::vector<PageRecord>& pageTable() {
  return Session::current().pages();
}

ProjectState& projectState() {
  return Session::current().state();
}

LinkDragState& linkDragState() {
  return Session::current().linkDrag();
}

LibraryDragState& libraryDragState() {
  return Session::current().dragFromLibrary();
}

}  // namespace project
