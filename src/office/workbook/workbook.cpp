#include "office/workbook/workbook.h"

#include <QFile>

#include "office/workbook/xlsworkbook.h"
#include "office/workbook/xlsxworkbook.h"

namespace office {

namespace {
// Larger files are not workbooks a report fills; refusing them bounds what a load holds.
constexpr qint64 kMaxWorkbookFile = qint64(256) * 1024 * 1024;
}  // namespace

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  if (file.size() > kMaxWorkbookFile) {
    if (error) *error = QStringLiteral("the file is too large for a workbook");
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
    auto book = std::make_unique<XlsWorkbook>();
    if (!book->load(bytes, error)) return nullptr;
    return book;
  }
  if (bytes.startsWith("PK\x03\x04")) {
    auto book = std::make_unique<XlsxWorkbook>();
    if (!book->load(bytes, error)) return nullptr;
    return book;
  }
  if (error) *error = QStringLiteral("not a workbook");
  return nullptr;
}

}  // namespace office
