// Saves and autosaves of a 10 000-component project killed with SIGKILL at random points: the
// file is always the old one or a whole new one, and the next save leaves no temporary behind.

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <pugixml.hpp>

#include "project/autosave.h"
#include "project/projectwriter.h"
#include "projectfixture.h"
#include "projectgenerator.h"
#include "support/files.h"
#include "support/killedwriter.h"

using namespace project;

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using testsupport::writeAll;

using SaveKillTest = testsupport::ProjectTest;

}  // namespace

TEST_F(SaveKillTest, SavesAndAutosavesKilledAnywhereLeaveTheOldOrAWholeNewFile) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("large.sdx"));
  ASSERT_TRUE(bench::writeGeneratedProject(input, 10000));
  ASSERT_TRUE(open(input));
  ASSERT_EQ(common.recordCount(), 30000);  // both twins of each component and the links
  const QString saved = dir.filePath(QStringLiteral("saved/plan.sdx"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(saved).path()));
  projectState().projectPath = saved;
  const struct {
    const char* what;
    QString file;
    std::function<bool()> write;
  } cases[] = {
      {"SaveProject", saved, [&] { return SaveProject(*frame, saved); }},
      {"autosave", autosaveWrittenFile(frame->configFolder(), saved),
       [&] { return Autosave(*frame, frame->configFolder()) == AutosaveOutcome::Saved; }},
  };
  const QByteArray old = "<?xml version=\"1.0\"?><Project/>\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeAll(c.file, old));
    const QStringList before = testsupport::folderEntries(QFileInfo(c.file).path());
    // Every save has a ProjectGUID of its own: a whole new file is one that parses, ends as a
    // project ends and holds every component and link.
    const auto whole = [&] {
      const QByteArray now = fileBytes(c.file);
      if (now == old) return true;
      pugi::xml_document doc;
      if (!now.endsWith("</Project>\r\n") ||
          !doc.load_buffer(now.constData(), static_cast<size_t>(now.size())))
        return false;
      int components = 0, links = 0;
      for (pugi::xml_node page : doc.document_element().children("Page"))
        for (pugi::xml_node component : page.children("Component"))
          components += !component.empty();
      for (pugi::xml_node link : doc.document_element().children("ConnectionLink"))
        links += !link.empty();
      return components == 20000 && links == 10000;
    };
    // A save of this project takes about a second: a few kills in the usual run, STENDOR_KILLS
    // for the long one.
    const int kills = testsupport::killCount(3);
    const testsupport::KilledWriterRun run =
        testsupport::killWriterAtRandomPoints(c.write, whole, kills, 20261221);
    EXPECT_EQ(run.kills, kills);
    EXPECT_EQ(run.torn, 0) << "of " << run.kills;
    // The next save removes the temporaries of the killed ones.
    ASSERT_TRUE(c.write());
    EXPECT_TRUE(whole());
    EXPECT_EQ(testsupport::folderEntries(QFileInfo(c.file).path()), before);
    std::printf("[ figures  ] %s: %d kills, one save %lld ms\n", c.what, run.kills,
                static_cast<long long>(run.writeUs / 1000));
  }
}
