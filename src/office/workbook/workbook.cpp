#include "office/workbook/workbook.h"

#include "platform/atomicfile.h"
#include "platform/regularfile.h"

#include "office/workbook/xlsworkbook.h"
#include "office/workbook/xlsxworkbook.h"

namespace office {

namespace {
// Larger files are not workbooks a report fills; refusing them bounds what a load holds.
constexpr qint64 kMaxWorkbookFile = qint64(256) * 1024 * 1024;
}  // namespace

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error) {
  // Only a regular file, opened without waiting: a FIFO would block the open, and a device such
  // as /dev/zero reports no size and never ends.
  QByteArray bytes;
  if (!platform::readRegularFile(path, kMaxWorkbookFile, bytes, error)) return nullptr;
  return fromBytes(bytes, error);
}

std::unique_ptr<Workbook> Workbook::fromBytes(const QByteArray& bytes, QString* error) {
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

bool Workbook::save(const QString& path, QString* error) const {
  const QByteArray bytes = saved(error);
  // Empty bytes mean saved failed and gave its own reason; the file at path is not touched.
  if (bytes.isEmpty()) return false;
  platform::FileWriteFailure failure;
  if (!platform::writeFileAtomically(path, bytes, &failure)) {
    if (error) *error = failure.reason;
    return false;
  }
  return true;
}

}  // namespace office
