// The editor serves the running project to browsers when the ribbon's command (the profile's
// "bWebServe") says so, on the profile's "WebServePort":
// from the run's start to its stop; an address it cannot have is one journal line, and the run
// goes on without it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>

#include "app/mainframe.h"
#include "automation/classregistry.h"
#include "httpclient.h"
#include "platform/commandids.h"
#include "platform/profile.h"
#include "platform/stendorhome.h"
#include "project/session.h"
#include "support/testmodules.h"

using namespace webtest;

namespace {

const QString kSettings = QString::fromLatin1(platform::profile::kSettingsSection);

class EditorServingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    QDir().mkpath(platform::workingFolder());
  }
  void TearDown() override {
    platform::profile::removeEntry(kSettings, QStringLiteral("WebServePort"));
    platform::profile::removeEntry(kSettings, QStringLiteral("bWebServe"));
  }
  // A port free a moment ago.
  static quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
  }
  project::ScopedSession session;
};

// As the editor opens a file: the document's open request.
void openFixture(app::CMainFrame& frame,
                 const QString& file = QStringLiteral(STENDOR_SOURCE_DIR
                                                      "/tests/web/data/webview.sdx")) {
  frame.openDocument(file);
  ASSERT_TRUE(pumpUntil([&] { return !frame.session().pages().empty(); }));
  QCoreApplication::processEvents();
}

bool journalHas(const app::Host& host, const QString& text) {
  const auto& entries = host.journalEntries();
  return std::any_of(entries.begin(), entries.end(),
                     [&](const auto& e) { return e.text.contains(text); });
}

}  // namespace

TEST_F(EditorServingTest, TheEditorServesFromTheRunsStartToItsStop) {
  const quint16 port = freePort();
  platform::profile::writeInt(kSettings, QStringLiteral("WebServePort"), port);
  app::CMainFrame frame;
  ASSERT_TRUE(frame.create());
  // The ribbon's command turns it on, as a person would.
  EXPECT_FALSE(frame.commands().isChecked(platform::kCmdWebServe));
  ASSERT_TRUE(frame.commands().execute(platform::kCmdWebServe));
  EXPECT_TRUE(frame.commands().isChecked(platform::kCmdWebServe));
  openFixture(frame);
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port), 300).status, 0);  // not yet
  frame.runCommand();
  const HttpAnswer a = exchange(port, request("GET", "/api/pages", port));
  EXPECT_EQ(a.status, 200);
  EXPECT_TRUE(a.body.contains("\"project\":\"webview\""));
  EXPECT_TRUE(journalHas(
      frame, QStringLiteral("Операторский веб-интерфейс: http://127.0.0.1:%1/").arg(port)));
  frame.runCommand();
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port), 300).status, 0);
  // And off again: the next run serves nothing.
  ASSERT_TRUE(frame.commands().execute(platform::kCmdWebServe));
  frame.runCommand();
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port), 300).status, 0);
  frame.runCommand();
  frame.discardProject();
}

TEST_F(EditorServingTest, AnAddressInUseIsOneJournalLineAndTheRunGoesOn) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
  platform::profile::writeInt(kSettings, QStringLiteral("WebServePort"), taken.serverPort());
  platform::profile::writeInt(kSettings, QStringLiteral("bWebServe"), 1);
  app::CMainFrame frame;
  ASSERT_TRUE(frame.create());
  openFixture(frame);
  frame.runCommand();
  EXPECT_TRUE(frame.isRunning());
  EXPECT_TRUE(journalHas(frame, QStringLiteral("Операторский веб-интерфейс не запущен: 127.0.0.1 "
                                               "порт %1")
                                    .arg(taken.serverPort())));
  frame.runCommand();
  frame.discardProject();
}

TEST_F(EditorServingTest, WithoutTheSettingTheEditorServesNothing) {
  platform::profile::writeInt(kSettings, QStringLiteral("WebServePort"), freePort());
  app::CMainFrame frame;
  ASSERT_TRUE(frame.create());
  openFixture(frame);
  frame.runCommand();
  EXPECT_FALSE(journalHas(frame, QStringLiteral("веб-интерфейс")));
  frame.runCommand();
  frame.discardProject();
}

// What the components send as they start reaches the browsers too: the view wants the reports
// of its faces before they start. The fixture with no watch at all: the indicator that shows the
// text input's text holds it from the start.
TEST_F(EditorServingTest, WhatTheComponentsSendAtTheirStartIsServed) {
  QFile fixture(QStringLiteral(STENDOR_SOURCE_DIR "/tests/web/data/webview.sdx"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  QByteArray text = fixture.readAll();
  text.replace("IsDebug=\"True\"", "IsDebug=\"False\"");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("webview.sdx"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  const quint16 port = freePort();
  platform::profile::writeInt(kSettings, QStringLiteral("WebServePort"), port);
  platform::profile::writeInt(kSettings, QStringLiteral("bWebServe"), 1);
  app::CMainFrame frame;
  ASSERT_TRUE(frame.create());
  openFixture(frame, file);
  frame.runCommand();
  QCoreApplication::processEvents();
  const HttpAnswer a = exchange(port, request("GET", "/api/pages", port));
  ASSERT_EQ(a.status, 200);
  QJsonValue shown;
  for (const QJsonValue& c :
       QJsonDocument::fromJson(a.body).object()[u"pages"][0][u"components"].toArray())
    if (c[u"caption"].toString() == QStringLiteral("Индикатор_3")) shown = c[u"values"][u"1"];
  EXPECT_EQ(shown.toString(), QStringLiteral("Партия 7"));
  frame.runCommand();
  frame.discardProject();
}
