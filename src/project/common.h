#pragma once
// CCommon: the component manager that owns the component table, the selection and the lookups.

#include <QSet>
#include <QString>
#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/componentrecord.h"
#include "project/indexlist.h"
#include "project/keptlink.h"
#include "project/layoutlog.h"

namespace project {

// The value FindRecordByWindow answers when no record carries the handle; every operation that
// receives it as a record index does nothing.
inline constexpr int kNoRecord = 0xFFFF;

class CCommon {
 public:
  // The current session's table (see Session).
  static CCommon& instance();

  int recordCount() const { return static_cast<int>(m_records.size()); }
  bool isValidIndex(int index) const { return index >= 0 && index < recordCount(); }
  // index must be valid.
  ComponentRecord& record(int index) { return m_records[static_cast<size_t>(index)]; }
  const ComponentRecord& record(int index) const { return m_records[static_cast<size_t>(index)]; }

  // Appends a record with the GUID and ProgID; returns its index (also the current record).
  int appendRecord(const platform::Guid& guid, const QString& progId);
  // Appends a link record: fresh GUID, the link ProgID, is-link 1, sort index = its own index.
  int appendLinkRecord(PageView* hostView);
  // Removes the record just appended. A record that is not the last one is neutralised in place
  // instead, so that no other index moves.
  void removeRecord(int index);
  // Neutralises a record in place, so that no other index moves: no control, no twin, not a
  // link, no end windows, a null GUID and unique id.
  void neutralise(int index);
  void reserve(int records);
  // The next record appended takes the place of the vacant record at `index` instead (undoing a
  // deletion puts a record back where it stood, so no other index moves and the file keeps its
  // order); once only. An index that is not vacant then is ignored and the record is appended.
  void reuseSlotForNextRecord(int index) { m_reuseSlot = index; }
  // Neutralised, or a deleted group box: nothing lives in the record.
  bool isVacant(int index) const;

  void setGuid(int index, const platform::Guid& guid);
  void setUniqueId(int index, platform::HWND handle);
  // The rectangle the design view draws; the move is logged for the views' spatial indexes.
  void setSavedRect(int index, const IntRect& rect);

  // What the views' spatial indexes follow the table by.
  const LayoutLog& layout() const { return m_layout; }
  // For the writers of link ends and contact positions, which place links: every index is
  // rebuilt before it is used again. Adding, removing and clearing records tell it themselves.
  void noteLayoutChange() { m_layout.changed(); }

  // -1 when the record has no live control or there is no other live record with the same GUID
  // and ProgID; searched from the end of the table.
  int findTwin(int index) const;
  // The first record whose unique id is the handle and that has a control; kNoRecord when none.
  int findRecordByWindow(platform::HWND handle) const;
  // The first record with the GUID; -1 when none.
  int findRecordByGuid(const platform::Guid& guid) const;
  // Every record with the GUID, in table order.
  const IndexList& recordsWithGuid(const platform::Guid& guid) const;

  // Remembers a completed link under its first host GUID, for the duplicate test of new links;
  // its ends are set, so the layout changed.
  void noteLinkEnds(int linkIndex);
  // Link records once completed with this first host GUID (some may be deleted since: check).
  const IndexList& linksFromHost(const platform::Guid& firstHostGuid) const;

  // Kept as records change, so the status bar can read them on every timer tick.
  int linkCount() const { return m_linkCount; }
  // Records that are not links, group boxes and neutralised records included.
  int componentCount() const { return recordCount() - m_linkCount; }

  // The most recently created record (the pending link while a link is drawn).
  int currentRecord() const { return m_currentRecord; }

  // The selection: record indices of the active page, primary first.
  std::vector<int>& selection() { return m_selection; }
  void clearSelection();
  // Adds the record to the selection and marks it selected; selectOnly clears the selection
  // first. Invalid indices are ignored.
  void select(int index);
  void selectOnly(int index);

  // Links read from a file with an end kept for a missing module, in the order they were read.
  // One goes as soon as no record carries one of its host GUIDs any more (its end was deleted,
  // its page closed), so it never outlives an end.
  // False (nothing kept) when one with the same hosts and contacts is kept already.
  bool keepLink(KeptLink link);
  const std::list<KeptLink>& keptLinks() const { return m_keptLinks; }

  // Destroys every control and empties the table (closing the whole project).
  void clear();

  // Held while the table is appended to and by the stacking-order pass.
  std::mutex& tableLock() { return m_lock; }

 private:
  std::deque<ComponentRecord> m_records;
  std::unordered_map<platform::Guid, IndexList> m_byGuid;
  std::unordered_map<platform::HWND, IndexList> m_byUniqueId;
  std::unordered_map<platform::Guid, IndexList> m_linksByFirstHost;
  QSet<QString> m_progIds;  // the class names in the table, each held once
  // Takes the record out of the lookups; the table lock is held.
  void unindex(int index);
  // The in-place part of neutralise and removeRecord: the record is out of every index already.
  void neutraliseLocked(int index);
  // Drops the kept links naming the GUID once no record carries it.
  void dropKeptLinksOfGone(const platform::Guid& guid);

  std::vector<int> m_selection;
  int m_currentRecord = -1;
  int m_reuseSlot = -1;
  int m_linkCount = 0;  // records with isLink set
  std::list<KeptLink> m_keptLinks;
  // The kept links naming each GUID at either end (a link to itself once), and their ends, so
  // removing records and refusing repeated links cost lookups only.
  std::unordered_map<platform::Guid, std::vector<std::list<KeptLink>::iterator>> m_keptLinksByEnd;
  std::unordered_set<KeptLink, KeptLinkEndsHash, KeptLinkEndsEqual> m_keptLinkEnds;
  LayoutLog m_layout;
  mutable std::mutex m_lock;
};

}  // namespace project
