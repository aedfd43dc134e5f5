#pragma once
// SceneIndex: where one design view's records lie, so that a frame visits only what may be in
// sight instead of the whole component table.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "views/render/geometry/rendergeometry.h"

namespace project {
class CCommon;
class PageView;
}  // namespace project

namespace render {

// A uniform grid of buckets over the view's records: design records (group boxes, blocks) by
// their displayed rectangle, links by a box around both end records that holds every control
// point and page flag, whatever the contacts and the routing. It follows the table's layout log:
// rebuilt when the layout changed, and records moved since (a drag) are simply always answered,
// with the links at them, until there are enough of them to rebuild.
class SceneIndex {
 public:
  explicit SceneIndex(const project::PageView* view) : m_view(view) {}

  // Brings the index up to date with the table.
  void update(const project::CCommon& common);
  // Every record that may be drawn in `area` (world units, already grown by what links draw
  // beyond their control points), in table order, each once; callers still test what they draw.
  // Links being drawn or with an end missing are always answered.
  void query(const WorldRect& area, std::vector<int>& out) const;
  // The links with an end at the record, on any page, in table order.
  std::span<const int> linksAt(int record) const;

  int rebuilds() const { return m_rebuilds; }

 private:
  struct Item {
    int record;
    WorldRect bounds;
  };
  struct CellSpan {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // c0 < 0: not in the grid
  };
  void rebuild(const project::CCommon& common);
  void placeLink(const project::CCommon& common, int index);
  void buildLinkLists(int records);
  void buildGrid();
  void loosen(int record);
  // The cells a rectangle touches; false when it misses the grid.
  bool cellRange(const WorldRect& r, CellSpan& span) const;

  const project::PageView* m_view;
  const project::CCommon* m_table = nullptr;
  std::uint64_t m_generation = 0;  // never a real generation
  std::size_t m_movesSeen = 0;
  int m_records = 0;
  int m_rebuilds = 0;
  // Cell (column c, row r) covers m_cell units from (m_left + c·m_cell, m_bottom + r·m_cell) and
  // holds m_entries[m_cellStart[k] … m_cellStart[k + 1]), k = r·m_columns + c.
  float m_left = 0, m_bottom = 0, m_cell = 1;
  int m_columns = 0, m_rows = 0;
  std::vector<int> m_cellStart, m_entries;
  std::vector<Item> m_items;      // while building: what the grid is built from
  std::vector<CellSpan> m_spans;  // while building: the cells of each item
  std::vector<Item> m_large;      // too far out or too big for the grid: tested one by one
  std::vector<int> m_unplaced;    // answered always
  std::vector<int> m_loose;       // moved since the last rebuild: answered always
  std::vector<std::uint8_t> m_isLoose;
  // Link ends, for the links at a moved record and the numbers of highlighted links.
  std::vector<std::array<int, 3>> m_ends;  // while building: link, first, second
  std::vector<int> m_linkStart, m_linkList;
  mutable std::vector<std::uint8_t> m_marks;  // while answering: the records in the answer
};

}  // namespace render
