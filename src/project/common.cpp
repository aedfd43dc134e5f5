/*
 * Holds the project's components in one table and keeps lookups by GUID, window handle and first
 * link host in step with it. Other code refers to a record by its index, so removal pops only the
 * last record and blanks any other in place. Callers therefore change GUIDs and handles through
 * setGuid and setUniqueId, and call noteLinkEnds once a link's ends are set. Links kept for
 * missing modules live in a separate list and go when the last record with one of their GUIDs
 * goes.
 */
#include "project/common.h"

#include <algorithm>
#include <utility>

namespace project {
namespace {

// A key whose list becomes empty is erased, so m_byGuid.contains(guid) means that some record
// carries the GUID; dropKeptLinksOfGone relies on this.
template <class Key, class Map>
void removeFromIndex(Map& map, const Key& key, int index) {
  auto it = map.find(key);
  if (it == map.end()) return;
  it->second.remove(index);
  if (it->second.empty()) map.erase(it);
}

template <class Key, class Map>
void addToIndex(Map& map, const Key& key, int index) {
  map[key].insert(index);
}

}  // namespace

bool CCommon::isVacant(int index) const {
  if (!isValidIndex(index)) return false;
  const ComponentRecord& r = record(index);
  return r.m_guid.isNull() && !r.control && !r.isLink;
}

int CCommon::appendRecord(const platform::Guid& guid, const QString& progId) {
  const int slot = std::exchange(m_reuseSlot, -1);
  const bool reuse = isVacant(slot);
  std::lock_guard lock(m_lock);
  if (reuse) {
    // neutraliseLocked lists a vacant record under the null GUID; without this step the slot would
    // stay listed there after it gets its new GUID.
    unindex(slot);
    m_records[static_cast<size_t>(slot)] = ComponentRecord{};
  } else {
    m_records.emplace_back();
  }
  const int index = reuse ? slot : recordCount() - 1;
  ComponentRecord& r = m_records[static_cast<size_t>(index)];
  // A class's records share one copy of its name.
  r.progId = *m_progIds.insert(progId);
  r.m_guid = guid;
  addToIndex(m_byGuid, guid, index);
  m_currentRecord = index;
  m_layout.changed();
  return index;
}

int CCommon::appendLinkRecord(PageView* hostView) {
  static const QString linkProgId = QString::fromLatin1(kLinkProgId);
  const int index = appendRecord(platform::Guid::create(), linkProgId);
  ComponentRecord& r = record(index);
  r.hostView = hostView;
  r.isLink = 1;
  ++m_linkCount;
  r.sortIndex = index;
  r.link.samePage = 1;
  return index;
}

void CCommon::removeRecord(int index) {
  if (!isValidIndex(index)) return;
  std::lock_guard lock(m_lock);
  // Copied first, because the record is about to be popped or blanked and dropKeptLinksOfGone
  // needs the old GUID.
  const platform::Guid guid = record(index).m_guid;
  unindex(index);
  m_layout.changed();
  m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), index), m_selection.end());
  if (index == recordCount() - 1) {
    if (record(index).isLink) --m_linkCount;
    m_records.pop_back();
    // If index 9 of ten records was both last and current, 8 becomes current; an emptied table
    // gives -1.
    if (m_currentRecord >= recordCount()) m_currentRecord = recordCount() - 1;
    dropKeptLinksOfGone(guid);
    return;
  }
  neutraliseLocked(index);
  dropKeptLinksOfGone(guid);
}

void CCommon::neutralise(int index) {
  if (!isValidIndex(index)) return;
  std::lock_guard lock(m_lock);
  const platform::Guid guid = record(index).m_guid;
  unindex(index);
  neutraliseLocked(index);
  dropKeptLinksOfGone(guid);
  m_layout.changed();
}

void CCommon::unindex(int index) {
  const ComponentRecord& r = record(index);
  removeFromIndex(m_byGuid, r.m_guid, index);
  removeFromIndex(m_byUniqueId, r.m_uniqueId, index);
  removeFromIndex(m_linksByFirstHost, r.link.firstHostGuid, index);
}

// Separate from neutralise because one thread cannot lock a std::mutex twice and removeRecord
// already holds it.
void CCommon::neutraliseLocked(int index) {
  ComponentRecord& r = record(index);
  r.control.reset();
  r.twinControl = nullptr;
  if (r.isLink) --m_linkCount;
  r.isLink = 0;
  r.link.firstWindow = 0;
  r.link.secondWindow = 0;
  r.m_guid = platform::Guid{};
  r.m_uniqueId = 0;
  addToIndex(m_byGuid, r.m_guid, index);
}

void CCommon::reserve(int records) {
  (void)records;  // the deque grows in blocks; nothing to reserve
}

void CCommon::setGuid(int index, const platform::Guid& guid) {
  if (!isValidIndex(index)) return;
  ComponentRecord& r = record(index);
  const platform::Guid old = r.m_guid;
  removeFromIndex(m_byGuid, old, index);
  r.m_guid = guid;
  addToIndex(m_byGuid, guid, index);
  // Tested after the new GUID is in the index; a twin that still carries the old one keeps its
  // links alive.
  if (old != guid) dropKeptLinksOfGone(old);
}

bool CCommon::keepLink(KeptLink link) {
  // The set keeps only the ends: the element stays with the list.
  KeptLink ends = link;
  ends.element.reset();
  if (!m_keptLinkEnds.insert(std::move(ends)).second) return false;
  m_keptLinks.push_back(std::move(link));
  const auto it = std::prev(m_keptLinks.end());
  m_keptLinksByEnd[it->firstHostGuid].push_back(it);
  // A link from a component to itself is listed once; a second entry would make
  // dropKeptLinksOfGone erase the same list element twice.
  if (it->secondHostGuid != it->firstHostGuid) m_keptLinksByEnd[it->secondHostGuid].push_back(it);
  return true;
}

void CCommon::dropKeptLinksOfGone(const platform::Guid& guid) {
  const auto found = m_keptLinksByEnd.find(guid);
  if (found == m_keptLinksByEnd.end() || m_byGuid.contains(guid)) return;
  // Moved out because erasing the map entry destroys its vector. List iterators stay valid while
  // other elements are erased, so the loop can use them one by one.
  const std::vector<std::list<KeptLink>::iterator> gone = std::move(found->second);
  m_keptLinksByEnd.erase(found);
  for (const auto& link : gone) {
    const platform::Guid& other =
        link->firstHostGuid == guid ? link->secondHostGuid : link->firstHostGuid;
    if (other != guid) {
      if (auto at = m_keptLinksByEnd.find(other); at != m_keptLinksByEnd.end()) {
        // For a link between A and B dropped because of A, B's vector still holds the iterator;
        // left there, it would dangle when B goes.
        std::erase(at->second, link);
        if (at->second.empty()) m_keptLinksByEnd.erase(at);
      }
    }
    // The set's key is read from the list element, so the element must go last.
    m_keptLinkEnds.erase(*link);
    m_keptLinks.erase(link);
  }
}

void CCommon::setUniqueId(int index, platform::HWND handle) {
  if (!isValidIndex(index)) return;
  ComponentRecord& r = record(index);
  removeFromIndex(m_byUniqueId, r.m_uniqueId, index);
  r.m_uniqueId = handle;
  addToIndex(m_byUniqueId, handle, index);
}

void CCommon::setSavedRect(int index, const IntRect& rect) {
  if (!isValidIndex(index)) return;
  ComponentRecord& r = record(index);
  if (r.m_savedRect == rect) return;
  r.m_savedRect = rect;
  m_layout.moved(index);
}

int CCommon::findTwin(int index) const {
  if (!isValidIndex(index) || !record(index).hasLiveControl()) return -1;
  const ComponentRecord& self = record(index);
  const auto& same = recordsWithGuid(self.m_guid);
  // If live records 2, 5 and 9 share GUID and ProgID, record 2 gets 9 and record 9 gets 5.
  for (auto it = same.rbegin(); it != same.rend(); ++it) {
    if (*it == index) continue;
    const ComponentRecord& other = record(*it);
    if (other.hasLiveControl() && other.progId == self.progId) return *it;
  }
  return -1;
}

int CCommon::findRecordByWindow(platform::HWND handle) const {
  auto it = m_byUniqueId.find(handle);
  if (it == m_byUniqueId.end()) return kNoRecord;
  for (int index : it->second)
    if (record(index).control) return index;
  return kNoRecord;
}

int CCommon::findRecordByGuid(const platform::Guid& guid) const {
  const auto& list = recordsWithGuid(guid);
  return list.empty() ? -1 : list.front();
}

const IndexList& CCommon::recordsWithGuid(const platform::Guid& guid) const {
  static const IndexList none;
  auto it = m_byGuid.find(guid);
  return it == m_byGuid.end() ? none : it->second;
}

void CCommon::noteLinkEnds(int linkIndex) {
  if (!isValidIndex(linkIndex)) return;
  // Filed under the GUID as it is now; if firstHostGuid changed afterwards, unindex would look
  // under the new one and miss this entry.
  addToIndex(m_linksByFirstHost, record(linkIndex).link.firstHostGuid, linkIndex);
  m_layout.changed();  // the link's ends are set
}

const IndexList& CCommon::linksFromHost(const platform::Guid& firstHostGuid) const {
  static const IndexList none;
  auto it = m_linksByFirstHost.find(firstHostGuid);
  return it == m_linksByFirstHost.end() ? none : it->second;
}

void CCommon::clearSelection() {
  for (int index : m_selection)
    if (isValidIndex(index)) record(index).selected = 0;
  m_selection.clear();
}

void CCommon::select(int index) {
  if (!isValidIndex(index)) return;
  m_selection.push_back(index);
  record(index).selected = 1;
}

void CCommon::selectOnly(int index) {
  clearSelection();
  select(index);
}

void CCommon::clear() {
  // Done before the lock is taken, so code run by destroy can take the table lock itself without
  // blocking forever.
  for (auto& r : m_records)
    if (r.control) r.control->destroy();
  std::lock_guard lock(m_lock);
  m_records.clear();
  m_byGuid.clear();
  m_byUniqueId.clear();
  m_linksByFirstHost.clear();
  m_keptLinks.clear();
  m_keptLinksByEnd.clear();
  m_keptLinkEnds.clear();
  m_progIds.clear();
  m_selection.clear();
  m_currentRecord = -1;
  m_linkCount = 0;
  m_layout.changed();
}

}  // namespace project
