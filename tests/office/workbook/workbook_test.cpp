// The workbook kit on the same workbook written by LibreOffice as .xls and as .xlsx: what it
// reads, and what another reader finds after our changes and a save.

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>

#include "office/workbook/independentreader.h"
#include "office/workbook/workbook.h"
#include "support/liveskip.h"

namespace office {
namespace {

// The folder comes from a macro that must expand to a string literal, because QStringLiteral
// builds its data at compile time. A build without the definition stops here instead of looking in
// a wrong place at run time.
QString fixture(const QString& name) {
  return QStringLiteral(STENDOR_OFFICE_FIXTURES) + QLatin1Char('/') + name;
}

// GoogleTest runs the test bodies once per file name listed in the instantiation below, with a new
// fixture object for each run. A save therefore lands in a fresh folder and cannot be mistaken for
// the result of another test or format.
class WorkbookFormats : public ::testing::TestWithParam<const char*> {
 protected:
  QString path() const { return fixture(QString::fromLatin1(GetParam())); }
  // The copy takes the suffix of its source: "report.xlsx" gives "saved.xlsx", since section('.',
  // -1) is the part after the last dot.
  QString savedPath() const {
    return dir_.filePath(QStringLiteral("saved.") +
                         QString::fromLatin1(GetParam()).section('.', -1));
  }
  // A failed open is recorded here with its reason, but null is still returned, because a fatal
  // assertion needs a void function. The caller has to stop on null itself.
  std::unique_ptr<Workbook> openFixture() const {
    QString error;
    auto book = Workbook::open(path(), &error);
    EXPECT_TRUE(book) << error.toStdString();
    return book;
  }
  // All cells as another reader sees them: sheet → "row,column" → [value, format].
  QJsonObject readBack(const QString& file) const {
    QJsonObject result;
    QString why;
    // An empty result has two meanings. A reader that is not available returns it silently, and
    // the caller decides what to do. A reader that refuses the file also adds a failure, so a file
    // we wrote badly cannot pass as a missing tool.
    switch (testing::readIndependently(file, &result, &why)) {
      case testing::ReadBack::Read:
        break;
      case testing::ReadBack::Unavailable:
        return {};
      case testing::ReadBack::Refused:
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    return result;
  }
  QTemporaryDir dir_;
};

// Sheet, row and column count from zero, and the text is UTF-8.
struct Expected {
  int sheet, row, column;
  CellType type;
  const char* text;
};

TEST_P(WorkbookFormats, ReadsSheetsAndCellsAsWritten) {
  auto book = openFixture();
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheetCount(), 3);
  const char* names[] = {"First", "Second", "Third"};
  // These are counts, one more than the last used index: 300 rows on the second sheet go with the
  // cell checked at row 299 below.
  const int rows[] = {4, 300, 1};
  const int columns[] = {4, 3, 2};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(book->sheetName(s), QString::fromLatin1(names[s]));
    EXPECT_EQ(book->usedRows(s), rows[s]) << names[s];
    EXPECT_EQ(book->usedColumns(s), columns[s]) << names[s];
  }
  // A formula is compared by its result, not its expression. Cell 9,9 lies outside the 4 by 4 used
  // area of the first sheet and has to read as empty rather than fail.
  const Expected cells[] = {
      {0, 0, 0, CellType::Text8, "Title"},
      {0, 0, 1, CellType::Empty, ""},  // covered by the merge
      {0, 0, 3, CellType::Text8, "&NAME&"},
      {0, 1, 1, CellType::Integer, "42"},
      {0, 1, 2, CellType::Real, "2.5"},
      {0, 2, 1, CellType::Formula, "44.5"},
      {0, 2, 2, CellType::WideText, "Привет мир"},
      {0, 3, 0, CellType::Empty, ""},
      {0, 3, 2, CellType::Integer, "-7"},
      {0, 3, 3, CellType::Integer, "123456789"},
      {0, 9, 9, CellType::Empty, ""},
      {1, 299, 0, CellType::Text8,
       "Row 299 text string number 299 with some padding to fill the table"},
      {1, 290, 2, CellType::Text8, "&M290&"},
      {2, 0, 1, CellType::Formula, "44850"},
  };
  for (const Expected& e : cells) {
    // Adds the coordinates to a failure message; without them a mismatch in the loop would not
    // tell which cell it was.
    SCOPED_TRACE(::testing::Message() << e.sheet << ":" << e.row << "," << e.column);
    EXPECT_EQ(book->cellType(e.sheet, e.row, e.column), e.type);
    EXPECT_EQ(book->cellText(e.sheet, e.row, e.column), QString::fromUtf8(e.text));
  }
}

TEST_P(WorkbookFormats, ASaveChangesOnlyTheChangedCells) {
  const QString before = QString::fromLatin1(GetParam());
  struct Change {
    int sheet, row, column;
    const char* text;
  };
  // A cell may appear here once, since each entry is later expected as the final text. The rows
  // aim at the 32-row blocks of .xls: row 310 shares block 288 to 319 with the last original row
  // 299, while 400 and 401 fall into 384 to 415, where the sheet had no rows.
  const Change changes[] = {
      {0, 0, 3, "Иванов И. И."},  // marker in a shared string
      {0, 2, 3, "12.5 kg"},
      {0, 3, 1, ""},          // emptied
      {0, 1, 4, "new cell"},  // beside the row's cells
      {1, 10, 2, "value {10} \\ & \"quoted\""},
      {1, 290, 2, "late in the string table"},
      {2, 0, 1, "formula replaced"},
      {0, 6, 1, "a new row"},  // in the block of the rows above
      {0, 6, 0, "left of it"},
      {1, 310, 2, "after the last row"},
      {1, 400, 0, "in a block of its own"},
      {1, 401, 3, "beside it"},
  };
  {
    // The inner scope destroys the changed book before the checks, so what they see comes from the
    // saved file and not from memory.
    auto book = openFixture();
    ASSERT_TRUE(book);
    for (const Change& c : changes)
      ASSERT_TRUE(book->setCellText(c.sheet, c.row, c.column, QString::fromUtf8(c.text)));
    QString error;
    ASSERT_TRUE(book->save(savedPath(), &error)) << error.toStdString();
  }
  auto original = openFixture();
  QString error;
  auto saved = Workbook::open(savedPath(), &error);
  ASSERT_TRUE(saved) << error.toStdString();
  ASSERT_EQ(saved->sheetCount(), original->sheetCount());
  // Returns null for a cell that was not changed; the comparison below skips the others.
  auto changed = [&](int s, int r, int c) -> const Change* {
    for (const Change& ch : changes)
      if (ch.sheet == s && ch.row == r && ch.column == c) return &ch;
    return nullptr;
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(::testing::Message() << ch.sheet << ":" << ch.row << "," << ch.column);
    const QString text = QString::fromUtf8(ch.text);
    EXPECT_EQ(saved->cellText(ch.sheet, ch.row, ch.column), text);
    const CellType type = saved->cellType(ch.sheet, ch.row, ch.column);
    if (text.isEmpty())
      EXPECT_EQ(type, CellType::Empty);
    else  // how the file stores a text decides between 8-bit and wide
      EXPECT_TRUE(type == CellType::Text8 || type == CellType::WideText);
  }
  // The lowest change on this sheet is at row index 401, which makes 402 used rows.
  EXPECT_EQ(saved->usedRows(1), 402);
  for (int s = 0; s < original->sheetCount(); ++s) {
    EXPECT_EQ(saved->sheetName(s), original->sheetName(s));
    // One column beyond the used width is compared too. The first sheet has 4 columns, so column 4
    // must still be empty except at row 1, where a change put text. Rows added below the original
    // area are left to the independent reader.
    for (int r = 0; r < original->usedRows(s); ++r)
      for (int c = 0; c < original->usedColumns(s) + 1; ++c) {
        SCOPED_TRACE(::testing::Message() << s << ":" << r << "," << c);
        if (changed(s, r, c)) {
          continue;
        } else {
          EXPECT_EQ(saved->cellType(s, r, c), original->cellType(s, r, c));
          EXPECT_EQ(saved->cellText(s, r, c), original->cellText(s, r, c));
        }
      }
  }

  // Another reader sees the same cells, formats and merges, except exactly the changed cells.
  const QJsonObject was = readBack(path());
  const QJsonObject now = readBack(savedPath());
  // The checks with our own reader stand before this point, so they run even where no other reader
  // is installed.
  REQUIRE_LIVE(!was.isEmpty() && !now.isEmpty(),
               "an independent reader (scripts/install-deps installs it)");
  const QJsonArray wasSheets = was["sheets"].toArray();
  const QJsonArray nowSheets = now["sheets"].toArray();
  ASSERT_EQ(nowSheets.size(), wasSheets.size());
  for (qsizetype s = 0; s < wasSheets.size(); ++s) {
    const QJsonObject a = wasSheets[s].toObject();
    const QJsonObject b = nowSheets[s].toObject();
    EXPECT_EQ(b["name"], a["name"]);
    EXPECT_EQ(b["merged"], a["merged"]);
    // An entry is an array of row, column, value and format. Keying by "row,column" makes the
    // comparison independent of the order in which the reader lists the cells.
    QMap<QString, QJsonArray> cellsWas;
    QMap<QString, QJsonArray> cellsNow;
    for (const auto& v : a["cells"].toArray())
      cellsWas.insert(QStringLiteral("%1,%2").arg(v[0].toInt()).arg(v[1].toInt()), v.toArray());
    for (const auto& v : b["cells"].toArray())
      cellsNow.insert(QStringLiteral("%1,%2").arg(v[0].toInt()).arg(v[1].toInt()), v.toArray());
    for (const Change& ch : changes) {
      if (ch.sheet != s) continue;
      const QString key = QStringLiteral("%1,%2").arg(ch.row).arg(ch.column);
      // An emptied cell must be gone from the listing, not present with an empty text.
      if (*ch.text == '\0') {
        EXPECT_FALSE(cellsNow.contains(key)) << key.toStdString();
      } else {
        EXPECT_EQ(cellsNow.value(key).at(2).toString(), QString::fromUtf8(ch.text));
        // A changed cell keeps its format.
        if (cellsWas.contains(key)) {
          EXPECT_EQ(cellsNow.value(key).at(3), cellsWas.value(key).at(3));
        }
      }
      // Changed cells leave both maps once checked; removing a key that is absent, as for a new
      // cell in the old map, does nothing. What remains must match in full.
      cellsWas.remove(key);
      cellsNow.remove(key);
    }
    // Map equality covers keys, values and formats, so a lost cell, a stray extra one and a
    // changed format all fail here.
    EXPECT_EQ(cellsNow, cellsWas) << before.toStdString() << " sheet " << s;
  }
}

TEST_P(WorkbookFormats, ManyLongStringsSurviveTheRoundTrip) {
  // Enough text that the string table runs through many continuation records, with characters
  // of both widths.
  auto book = openFixture();
  ASSERT_TRUE(book);
  auto text = [](int r) {
    // One arg() call replaces both %1. For row 10 the 19 characters "10 Строка номер 10 " come
    // four times, followed by 10 % 7 = 3 times "x", 79 in all. The varying tail shifts where the
    // following strings begin, and the text can be computed again for the comparison.
    return QStringLiteral("%1 Строка номер %1 ").arg(r).repeated(4) + QString(r % 7, QChar('x'));
  };
  for (int r = 0; r < 300; ++r) ASSERT_TRUE(book->setCellText(1, r, 0, text(r)));
  ASSERT_TRUE(book->save(savedPath(), nullptr));
  QString error;
  auto saved = Workbook::open(savedPath(), &error);
  ASSERT_TRUE(saved) << error.toStdString();
  // A fatal check, so one wrong split in the table does not report hundreds of rows after it.
  for (int r = 0; r < 300; ++r) ASSERT_EQ(saved->cellText(1, r, 0), text(r)) << r;
  EXPECT_EQ(saved->cellText(1, 10, 2), QStringLiteral("&M10&"));

  const QJsonObject now = readBack(savedPath());
  REQUIRE_LIVE(!now.isEmpty(), "an independent reader (scripts/install-deps installs it)");
  // Counts the cells compared. Without the count, rows missing from the listing would go
  // unnoticed, as the loop visits just those that are there.
  int seen = 0;
  for (const auto& v : now["sheets"].toArray()[1].toObject()["cells"].toArray())
    if (v[1].toInt() == 0) {
      EXPECT_EQ(v[2].toString(), text(v[0].toInt()));
      ++seen;
    }
  EXPECT_EQ(seen, 300);
}

TEST_P(WorkbookFormats, RefusesWhatItCannotDoAndLeavesTheFileAlone) {
  auto book = openFixture();
  ASSERT_TRUE(book);
  EXPECT_FALSE(book->setCellText(3, 0, 0, QStringLiteral("x")));  // no such sheet
  // The limits are counts, so the limit itself is the first index out of range.
  EXPECT_FALSE(book->setCellText(0, kMaxWorkbookRows, 0, QStringLiteral("x")));
  EXPECT_FALSE(book->setCellText(0, 0, kMaxWorkbookColumns, QStringLiteral("x")));
  EXPECT_EQ(book->cellType(0, -1, 0), CellType::Empty);
  QString error;
  // Saving does not create folders: a missing parent has to give false and a reason.
  EXPECT_FALSE(book->save(dir_.filePath(QStringLiteral("missing/folder/out.bin")), &error));
  EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, WorkbookFormats,
                         ::testing::Values("report.xls", "report.xlsx"), [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in such a name, so
                           // the dot of "report.xls" has to go and "xls" is left. Names must also
                           // be unique: a second file with the same suffix would clash.
                           return QString::fromLatin1(info.param).section('.', -1).toStdString();
                         });

TEST(WorkbookOpen, FailsCleanlyOnWhatIsNoWorkbook) {
  QTemporaryDir dir;
  // The third and fourth samples put filler behind the opening bytes of a container, so looking at
  // those bytes alone is not enough to refuse them.
  const QByteArray samples[] = {
      QByteArray(),
      QByteArray("plain text, no workbook"),
      QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xFF'),
      QByteArray("PK\x03\x04", 4) + QByteArray(100, '\0'),
  };
  int n = 0;
  for (const QByteArray& bytes : samples) {
    // The increment happens here, so a failure labelled 1 below belongs to the file named 0.
    const QString file = dir.filePath(QString::number(n++));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString error;
    EXPECT_FALSE(Workbook::open(file, &error)) << n;
    EXPECT_FALSE(error.isEmpty()) << n;
  }
  EXPECT_FALSE(Workbook::open(dir.filePath(QStringLiteral("absent.xls"))));
}

TEST(WorkbookOpen, DamagedFilesFailWithTheirReason) {
  // Damaged copies of LibreOffice's files (the fuzz seeds): each fails where the damage is.
  const struct {
    const char* file;
    // A fragment of the message, found in any letter case. Rewording an error in the workbook code
    // can require a change here.
    const char* reason;
  } cases[] = {
      {"corpus-xls/seed-header-only.xls", "no sectors"},
      {"corpus-xls/seed-truncated.xls", "bad directory chain"},
      {"corpus-xls/seed-fat-loop.xls", "bad directory chain"},
      {"corpus-xls/seed-fat-count.xls", "bad FAT size"},
      {"corpus-xls/seed-record-length.xls", "runs past the Workbook stream"},
      {"corpus-xls/seed-sst-count.xls", "shared string table is damaged"},
      {"corpus-xls/seed-boundsheet.xls", "does not start at a record"},
      {"corpus-xlsx/seed-truncated.xlsx", "zip"},
      {"corpus-xlsx/seed-bad-sheet-xml.xlsx", "is damaged"},
      {"corpus-xlsx/seed-no-workbook.xlsx", "no workbook"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(Workbook::open(
        QStringLiteral(STENDOR_OFFICE_CORPORA) + QLatin1Char('/') + QLatin1String(c.file), &error))
        << c.file;
    EXPECT_TRUE(error.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
        << c.file << ": " << error.toStdString();
  }
}

}  // namespace
}  // namespace office
