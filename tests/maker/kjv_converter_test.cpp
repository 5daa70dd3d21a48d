// The King James Bible converter on a small text in the `bible` program's
// layout (made-up verses): the contents tree by testament and book, verse
// paragraphs with targets and chapter links, the Books and Words lists,
// read back with the reader; and the lines it refuses.
#include <gtest/gtest.h>

#include "maker/kjv_converter.h"
#include "maker/maker_error.h"
#include "tests/maker/maker_test_util.h"
#include "titles/decode_chapter.h"

namespace quorvel::testing {
namespace {

using maker::ContentsNode;

// The layout under test: headings stand at the margin, verses are indented, and a wrapped verse
// goes on at the margin. The doubled space before "and" must come out single, and the "\r" at the
// end must not be taken for a refused control character.
const char kText[] =
    "\n"
    "Genesis 1\n"
    "\n"
    "  1 Alpha beta gamma delta.\n"
    "  2 Second verse that wraps\n"
    "onto a second line with Delta.\n"
    "\n"
    "Genesis 2\n"
    "\n"
    "  1 Delta again  and Zeta.\n"
    "\n"
    "Matthew 1\n"
    "\n"
    "  1 The Gospel delta.\r\n";

// Flattens a list to "name -> chapter target" strings. The space before the target is always
// written, so an entry without one ends in a space, as in "Genesis -> 0 ". EXPECT is used because
// ASSERT cannot return from a function that has a value to give.
std::vector<std::string> Names(CTitle& t, const std::u16string& list) {
  std::vector<std::string> out;
  for (int64_t i = 0; i < t.GetListEntryCount(list); ++i) {
    IndexEntry e;
    EXPECT_TRUE(t.ReadIndexEntry(list, i, nullptr, true, e));
    out.push_back(platform::WideToAnsi(e.name) + " -> " + std::to_string(e.chapter) + " " +
                  platform::WideToAnsi(e.targetName));
  }
  return out;
}

// In the Words list a word gets one entry per chapter, at its first verse there: "delta" is also
// in Genesis 1:2, yet only 1:1 is listed. Sorting ignores case, which puts "Gospel" between
// "gamma" and "line".
TEST(KjvConverter, TitleFromTheText) {
  const maker::TitleDescription d = maker::ConvertKjv(kText);
  // Chapter indices run on through the whole title and do not restart with a book, so Matthew 1 is
  // 2.
  EXPECT_EQ(d.contents,
            (std::vector<ContentsNode>{ContentsNode::Section(
                "King James Bible",
                {ContentsNode::Section("Old Testament",
                                       {ContentsNode::Section("Genesis", {ContentsNode::Chapter(0, "Genesis 1"),
                                                                          ContentsNode::Chapter(1, "Genesis 2")})}),
                 ContentsNode::Section("New Testament",
                                       {ContentsNode::Section("Matthew", {ContentsNode::Chapter(2, "Matthew 1")})})})}));
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  CTitle& t = *made.title;
  EXPECT_EQ(t.GetChapterCount(), 3);
  EXPECT_NE(t.GetHeader().introTextRecord, 0);

  AnyTitleInstalled any;
  NoAnnotations none;
  // The middle chapter is decoded because it has a neighbour on both sides, so both links appear.
  std::unique_ptr<CChapterContent> c = t.DecodeChapter(1, any, none);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(t.GetChapterCaption(), u"Genesis 2");
  // Literals are split after "\x1A" where a digit follows, since a hex escape would otherwise
  // swallow it.
  EXPECT_EQ(std::string(c->TextView()),
            "\x1A" "1\x19 Delta again and Zeta.\x02\x14\x1A\x1E\xAB Genesis 1\x19   \x1A\x1EMatthew 1 \xBB\x19");
  // Link chapters count from 1, so index 1 links to 1 and 3. The last two numbers are offset and
  // length in the text above: "\xAB Genesis 1" starts at byte 29 and has 11 bytes.
  EXPECT_EQ(c->links, (std::vector<CLinkRec>{{2, "", 1, "", 29, 11}, {2, "", 3, "", 46, 11}}));
  EXPECT_EQ(c->targets, (std::vector<CTargetRec>{{0, "", "v1", 0}}));

  // A wrapped verse is one paragraph, its spaces single; the first chapter
  // links forward only.
  c = t.DecodeChapter(0, any, none);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->TextView().find("\x1A" "2\x19 Second verse that wraps onto a second line with Delta.\x02"),
            std::string::npos);
  ASSERT_EQ(c->links.size(), 1u);
  EXPECT_EQ(c->links[0].targetChapter, 2);
  EXPECT_EQ(c->targets.size(), 2u);

  // A book's entry leads to its first chapter and names no target.
  EXPECT_EQ(Names(t, u"Books"), (std::vector<std::string>{"Genesis -> 0 ", "Matthew -> 2 "}));
  // Words keep a capital only when never seen without it; common ones
  // ("again", "with", ...) are left out.
  EXPECT_EQ(Names(t, u"Words"),
            (std::vector<std::string>{
                "Alpha (Genesis 1:1) -> 0 v1", "beta (Genesis 1:1) -> 0 v1",
                "delta (Genesis 1:1) -> 0 v1", "delta (Genesis 2:1) -> 1 v1", "delta (Matthew 1:1) -> 2 v1",
                "gamma (Genesis 1:1) -> 0 v1", "Gospel (Matthew 1:1) -> 2 v1", "line (Genesis 1:2) -> 0 v2",
                "onto (Genesis 1:2) -> 0 v2", "second (Genesis 1:2) -> 0 v2", "verse (Genesis 1:2) -> 0 v2",
                "wraps (Genesis 1:2) -> 0 v2", "Zeta (Genesis 2:1) -> 1 v1"}));
}

TEST(KjvConverter, WordOptions) {
  // With {5, 2}, words under five letters such as "beta" and "Zeta" go, and a word keeps two
  // entries at most, so the third "delta", in Matthew, is dropped.
  const maker::TitleDescription d = maker::ConvertKjv(kText, {5, 2});
  ASSERT_EQ(d.lists.size(), 2u);
  std::vector<std::string> names;
  for (const maker::IndexEntryDescription& e : d.lists[1].entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha (Genesis 1:1)", "delta (Genesis 1:1)",
                                             "delta (Genesis 2:1)", "gamma (Genesis 1:1)", "Gospel (Matthew 1:1)",
                                             "second (Genesis 1:2)", "verse (Genesis 1:2)", "wraps (Genesis 1:2)"}));
}

// Lines count from 1 with blank ones included, and the message quotes the line without its indent.
TEST(KjvConverter, RefusedLines) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "holds no chapters"},
      {"  1 In the beginning.\n", "line 1 (\"1 In the beginning.\") is a verse before the first heading"},
      {"\nGenesis\n\n  1 x\n", "line 2 (\"Genesis\") is not a heading"},
      {"\nGenesis 1\nstray\n", "line 3 (\"stray\") continues no verse"},
      {"\nGenesis 1\n\n  x text\n", "is not a verse"},
      {"\nGenesis 1\n\n  1 tab\there\n", "control character"},
  };
  for (const Case& c : cases) {
    try {
      maker::ConvertKjv(c.text);
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const maker::MakerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
