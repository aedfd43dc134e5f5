#pragma once
// The values of a store as CSV: the header "time,component,contact,value", then one row per value
// in time order; times in ISO 8601 UTC with milliseconds, the contact by its number, fields with
// a comma, a quote or a line break quoted (RFC 4180).

#include <QByteArray>
#include <functional>

#include "history/historystore.h"

namespace history {

// `out` takes the text in pieces (UTF-8), so a long history is never held whole.
bool exportCsv(HistoryStore& store, const HistoryQuery& query,
               const std::function<void(const QByteArray&)>& out, QString& error);

QString csvField(const QString& text);

// The alarm transitions of a store: "time,source,state,priority,message,value,user", one row per
// transition in time order; the state is the one the alarm went to, the source its caption.
bool exportAlarmsCsv(HistoryStore& store, const HistoryQuery& query,
                     const std::function<void(const QByteArray&)>& out, QString& error);

}  // namespace history
