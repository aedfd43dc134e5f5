#pragma once
// LayoutLog: how the views' spatial indexes keep up with the component table without walking it.

#include <cstdint>
#include <vector>

namespace project {

// The generation changes whenever the table changes as a whole: records added, removed or
// neutralised, link ends or contact positions set, the table emptied. An index built at another
// generation is rebuilt. Between such changes the log lists the records whose displayed rectangle
// moved, so that an index can follow a drag without a rebuild.
class LayoutLog {
 public:
  LayoutLog();
  // Unique in the process: an index never takes another table, or a new table at the same
  // address, for the one it was built from.
  std::uint64_t generation() const { return m_generation; }
  // Records moved since the generation began, in the order of the moves, repeats included.
  const std::vector<int>& moves() const { return m_moves; }

  void changed();
  // A long drag on a page nobody draws would grow the list without end: past a bound, the next
  // frame rebuilds instead.
  void moved(int record);

 private:
  std::uint64_t m_generation;
  std::vector<int> m_moves;
};

}  // namespace project
