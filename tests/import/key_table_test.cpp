// The key table of an imported book: one id per distinct key, found again
// after the table has grown many times over, with its own linked mark.
#include "import/key_table.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::importer {
namespace {

TEST(KeyTableTest, EachKeyHasOneIdThatStaysAsTheTableGrows) {
  KeyTable keys;
  EXPECT_EQ(keys.Find("a.xhtml"), std::nullopt) << "an empty table finds nothing";
  // Keys that share prefixes, an empty one, one that is a prefix of another.
  const std::vector<std::string> firsts = {"", "a.xhtml", "a.xhtml#v1", "a.xhtml#v10", "http://example.org/"};
  for (size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(keys.Intern(firsts[i]), i);
  for (int i = 0; i < 5000; ++i) keys.Intern("t" + std::to_string(i % 50) + ".xhtml#v" + std::to_string(i));
  ASSERT_EQ(keys.size(), firsts.size() + 5000);
  for (size_t i = 0; i < firsts.size(); ++i) {
    EXPECT_EQ(keys.Intern(firsts[i]), i) << "interned again: " << firsts[i];
    EXPECT_EQ(keys.Find(firsts[i]), i);
    EXPECT_EQ(keys[static_cast<uint32_t>(i)], firsts[i]);
  }
  const uint32_t id = *keys.Find("t7.xhtml#v4957");
  EXPECT_EQ(keys[id], "t7.xhtml#v4957");
  EXPECT_EQ(keys.Find("t7.xhtml#v495"), std::nullopt);
  EXPECT_EQ(keys.Find("a.xhtml#v"), std::nullopt);
  EXPECT_EQ(keys.size(), firsts.size() + 5000) << "finding adds nothing";

  keys.MarkLinked(id);
  EXPECT_TRUE(keys.Linked(id));
  EXPECT_FALSE(keys.Linked(id - 1));
  EXPECT_FALSE(keys.Linked(*keys.Find("a.xhtml#v1")));
}

}  // namespace
}  // namespace quorvel::importer
