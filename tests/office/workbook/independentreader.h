#pragma once
// Reads a saved workbook with a reader that is not ours (python3-xlrd for .xls, python3-openpyxl
// for .xlsx) and answers what it saw as JSON.

#include <QJsonObject>
#include <QString>

namespace office::testing {

// Every sheet's name, cells ([[row, column, value-as-text]]), merged ranges and, where the reader
// knows them, cell formats. Unavailable (a reason to skip) when the reader is not installed.
enum class ReadBack { Read, Unavailable, Refused };
ReadBack readIndependently(const QString& path, QJsonObject* result, QString* why);

}  // namespace office::testing
