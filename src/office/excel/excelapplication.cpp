/*
 * Offers a spreadsheet application's automation objects over one open Workbook. The parts
 * (Workbooks, Cells, ActiveSheet, ActiveWorkbook) hold no data and pass their calls to
 * ExcelApplication, which owns the book, its path and the active cell. A CellRange is just a
 * position with a flag telling whether the cell exists; it reads and writes the current book at
 * each access. A usual run is Open, then Find or Range, Activate to move the active cell, Paste
 * from there, and Save. Rows and columns count from 0 inside, from 1 in A1 references.
 */
#include "office/excel/excelapplication.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

#include "platform/runmode.h"

namespace office {

using automation::HRESULT;
using automation::Variant;

namespace {

constexpr int kSheet = 0;

enum Dispid : automation::DISPID {
  kWorkbooks = 1,
  kCells,
  kActiveCell,
  kActiveSheet,
  kActiveWorkbook,
  kRange,
  kVisible,
  kQuit,
  kOpen,
  kClose,
  kFind,
  kPaste,
  kSave,
  kActivate,
  kSelect,
  kFormulaR1C1,
  kValue,
};

HRESULT done(bool ok) {
  return ok ? automation::S_OK : automation::E_FAIL;
}

// "B12" → row 11, column 1.
bool parseA1(const QString& ref, int* row, int* column) {
  static const QRegularExpression form(QStringLiteral("^\\$?([A-Za-z]{1,2})\\$?([0-9]{1,5})$"));
  const auto m = form.match(ref.trimmed());
  if (!m.hasMatch()) return false;
  int c = 0;
  // Letters are base-26 digits from A = 1 to Z = 26: "AB" gives 1 * 26 + 2 = 28, hence column 27
  // counted from 0.
  for (QChar ch : m.captured(1).toUpper()) c = c * 26 + (ch.unicode() - 'A' + 1);
  *row = m.captured(2).toInt() - 1;
  *column = c - 1;
  // "A0" matches the pattern but gives row -1 and is refused here. The outputs are already written
  // by then, so the caller must look at the result before using them.
  return *row >= 0 && *row < kMaxWorkbookRows && *column < kMaxWorkbookColumns;
}

}  // namespace

CellRange::CellRange(ExcelApplication& app) : m_app(app) {
  setTypeIdentity(platform::Guid(), QStringLiteral("Range"));
  // True when there is such a cell; Find's answer for no match activates nothing.
  addMethod(kActivate, QStringLiteral("Activate"), {}, automation::VT_BOOL,
            [this](std::span<Variant>, Variant& result) {
              if (m_exists) m_app.activate(m_row, m_column);
              result = Variant::boolean(m_exists);
              return automation::S_OK;
            });
  addMethod(kSelect, QStringLiteral("Select"), {}, automation::VT_BOOL,
            [this](std::span<Variant>, Variant& result) {
              if (m_exists) m_app.activate(m_row, m_column);
              result = Variant::boolean(m_exists);
              return automation::S_OK;
            });
  // Both names share the same accessors, so FormulaR1C1 and Value read and write the same cell
  // text.
  for (auto [id, name] : {std::pair{kFormulaR1C1, "FormulaR1C1"}, std::pair{kValue, "Value"}})
    addProperty(
        id, QString::fromLatin1(name), automation::VT_BSTR,
        [this] {
          // The book is asked for at each access, because it may have been closed or replaced
          // since the range was placed; a kept pointer would dangle.
          Workbook* book = m_app.workbook();
          return Variant::text(book && m_exists ? book->cellText(kSheet, m_row, m_column)
                                                : QString());
        },
        [this](const Variant& v) {
          Workbook* book = m_app.workbook();
          return done(book && m_exists && book->setCellText(kSheet, m_row, m_column, v.toText()));
        });
}

void CellRange::place(int row, int column, bool exists) {
  m_row = row;
  m_column = column;
  m_exists = exists;
}

ApplicationPart::ApplicationPart(ExcelApplication& app, Kind kind) {
  setTypeIdentity(platform::Guid(), QStringLiteral("ApplicationPart"));
  switch (kind) {
    case Kind::Workbooks:
      addMethod(kOpen, QStringLiteral("Open"), {automation::VT_BSTR}, automation::VT_EMPTY,
                [&app](std::span<Variant> args, Variant&) {
                  return done(app.openWorkbook(args[0].toText()));
                });
      addMethod(kClose, QStringLiteral("Close"), {}, automation::VT_EMPTY,
                [&app](std::span<Variant>, Variant&) {
                  app.closeWorkbook();
                  return automation::S_OK;
                });
      break;
    case Kind::Cells:
      addMethod(kFind, QStringLiteral("Find"), {automation::VT_BSTR}, automation::VT_DISPATCH,
                [&app](std::span<Variant> args, Variant& result) {
                  // No match is not an error: the caller gets a range whose cell does not exist
                  // and whose Activate returns false.
                  result = Variant::dispatch(app.find(args[0].toText()));
                  return automation::S_OK;
                });
      break;
    case Kind::ActiveSheet:
      addMethod(kPaste, QStringLiteral("Paste"), {}, automation::VT_EMPTY,
                [&app](std::span<Variant>, Variant&) { return done(app.paste()); });
      break;
    case Kind::ActiveWorkbook:
      addMethod(kSave, QStringLiteral("Save"), {}, automation::VT_EMPTY,
                [&app](std::span<Variant>, Variant&) { return done(app.saveWorkbook()); });
      break;
  }
}

ExcelApplication::ExcelApplication() {
  setTypeIdentity(classId(), QStringLiteral("_Application"));
  addPartProperty(kWorkbooks, QStringLiteral("Workbooks"), &m_workbooks);
  addPartProperty(kCells, QStringLiteral("Cells"), &m_cells);
  addPartProperty(kActiveSheet, QStringLiteral("ActiveSheet"), &m_activeSheet);
  addPartProperty(kActiveWorkbook, QStringLiteral("ActiveWorkbook"), &m_activeWorkbook);
  addProperty(
      kActiveCell, QStringLiteral("ActiveCell"), automation::VT_DISPATCH,
      [this] {
        // One object serves all reads and is moved to the active cell each time, so a reference
        // kept from an earlier read moves with it.
        m_activeCell.place(m_row, m_column, m_book != nullptr);
        return Variant::dispatch(&m_activeCell);
      },
      nullptr);
  addMethod(kRange, QStringLiteral("Range"), {automation::VT_BSTR}, automation::VT_DISPATCH,
            [this](std::span<Variant> args, Variant& result) {
              int row = 0;
              int column = 0;
              const bool ok = parseA1(args[0].toText(), &row, &column);
              // A well-formed reference without an open book still succeeds, but its range reads
              // as empty text and refuses writes.
              m_range.place(row, column, ok && m_book);
              result = Variant::dispatch(&m_range);
              return ok ? automation::S_OK : automation::E_INVALIDARG;
            });
  addProperty(
      kVisible, QStringLiteral("Visible"), automation::VT_BOOL,
      [this] { return Variant::boolean(m_visible); },
      [this](const Variant& v) {
        // The flag is not compared with its old value, so setting true again opens the file again.
        // Set before Open it is merely remembered, since openWorkbook does not look at it.
        m_visible = v.toBool();
        // Showing the workbook is opening the saved file with the desktop's application.
        if (m_visible && !m_path.isEmpty() && !platform::isHeadless())
          QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
        return automation::S_OK;
      });
  addMethod(kQuit, QStringLiteral("Quit"), {}, automation::VT_EMPTY,
            [this](std::span<Variant>, Variant&) {
              // Only the book goes; the application object can open another one afterwards.
              closeWorkbook();
              return automation::S_OK;
            });
}

platform::Guid ExcelApplication::classId() const {
  return *platform::Guid::parse(QString::fromLatin1(kExcelApplicationClsid));
}

// The previous book is dropped without saving, even if the new one cannot be opened. On failure
// the path stays empty, so Visible has no file to show.
bool ExcelApplication::openWorkbook(const QString& path) {
  m_book = Workbook::open(path);
  m_path = m_book ? path : QString();
  m_row = m_column = 0;
  return m_book != nullptr;
}

void ExcelApplication::closeWorkbook() {
  m_book.reset();
  m_path.clear();
}

bool ExcelApplication::saveWorkbook() {
  return m_book && m_book->save(m_path);
}

// The search starts at the first cell each time, not at the active one, so repeating it gives the
// same match. With hits in C1 and A2 it returns C1. The active cell does not move until the caller
// activates the result. All calls share m_found, so a new search changes the range returned
// before.
CellRange* ExcelApplication::find(const QString& what) {
  m_found.place(0, 0, false);
  if (!m_book || what.isEmpty()) return &m_found;
  // By rows, as a spreadsheet searches; a cell that holds the text anywhere matches.
  for (int r = 0; r < m_book->usedRows(kSheet); ++r)
    for (int c = 0; c < m_book->usedColumns(kSheet); ++c)
      if (m_book->cellText(kSheet, r, c).contains(what, Qt::CaseInsensitive)) {
        m_found.place(r, c, true);
        return &m_found;
      }
  return &m_found;
}

bool ExcelApplication::paste() {
  if (!m_book || !qGuiApp) return false;
  QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  // "a\nb\n" splits into "a", "b" and an empty piece; without this the paste would also blank the
  // cell below "b". An empty clipboard leaves no lines and counts as success.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  bool ok = true;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringList cells = line.split(QLatin1Char('\t'));
    // The write stands before && ok, so one failed cell does not stop the others but still makes
    // the result false. With B2 active, the third cell of the second line goes to row 1 + 1,
    // column 1 + 2, which is D3.
    for (qsizetype j = 0; j < cells.size(); ++j)
      ok = m_book->setCellText(kSheet, m_row + static_cast<int>(i), m_column + static_cast<int>(j),
                               cells[j]) &&
           ok;
  }
  return ok;
}

void ExcelApplication::activate(int row, int column) {
  m_row = row;
  m_column = column;
}

}  // namespace office
