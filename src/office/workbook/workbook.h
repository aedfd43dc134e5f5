#pragma once
// The workbook kit: what reports need of a workbook, the same for BIFF8 .xls and OOXML .xlsx.
// Sheets, rows and columns count from 0. Changes stay in memory until save; a save keeps
// everything the kit did not change as it was in the file.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace office {

enum class CellType { Empty = 0, Integer = 1, Real = 2, Text8 = 3, WideText = 4, Formula = 5 };

constexpr int kMaxWorkbookRows = 65536;
constexpr int kMaxWorkbookColumns = 256;

// A cell's key in a sheet's table of cells: the row above the column's 8 bits.
constexpr std::uint32_t cellKey(int row, int column) {
  return (static_cast<std::uint32_t>(row) << 8) | static_cast<std::uint32_t>(column);
}

class Workbook {
 public:
  virtual ~Workbook() = default;

  // Opens by content (a compound file or a zip package), not by the name's extension. Null with
  // the reason in *error when the file cannot be read.
  static std::unique_ptr<Workbook> open(const QString& path, QString* error = nullptr);
  static std::unique_ptr<Workbook> fromBytes(const QByteArray& bytes, QString* error = nullptr);

  // The worksheets (chart and macro sheets are not listed).
  virtual int sheetCount() const = 0;
  virtual QString sheetName(int sheet) const = 0;
  // One past the last row and column that hold a cell, at most 65536 and 256.
  virtual int usedRows(int sheet) const = 0;
  virtual int usedColumns(int sheet) const = 0;

  virtual CellType cellType(int sheet, int row, int column) const = 0;
  // Text as shown for text, the number for numbers, the last result for formulas.
  virtual QString cellText(int sheet, int row, int column) const = 0;
  // The cell becomes this text (wide text), keeping its format; an empty text empties it. False
  // when the cell cannot be changed (outside the sheet's limits, or a cell the kit must not
  // rewrite such as the anchor of a shared formula).
  virtual bool setCellText(int sheet, int row, int column, const QString& text) = 0;

  // The file's bytes with the changes; empty with the reason when they cannot be made.
  virtual QByteArray saved(QString* error = nullptr) const = 0;
  // Writes the workbook with its changes; the file is replaced only when all of it is written.
  bool save(const QString& path, QString* error = nullptr) const;
};

}  // namespace office
