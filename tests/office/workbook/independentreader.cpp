/*
 * Runs a short Python script in a child process that prints a workbook as JSON, and turns the
 * outcome into a ReadBack. The path's suffix picks both the module and the script, and a trial
 * import comes first, so that an absent reader is told apart from a file the reader rejects. Both
 * scripts print the same structure with rows and columns from zero, except that merged ranges are
 * number lists from xlrd and strings from openpyxl.
 */
#include "office/workbook/independentreader.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace office::testing {

namespace {

// Python of the system (the readers are Debian packages, not in any other interpreter).
constexpr char kPython3[] = "/usr/bin/python3";

// Without formatting_info xlrd fills in neither xf_index nor merged_cells. Numbers come as floats,
// so whole ones are cut to int: 42.0 prints as "42", 2.5 stays "2.5".
const char kXlsScript[] = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": []}
for sheet in book.sheets():
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            v = cell.value
            if isinstance(v, float) and v == int(v):
                v = int(v)
            cells.append([r, c, str(v), cell.xf_index])
    out["sheets"].append({"name": sheet.name, "cells": cells,
                          "merged": [list(m) for m in sheet.merged_cells]})
print(json.dumps(out))
)";

// openpyxl counts from 1, hence the subtraction: B3 becomes [2, 1], as xlrd would give it.
const char kXlsxScript[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": []}
for sheet in book.worksheets:
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            v = cell.value
            if isinstance(v, float) and v == int(v):
                v = int(v)
            cells.append([cell.row - 1, cell.column - 1, str(v), cell.style_id])
    out["sheets"].append({"name": sheet.title, "cells": cells,
                          "merged": [str(m) for m in sheet.merged_cells.ranges]})
print(json.dumps(out))
)";

}  // namespace

ReadBack readIndependently(const QString& path, QJsonObject* result, QString* why) {
  const bool xlsx = path.endsWith(QLatin1String(".xlsx"));
  const char* module = xlsx ? "openpyxl" : "xlrd";
  if (!QFileInfo::exists(QString::fromLatin1(kPython3))) {
    *why = QStringLiteral("no /usr/bin/python3");
    return ReadBack::Unavailable;
  }
  QProcess check;
  check.start(QString::fromLatin1(kPython3),
              {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(module))});
  if (!check.waitForFinished(30000) || check.exitCode() != 0) {
    *why = QStringLiteral("python3-%1 is not installed (scripts/install-deps installs it)")
               .arg(QLatin1String(module));
    return ReadBack::Unavailable;
  }
  QProcess p;
  p.start(QString::fromLatin1(kPython3),
          {QStringLiteral("-c"), QString::fromLatin1(xlsx ? kXlsxScript : kXlsScript), path});
  // A timeout, a crash and a Python exception all count as a refusal; the exception's traceback
  // arrives through stderr.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *why = QStringLiteral("the reader refused the file: ") +
           QString::fromUtf8(p.readAllStandardError());
    return ReadBack::Refused;
  }
  *result = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  return ReadBack::Read;
}

}  // namespace office::testing
