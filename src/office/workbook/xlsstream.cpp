// Writing the Workbook stream back: the records as read, with the changed cells replaced, the
// shared string table rebuilt and every stream position that points past a change moved. What
// goes where is planned first (XlsPlanBuilder); the records of the plan are then laid out and
// their positions filled in (XlsRecordWriter).

#include "office/workbook/xlsplanbuilder.h"
#include "office/workbook/xlsrecordwriter.h"
#include "office/workbook/xlsworkbook.h"

namespace office {

QByteArray XlsWorkbook::workbookStream() const {
  const XlsStreamPlan plan = XlsPlanBuilder(*this).build();
  return XlsRecordWriter(*this, plan).write();
}

}  // namespace office
