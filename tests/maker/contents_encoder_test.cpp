// The contents tree as flat entries and prefix-coded names.
#include <gtest/gtest.h>

#include "maker/contents_encoder.h"
#include "maker/prefix_name_encoder.h"
#include "tests/maker/maker_test_util.h"

namespace quorvel::testing {
namespace {

using maker::ContentsNode;
using maker::FlatEntry;

std::vector<uint8_t> Flags(const std::vector<FlatEntry>& entries) {
  std::vector<uint8_t> flags;
  for (const FlatEntry& e : entries) flags.push_back(e.flags);
  return flags;
}

// B -> [S -> [C1], C2]: the last child of each section closes it.
TEST(FlattenContents, LastChildrenCloseTheirSections) {
  const std::vector<ContentsNode> tree = {ContentsNode::Section(
      "B", {ContentsNode::Section("S", {ContentsNode::Chapter(0, "C1")}), ContentsNode::Chapter(1, "C2")})};
  EXPECT_EQ(Flags(maker::FlattenContents(tree, 1)), (std::vector<uint8_t>{0x40, 0x80, 0x01, 0x01}));
}

// A section that is its parent's last child closes the parent too; top-level
// chapters after a book stay top-level.
TEST(FlattenContents, NestedLastSectionsAndTopLevelChapters) {
  const std::vector<ContentsNode> tree = {
      ContentsNode::Chapter(0, "Before"),
      ContentsNode::Section(
          "B", {ContentsNode::Chapter(1, "C1"),
                ContentsNode::Section("S", {ContentsNode::Section("T", {ContentsNode::Chapter(2, "Deep")})})}),
      ContentsNode::Chapter(3, "After")};
  EXPECT_EQ(Flags(maker::FlattenContents(tree, 2)), (std::vector<uint8_t>{0x00, 0x40, 0x00, 0x81, 0x81, 0x01, 0x00}));
  // The reader's rules give the tree back in every format that numbers
  // chapters itself.
  for (int format = 1; format <= 4; ++format) {
    EXPECT_EQ(maker::RebuildContents(maker::FlattenContents(tree, format), format), tree) << format;
  }
}

// An empty section as the very last item needs nothing closed after it.
TEST(FlattenContents, TrailingEmptySectionIsFine) {
  const std::vector<ContentsNode> tree = {ContentsNode::Section(
      "B", {ContentsNode::Chapter(0, "One"), ContentsNode::Section("Later")})};
  for (int format = 0; format <= 4; ++format) EXPECT_NO_THROW(maker::FlattenContents(tree, format)) << format;
}

// Format 0 numbers chapters itself and closes sections to the first book.
TEST(FlattenContents, Format0SectionsInsideTheFirstBook) {
  const std::vector<ContentsNode> tree = {
      ContentsNode::Section("Book", {ContentsNode::Section("S1", {ContentsNode::Chapter(0, "A")}),
                                     ContentsNode::Chapter(1, "B"),
                                     ContentsNode::Section("S2", {ContentsNode::Chapter(2, "C")})}),
      ContentsNode::Section("Appendix", {ContentsNode::Chapter(3, "D")})};
  maker::TitleDescription d;
  d.name = "Zero";
  d.format = 0;
  d.contents = tree;
  d.chapters = {"a", "b", "c", "d"};
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  EXPECT_EQ(ToNodes(made.title->GetContents()), tree);
}

TEST(PrefixNameEncoder, SharesPrefixesOfTwoBytesOrMore) {
  struct Case {
    const char* name;
    bool full;
    std::string stored;
  } cases[] = {
      {"Cassis", false, std::string("Cassis") + '\0'},
      {"Cassette", false, std::string("\x04" "ette") + '\0'},
      {"Cassette", false, std::string("\x08") + '\0'},  // the whole name
      {"Cxy", false, std::string("Cxy") + '\0'},        // one shared byte is not worth a code
      {"Cabin", true, std::string("Cabin") + '\0'},     // asked for in full
      {"Cabinet maker of the first order, of long ago, 123", false,
       std::string("\x05" "et maker of the first order, of long ago, 123") + '\0'},
      {"Cabinet maker of the first order, of long ago, 124", false,
       std::string("\x1F" "r, of long ago, 124") + '\0'},  // at most 31 bytes are shared
  };
  maker::PrefixNameEncoder encoder;
  for (const Case& c : cases) {
    const maker::Bytes stored = encoder.Encode(c.name, c.full);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), c.stored) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
