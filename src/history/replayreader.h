#pragma once
// Reads a store back for a replay on a thread of its own: first the contacts that hold values of
// the query, then the values in time order, in chunks. At most `chunksAhead` chunks wait for the
// taker, so a history of any length is never held whole; the taker (the user-interface thread)
// never waits on the database, it takes what is ready.

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "history/historystore.h"

namespace history {

struct ReplayReaderOptions {
  std::size_t chunkValues = 4096;
  std::size_t chunksAhead = 4;
};

class ReplayReader {
 public:
  // The store is opened for reading on the reader's thread; the reader owns it.
  ReplayReader(std::unique_ptr<HistoryStore> store, HistoryQuery query,
               ReplayReaderOptions options = {});
  ~ReplayReader();  // ends the read where it is
  ReplayReader(const ReplayReader&) = delete;
  ReplayReader& operator=(const ReplayReader&) = delete;

  enum class State { Pending, Ready, Failed };
  // The contacts (GUID, number) the replay will feed, once known; Failed with `error` when the
  // store cannot be opened or read.
  State contacts(std::vector<std::pair<QString, int>>& out, QString& error);

  enum class Take { Chunk, NotYet, End, Failed };
  // The next chunk when one is ready; End after the last one.
  Take take(std::vector<HistoryValue>& chunk, QString& error);

 private:
  void readLoop();

  std::unique_ptr<HistoryStore> m_store;
  const HistoryQuery m_query;
  ReplayReaderOptions m_options;
  std::mutex m_mutex;
  std::condition_variable m_room;
  State m_contactsState = State::Pending;
  std::vector<std::pair<QString, int>> m_contacts;
  std::deque<std::vector<HistoryValue>> m_chunks;
  bool m_done = false, m_failed = false, m_stopping = false;
  QString m_error;
  std::thread m_thread;
};

}  // namespace history
