// Annotation markers inserted into decoded text, and the title lookup the
// link finishing asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "titles/annotation_source.h"
#include "titles/chapter_content.h"
#include "titles/title_lookup.h"

namespace quorvel {
namespace {

// Checks that InsertAnnotationMarkers puts a 0x07 byte into the chapter text for each mark that
// fits, and keeps the rest of the chapter in step: link and target offsets move with the text, and
// marker offsets and annotation ids are recorded. WithText fills a content without the parser, and
// links and targets are added by hand. The last test stands apart and checks how TitleListLookup
// turns a link's title field into an index in its list, or -1.
CChapterContent WithText(const std::string& text) {
  CChapterContent c;
  c.AppendText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return c;
}

struct MarkerCase {
  const char* what;
  std::string text;
  std::vector<AnnotationMark> marks;
  std::string result;
  // In the order of the marks, not of the text: {1, 3} and {2, -9} give {4, 0}, because the marker
  // put at the start pushes the one at 3 along by one.
  std::vector<uint16_t> offsets;
  uint32_t linkOffset;    // link at 20 before insertion
  uint32_t targetOffset;  // target at 5 before insertion
};

TEST(ContentMarkersTest, InsertAnnotationMarkers) {
  const std::string t25 = "abcdefghijklmnopqrstuvwxy";
  // Literals are split after \x07 where a letter from a to f follows, since the escape would
  // otherwise take that letter as a hex digit.
  const MarkerCase cases[] = {
      {"two at 10 and 10, link at 20", t25, {{7, 10}, {8, 10}},
       "abcdefghij\x07\x07klmnopqrstuvwxy", {10, 11}, 22, 5},
      {"a marker at a link's own offset moves the link", t25, {{7, 20}},
       "abcdefghijklmnopqrst\x07uvwxy", {20}, 21, 5},
      {"at the start", t25, {{1, 0}}, "\x07" + t25, {0}, 21, 6},
      {"at the very end", t25, {{1, 25}}, t25 + "\x07", {25}, 20, 5},
      {"beyond the end: clamped to the end", t25, {{1, 1000}, {2, 2000}}, t25 + "\x07\x07",
       {25, 26}, 20, 5},
      {"negative: clamped to the start, later markers move with the text", t25, {{1, 3}, {2, -9}},
       "\x07" "abc\x07" "defghijklmnopqrstuvwxy", {4, 0}, 22, 7},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.what);
    CChapterContent content = WithText(c.text);
    content.links.push_back({1, "", 0, "", 20, 3});
    content.targets.push_back({0, "", "t", 5});
    EXPECT_EQ(InsertAnnotationMarkers(content, c.marks), c.marks.size());
    EXPECT_EQ(std::string(content.TextView()), c.result);
    EXPECT_EQ(content.Text()[content.TextLength()], 0);
    EXPECT_EQ(content.markerOffsets, c.offsets);
    for (uint16_t off : content.markerOffsets) EXPECT_EQ(content.Text()[off], 0x07);
    std::vector<uint32_t> ids;
    for (const AnnotationMark& m : c.marks) ids.push_back(m.id);
    EXPECT_EQ(content.annotationIds, ids);
    // A marker at or before the link's offset moves it by one: two at 10 take 20 to 22, one at 20
    // takes it to 21, and one at 25 leaves it alone.
    EXPECT_EQ(content.links[0].textOffset, c.linkOffset);
    EXPECT_EQ(content.targets[0].textOffset, c.targetOffset);
  }
}

TEST(ContentMarkersTest, NoMarkerPastTheTextLimit) {
  const size_t max = CChapterContent::kMaxTextLength;
  // Leaves room for one byte, so the first mark goes in and the other two are dropped, ids
  // included.
  CChapterContent content = WithText(std::string(max - 1, 'a'));
  std::vector<AnnotationMark> marks = {{1, 5}, {2, 6}, {3, 7}};
  EXPECT_EQ(InsertAnnotationMarkers(content, marks), 1u);
  EXPECT_EQ(content.TextLength(), max);
  EXPECT_EQ(content.Text()[max], 0);
  EXPECT_EQ(content.annotationIds, std::vector<uint32_t>{1});
  EXPECT_EQ(content.TextCapacity(), 4 * CChapterContent::kTextStep);
}

TEST(ContentMarkersTest, MarkerGrowsAFullBuffer) {
  // With its terminating zero this text fills the first step exactly, so a single marker forces a
  // second one.
  CChapterContent content = WithText(std::string(CChapterContent::kTextStep - 1, 'a'));
  ASSERT_EQ(content.TextCapacity(), CChapterContent::kTextStep);
  ASSERT_EQ(InsertAnnotationMarkers(content, {{9, 0}}), 1u);
  EXPECT_EQ(content.TextCapacity(), 2 * CChapterContent::kTextStep);
  EXPECT_EQ(content.Text()[0], 0x07);
  EXPECT_EQ(content.Text()[CChapterContent::kTextStep - 1], 'a');
  EXPECT_EQ(content.Text()[CChapterContent::kTextStep], 0);
}

TEST(ContentMarkersTest, TitleLookup) {
  // Ids are compared as signed decimal text without leading zeros: 0xFFFFFFFF is found as "#-1"
  // and not as "#4294967295", and "#01234" misses 1234. Id 0 is not found by "#0", although Atlas
  // and Zero both have it.
  TitleListLookup lookup({{u"Atlas", 0}, {u"Zero", 0}, {u"\u00C9tudes", 1234},
                          {u"Big", 0xFFFFFFFFu}, {u"\u0152uvres", 77}});
  struct Case {
    const char* target;
    int found;
  };
  const Case cases[] = {
      {"Atlas", 0},   {"ATLAS", 0},   {"atla", -1},    {"Atlas ", -1},
      {"#1234", 2},   {"#01234", -1}, {"# 1234", -1},  {"#0", -1},
      {"#", -1},      {"#-1", 3},     {"#4294967295", -1},
      {"\xE9TUDES", 2},  // é folded against É
      {"\x9Cuvres", 4},  // code page œ against Œ
      {"#77x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(lookup.Find(c.target), c.found);
    EXPECT_EQ(lookup.IsInstalled(c.target), c.found >= 0);
  }
}

}  // namespace
}  // namespace quorvel
