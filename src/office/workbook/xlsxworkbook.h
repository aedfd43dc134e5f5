#pragma once
// An OOXML workbook (.xlsx): the zip package's parts in memory, the workbook, its worksheets and
// the shared strings as XML documents. Only the parts a change touches are written anew; every
// other part keeps its bytes, and the changed parts keep every element and attribute they had.

#include <QHash>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "office/workbook/workbook.h"
#include "office/workbook/zippackage.h"

namespace office {

class XlsxWorkbook final : public Workbook {
 public:
  bool load(const QByteArray& file, QString* error);

  int sheetCount() const override { return static_cast<int>(sheets_.size()); }
  QString sheetName(int sheet) const override;
  int usedRows(int sheet) const override;
  int usedColumns(int sheet) const override;
  CellType cellType(int sheet, int row, int column) const override;
  QString cellText(int sheet, int row, int column) const override;
  bool setCellText(int sheet, int row, int column, const QString& text) override;
  QByteArray saved(QString* error) const override;

 private:
  struct Sheet {
    QString name;
    QString sheetId;
    int part = -1;
    std::unique_ptr<pugi::xml_document> xml;
    pugi::xml_node data;  // sheetData
    QHash<std::uint32_t, pugi::xml_node> cells;
    QHash<int, pugi::xml_node> rows;
    int rowCount = 0;
    int columnCount = 0;
    bool changed = false;
  };

  int partIndex(const QString& name) const;
  // Parses a part whose tree fits in *budget (the whole budget of a load when null), taking it
  // from there; a part too large for it is not parsed and leaves *budget negative.
  bool parsePart(int part, pugi::xml_document* doc, qint64* budget = nullptr) const;
  QString stringAt(int index) const;
  int sharedString(const QString& text);
  bool inLimits(int sheet, int row, int column) const;
  pugi::xml_node findCell(int sheet, int row, int column) const;
  pugi::xml_node createCell(int sheet, int row, int column);  // in row and column order
  void dropCalcChain();

  std::vector<PackagePart> parts_;
  std::vector<Sheet> sheets_;
  int sharedStringsPart_ = -1;
  std::unique_ptr<pugi::xml_document> sharedStrings_;
  std::vector<pugi::xml_node> stringItems_;  // the <si> elements
  QHash<QString, int> plainStrings_;
  bool stringsChanged_ = false;
  bool calcChainDropped_ = false;
  QString workbookRels_;
  QString contentTypes_ = QStringLiteral("[Content_Types].xml");
};

}  // namespace office
