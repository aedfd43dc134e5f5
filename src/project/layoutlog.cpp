/*
 * Numbers the states of the component table and notes moved records, with changed() as the one
 * place where the list is emptied.
 */
#include "project/layoutlog.h"

#include <atomic>

namespace project {
namespace {

constexpr std::size_t kMaxMoves = 4096;

std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

LayoutLog::LayoutLog() : m_generation(nextGeneration()) {}

void LayoutLog::changed() {
  m_generation = nextGeneration();
  m_moves.clear();
}

void LayoutLog::moved(int record) {
  // With 4096 moves listed, the next one is not recorded: the new generation forces a rebuild,
  // which covers it.
  if (m_moves.size() >= kMaxMoves)
    changed();
  else
    m_moves.push_back(record);
}

}  // namespace project
