#pragma once
// GUID renewal: every GUID of a project or clipboard file replaced by a fresh one, the same old
// GUID always by the same new one, so twins stay paired and links stay attached while nothing of
// the copy equals its source.

#include <QString>
#include <pugixml.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/guid.h"

namespace project {

class ProjectHost;

// The pairs (old, new) of one renewal run, in the order they were made.
class GuidMap {
 public:
  // The new GUID paired with `old`; a fresh pair when there is none yet.
  const platform::Guid& renewed(const platform::Guid& old);
  const std::vector<std::pair<platform::Guid, platform::Guid>>& pairs() const { return m_pairs; }

 private:
  std::vector<std::pair<platform::Guid, platform::Guid>> m_pairs;
  // Index into m_pairs by old GUID: a merge of 10 000 components must not search linearly.
  std::unordered_map<platform::Guid, size_t> m_byOld;
};

// Renews the GUIDs of a project file (the Components of its Pages and the ConnectionLinks) and
// writes the result to `target`. False when the source cannot be read ("Ошибка открытия файла
// проекта. Ошибка открытия XML" shown) or the target cannot be written (journalled).
bool RenewProjectGuids(ProjectHost& host, const QString& source, const QString& target);
// The same for a clipboard file (the Components directly under its root). `renewed`, when given,
// keeps the renewed document, so that paste need not read the file it just wrote.
bool RenewClipboardGuids(ProjectHost& host, const QString& source, const QString& target,
                         pugi::xml_document* renewed = nullptr);

}  // namespace project
