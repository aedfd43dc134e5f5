#pragma once
// The ignore list ("_IgnoreInfo.inf"): component types the loader skips.

#include <QString>
#include <cstdint>
#include <vector>

namespace project {

// One record of the library files as read (groups and component types alike).
struct LibraryRecord {
  bool inOperate = false;
  bool inDesign = false;
  std::int32_t group = 0;
  std::int32_t icon = 0;
  QString name;
  QString progId;
  QString help;
};

// Parses the text: records "<begin>" <group> <name> <ProgID> <help> … "<end>"; at most 1000
// records and 100 tokens a record; records without a name are dropped.
std::vector<LibraryRecord> parseIgnoreList(const QString& text);

// Reads "_IgnoreInfo.inf" of the library folder into the process-wide list. A missing file gives
// the message box "<path>: Файл не найден" and an empty list; an empty folder leaves it empty.
void readIgnoreList(const QString& libraryFolder);

const std::vector<LibraryRecord>& ignoreList();
bool isIgnored(const QString& progId);

}  // namespace project
