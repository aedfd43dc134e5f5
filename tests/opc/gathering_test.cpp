// The OPC configuration as gathered from the components: the list-splitting rule, the sources of
// one component, and the table entries several components share.

#include <gtest/gtest.h>

#include "opc/gathering.h"

namespace opc {
namespace {

TEST(OpcGathering, SplitsSourceListsWithoutATrailingEmptyEntry) {
  struct Case {
    const char* text;
    QStringList expected;
  };
  const Case cases[] = {
      {"a", {"a"}},
      {"a;b", {"a", "b"}},
      {"a;b;", {"a", "b"}},      // a trailing ';' adds nothing
      {"a;;b", {"a", "", "b"}},  // adjacent separators give an empty entry
      {"a;;", {"a", ""}},
      {"", {""}},
      // A NodeId text keeps its own ';'.
      {"ns=1;s=Device1.T;ns=2;i=85;", {"ns=1;s=Device1.T", "ns=2;i=85"}},
      {"1:Device1/1:T;nsu=urn:x;s=Y", {"1:Device1/1:T", "nsu=urn:x;s=Y"}},
      {"ns=1;;s=A", {"ns=1", "", "s=A"}},  // separated by an empty entry: no NodeId
  };
  for (const Case& c : cases) EXPECT_EQ(splitSourceList(c.text), c.expected) << c.text;
}

TEST(OpcGathering, AComponentsSourcesTakeTheFirstEntryOfShorterLists) {
  struct Case {
    const char *hosts, *servers, *items;
    std::vector<std::vector<QString>> expected;  // host, server, item per source
  };
  const Case cases[] = {
      {"A", "S", "T", {{"A", "S", "T"}}},
      {"A;B", "S", "T", {{"A", "S", "T"}, {"B", "S", "T"}}},
      {"A;B", "S1;S2", "T;", {{"A", "S1", "T"}, {"B", "S2", "T"}}},
      // Lists of different lengths, none the longest: their first entries.
      {"A;B;C", "S1;S2", "T", {{"A", "S1", "T"}, {"B", "S1", "T"}, {"C", "S1", "T"}}},
      {"A", "S", "", {}},  // an empty text: no source
      {"", "S", "T", {}},
  };
  for (const Case& c : cases) {
    const auto sources = componentSources({1, c.hosts, c.servers, c.items, false});
    std::vector<std::vector<QString>> got;
    for (const Source& s : sources) got.push_back({s.host, s.server, s.item});
    EXPECT_EQ(got, c.expected) << c.hosts << " | " << c.servers << " | " << c.items;
  }
}

TEST(OpcGathering, SharedEntriesAreEnteredOnceAndChainEachComponentsSources) {
  HostTable table;
  gatherSources(table, {{11, "A;B", "S", "T", false},  // two sources: (A,S,T), (B,S,T)
                        {12, "A", "S", "T;U", true},   // (A,S,T) shared, then (A,S,U)
                        {13, "", "S", "T", false}});   // skipped
  ASSERT_EQ(table.hosts().size(), 2u);
  EXPECT_EQ(table.hosts()[0]->name, "A");
  ASSERT_EQ(table.hosts()[0]->servers.size(), 1u);
  ASSERT_EQ(table.hosts()[0]->servers[0]->items.size(), 2u);

  const OpcItem* t = table.item(table.find("A", "S", "T"));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->owners.size(), 2u);  // both components receive it
  EXPECT_EQ(t->owners[0].component, 11u);
  EXPECT_FALSE(t->owners[0].previous.valid());
  EXPECT_FALSE(t->owners[0].lastSource);
  EXPECT_EQ(t->owners[1].component, 12u);
  EXPECT_FALSE(t->owners[1].lastSource);
  EXPECT_TRUE(t->output);  // the second component writes it

  const OpcItem* b = table.item(table.find("B", "S", "T"));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->owners.size(), 1u);
  EXPECT_EQ(b->owners[0].previous, table.find("A", "S", "T"));
  EXPECT_TRUE(b->owners[0].lastSource);
  EXPECT_FALSE(b->output);

  const OpcItem* u = table.item(table.find("A", "S", "U"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->owners[0].previous, table.find("A", "S", "T"));
  EXPECT_TRUE(u->owners[0].lastSource);
  EXPECT_EQ(u->quality, kQualityUncertain);
  EXPECT_TRUE(u->value.isEmpty());

  // Gathering again starts from an empty table.
  gatherSources(table, {});
  EXPECT_TRUE(table.hosts().empty());
}

}  // namespace
}  // namespace opc
