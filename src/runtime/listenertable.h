#pragma once
// The listeners of one kind of news (values, traces, alarm transitions), named by the number `add`
// answers. User-interface thread only.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace runtime {

template <class Listener>
class ListenerTable {
 public:
  int add(Listener listener) {
    m_entries.emplace_back(++m_lastId, std::make_shared<const Listener>(std::move(listener)));
    return m_lastId;
  }
  void remove(int id) {
    std::erase_if(m_entries, [id](const auto& entry) { return entry.first == id; });
  }
  bool empty() const { return m_entries.empty(); }

  // Tells each listener in the order added. By index, holding a share of the one told: it may add
  // or remove listeners (itself too) while it is told, and nothing is copied per call.
  template <class... Args>
  void tell(Args&&... args) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      const std::shared_ptr<const Listener> listener = m_entries[i].second;
      (*listener)(args...);
    }
  }

 private:
  std::vector<std::pair<int, std::shared_ptr<const Listener>>> m_entries;
  int m_lastId = 0;
};

}  // namespace runtime
