#pragma once
// A library of three registered types in two groups, loaded from a folder of the test's own, and
// one page frame, for the library and project panes.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "platform/stendorhome.h"
#include "project/library.h"
#include "project/session.h"
#include "support/testmodules.h"
#include "views/childframe.h"

namespace testsupport {

class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerTestModules());
    const QString folder = platform::workingFolder() + QStringLiteral("panes/");
    QDir().mkpath(folder);
    QFile ignore(folder + QStringLiteral("_IgnoreInfo.inf"));
    ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
    QFile f(folder + QStringLiteral("_LibInfo.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<Library>
      <Page root="Ввод"><Component name="Задатчик" ProgID="QOV.Selector.1"><Property inOperate="True" InDesign="True"/></Component></Page>
      <Page root="Вывод"><Component name="Индикатор" ProgID="QOV.Indicator.1"><Property inOperate="True" InDesign="True"/></Component>
        <Component name="Тестовый блок" ProgID="QOV.TestBlock.1"><Property InDesign="True" help="Помощь"/></Component></Page>
    </Library>)");
    f.close();
    project::library().load(folder, {});
    ASSERT_EQ(project::library().count(), 3);
  }
  void TearDown() override {
    session.common().clear();
    frame.reset();
  }

  // The texts of every node of a tree widget, depth first, children indented by one blank.
  static QStringList texts(const QTreeWidget& tree) {
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      out << QString(depth, u' ') + item->text(0);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return out;
  }
  static QTreeWidgetItem* find(const QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.value(0);
  }

  project::Session session;  // handed to the frame and the panes
  std::unique_ptr<views::CChildFrame> frame = std::make_unique<views::CChildFrame>(session);
};

}  // namespace testsupport
