// Hostile project files through `stendor --headless --dump`: every one ends with the model and
// the loader's messages, or, when it cannot load, with one line saying why and exit code 1,
// within 2 GiB of address space and a time limit, never with a crash; and no project file can
// make the class registry load a module from a path it names.

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "project/geometrylimits.h"
#include "support/programrun.h"
#include "support/testmodules.h"

namespace {

constexpr int kTimeLimitMs = 120000;
// 2 × 2^30 = 2147483648 bytes. The unsigned long long literal is needed because the value does not
// fit a 32-bit int.
constexpr unsigned long long kAddressSpaceLimit = 2ULL << 30;
const QByteArray kTestBlock =
    "ProgID=\"QOV.TestBlock.1\" CLSID=\"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}\"";
const QByteArray kMarkerModule = STENDOR_MARKER_MODULE;

// The prologue goes between the XML declaration and the root element, the place where a document
// type declaration has to stand.
QByteArray projectFile(const QByteArray& page, const QByteArray& prologue = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + prologue +
         "<Project ProjectXMLVersion=\"1.1\"><Page name=\"P\">" + page + "</Page></Project>\r\n";
}

// A design-view component with GUID {A…0n} and the given attributes.
QByteArray component(int n, const QByteArray& attributes, const QByteArray& inside = {}) {
  // The number is padded to the twelve digits of a GUID's last group, so component 1 ends in
  // 000000000001. Different numbers keep the GUIDs in one file distinct.
  const QByteArray element = "<Component GUID=\"{A0000000-0000-0000-0000-" +
                             QByteArray::number(n).rightJustified(12, '0') +
                             "}\" IsOperatorView=\"False\" " + attributes;
  return inside.isEmpty() ? element + "/>" : element + '>' + inside + "</Component>";
}

QJsonArray records(const QJsonObject& dump) {
  // A missing key gives an empty array, so a dump without records fails a size check instead of
  // stopping the test program.
  return dump[QStringLiteral("records")].toArray();
}

QString journalText(const QJsonObject& dump) {
  QStringList texts;
  for (const QJsonValue& e : dump[QStringLiteral("journal")].toArray())
    texts << e.toObject()[QStringLiteral("text")].toString();
  return texts.join(u'\n');
}

// A case has either a check or a refusal. The check may stay empty only when a refusal is given,
// because dumpEach calls it unconditionally otherwise and an empty std::function throws.
struct HostileCase {
  const char* name;
  QByteArray file;
  std::function<void(const QJsonObject& dump, const QByteArray& out)> check;
  const char* refusal = nullptr;  // the file does not load: the one line on stderr says this
};

class HostileDumpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Setup and registration happen once for the suite, before any dump. The dumps run in separate
    // processes, which have to find the test class already registered.
    ASSERT_EQ(run({QStringLiteral("--setup")}).exitCode, 0);
    ASSERT_TRUE(testsupport::registerTestModules());
  }
  static testsupport::ProgramRun run(const QStringList& arguments) {
    return testsupport::runProgramWithin(QStringLiteral(STENDOR_EXECUTABLE), arguments,
                                         kTimeLimitMs, kAddressSpaceLimit);
  }
  // Takes each case through the real program: write the file, run the dump, then compare either
  // the refusal or the parsed JSON. A fatal failure here ends the loop, so later cases are not
  // run.
  void dumpEach(const std::vector<HostileCase>& cases) {
    for (const HostileCase& c : cases) {
      SCOPED_TRACE(c.name);
      const QString path = dir.filePath(QStringLiteral("hostile.sdx"));
      QFile f(path);
      // The cases share one file name, and truncating keeps the tail of a longer earlier file out
      // of a shorter one.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(c.file), c.file.size());
      // Closed before the run, so that the buffered bytes are on disk when the other process reads
      // them.
      f.close();
      const testsupport::ProgramRun r =
          run({QStringLiteral("--headless"), QStringLiteral("--dump"), path});
      if (c.refusal) {
        // The output is cut to 2000 bytes, since these inputs can produce very long messages.
        EXPECT_EQ(r.exitCode, 1) << r.err.right(2000).toStdString();
        // One newline means one line of explanation. Standard output must be empty, so a refused
        // file leaves no partial dump.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.right(2000).toStdString();
        EXPECT_TRUE(r.err.contains(c.refusal)) << r.err.right(2000).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        continue;
      }
      ASSERT_EQ(r.exitCode, 0) << r.err.right(2000).toStdString();
      QJsonParseError error;
      const QJsonObject dump = QJsonDocument::fromJson(r.out, &error).object();
      // Without this check, broken JSON would become an empty object and look like a dump with no
      // records.
      ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.left(2000).toStdString();
      c.check(dump, r.out);
      // The time is printed for information. The limit itself is applied by the run.
      std::printf("[ figures  ] %s: %lld ms\n", c.name, static_cast<long long>(r.elapsedMs));
    }
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(HostileDumpTest, HostileStructureAndValuesGiveTheLoadersMessagesWithinBounds) {
  const QByteArray deep = QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000);
  QByteArray million;
  // Placed ahead of the component, so the loader has to get through a million elements it does not
  // use before it reaches the one that counts.
  for (int i = 0; i < 1000000; ++i) million += "<Other n=\"" + QByteArray::number(i) + "\"/>";
  // Each level repeats the one below ten times, so l9 stands for 10^9 copies of a three-letter
  // word. Expanded in full that is 3 × 10^9 bytes, more than the address space allowed. The last
  // entity points to a file outside the project.
  const QByteArray laughs =
      "<!DOCTYPE Project [<!ENTITY l0 \"lol\">"
      "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
      "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
      "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
      "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
      "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
      "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
      "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
      "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">"
      "<!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">"
      "<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\r\n";
  const auto oneBlock = [](const QJsonObject& dump, const QByteArray&) {
    ASSERT_EQ(records(dump).size(), 1) << journalText(dump).toStdString();
  };
  // The NUL case passes an explicit length of 14, because a literal taken as a C string would end
  // at its embedded zero. That case and the deep nesting expect a refusal; the others must load.
  const std::vector<HostileCase> cases = {
      {"elements nested 200 000 deep in a component without a module",
       projectFile(component(1, "ProgID=\"QOV.Gone.1\"", deep)),
       {},
       "элементы вложены глубже"},
      {"a 64 MiB caption",
       projectFile(component(1, kTestBlock + " Caption=\"" + QByteArray(64 << 20, 'c') + "\"")),
       [](const QJsonObject& dump, const QByteArray&) {
         ASSERT_EQ(records(dump).size(), 1);
         // 64 << 20 is 67108864 characters: the caption has to arrive whole, not shortened.
         EXPECT_EQ(records(dump)[0].toObject()[QStringLiteral("caption")].toString().size(),
                   64 << 20);
       }},
      {"10^6 elements on a page", projectFile(million + component(1, kTestBlock)), oneBlock},
      {"invalid UTF-8 in names and values",
       projectFile(
           component(1, kTestBlock + " Caption=\"\xFF\xC0\x80\xED\xA0\x80\" \xFE\xFF=\"x\"")),
       [](const QJsonObject& dump, const QByteArray&) {
         ASSERT_EQ(records(dump).size(), 1);
         // Bytes that are not valid UTF-8 turn into U+FFFD, and the component still loads.
         EXPECT_TRUE(records(dump)[0].toObject()[QStringLiteral("caption")].toString().contains(
             QChar::ReplacementCharacter));
       }},
      {"NUL bytes in a value and between elements",
       projectFile(component(1, kTestBlock + QByteArray(" Caption=\"a\0b\"", 14)) +
                   QByteArray(16, '\0') + component(2, kTestBlock)),
       {},
       "Error parsing"},
      {"entity declarations: nested expansion and an external file",
       projectFile(component(1, kTestBlock + " Caption=\"&l9;&secret;\""), laughs),
       [](const QJsonObject& dump, const QByteArray& out) {
         // The text with which the root entry of a Unix password file usually starts. Finding it
         // would mean that the external entity had been read.
         EXPECT_FALSE(out.contains("root:x:0:0"));
         // Below 1 MiB, against some 3 GB for the full expansion. Whether the component itself
         // loads is left open, hence at most one record.
         EXPECT_LT(out.size(), 1 << 20);
         EXPECT_LE(records(dump).size(), 1);
       }},
      {"huge and negative geometry",
       projectFile(component(1, kTestBlock + " Left=\"-2147483649\" Top=\"99999999999999999999\" "
                                             "Width=\"-5\" height=\"1e308\"") +
                   component(2, kTestBlock + " Left=\"NaN\" Top=\"-0\" Width=\"2147483647\" "
                                             "height=\"-2147483648\"")),
       [](const QJsonObject& dump, const QByteArray&) {
         ASSERT_EQ(records(dump).size(), 2);
         // The inputs include values just outside the 32-bit range, a NaN and negative sizes. Both
         // components must still load, with the numbers in their rectangles bounded.
         for (const QJsonValue& r : records(dump))
           for (const QJsonValue& v : r.toObject()[QStringLiteral("rect")].toArray())
             EXPECT_LE(std::abs(v.toDouble()), 2.0 * project::kGeometryLimit);
       }},
  };
  dumpEach(cases);
}

TEST_F(HostileDumpTest, UnknownAndMalformedClassesAreJournalledAndNoNamedModuleIsLoaded) {
  // The file is not created here. Its path is handed over in the environment before the runs
  // start, and its appearance would show that the marker module was loaded.
  const QString marker = dir.filePath(QStringLiteral("loaded"));
  qputenv("STENDOR_MARKER_FILE", marker.toUtf8());
  const QByteArray longId = QByteArray(100000, '5');
  // Each component that cannot be created names its ProgID in the journal.
  const auto journalNames = [](std::vector<QByteArray> progIds) {
    // The ids are captured by value because the returned check runs long after the parameter is
    // gone.
    return [progIds](const QJsonObject& dump, const QByteArray&) {
      // A component that cannot be created may be missing from the dump or present without a live
      // control; both are accepted.
      EXPECT_TRUE(records(dump).isEmpty() ||
                  !records(dump)[0].toObject()[QStringLiteral("live")].toBool());
      // Comparing the first 60 bytes lets the journal shorten an id, which matters for the one
      // with 100 000 digits.
      for (const QByteArray& id : progIds)
        EXPECT_TRUE(journalText(dump).contains(QString::fromUtf8(id.left(60))))
            << id.left(60).toStdString() << '\n'
            << journalText(dump).left(2000).toStdString();
    };
  };
  const std::vector<HostileCase> cases = {
      {"an unregistered CLSID",
       projectFile(component(1,
                             "ProgID=\"QOV.Nothing.1\" "
                             "CLSID=\"{0BADC0DE-0000-4000-8000-00000000DEAD}\"")),
       journalNames({"QOV.Nothing.1"})},
      {"malformed CLSIDs",
       projectFile(component(1, "ProgID=\"QOV.Nothing.1\" CLSID=\"{zz}\"") +
                   component(2, "ProgID=\"QOV.Nothing.2\" CLSID=\"\"") +
                   component(3, "ProgID=\"QOV.Nothing.3\" CLSID=\"{" + longId + "}\"")),
       journalNames({"QOV.Nothing.1", "QOV.Nothing.2", "QOV.Nothing.3"})},
      {"malformed ProgIDs",
       projectFile(
           component(1,
                     "ProgID=\"CLSID\\{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}\\InprocServer32\"") +
           component(2, "ProgID=\"..\\..\\..\\QOV.TestBlock.1\"") +
           component(3, "ProgID=\"" + longId + "\"")),
       journalNames({"CLSID\\{5E1D7C3A", "..\\..\\..\\QOV", longId})},
      {"module paths in every place a class could be named",
       projectFile(component(1, "ProgID=\"" + kMarkerModule + "\" CLSID=\"" + kMarkerModule +
                                    "\" InprocServer32=\"" + kMarkerModule + "\"") +
                   component(2, "ProgID=\"" + kMarkerModule +
                                    "\" CLSID=\"{0BADC0DE-0000-4000-8000-00000000DEAD}\"") +
                   component(3, "ProgID=\"file://" + kMarkerModule + "\"")),
       journalNames({kMarkerModule, "file://" + kMarkerModule})},
      {"a registered class beside a named module loads from its registration",
       projectFile(component(1, kTestBlock + " InprocServer32=\"" + kMarkerModule + "\" Module=\"" +
                                    kMarkerModule + "\"")),
       [](const QJsonObject& dump, const QByteArray&) {
         ASSERT_EQ(records(dump).size(), 1);
         // The class is registered, so the control must come up live whatever module the
         // neighbouring attributes name.
         EXPECT_TRUE(records(dump)[0].toObject()[QStringLiteral("live")].toBool());
       }},
  };
  dumpEach(cases);
  // Checked once after the whole series, so it covers each case above.
  EXPECT_FALSE(QFile::exists(marker));
  // Keeps the variable from reaching later tests. This line runs even if dumpEach stopped early,
  // because a fatal failure there returns only from that function.
  qunsetenv("STENDOR_MARKER_FILE");
}
