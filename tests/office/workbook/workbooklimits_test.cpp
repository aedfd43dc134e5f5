// Workbooks a stranger supplies: what is not a regular file fails at once (a FIFO would block the
// open, /dev/zero never ends), and a small package whose XML would grow a huge tree (a shared
// string table of forty million empty items) is refused without holding it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "office/workbook/workbook.h"
#include "office/workbook/zippackage.h"

namespace office {
namespace {

// The process's resident memory in KiB: "VmRSS" now, "VmHWM" the peak since resetPeak().
qint64 statusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field) + 1).trimmed().split(' ')[0].toLongLong();
  return -1;
}

bool resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A one-sheet package whose shared string table holds `items` empty items.
QByteArray sharedStringBomb(qsizetype items) {
  const auto part = [](const char* name, QByteArray data) {
    return PackagePart{QString::fromLatin1(name), std::move(data)};
  };
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  QByteArray strings = "<sst " + ns + ">";
  strings += QByteArray("<si/>").repeated(items);
  strings += "</sst>";
  const std::vector<PackagePart> parts = {
      part("_rels/.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"r1\" Type=\"" +
               rel +
               "officeDocument\" Target=\"xl/workbook.xml\"/>"
               "</Relationships>"),
      part("xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.chopped(1) +
                                  "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"s1\"/>"
                                  "</sheets></workbook>"),
      part("xl/_rels/workbook.xml.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"s1\" Type=\"" +
               rel +
               "worksheet\" Target=\"sheet.xml\"/>"
               "<Relationship Id=\"s2\" Type=\"" +
               rel +
               "sharedStrings\" Target=\"strings.xml\"/>"
               "</Relationships>"),
      part("xl/sheet.xml", "<worksheet " + ns +
                               "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                               "</sheetData></worksheet>"),
      part("xl/strings.xml", strings),
  };
  QString error;
  const QByteArray zipped = writeZipPackage(parts, &error);
  EXPECT_FALSE(zipped.isEmpty()) << error.toStdString();
  return zipped;
}

TEST(WorkbookLimits, WhatIsNoRegularFileFailsAtOnce) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("template.xls"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& file : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(Workbook::open(file, &error)) << file.toStdString();
    EXPECT_FALSE(error.isEmpty()) << file.toStdString();
    EXPECT_LT(clock.elapsed(), 5000) << file.toStdString();
  }
}

TEST(WorkbookLimits, ASharedStringBombIsRefusedWithinBoundedMemory) {
  // 40 million "<si/>": 200 MB of XML, zipped to a few hundred KB; as a tree over 3 GB.
  QByteArray bomb = sharedStringBomb(40'000'000);
  ASSERT_LT(bomb.size(), 1 << 20);
  const bool measured = resetPeak();
  const qint64 before = statusKiB("VmRSS:");
  QString error;
  EXPECT_FALSE(Workbook::fromBytes(bomb, &error));
  EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
  if (!measured) GTEST_SKIP() << "the peak memory cannot be reset here";
  // The unpacked strings are held once; no tree is built for them.
  EXPECT_LT(statusKiB("VmHWM:") - before, 600 * 1024);
}

TEST(WorkbookLimits, ASharedStringTableOfUsualSizeStillLoads) {
  QString error;
  auto book = Workbook::fromBytes(sharedStringBomb(100'000), &error);
  ASSERT_TRUE(book) << error.toStdString();
  EXPECT_EQ(book->sheetCount(), 1);
  EXPECT_EQ(book->cellText(0, 0, 0), QString());  // item 0 is empty
}

}  // namespace
}  // namespace office
