#pragma once
// The record indices under one key of a table lookup, in table order. Nearly every key names one
// or two records (a twin pair shares its GUID and each link its own): those live inside the list,
// without a block of their own to allocate, free and chase.

#include <algorithm>
#include <iterator>
#include <vector>

namespace project {

class IndexList {
 public:
  const int* begin() const { return spilled() ? m_spill.data() : m_inline; }
  const int* end() const { return begin() + m_size; }
  std::reverse_iterator<const int*> rbegin() const { return std::make_reverse_iterator(end()); }
  std::reverse_iterator<const int*> rend() const { return std::make_reverse_iterator(begin()); }
  bool empty() const { return m_size == 0; }
  std::size_t size() const { return m_size; }
  int front() const { return *begin(); }
  int back() const { return end()[-1]; }

  // Adds the index in its place (appends are the common case).
  void insert(int index) {
    if (!spilled() && m_size < kInline) {
      int* at = std::upper_bound(m_inline, m_inline + m_size, index);
      std::copy_backward(at, m_inline + m_size, m_inline + m_size + 1);
      *at = index;
      ++m_size;
      return;
    }
    if (!spilled()) m_spill.assign(m_inline, m_inline + m_size);
    m_spill.insert(std::upper_bound(m_spill.begin(), m_spill.end(), index), index);
    ++m_size;
  }

  void remove(int index) {
    int* first = spilled() ? m_spill.data() : m_inline;
    int* last = std::remove(first, first + m_size, index);
    m_size = static_cast<std::size_t>(last - first);
    if (spilled()) m_spill.resize(m_size);
  }

 private:
  static constexpr std::size_t kInline = 2;
  bool spilled() const { return !m_spill.empty(); }

  int m_inline[kInline] = {};
  std::size_t m_size = 0;
  std::vector<int> m_spill;  // every index once there are more than fit inside
};

}  // namespace project
