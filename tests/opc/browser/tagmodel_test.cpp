// The tag tree: a node shows "…" while it is browsed, its children replace it (branches, then
// leaves, as browsing gave them), and a tag's item ID is its path below the root whatever the
// server calls the node.

#include <gtest/gtest.h>

#include "opc/browser/tagmodel.h"

namespace opc::browser {
namespace {

BrowsedChild child(const char* name, std::uint16_t ns, TagKind kind, bool expandable) {
  BrowsedChild c;
  c.text = QString::fromLatin1(name);
  c.pathElement = pathElement({ns, name});
  c.node = ua::NodeId::stringId(ns, QByteArray("opaque.") + name);  // not the path
  c.kind = kind;
  c.expandable = expandable;
  return c;
}

// Browses `at` and answers with one child; returns the child.
QModelIndex browseOne(TagModel& model, const QModelIndex& at, BrowsedChild c) {
  const int node = model.beginBrowse(at);
  EXPECT_NE(node, 0);
  EXPECT_EQ(model.rowCount(at), 1);
  EXPECT_EQ(model.index(0, 0, at).data().toString(), QString::fromUtf16(TagModel::kPendingText));
  EXPECT_EQ(model.beginBrowse(at), 0) << "browsed once";
  std::vector<BrowsedChild> children;
  children.push_back(std::move(c));
  model.finishBrowse(node, std::move(children));
  EXPECT_EQ(model.rowCount(at), 1);
  return model.index(0, 0, at);
}

TEST(TagModel, ThreeLevelsDeepJoinTheirPathElements) {
  TagModel model;
  const QModelIndex root = model.addRoot(QStringLiteral("plc:4840"), QStringLiteral("urn:a"), 7);
  EXPECT_EQ(root.data().toString(), QStringLiteral("urn:a (plc:4840)"));
  EXPECT_EQ(model.kind(root), TagKind::Server);
  const QModelIndex line = browseOne(model, root, child("Line", 2, TagKind::Branch, true));
  // A tag with children of its own: the tag icon, and it still expands.
  const QModelIndex pump = browseOne(model, line, child("Pump", 2, TagKind::Tag, true));
  const QModelIndex speed = browseOne(model, pump, child("Speed", 2, TagKind::Tag, false));
  EXPECT_EQ(model.itemIdOf(speed), QStringLiteral("2:Line/2:Pump/2:Speed"));
  EXPECT_EQ(model.itemIdOf(pump), QStringLiteral("2:Line/2:Pump"));
  EXPECT_EQ(model.kind(pump), TagKind::Tag);
  EXPECT_FALSE(model.hasChildren(speed));
  // Every node carries its root's binding.
  EXPECT_EQ(model.connectionOf(speed), 7);
  EXPECT_EQ(model.hostOf(speed), QStringLiteral("plc:4840"));
  EXPECT_EQ(model.progIdOf(speed), QStringLiteral("urn:a"));

  // Namespace 0 names go bare; a name no browse path can carry gives the node's id instead.
  EXPECT_EQ(pathElement({0, "Server"}), QStringLiteral("Server"));
  EXPECT_EQ(pathElement({0, "a:b"}), QStringLiteral("0:a:b"));
  EXPECT_EQ(itemPath({QStringLiteral("1:a/b")}, ua::NodeId::numericId(1, 5)),
            QStringLiteral("ns=1;i=5"));
}

TEST(TagModel, AnswersForGoneNodesAreDroppedAndEmptyAnswersLoseTheExpander) {
  TagModel model;
  const QModelIndex first = model.addRoot(QStringLiteral("h"), QStringLiteral("a"), 1);
  const int node = model.beginBrowse(first);
  model.addRoot(QStringLiteral("h"), QStringLiteral("b"), 2);
  model.removeRoot(model.index(0, 0));
  std::vector<BrowsedChild> late;
  late.push_back(child("X", 1, TagKind::Tag, false));
  model.finishBrowse(node, std::move(late));  // the root is gone: nothing happens
  ASSERT_EQ(model.rowCount(), 1);
  const QModelIndex second = model.index(0, 0);
  EXPECT_EQ(model.connectionOf(second), 2);
  EXPECT_EQ(model.rowCount(second), 0);

  model.finishBrowse(model.beginBrowse(second), {});
  EXPECT_FALSE(model.hasChildren(second));
}

}  // namespace
}  // namespace opc::browser
