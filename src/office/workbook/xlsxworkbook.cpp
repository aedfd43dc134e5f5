/*
 * Reads a workbook from its zip package, answers questions about its cells and writes an edited
 * package back. load comes first: it unpacks the parts, parses the workbook, sheets and shared
 * strings, and indexes rows and cells by position. The getters reach a cell's node through
 * findCell; setCellText edits the trees in place and sets flags, and saved serializes the flagged
 * trees into a copy of the parts. The node handles kept in the hashes and in stringItems_ point
 * into those trees, so each document must outlive its handles and an indexed node must not be
 * removed.
 */
#include "office/workbook/xlsxworkbook.h"

#include <QDir>
#include <cstring>
#include <sstream>

#include "office/workbook/celltext.h"

namespace office {

namespace {

// Keeping the declaration lets attributes such as standalone survive a save. The whitespace option
// keeps text made of blanks alone when it is an element's single child; without it a `<t> </t>`
// would read as empty.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// What the parsed trees of one workbook may take. A tree node costs pugixml about 64 bytes and an
// attribute about 40, so markup of tiny elements (a shared string table of 40 million "<si/>",
// 200 MB that zip to 300 KB) would take over ten times its size; the estimate below refuses it
// before parsing, keeping a load within a few times the package's unpacked limit.
constexpr qint64 kMaxTreeBytes = qint64(256) * 1024 * 1024;
// At 64 bytes a node, the 256 MiB budget admits about 4.19 million nodes when there are no
// attributes.
constexpr qint64 kNodeBytes = 64;
constexpr qint64 kAttributeBytes = 40;

// An upper bound of the tree of `data`: an element for every "<" that opens one, a text node
// before every "<" that does not follow a ">" (and one at the end), an attribute per "=".
qint64 treeEstimate(const QByteArray& data) {
  // Starts at one for a text node at the end. `<a b="1">x</a>` gives 1, plus 2 at the first "<",
  // plus 1 for the text before "</a>": 4 * 64 + 1 * 40 = 296 bytes, where the real tree has two
  // nodes and one attribute. An "=" in plain text counts too, which errs upward.
  qint64 nodes = 1;
  qint64 attributes = 0;
  const char* p = data.constData();
  const qsizetype n = data.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == '=') {
      ++attributes;
    } else if (p[i] == '<') {
      if (i + 1 >= n || p[i + 1] != '/') ++nodes;
      if (i == 0 || p[i - 1] != '>') ++nodes;
    }
  }
  return nodes * kNodeBytes + attributes * kAttributeBytes;
}

// "AB12" → row 11, column 27; false for anything else.
bool parseReference(const char* ref, int* row, int* column) {
  // Letters are digits 1 to 26 with no zero: "AB" is 1 * 26 + 2 = 28, hence column 27. The caps of
  // three letters and seven digits keep both sums far below int overflow.
  int c = 0;
  int letters = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref, ++letters) {
    if (letters == 3) return false;
    c = c * 26 + (*ref - 'A' + 1);
  }
  int r = 0;
  int digits = 0;
  for (; *ref >= '0' && *ref <= '9'; ++ref, ++digits) {
    if (digits == 7) return false;
    r = r * 10 + (*ref - '0');
  }
  // Row 0, lower case, "$" and trailing characters all end here. The outputs are written after
  // this test, so on false they keep the caller's values.
  if (*ref != '\0' || letters == 0 || digits == 0 || r == 0) return false;
  *row = r - 1;
  *column = c - 1;
  return true;
}

QString reference(int row, int column) {
  QString letters;
  // Undoes parseReference. For column 27, c is 28: 27 % 26 = 1 gives "B", then c = 27 / 26 = 1
  // gives "A" in front, then c = 0 ends the loop. Taking 1 off before each division is what makes
  // up for the missing zero digit.
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

QString utf8(const char* s) {
  return QString::fromUtf8(s);
}

// The visible text of a string item: its <t>, or the <t> of its runs, never phonetic runs.
QString itemText(pugi::xml_node item) {
  QString text;
  // Looks at direct children by name, so a `<t>` inside an `<rPh>` is not reached. The texts of
  // several runs are joined in document order.
  for (pugi::xml_node child : item.children()) {
    if (std::strcmp(child.name(), "t") == 0) text += utf8(child.text().get());
    if (std::strcmp(child.name(), "r") == 0) text += utf8(child.child("t").text().get());
  }
  return text;
}

void setTextElement(pugi::xml_node parent, const QString& text) {
  pugi::xml_node t = parent.append_child("t");
  // Blanks at either end need this attribute, or a reader may strip them; blanks inside the text
  // do not trigger it.
  if (text.trimmed() != text) t.append_attribute("xml:space") = "preserve";
  t.text() = text.toUtf8().constData();
}

QString resolve(const QString& base, const QString& target) {
  // A leading slash means the path starts at the package root, and part names carry no such slash.
  // Other targets are relative to base, which ends in a slash or is empty: "xl/" with "../a.xml"
  // becomes "a.xml".
  if (target.startsWith('/')) return target.mid(1);
  return QDir::cleanPath(base + target);
}

QString relationshipsOf(const QString& part) {
  // "xl/workbook.xml" becomes "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf gives -1,
  // so left(0) and mid(0) put "_rels/" before the whole name.
  const int slash = static_cast<int>(part.lastIndexOf('/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

QByteArray serialize(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so no whitespace appears between elements that
  // had none.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  const std::string s = out.str();
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

int XlsxWorkbook::partIndex(const QString& name) const {
  // Names must match exactly, case included, and the first match wins. The -1 for no match can go
  // straight to parsePart, which refuses it.
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool XlsxWorkbook::parsePart(int part, pugi::xml_document* doc, qint64* budget) const {
  if (part < 0) return false;
  const QByteArray& data = parts_[static_cast<size_t>(part)].data;
  qint64 unbudgeted = kMaxTreeBytes;
  // Refers to the caller's budget or to a fresh local one, so the rest of the method need not tell
  // them apart.
  qint64& left = budget ? *budget : unbudgeted;
  const qint64 estimate = treeEstimate(data);
  if (estimate > left) {
    left = -1;  // tells the caller why
    return false;
  }
  left -= estimate;
  // load_buffer parses a copy of its own, so the part's bytes stay as they were. The estimate has
  // been taken from the budget even if the parse fails.
  return doc->load_buffer(data.constData(), static_cast<size_t>(data.size()), kParseOptions);
}

bool XlsxWorkbook::load(const QByteArray& file, QString* error) {
  // Every tree of the load counts against one budget.
  qint64 budget = kMaxTreeBytes;
  // A spent budget overrides the given reason, since the caller's wording would otherwise blame a
  // missing or damaged part.
  auto fail = [error, &budget](const QString& why) {
    if (error)
      *error = budget < 0 ? QStringLiteral("the workbook's XML is too large to hold") : why;
    return false;
  };
  if (!readZipPackage(file, &parts_, error)) return false;
  pugi::xml_document rels;
  if (!parsePart(partIndex(QStringLiteral("_rels/.rels")), &rels, &budget))
    return fail(QStringLiteral("the package has no relationships"));
  QString workbookPart;
  // Types are matched by their ending because the start of the URI differs between the
  // transitional and strict forms of the format.
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (utf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
      workbookPart = resolve(QString(), utf8(r.attribute("Target").value()));
  pugi::xml_document workbook;
  if (!parsePart(partIndex(workbookPart), &workbook, &budget))
    return fail(QStringLiteral("the package holds no workbook"));
  workbookRels_ = relationshipsOf(workbookPart);
  pugi::xml_document bookRels;
  // A missing relationships part is tolerated: no worksheet is then found and the workbook has no
  // sheets. Only an exceeded budget stops the load, and fail supplies the text for that.
  if (!parsePart(partIndex(workbookRels_), &bookRels, &budget) && budget < 0)
    return fail(QString());
  const QString base = workbookPart.left(workbookPart.lastIndexOf('/') + 1);
  QHash<QString, QString> worksheets;  // relationship id → part
  for (pugi::xml_node r : bookRels.child("Relationships").children("Relationship")) {
    const QString type = utf8(r.attribute("Type").value());
    const QString target = resolve(base, utf8(r.attribute("Target").value()));
    if (type.endsWith(QLatin1String("/worksheet")))
      worksheets.insert(utf8(r.attribute("Id").value()), target);
    if (type.endsWith(QLatin1String("/sharedStrings"))) sharedStringsPart_ = partIndex(target);
  }
  if (sharedStringsPart_ >= 0) {
    sharedStrings_ = std::make_unique<pugi::xml_document>();
    if (!parsePart(sharedStringsPart_, sharedStrings_.get(), &budget))
      return fail(QStringLiteral("the shared strings are damaged"));
    for (pugi::xml_node si : sharedStrings_->child("sst").children("si")) {
      // Every item is stored, rich text included, because a cell refers to a string by its
      // position in this list.
      const int n = static_cast<int>(stringItems_.size());
      stringItems_.push_back(si);
      // Items with runs or phonetic text stay out of the lookup, so a new cell with the same text
      // does not take over their formatting.
      if (!si.child("r") && !si.child("rPh")) plainStrings_.insert(itemText(si), n);
    }
  }

  for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
    const auto it = worksheets.constFind(utf8(s.attribute("r:id").value()));
    if (it == worksheets.constEnd()) continue;  // a chart or dialog sheet
    Sheet sheet;
    sheet.name = utf8(s.attribute("name").value());
    sheet.sheetId = utf8(s.attribute("sheetId").value());
    sheet.part = partIndex(it.value());
    // Held by pointer so that the document stays at its address when the Sheet is moved into the
    // vector; the node handles depend on it.
    sheet.xml = std::make_unique<pugi::xml_document>();
    if (!parsePart(sheet.part, sheet.xml.get(), &budget))
      return fail(QStringLiteral("worksheet \"%1\" is damaged").arg(sheet.name));
    sheet.data = sheet.xml->child("worksheet").child("sheetData");
    if (!sheet.data) return fail(QStringLiteral("worksheet \"%1\" has no cells").arg(sheet.name));
    int nextRow = 0;
    for (pugi::xml_node row : sheet.data.children("row")) {
      // The r attribute is optional: a row without one follows the row before it. After r="5"
      // (index 4), such a row gets index 5.
      const int r = row.attribute("r") ? row.attribute("r").as_int() - 1 : nextRow;
      nextRow = r + 1;
      if (r < 0 || r >= kMaxWorkbookRows) continue;
      sheet.rows.insert(r, row);
      int nextColumn = 0;
      for (pugi::xml_node c : row.children("c")) {
        int cr = r;
        int cc = nextColumn;
        // Cells without a reference take the next column in the same way. One with an unreadable
        // reference is skipped and leaves nextColumn alone.
        if (c.attribute("r") && !parseReference(c.attribute("r").value(), &cr, &cc)) continue;
        nextColumn = cc + 1;
        if (cr != r || cc >= kMaxWorkbookColumns) continue;
        // If two cells claim the same position, the later one replaces the earlier in the index.
        sheet.cells.insert(cellKey(r, cc), c);
        sheet.rowCount = std::max(sheet.rowCount, r + 1);
        sheet.columnCount = std::max(sheet.columnCount, cc + 1);
      }
    }
    sheets_.push_back(std::move(sheet));
  }
  return true;
}

QString XlsxWorkbook::sheetName(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].name : QString();
}

int XlsxWorkbook::usedRows(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].rowCount : 0;
}

int XlsxWorkbook::usedColumns(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].columnCount : 0;
}

QString XlsxWorkbook::stringAt(int index) const {
  // Also catches the -1 that cellText passes when a cell has no index.
  if (index < 0 || index >= static_cast<int>(stringItems_.size())) return {};
  return itemText(stringItems_[static_cast<size_t>(index)]);
}

CellType XlsxWorkbook::cellType(int sheet, int row, int column) const {
  const pugi::xml_node c = findCell(sheet, row, column);
  if (!c) return CellType::Empty;
  // Tested before the value, so a formula counts as one whatever result is stored with it.
  if (c.child("f")) return CellType::Formula;
  const std::string_view t = c.attribute("t").value();
  if (t == "s" || t == "inlineStr" || t == "str" || t == "e") {
    // An inline string keeps its text under `<is>`, so a missing `<v>` means empty for the other
    // string kinds only.
    if (t != "inlineStr" && !c.child("v")) return CellType::Empty;
    for (QChar ch : cellText(sheet, row, column))
      if (ch.unicode() > 0xFF) return CellType::WideText;
    return CellType::Text8;
  }
  if (t == "b") return CellType::Integer;
  const std::string_view v = c.child("v").text().get();
  if (v.empty()) return CellType::Empty;
  // Judged by spelling, not value: "12" is Integer, while "12.0" and "1E3" are Real.
  return v.find_first_of(".eE") == std::string_view::npos ? CellType::Integer : CellType::Real;
}

QString XlsxWorkbook::cellText(int sheet, int row, int column) const {
  const pugi::xml_node c = findCell(sheet, row, column);
  if (!c) return {};
  const std::string_view t = c.attribute("t").value();
  // For this type `<v>` holds an index into the shared strings; for the types below it holds the
  // text itself. A formula cell yields its stored result, as nothing is calculated here.
  if (t == "s") return stringAt(c.child("v").text().as_int(-1));
  if (t == "inlineStr") return itemText(c.child("is"));
  if (t == "str" || t == "e" || t == "b") return utf8(c.child("v").text().get());
  if (!c.child("v")) return {};
  return numberText(c.child("v").text().as_double());
}

bool XlsxWorkbook::inLimits(int sheet, int row, int column) const {
  return sheet >= 0 && sheet < sheetCount() && row >= 0 && row < kMaxWorkbookRows && column >= 0 &&
         column < kMaxWorkbookColumns;
}

pugi::xml_node XlsxWorkbook::findCell(int sheet, int row, int column) const {
  // The range check must precede the cast and the key. Both a position out of range and one
  // without a cell give a null handle, which tests false.
  if (!inLimits(sheet, row, column)) return {};
  const Sheet& s = sheets_[static_cast<size_t>(sheet)];
  return s.cells.value(cellKey(row, column));
}

pugi::xml_node XlsxWorkbook::createCell(int sheet, int row, int column) {
  if (pugi::xml_node c = findCell(sheet, row, column)) return c;
  if (!inLimits(sheet, row, column)) return {};
  Sheet& s = sheets_[static_cast<size_t>(sheet)];
  // A new cell keeps rows and cells in order, as the format requires.
  pugi::xml_node rowNode = s.rows.value(row);
  if (!rowNode) {
    pugi::xml_node before;
    // Finds the first row beyond the new one: with rows 1, 3 and 7 present, row 5 goes in front of
    // 7. If there is none, the row is appended.
    for (pugi::xml_node r : s.data.children("row"))
      if (r.attribute("r").as_int() - 1 > row) {
        before = r;
        break;
      }
    rowNode = before ? s.data.insert_child_before("row", before) : s.data.append_child("row");
    rowNode.append_attribute("r") = row + 1;
    s.rows.insert(row, rowNode);
  }
  pugi::xml_node before;
  for (pugi::xml_node c : rowNode.children("c")) {
    int cr = 0;
    int cc = 0;
    // Compares column numbers, because as text "AA1" would sort before "B1".
    if (parseReference(c.attribute("r").value(), &cr, &cc) && cc > column) {
      before = c;
      break;
    }
  }
  pugi::xml_node cell =
      before ? rowNode.insert_child_before("c", before) : rowNode.append_child("c");
  cell.append_attribute("r") = reference(row, column).toLatin1().constData();
  s.cells.insert(cellKey(row, column), cell);
  s.rowCount = std::max(s.rowCount, row + 1);
  s.columnCount = std::max(s.columnCount, column + 1);
  // The recorded range is widened to the new extent, always from A1: a last row of 11 and last
  // column of 27 give "A1:AB12". A sheet without the element gets none.
  if (pugi::xml_node dim = s.xml->child("worksheet").child("dimension"))
    dim.attribute("ref") = (QStringLiteral("A1:") + reference(s.rowCount - 1, s.columnCount - 1))
                               .toLatin1()
                               .constData();
  return cell;
}

int XlsxWorkbook::sharedString(const QString& text) {
  const auto it = plainStrings_.constFind(text);
  // Reusing an item keeps the table from growing with repeated texts. The caller must have checked
  // that sharedStrings_ exists.
  if (it != plainStrings_.constEnd()) return it.value();
  pugi::xml_node sst = sharedStrings_->child("sst");
  // New items go at the end, so the indexes already stored in cells stay valid.
  pugi::xml_node si = sst.append_child("si");
  setTextElement(si, text);
  const int n = static_cast<int>(stringItems_.size());
  stringItems_.push_back(si);
  plainStrings_.insert(text, n);
  if (pugi::xml_attribute unique = sst.attribute("uniqueCount")) unique = n + 1;
  stringsChanged_ = true;
  return n;
}

bool XlsxWorkbook::setCellText(int sheet, int row, int column, const QString& text) {
  // Clearing a cell that does not exist succeeds without creating a node; only a position out of
  // range is reported as false.
  if (!findCell(sheet, row, column) && text.isEmpty()) return inLimits(sheet, row, column);
  pugi::xml_node c = createCell(sheet, row, column);
  if (!c) return false;
  if (pugi::xml_node f = c.child("f")) {
    // Others' formulas read an anchor of a shared or array formula.
    const std::string_view kind = f.attribute("t").value();
    // Refused before anything is altered. A cell that merely uses a shared formula has no ref and
    // may be overwritten.
    if ((kind == "shared" && f.attribute("ref")) || kind == "array") return false;
    dropCalcChain();
  }
  if (c.attribute("t").value() == std::string_view("s") && sharedStrings_) {
    // count is the number of cell references to the table, not of distinct strings. Replacing one
    // shared string with another takes 1 off here and adds it back below.
    if (pugi::xml_attribute count = sharedStrings_->child("sst").attribute("count"))
      count = count.as_int() - 1;
    stringsChanged_ = true;
  }
  while (pugi::xml_node child = c.first_child()) c.remove_child(child);
  // The type goes with the old content, while the other attributes, such as the style, remain.
  // With empty text the cell stays as a blank one.
  c.remove_attribute("t");
  sheets_[static_cast<size_t>(sheet)].changed = true;
  if (text.isEmpty()) return true;
  // The text is stored as a string in either branch, so "12" does not become a number. Workbooks
  // without a string table get inline strings, which need no new part.
  if (sharedStrings_) {
    c.append_attribute("t") = "s";
    c.append_child("v").text() = sharedString(text);
    if (pugi::xml_attribute count = sharedStrings_->child("sst").attribute("count"))
      count = count.as_int() + 1;
    stringsChanged_ = true;
  } else {
    c.append_attribute("t") = "inlineStr";
    setTextElement(c.append_child("is"), text);
  }
  return true;
}

// Merely sets a flag that stays set; saved removes the part from its own copy.
void XlsxWorkbook::dropCalcChain() {
  // The calculation chain lists formula cells; one that names a cell without a formula makes
  // spreadsheet programs repair the file. Without the part they rebuild it.
  calcChainDropped_ = true;
}

QByteArray XlsxWorkbook::saved(QString* error) const {
  // Working on a copy leaves the object unchanged, so it can be edited further and saved again;
  // the flags are not reset, and each save includes all edits so far.
  std::vector<PackagePart> out = parts_;
  for (const Sheet& s : sheets_)
    if (s.changed && s.part >= 0) out[static_cast<size_t>(s.part)].data = serialize(*s.xml);
  if (stringsChanged_ && sharedStringsPart_ >= 0)
    out[static_cast<size_t>(sharedStringsPart_)].data = serialize(*sharedStrings_);
  if (calcChainDropped_) {
    pugi::xml_document rels;
    // Indexes found in parts_ also fit out, as both have the same order until the erase at the
    // end.
    const int relsPart = partIndex(workbookRels_);
    QString chain;
    if (parsePart(relsPart, &rels)) {
      pugi::xml_node root = rels.child("Relationships");
      for (pugi::xml_node r : root.children("Relationship"))
        if (utf8(r.attribute("Type").value()).endsWith(QLatin1String("/calcChain"))) {
          const QString rels = workbookRels_;
          // "xl/_rels/workbook.xml.rels" is cut to "xl/", the folder that the workbook's targets
          // are relative to.
          const QString base = rels.left(rels.indexOf(QLatin1String("_rels/")));
          chain = resolve(base, utf8(r.attribute("Target").value()));
          root.remove_child(r);
          // Leaving the loop at once matters, since the iterator stands on the node just removed.
          break;
        }
      out[static_cast<size_t>(relsPart)].data = serialize(rels);
    }
    pugi::xml_document types;
    const int typesPart = partIndex(contentTypes_);
    if (!chain.isEmpty() && parsePart(typesPart, &types)) {
      pugi::xml_node root = types.child("Types");
      for (pugi::xml_node o : root.children("Override"))
        if (utf8(o.attribute("PartName").value()) == QLatin1Char('/') + chain) {
          root.remove_child(o);
          break;
        }
      out[static_cast<size_t>(typesPart)].data = serialize(types);
    }
    const int chainPart = partIndex(chain);
    // Must come last: erasing shifts every later part down by one, and the indexes used above
    // would then point at the wrong parts.
    if (chainPart >= 0) out.erase(out.begin() + chainPart);
  }
  return writeZipPackage(out, error);
}

}  // namespace office
