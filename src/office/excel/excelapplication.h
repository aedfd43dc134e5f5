#pragma once
// "Excel.Application" over the workbook kit: what the report's paste script drives (open a
// workbook, find a marker cell, empty it, paste the clipboard's text from there, select A1, save,
// show or close). One workbook at a time; the active sheet is the first worksheet.

#include <memory>

#include "automation/control.h"
#include "automation/dispatchobject.h"
#include "office/workbook/workbook.h"

namespace office {

inline constexpr const char* kExcelApplicationClsid = "{00024500-0000-0000-C000-000000000046}";
inline constexpr const char* kExcelApplicationProgId = "Excel.Application";

class ExcelApplication;

// A cell of the active sheet: what Find answers, ActiveCell and Range("A1").
class CellRange final : public automation::DispatchObject {
 public:
  explicit CellRange(ExcelApplication& app);
  void place(int row, int column, bool exists);

 private:
  ExcelApplication& m_app;
  int m_row = 0;
  int m_column = 0;
  bool m_exists = false;
};

// The members of the application that stand for collections and sheets: one object serves
// Workbooks, Cells, ActiveSheet and ActiveWorkbook, each with the members scripts call on it.
class ApplicationPart final : public automation::DispatchObject {
 public:
  enum class Kind { Workbooks, Cells, ActiveSheet, ActiveWorkbook };
  ApplicationPart(ExcelApplication& app, Kind kind);
};

class ExcelApplication final : public automation::DispatchObject, public automation::IControl {
 public:
  ExcelApplication();

  platform::HWND window() const override { return 0; }
  automation::IDispatch* dispatch() override { return this; }
  platform::Guid classId() const override;
  void advise(automation::IEventSink*) override {}
  void destroyControl() override { delete this; }

  // What the parts and ranges act on.
  bool openWorkbook(const QString& path);
  void closeWorkbook();
  bool saveWorkbook();
  CellRange* find(const QString& what);
  // The clipboard's text, a tab between cells and a line break between rows, from the active
  // cell on.
  bool paste();
  Workbook* workbook() { return m_book.get(); }
  void activate(int row, int column);
  int activeRow() const { return m_row; }
  int activeColumn() const { return m_column; }

 private:
  std::unique_ptr<Workbook> m_book;
  QString m_path;
  int m_row = 0;
  int m_column = 0;
  bool m_visible = false;
  ApplicationPart m_workbooks{*this, ApplicationPart::Kind::Workbooks};
  ApplicationPart m_cells{*this, ApplicationPart::Kind::Cells};
  ApplicationPart m_activeSheet{*this, ApplicationPart::Kind::ActiveSheet};
  ApplicationPart m_activeWorkbook{*this, ApplicationPart::Kind::ActiveWorkbook};
  CellRange m_found{*this};
  CellRange m_activeCell{*this};
  CellRange m_range{*this};
};

}  // namespace office
