/*
 * Builds the list of available components from the description file in a library folder.
 * parseLibraryDescription flattens the XML into records, with each page's group record ahead of
 * its components. Library::load turns the group records into groups, then checks the registration
 * of the others and makes entries of those that pass. The lookups search these entries, and
 * library() gives the whole process one shared instance. Loading also refills the ignore list from
 * the same folder.
 */
#include "project/library.h"

#include <QFileInfo>
#include <pugixml.hpp>

#include "automation/classregistry.h"
#include "automation/moduleicons.h"
#include "platform/messagebox.h"
#include "platform/registrystore.h"
#include "project/projectloader.h"
#include "project/xmlattributes.h"
#include "project/xmlfile.h"

namespace project {
namespace {

// An interface mark counts only when it is exactly "True".
bool isTrue(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.attribute(name).value(), "True") == 0;
}

}  // namespace

bool parseLibraryDescription(const QByteArray& xml, std::vector<LibraryRecord>& records) {
  // Emptied first, so a failed parse leaves no records of an earlier call. A readable document
  // without pages succeeds with an empty list.
  records.clear();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), pugi::parse_default,
                       pugi::encoding_utf8))
    return false;
  std::int32_t groupCount = 0;
  for (pugi::xml_node page : doc.document_element().children("Page")) {
    LibraryRecord group;
    // Groups are numbered from 1 in page order, and a page without a name or icon still takes a
    // number. That lets load find group 3 at index 2 of its list.
    group.group = ++groupCount;
    group.name = attributeText(page, "root");
    group.progId = QStringLiteral("ROOT");
    group.icon = attributeText(page, "icon").toInt();
    records.push_back(group);
    for (pugi::xml_node component : page.children("Component")) {
      LibraryRecord r;
      r.group = groupCount;
      r.name = attributeText(component, "name");
      r.progId = attributeText(component, "ProgID");
      if (r.name.isEmpty() || r.progId.isEmpty()) continue;
      // Only the first child element is looked at, and only when it is the "Property" element.
      const pugi::xml_node first = component.find_child(
          [](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
      // A component without child elements gives a null node here, whose name reads as empty text,
      // so both marks stay false and the help stays empty.
      if (std::strcmp(first.name(), "Property") == 0) {
        r.inOperate = isTrue(first, "inOperate");
        r.inDesign = isTrue(first, "InDesign");
        r.help = attributeText(first, "help");
      }
      records.push_back(r);
    }
  }
  return true;
}

Registration checkRegistration(const platform::Guid& clsid, const QString& progId,
                               QByteArray* icon) {
  // The registry key is checked before the module file, so that a class registered with its file
  // gone can be told from one not registered at all. The icon is fetched only after both checks
  // pass, and a null `icon` skips it.
  const QString key =
      QStringLiteral("CLSID\\") + clsid.toString() + QStringLiteral("\\InprocServer32");
  if (!platform::registry::keyExists(platform::registry::Hive::ClassesRoot, key))
    return Registration::NotRegistered;
  const QString file = automation::classes::moduleFileOfClass(clsid).value_or(QString());
  if (file.isEmpty() || !QFileInfo(file).isFile()) return Registration::ModuleFileMissing;
  if (icon) *icon = automation::classes::moduleIcon(clsid, progId);
  return Registration::Registered;
}

void Library::load(const QString& folder, const LibraryJournal& journal) {
  m_groups.clear();
  m_entries.clear();
  m_problem = false;
  // The old content is dropped and the generation raised before anything can fail. Each early
  // return below thus leaves a library that is empty but counts as loaded, not the entries of the
  // previous folder.
  ++m_generation;
  m_loaded = true;
  readIgnoreList(folder);
  if (folder.isEmpty()) return;

  const QString path = folder + QStringLiteral("_LibInfo.xml");
  // A folder without a description file is no error: the library stays empty and no message is
  // shown.
  if (!QFileInfo(path).isFile()) return;
  QByteArray bytes;
  QString reason;
  std::vector<LibraryRecord> records;
  // Parsing runs only after a successful read, and a failure of either step ends in the same
  // message box.
  if (!readProjectFile(path, projectFileLimit(), bytes, reason) ||
      !parseLibraryDescription(bytes, records)) {
    platform::messageBox(QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
    return;
  }

  // The groups are complete before the second pass, which checks group numbers against their count
  // and takes their names.
  for (const LibraryRecord& r : records)
    if (r.progId == QLatin1String("ROOT")) m_groups.push_back({r.group, r.icon, r.name});

  for (const LibraryRecord& r : records) {
    if (r.progId == QLatin1String("ROOT")) continue;
    // Group numbers are unique, so the group is the one with the record's number; a component
    // before the first group (number 0) has none and is not shown.
    if (r.group < 1 || r.group > static_cast<std::int32_t>(m_groups.size())) continue;
    platform::Guid clsid;
    automation::classes::clsidFromProgId(r.progId, &clsid);  // unknown ProgIDs keep the null id
    LibraryEntry e;
    switch (checkRegistration(clsid, r.progId, &e.icon)) {
      // Only a class that is not registered sets m_problem; a missing module file is just
      // journalled, if a journal was given. In both cases `continue` goes on to the next record,
      // so no entry is made.
      case Registration::NotRegistered:
        m_problem = true;
        if (journal)
          journal(2, kJournalErrorCode,
                  QStringLiteral("Внимание. Компонент не зарегистрирован: ") + r.progId);
        continue;
      case Registration::ModuleFileMissing:
        if (journal)
          journal(2, kJournalErrorCode,
                  QStringLiteral("!Внимание. Компонент ") + r.progId +
                      QStringLiteral(" зарегистрирован, но файл .ocx не найден"));
        continue;
      case Registration::Registered:
        break;
    }
    e.inOperate = r.inOperate;
    e.inDesign = r.inDesign;
    // Taken before the entry is appended, so it equals its position: the first entry gets 0.
    // Skipped records leave no gaps.
    e.index = static_cast<std::int32_t>(m_entries.size());
    e.group = r.group;
    e.name = r.name;
    e.groupName = m_groups[static_cast<std::size_t>(r.group - 1)].name;
    e.progId = r.progId;
    e.help = r.help;
    e.clsid = clsid;
    m_entries.push_back(std::move(e));
  }
}

const LibraryEntry* Library::entry(int index) const {
  // An index outside the list gives null. The pointer refers into m_entries, which the next load
  // empties, so it must not be kept beyond that.
  if (index < 0 || index >= count()) return nullptr;
  return &m_entries[static_cast<std::size_t>(index)];
}

const LibraryEntry* Library::findByProgId(const QString& progId) const {
  // The first match wins, so for a ProgID listed under two pages groupNameOf names the earlier
  // group. An unknown ProgID gives null here and an empty name there.
  for (const LibraryEntry& e : m_entries)
    if (e.progId == progId) return &e;
  return nullptr;
}

QString Library::groupNameOf(const QString& progId) const {
  const LibraryEntry* e = findByProgId(progId);
  return e ? e->groupName : QString();
}

std::vector<int> Library::entriesOfGroup(std::int32_t group) const {
  // Returns positions for use with entry(), in library order. An unknown group gives an empty
  // list.
  std::vector<int> indices;
  for (const LibraryEntry& e : m_entries)
    if (e.group == group) indices.push_back(e.index);
  return indices;
}

Library& library() {
  static Library instance;
  return instance;
}

}  // namespace project
