#pragma once
// The host's settings of a component's input contacts in the properties grid: after the
// component's own properties, one group per input contact ("Контакт 1 «Вход»") with its
// recording and alarm-limit rows. A limit row is text: empty means the level is not set.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "project/contactsettings.h"

namespace propertygrid {
class PropertyGrid;
}

namespace project {
class CCommon;
}

namespace panes {

struct InputContact {
  int number = 0;
  QString name;
  friend bool operator==(const InputContact&, const InputContact&) = default;
};

// The declared input contacts of a record (an operator twin's from its design twin, which
// declares them), then any other contact the record has settings for; by number.
std::vector<InputContact> inputContactsOf(const project::CCommon& common, int record);

struct ContactSettingGroup {
  InputContact contact;
  project::ContactSetting shown;  // what the rows were filled with
  int record = -1, alarms = -1, highHigh = -1, high = -1, low = -1, lowLow = -1, deadband = -1,
      onDelay = -1, priority = -1, message = -1, suppressed = -1;  // rows
};

// Adds a group per contact at the grid's top level, filled from `settings`.
std::vector<ContactSettingGroup> buildContactSettingRows(propertygrid::PropertyGrid& grid,
                                                         const std::vector<InputContact>& contacts,
                                                         const project::ContactSettings& settings);

// The rows of `group` the user changed (against what they were filled with), applied onto
// `setting`. False when a changed row holds no value of its kind (a limit that is no number):
// `refusedRow` is its row, and nothing is applied.
bool applyChangedRows(const propertygrid::PropertyGrid& grid, const ContactSettingGroup& group,
                      project::ContactSetting& setting, int& refusedRow);

// What `row` of the group was filled with.
QVariant shownRowValue(const ContactSettingGroup& group, int row);

}  // namespace panes
