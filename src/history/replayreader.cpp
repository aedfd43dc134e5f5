/*
 * Runs one query on its own thread and passes the result on through a bounded queue of chunks.
 * readLoop() publishes the contacts first, then fills chunks, and sleeps on m_room while enough of
 * them wait; take() removes one and wakes it. The shared state is guarded by m_mutex, and neither
 * contacts() nor take() waits for data.
 */
#include "history/replayreader.h"

namespace history {

ReplayReader::ReplayReader(std::unique_ptr<HistoryStore> store, HistoryQuery query,
                           ReplayReaderOptions options)
    : m_store(std::move(store)), m_query(std::move(query)), m_options(options) {
  if (m_options.chunkValues == 0) m_options.chunkValues = 1;
  // With zero, the wait in handOver could not find room, and no chunk would arrive.
  if (m_options.chunksAhead == 0) m_options.chunksAhead = 1;
  m_thread = std::thread([this] { readLoop(); });
}

ReplayReader::~ReplayReader() {
  {
    std::unique_lock lock(m_mutex);
    // The flag is looked at only in handOver, so the join lasts until the current chunk is full or
    // the store returns.
    m_stopping = true;
  }
  m_room.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

ReplayReader::State ReplayReader::contacts(std::vector<std::pair<QString, int>>& out,
                                           QString& error) {
  std::unique_lock lock(m_mutex);
  if (m_contactsState == State::Ready) out = m_contacts;
  if (m_contactsState == State::Failed) error = m_error;
  return m_contactsState;
}

ReplayReader::Take ReplayReader::take(std::vector<HistoryValue>& chunk, QString& error) {
  std::unique_lock lock(m_mutex);
  if (!m_chunks.empty()) {
    chunk = std::move(m_chunks.front());
    m_chunks.pop_front();
    lock.unlock();
    m_room.notify_all();
    return Take::Chunk;
  }
  // Tested after the queue, so chunks read before a failure are still given out first.
  if (m_failed) {
    error = m_error;
    return Take::Failed;
  }
  return m_done ? Take::End : Take::NotYet;
}

void ReplayReader::readLoop() {
  QString error;
  std::vector<std::pair<QString, int>> found;
  const bool opened =
      m_store->openForReading(error) &&
      m_store->readContacts(
          m_query,
          [&found](const QString& guid, int contact) { found.emplace_back(guid, contact); }, error);
  {
    std::unique_lock lock(m_mutex);
    if (!opened) {
      m_contactsState = State::Failed;
      m_failed = true;
      m_error = error;
      return;
    }
    m_contacts = std::move(found);
    m_contactsState = State::Ready;
  }
  std::vector<HistoryValue> chunk;
  chunk.reserve(m_options.chunkValues);
  // Hands a full chunk over, waiting while enough are ahead; false once the taker is gone.
  auto handOver = [this, &chunk] {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_stopping || m_chunks.size() < m_options.chunksAhead; });
    if (m_stopping) return false;
    m_chunks.push_back(std::move(chunk));
    chunk = {};
    chunk.reserve(m_options.chunkValues);
    return true;
  };
  bool wanted = true;
  const bool ok = m_store->read(
      m_query,
      [&](const HistoryValue& v) {
        chunk.push_back(v);
        if (chunk.size() >= m_options.chunkValues) wanted = handOver();
        return wanted;
      },
      error);
  // The rest after the last full chunk: 10,000 values at 4096 a chunk leave 1808.
  if (ok && wanted && !chunk.empty()) handOver();
  std::unique_lock lock(m_mutex);
  // Set after the last chunk is queued, so take() cannot report the end too early.
  m_done = true;
  if (!ok) m_failed = true, m_error = error;
}

}  // namespace history
