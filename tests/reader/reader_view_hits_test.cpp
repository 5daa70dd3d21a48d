// Search hits marked in a loaded chapter: the matching rule, the inserted
// codes, offsets that keep pointing at the same text, and the hits a load
// records.
#include <gtest/gtest.h>

#include <random>

#include "tests/render/chapter_fixture.h"
#include "tests/reader/reader_view_fixture.h"
#include "view/reader/reader_view_hits.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;

// A pattern is compared byte for byte with 8-bit chapter text, so it is converted to that form
// first: the euro sign becomes the single byte 0x80 and É becomes the lower-case 0xE9. A search
// text of 40 characters is cut to 31.
TEST(SearchPattern, LowerCaseEightBitAtMost31) {
  EXPECT_EQ(SearchPattern(u"HeART"), "heart");
  EXPECT_EQ(SearchPattern(u"\u00c9cole \u20ac"), "\xE9" "cole \x80");
  EXPECT_EQ(SearchPattern(std::u16string(40, u'X')), std::string(31, 'x'));
}

// A hit gets two code bytes before it and one after, so the text grows by three bytes per hit.
// Capitals outside ASCII in the text stay as they are: the pattern byte 0xE9 finds 0xE9 but not
// 0xC9.
TEST(MarkSearchHits, MatchesFoldingOnlyAsciiCapitalsInTheText) {
  struct Case {
    std::string text, pattern, marked;
    // Offsets of the first inserted code, counted in the marked text. In "Heart HEART hEaRt" the
    // second word starts at 6 and is reported at 9, because the first hit has already added three
    // bytes. In "aaaa" the hits do not overlap, and the second one starts at 5.
    std::vector<uint32_t> positions;
  };
  const Case cases[] = {
      {"Heart HEART hEaRt", "heart", "\x1F\x01Heart\x01 \x1F\x01HEART\x01 \x1F\x01hEaRt\x01", {0, 9, 18}},
      {"aab", "ab", "a\x1F\x01" "ab\x01", {1}},
      {"aaab", "aab", "a\x1F\x01" "aab\x01", {1}},
      {"aaaa", "aa", "\x1F\x01" "aa\x01\x1F\x01" "aa\x01", {0, 5}},
      {"\xE9" "cole \xC9" "cole", "\xE9" "cole", "\x1F\x01\xE9" "cole\x01 \xC9" "cole", {0}},
      {"nothing here", "x", "nothing here", {}},
      {"an empty pattern", "", "an empty pattern", {}},
  };
  for (const Case& c : cases) {
    // Marking rewrites the chapter's own text, so each case needs a fresh chapter.
    auto chapter = testing::MakeChapter(c.text);
    std::vector<uint32_t> positions;
    EXPECT_EQ(MarkSearchHits(*chapter, c.pattern, [&](uint32_t p) { positions.push_back(p); }),
              c.positions.size());
    EXPECT_EQ(std::string(chapter->TextView()), c.marked) << c.text;
    EXPECT_EQ(positions, c.positions) << c.text;
  }
}

// The Find walk asks HoldsSearchText before it loads a chapter: it must say
// yes exactly when MarkSearchHits would mark something.
TEST(HoldsSearchText, AgreesWithMarkSearchHits) {
  struct Case {
    std::string text, pattern;
  };
  // The two long texts leave two and three bytes free below the limit, on either side of the three
  // bytes that a hit adds.
  std::vector<Case> cases = {
      {"Heart", "heart"}, {"the end", "end"}, {"xQz", "qz"}, {"Z", "z"}, {"a", "ab"},
      {"", "a"},          {"zebra", ""},      {"\xC9t\xE9", "\xE9"}, {std::string(CChapterContent::kMaxTextLength - 2, 'a'), "a"},
      {std::string(CChapterContent::kMaxTextLength - 3, 'b') , "b"},
  };
  // And many small random ones over an alphabet that makes near misses.
  std::mt19937 random(7);
  const std::string alphabet = "abAB zZ\xE9";
  // Patterns have one to four characters and no capitals, as the pattern is expected in lower case
  // already. The fixed seed gives the same cases on each run.
  for (int n = 0; n < 3000; ++n) {
    std::string text(random() % 24, ' '), pattern(1 + random() % 4, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (char& c : pattern) c = "abz \xE9"[random() % 5];
    cases.push_back({text, pattern});
  }
  for (const Case& c : cases) {
    auto chapter = testing::MakeChapter(c.text);
    // This must be asked before marking, which changes the text being examined.
    const bool holds = HoldsSearchText(*chapter, c.pattern);
    EXPECT_EQ(holds, MarkSearchHits(*chapter, c.pattern, nullptr) > 0) << c.text.substr(0, 40) << " / " << c.pattern;
  }
}

// Offsets move by the codes inserted before their text. "two" goes from 4 to 7 and the marker from
// 8 to 11, past the first hit's three bytes. The target at 9 goes to 14, as it also passes the two
// codes that open the second hit.
TEST(MarkSearchHits, LinksTargetsAndMarkersFollowTheirText) {
  auto chapter = testing::MakeChapter("one two \x07one");
  chapter->links = {{1, "", 0, "t", 4, 3}, {1, "", 0, "t", 0, 7}};
  chapter->targets = {{0, "", "t", 9}};
  chapter->markerOffsets = {8};
  chapter->annotationIds = {5};
  MarkSearchHits(*chapter, "one", nullptr);
  ASSERT_EQ(std::string(chapter->TextView()), "\x1F\x01one\x01 two \x07\x1F\x01one\x01");
  EXPECT_EQ(chapter->links[0].textOffset, 7u);  // "two"
  EXPECT_EQ(chapter->links[0].length, 3);
  EXPECT_EQ(chapter->links[1].textOffset, 2u);  // "one two": from the first letter, codes included
  EXPECT_EQ(chapter->links[1].length, 8);
  EXPECT_EQ(chapter->targets[0].textOffset, 14u);
  EXPECT_EQ(chapter->markerOffsets, std::vector<uint16_t>{11});
  EXPECT_EQ(chapter->Text()[11], CChapterContent::kMarkerByte);
}

TEST(MarkSearchHits, StopsAtTheLongestText) {
  auto chapter = testing::MakeChapter(std::string(CChapterContent::kMaxTextLength - 10, 'a'));
  const size_t marked = MarkSearchHits(*chapter, "a", nullptr);
  // Ten bytes are free: three hits use nine, and the one left cannot hold a fourth.
  EXPECT_EQ(marked, 3u);
  EXPECT_LE(chapter->TextLength(), CChapterContent::kMaxTextLength);
}

// Sets up a frame with an opened title and a search text in capitals, so that the tests can call
// LoadChapter directly with their own mark and record arguments.
class ReaderViewHitsTest : public testing::ReaderViewTest {
 protected:
  ReaderViewHitsTest() {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.contents = {ContentsNode::Chapter(0, "Hearts")};
    d.chapters.push_back(ContentBuilder(4).Paragraph().Text("Heart to heart").Finish());
    AddTitle(d, "\\Atlas.pdb");
    frame.titleIndex = 0;
    frame.catalogue[0]->Open();
    frame.search.text = u"HEART";
  }
};

// Marking needs both a search in progress and the mark argument. Recording depends on marking:
// asking for it alone leaves the hit list empty.
TEST_F(ReaderViewHitsTest, LoadsMarkAndRecordAsAsked) {
  struct Case {
    bool searching, mark, record;
    std::string text;
    size_t hits;
  };
  const std::string marked = "\x1F\x01Heart\x01 to \x1F\x01heart\x01";
  const Case cases[] = {
      {true, true, true, marked, 2},
      {true, true, false, marked, 0},
      {true, false, true, "Heart to heart", 0},
      {false, true, true, "Heart to heart", 0},
  };
  for (const Case& c : cases) {
    frame.searching = c.searching;
    // The list belongs to the frame and outlives a load, so it is emptied to keep hits of an
    // earlier case out of the count.
    frame.search.hits.clear();
    ASSERT_TRUE(view.LoadChapter(0, 0, u"Atlas", u"Hearts", c.mark, c.record));
    EXPECT_EQ(std::string(view.Chapter()->TextView()), c.text);
    EXPECT_EQ(frame.search.hits.size(), c.hits);
  }
  frame.searching = true;
  frame.search.hits.clear();
  view.LoadChapter(0, 0, u"Atlas", u"Hearts", true, true);
  // The last number is the place in the marked text: the first hit takes eight bytes with its
  // codes and " to " four, so the second starts at 12 instead of 9.
  EXPECT_EQ(frame.search.hits, (std::vector<SearchHitPlace>{{"Atlas", "Hearts", 0, 0, 0}, {"Atlas", "Hearts", 0, 0, 12}}));
}

}  // namespace
}  // namespace quorvel
