#include "views/render/geometry/sceneindex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "project/common.h"

namespace render {

using project::CCommon;
using project::ComponentRecord;

namespace {

// The grid covers no more than this in each direction; what lies farther out (hostile geometry)
// is tested one by one.
constexpr double kGridLimit = 1e7;
constexpr int kMaxCellsPerAxis = 1024;
// A link across the whole page would sit in hundreds of cells: one test a frame is cheaper.
constexpr int kMaxCellsPerItem = 64;
// Every control point of a link lies within this of its ends (see linkCurveReach).
constexpr float kLinkReach = 100;

bool isFinite(const WorldRect& r) {
  return std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right) &&
         std::isfinite(r.top);
}

// A conservative box of a displayed rectangle: the view's visibility test works in floats and
// truncates to integers, so a unit or two and the float rounding at large values are added.
WorldRect boundsOf(const project::IntRect& s) {
  const double x0 = s.left, x1 = x0 + s.width(), y0 = s.top, y1 = y0 + s.height();
  const double lo = std::min(x0, x1), hi = std::max(x0, x1);
  const double bottom = std::min(y0, y1), top = std::max(y0, y1);
  const double slack =
      2 + 1e-5 * std::max({std::fabs(lo), std::fabs(hi), std::fabs(bottom), std::fabs(top)});
  return {static_cast<float>(lo - slack), static_cast<float>(bottom - slack),
          static_cast<float>(hi + slack), static_cast<float>(top + slack)};
}

WorldRect united(const WorldRect& a, const WorldRect& b) {
  return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
          std::max(a.top, b.top)};
}

WorldRect around(PointF p) {
  return {p.x, p.y, p.x, p.y};
}

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

void SceneIndex::update(const CCommon& common) {
  const project::LayoutLog& log = common.layout();
  if (&common != m_table || log.generation() != m_generation || common.recordCount() != m_records) {
    rebuild(common);
    return;
  }
  const std::vector<int>& moves = log.moves();
  for (std::size_t k = m_movesSeen; k < moves.size(); ++k) loosen(moves[k]);
  m_movesSeen = moves.size();
  // Past this, answering the moved records costs a frame more than placing them again.
  if (m_loose.size() > std::max<std::size_t>(256, static_cast<std::size_t>(m_records) / 16))
    rebuild(common);
}

void SceneIndex::rebuild(const CCommon& common) {
  ++m_rebuilds;
  m_table = &common;
  m_generation = common.layout().generation();
  m_movesSeen = common.layout().moves().size();
  const int count = common.recordCount();
  m_records = count;
  m_items.clear(), m_large.clear(), m_unplaced.clear(), m_loose.clear(), m_ends.clear();
  m_isLoose.assign(static_cast<std::size_t>(count), 0);
  m_items.reserve(static_cast<std::size_t>(count));
  // The records are allocations of their own: ask for the ones ahead (kind, host, rectangle,
  // link ends), then for the end records of the links among them, then for their contacts.
  constexpr int kAhead = 16, kEndsAhead = 8, kSlotsAhead = 4;
  for (int i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const ComponentRecord& ahead = common.record(i + kAhead);
      __builtin_prefetch(&ahead.hostView);
      __builtin_prefetch(&ahead.link.firstRecord);
    }
    if (i + kEndsAhead < count) {
      const ComponentRecord& ahead = common.record(i + kEndsAhead);
      if (ahead.isLink) prefetchLinkEnds(common, ahead.link.firstRecord, ahead.link.secondRecord);
    }
    if (i + kSlotsAhead < count) {
      const ComponentRecord& ahead = common.record(i + kSlotsAhead);
      if (ahead.isLink)
        prefetchLinkSlots(common, ahead.link.firstRecord, ahead.link.firstContNum,
                          ahead.link.secondRecord, ahead.link.secondContNum);
    }
    const ComponentRecord& r = common.record(i);
    if (r.isLink) {
      placeLink(common, i);
      continue;
    }
    if (r.isOperatorView || r.hostView != m_view) continue;
    const WorldRect b = boundsOf(r.savedRect());
    if (isFinite(b))
      m_items.push_back({i, b});
    else
      m_unplaced.push_back(i);
  }
  buildLinkLists(count);
  buildGrid();
  // What the grid and the link lists were built from is not kept: a large page would carry
  // tens of bytes a record for nothing.
  release(m_items), release(m_spans), release(m_ends);
}

void SceneIndex::placeLink(const CCommon& common, int index) {
  const ComponentRecord& l = common.record(index);
  const int a = l.link.firstRecord, b = l.link.secondRecord;
  const bool hasFirst = common.isValidIndex(a), hasSecond = common.isValidIndex(b);
  m_ends.push_back({index, hasFirst ? a : -1, hasSecond ? b : -1});
  // The curve belongs to the link's view, each page flag to its end's.
  const bool here = l.hostView == m_view || (hasFirst && common.record(a).hostView == m_view) ||
                    (hasSecond && common.record(b).hostView == m_view);
  if (!here) return;
  if (l.link.beingDrawn || !hasFirst || !hasSecond) {
    m_unplaced.push_back(index);
    return;
  }
  const ComponentRecord& first = common.record(a);
  const ComponentRecord& second = common.record(b);
  // Both end rectangles hold the ends for any contact on their edges; the ends themselves are
  // added for contacts declared outside.
  WorldRect box = united(boundsOf(first.savedRect()), boundsOf(second.savedRect()));
  box = united(box, around(linkEndPoint(first, l.link.firstContNum)));
  box = united(box, around(linkEndPoint(second, l.link.secondContNum)));
  box = box.grown(kLinkReach);
  if (isFinite(box))
    m_items.push_back({index, box});
  else
    m_unplaced.push_back(index);
}

void SceneIndex::buildLinkLists(int records) {
  m_linkStart.assign(static_cast<std::size_t>(records) + 1, 0);
  for (const auto& [link, a, b] : m_ends) {
    if (a >= 0) ++m_linkStart[static_cast<std::size_t>(a) + 1];
    if (b >= 0 && b != a) ++m_linkStart[static_cast<std::size_t>(b) + 1];
  }
  std::partial_sum(m_linkStart.begin(), m_linkStart.end(), m_linkStart.begin());
  m_linkList.resize(static_cast<std::size_t>(m_linkStart.back()));
  std::vector<int> next(m_linkStart.begin(), m_linkStart.end() - 1);
  // Links in table order, so each record's list is in table order too.
  for (const auto& [link, a, b] : m_ends) {
    if (a >= 0) m_linkList[static_cast<std::size_t>(next[static_cast<std::size_t>(a)]++)] = link;
    if (b >= 0 && b != a)
      m_linkList[static_cast<std::size_t>(next[static_cast<std::size_t>(b)]++)] = link;
  }
}

void SceneIndex::buildGrid() {
  // The grid spans what lies within its limit; the rest is tested one by one.
  auto inLimit = [](const WorldRect& b) {
    return b.left >= -kGridLimit && b.right <= kGridLimit && b.bottom >= -kGridLimit &&
           b.top <= kGridLimit;
  };
  bool any = false;
  WorldRect extent{};
  for (const Item& item : m_items) {
    if (!inLimit(item.bounds)) continue;
    extent = any ? united(extent, item.bounds) : item.bounds;
    any = true;
  }
  m_columns = m_rows = 0;
  m_cellStart.assign(1, 0);
  m_entries.clear();
  if (!any) {
    m_large = m_items;
    return;
  }
  // About one item per two cells' width: a block in one to four cells, a view of the default
  // size over a few dozen.
  const double width = std::max<double>(extent.right - extent.left, 1);
  const double height = std::max<double>(extent.top - extent.bottom, 1);
  double cell = 2 * std::sqrt(width * height / static_cast<double>(m_items.size()));
  cell = std::max({cell, 32.0, width / kMaxCellsPerAxis, height / kMaxCellsPerAxis});
  m_cell = static_cast<float>(cell);
  m_left = extent.left, m_bottom = extent.bottom;
  m_columns = std::min(kMaxCellsPerAxis, static_cast<int>(width / cell) + 1);
  m_rows = std::min(kMaxCellsPerAxis, static_cast<int>(height / cell) + 1);
  m_cellStart.assign(static_cast<std::size_t>(m_columns) * m_rows + 1, 0);
  // Two passes: count per cell, then fill; items in table order keep every cell in table order.
  m_spans.resize(m_items.size());
  for (std::size_t k = 0; k < m_items.size(); ++k) {
    const Item& item = m_items[k];
    CellSpan& s = m_spans[k];
    if (!inLimit(item.bounds) || !cellRange(item.bounds, s) ||
        (s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxCellsPerItem) {
      m_large.push_back(item);
      s.c0 = -1;
      continue;
    }
    for (int row = s.r0; row <= s.r1; ++row)
      for (int col = s.c0; col <= s.c1; ++col)
        ++m_cellStart[static_cast<std::size_t>(row) * m_columns + static_cast<std::size_t>(col) +
                      1];
  }
  std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
  m_entries.resize(static_cast<std::size_t>(m_cellStart.back()));
  std::vector<int> next(m_cellStart.begin(), m_cellStart.end() - 1);
  for (std::size_t k = 0; k < m_items.size(); ++k) {
    const CellSpan& s = m_spans[k];
    if (s.c0 < 0) continue;
    for (int row = s.r0; row <= s.r1; ++row)
      for (int col = s.c0; col <= s.c1; ++col)
        m_entries[static_cast<std::size_t>(
            next[static_cast<std::size_t>(row) * m_columns + static_cast<std::size_t>(col)]++)] =
            m_items[k].record;
  }
}

bool SceneIndex::cellRange(const WorldRect& r, CellSpan& s) const {
  if (m_columns == 0 || m_rows == 0) return false;
  const float right = m_left + m_cell * static_cast<float>(m_columns);
  const float top = m_bottom + m_cell * static_cast<float>(m_rows);
  if (r.right < m_left || r.left > right || r.top < m_bottom || r.bottom > top) return false;
  auto cellOf = [this](float v, float origin, int cells) {
    const float f = (v - origin) / m_cell;
    return f <= 0 ? 0 : f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
  };
  s.c0 = cellOf(r.left, m_left, m_columns), s.c1 = cellOf(r.right, m_left, m_columns);
  s.r0 = cellOf(r.bottom, m_bottom, m_rows), s.r1 = cellOf(r.top, m_bottom, m_rows);
  return true;
}

void SceneIndex::loosen(int record) {
  if (record < 0 || record >= m_records) return;
  auto add = [this](int index) {
    if (m_isLoose[static_cast<std::size_t>(index)]) return;
    m_isLoose[static_cast<std::size_t>(index)] = 1;
    m_loose.push_back(index);
  };
  add(record);
  // Its links moved with it.
  for (const int link : linksAt(record)) add(link);
}

void SceneIndex::query(const WorldRect& area, std::vector<int>& out) const {
  out.clear();
  if (!isFinite(area)) {
    // No bounded view (a zoom of nothing): everything may be in it.
    out.resize(static_cast<std::size_t>(m_records));
    std::iota(out.begin(), out.end(), 0);
    return;
  }
  CellSpan s;
  if (cellRange(area, s)) {
    for (int row = s.r0; row <= s.r1; ++row) {
      const std::size_t k = static_cast<std::size_t>(row) * m_columns;
      out.insert(out.end(), m_entries.begin() + m_cellStart[k + static_cast<std::size_t>(s.c0)],
                 m_entries.begin() + m_cellStart[k + static_cast<std::size_t>(s.c1) + 1]);
    }
  }
  for (const Item& item : m_large)
    if (item.bounds.touches(area)) out.push_back(item.record);
  out.insert(out.end(), m_unplaced.begin(), m_unplaced.end());
  out.insert(out.end(), m_loose.begin(), m_loose.end());
  // In table order, each once. An overview answers most of the table: marking and one pass over
  // the marks is then cheaper than sorting tens of thousands of indices.
  if (out.size() <= static_cast<std::size_t>(m_records) / 8) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return;
  }
  m_marks.assign(static_cast<std::size_t>(m_records), 0);
  for (const int record : out) m_marks[static_cast<std::size_t>(record)] = 1;
  out.clear();
  for (int record = 0; record < m_records; ++record)
    if (m_marks[static_cast<std::size_t>(record)]) out.push_back(record);
}

std::span<const int> SceneIndex::linksAt(int record) const {
  if (record < 0 || record >= m_records) return {};
  const auto begin = static_cast<std::size_t>(m_linkStart[static_cast<std::size_t>(record)]);
  const auto end = static_cast<std::size_t>(m_linkStart[static_cast<std::size_t>(record) + 1]);
  return {m_linkList.data() + begin, end - begin};
}

}  // namespace render
