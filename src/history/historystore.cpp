/*
 * Holds the fallback readContacts(), which runs read() over the whole query and reports a pair of
 * GUID and contact the first time it appears, remembering the pairs in a set.
 */
#include "history/historystore.h"

#include <QSet>

namespace history {

bool HistoryStore::readContacts(const HistoryQuery& query,
                                const std::function<void(const QString&, int)>& found,
                                QString& error) {
  QSet<QPair<QString, int>> seen;
  return read(
      query,
      [&](const HistoryValue& v) {
        if (!seen.contains({v.guid, v.contact})) {
          seen.insert({v.guid, v.contact});
          found(v.guid, v.contact);
        }
        return true;
      },
      error);
}

}  // namespace history
