// The texts of a tag's columns: value, type, quality and timestamp, taken once when the tag is
// listed.
#pragma once

#include <QString>

#include "opc/ua/types.h"

namespace opc::browser {

struct TagTexts {
  QString value, type, quality, timestamp;
};

// "BAD (%d)" 0…63, "UNCERTAN (%d)" 64…191, "GOOD (%d)" 192…255 (the word as operators know it
// from the older tools); anything else is empty.
QString qualityText(int quality);

// The column "Тип" names the automation type the value arrives as (VT_R8 …, or its number) and
// "Значение" shows it.
struct ValueTexts {
  QString type, value;
};
ValueTexts valueTexts(const ua::Variant& value);

// "%Y.%m.%d %H:%M:%S" in local time; "Invalid DateTime" for a date out of the calendar's range.
QString timestampText(ua::DateTime time);

// All four from a Read of the value attribute: quality from the status, the source timestamp
// (else the server's); what the answer lacks stays empty.
TagTexts tagTexts(const ua::DataValue& value);

}  // namespace opc::browser
