// The workbook kit under fuzzing: any bytes are opened (compound file + BIFF8, or zip + XML);
// what opens is read cell by cell, changed and saved to bytes. Nothing may crash or hang.

#include <cstdint>

#include "office/workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto book = office::Workbook::fromBytes(bytes);
  if (!book) return 0;
  for (int s = 0; s < book->sheetCount(); ++s) {
    const int rows = std::min(book->usedRows(s), 64);
    const int columns = std::min(book->usedColumns(s), 16);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (book->cellType(s, r, c) != office::CellType::Empty && !book->cellText(s, r, c).isNull())
          book->setCellText(s, r, c, (r + c) % 3 ? QStringLiteral("значение") : QString());
    book->setCellText(s, 0, columns, QStringLiteral("new"));
    book->setCellText(s, rows / 2 + 1, 1, QStringLiteral("new row"));
    book->setCellText(s, rows + 40, 0, QStringLiteral("new block"));
  }
  book->saved();
  return 0;
}
