#pragma once
// One open project: the component table, the pages, the project state, the two drag states and
// the alarms.
// It is handed to what works on it (the host, the page frames and their views, the panes). The
// tables' instance() functions answer the parts of the current session for the program's edge,
// which has no session at hand.

#include <memory>
#include <utility>
#include <vector>

#include "alarms/alarmtable.h"
#include "project/common.h"
#include "project/libraryentry.h"
#include "project/linkdragstate.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"

namespace project {

// What a higher layer keeps for one session (the editor's undo history), destroyed with it.
class SessionAttachment {
 public:
  virtual ~SessionAttachment() = default;
  // What it knows of the records and views is void: the project was discarded, a page closed,
  // or a load put another project's records in.
  virtual void recordsReplaced() {}
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CCommon& common() { return m_common; }
  std::vector<PageRecord>& pages() { return m_pages; }
  ProjectState& state() { return m_state; }
  LinkDragState& linkDrag() { return m_linkDrag; }
  LibraryDragState& dragFromLibrary() { return m_libraryDrag; }
  alarms::AlarmTable& alarms() { return m_alarms; }
  const alarms::AlarmTable& alarms() const { return m_alarms; }
  SessionAttachment* editHistory() const { return m_editHistory.get(); }
  void setEditHistory(std::unique_ptr<SessionAttachment> history) {
    m_editHistory = std::move(history);
  }

  // The session the instance() functions answer: the program's own unless another is current.
  static Session& current();
  // Makes `session` current (nullptr: the program's own again); returns the previous one.
  static Session* makeCurrent(Session* session);

 private:
  CCommon m_common;
  std::vector<PageRecord> m_pages;
  ProjectState m_state;
  LinkDragState m_linkDrag;
  LibraryDragState m_libraryDrag;
  alarms::AlarmTable m_alarms;
  // Last, so it goes first: its steps name records and views of this session.
  std::unique_ptr<SessionAttachment> m_editHistory;
};

// A fresh session, current for the lifetime of this object; the previous one is current again
// afterwards.
class ScopedSession {
 public:
  ScopedSession() : m_previous(Session::makeCurrent(&m_session)) {}
  ~ScopedSession() { Session::makeCurrent(m_previous); }
  ScopedSession(const ScopedSession&) = delete;
  ScopedSession& operator=(const ScopedSession&) = delete;

  Session& session() { return m_session; }

 private:
  Session m_session;
  Session* m_previous;
};

}  // namespace project
