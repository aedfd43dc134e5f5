#pragma once
// Declaring contacts on a record and sizing its design block from them.

#include <QString>

namespace project {
class CCommon;
class ComponentRecord;
class Session;
}

namespace runtime {

struct ContactDeclaration {
  int number = 0;
  QString name;
  QString description;
  float x = 0;
  float y = 0;
  int side = 0;
  int type = 0;
  int extra = 0;
  bool flagA = false;
  bool flagB = false;
};

// Fills the contact's slot; contact numbers below 1 (or above 100) are ignored. Unless a project
// is being loaded the block is resized.
void DeclareContact(project::Session& session, int recordIndex, const ContactDeclaration& contact);

// Height from the left and right contacts (16 each + 20, at least 52), width 180 or 62, and the
// second points of links ending at the record.
void UpdateBlockSize(project::CCommon& common, int recordIndex);

}  // namespace runtime
