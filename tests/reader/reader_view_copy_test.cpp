// Copy mode: a tapped paragraph goes to the clipboard as Unicode text
// without its codes, first alone, then before what is there; a clipboard
// that fails leaves copy mode on.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/reader/reader_view_fixture.h"
#include "tests/render/chapter_fixture.h"
#include "view/reader/reader_view_text.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using platform::DrawCall;

class ReaderViewCopyTest : public testing::ReaderViewTest {
 protected:
  ReaderViewCopyTest() {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.contents = {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Lines")};
    d.chapters.push_back(ContentBuilder(4)
                             .Paragraph()
                             .Text(testing::Lines("p", 3))
                             .Paragraph()
                             .Bold()
                             .Text("strong")
                             .Plain()
                             .Colour(0x123456)
                             .Text(" caf\xE9 ")
                             .Bullet()
                             .Paragraph()
                             .Text("the end")
                             .Finish());
    ContentBuilder lines(4);
    for (int i = 0; i < 30; ++i) lines.Paragraph().Text("p" + std::to_string(i));
    d.chapters.push_back(lines.Finish());
    AddTitle(d, "\\Atlas.pdb");
    frame.OpenAndLoad(0, 0);
    frame.copyMode = true;
    frame.firstCopy = true;
    frame.clipboard.text = u"older";
  }
  int Inverts() const {
    return static_cast<int>(std::count_if(window.dc.Calls().begin(), window.dc.Calls().end(),
                                          [](const DrawCall& c) { return c.kind == DrawCall::Kind::kInvert; }));
  }
  // The rectangles a full paint inverts.
  std::vector<platform::Rect> PaintedInverts() {
    platform::FixedMetricsDC paint;
    view.Paint(paint, view.ClientRect());
    std::vector<platform::Rect> rects;
    for (const DrawCall& c : paint.Calls()) {
      if (c.kind == DrawCall::Kind::kInvert) rects.push_back(c.rect);
    }
    return rects;
  }
  void TapLine(int line) { view.OnTap(100, 20 + (line - view.TopLine()) * kH + 3); }
  const std::u16string kFirst = platform::AnsiToWide(testing::Lines("p", 3));
};

TEST_F(ReaderViewCopyTest, FirstCopyReplacesTheClipboardThenCopiesGoBeforeIt) {
  TapLine(1);
  EXPECT_EQ(frame.clipboard.text, kFirst);
  EXPECT_FALSE(frame.clipboard.open);
  EXPECT_FALSE(frame.firstCopy);
  EXPECT_EQ(frame.copyCommands, 1);  // copy mode off again
  EXPECT_FALSE(frame.copyMode);
  // The copied paragraph shows inverted in the next paints, then plain.
  EXPECT_EQ(Inverts(), 0);  // nothing drawn outside a paint
  ASSERT_EQ(window.later.size(), 1u);
  EXPECT_EQ(PaintedInverts(), (std::vector<platform::Rect>{{4, 20, 232, 34}, {4, 34, 232, 48}, {4, 48, 226, 62}}));
  const int invalidations = window.invalidations;
  window.RunLater();
  EXPECT_GT(window.invalidations, invalidations);
  EXPECT_TRUE(PaintedInverts().empty());

  frame.copyMode = true;
  TapLine(3);  // codes left out, the bullet kept
  EXPECT_EQ(frame.clipboard.text, u"strong caf\u00e9 \u2022\n" + kFirst);
  EXPECT_EQ(frame.copyCommands, 2);
}

TEST_F(ReaderViewCopyTest, TheLastParagraphCopiesOnlyItself) {
  TapLine(4);
  EXPECT_EQ(frame.clipboard.text, u"the end");
}

TEST_F(ReaderViewCopyTest, TappedLineByBand) {
  frame.LoadInView(1);
  view.SetTopLine(5);
  struct Case {
    int y;
    std::u16string text;
  };
  const Case cases[] = {
      {20, u"p5"},               // the top line's band starts at 20
      {20 + 2 * kH, u"p7"},      // the third visible line
      {20 + 2 * kH + kH / 2, u"p7"},
      {20 + 3 * kH - 1, u"p7"},
      {5 + 0, u"p5"},            // beside the header (x in the scroll bar strip)
  };
  for (const Case& c : cases) {
    frame.copyMode = frame.firstCopy = true;
    view.OnTap(c.y < 20 ? 235 : 100, c.y);
    EXPECT_EQ(frame.clipboard.text, c.text) << c.y;
  }
}

TEST_F(ReaderViewCopyTest, ClipboardFailuresLeaveCopyModeOn) {
  struct Case {
    bool opens, writes;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    frame.clipboard.opens_ok = c.opens;
    frame.clipboard.writes_ok = c.writes;
    window.dc.ClearCalls();
    TapLine(0);
    EXPECT_TRUE(frame.copyMode);
    EXPECT_EQ(frame.copyCommands, 0);
    EXPECT_FALSE(frame.clipboard.open);  // never left open
    EXPECT_TRUE(PaintedInverts().empty());  // nothing was copied
  }
  EXPECT_EQ(frame.clipboard.opens, 2);

  // Below the last line there is no paragraph to copy.
  frame.clipboard.opens_ok = frame.clipboard.writes_ok = true;
  TapLine(10);
  EXPECT_EQ(frame.clipboard.opens, 2);
  EXPECT_TRUE(frame.copyMode);
}

TEST(LinesText, LeavesCodesAndTheirOperandsOut) {
  auto chapter = testing::LaidOut("a\x0E\x05" "b\x1F\x02" "ABCDEFc\x16" "0010xy\x16" "d\x18\x03" "e\x07" "f", 600);
  EXPECT_EQ(LinesText(*chapter, -3, 9), u"a\nbcdef");  // the indent starts a second line, and a line break
  EXPECT_EQ(LinesText(*chapter, 0, 0), u"a");
  EXPECT_EQ(LinesText(*chapter, 1, 0), u"");
}

// The placed text (what a screen reader reads): each character's chapter
// offset, codes skipped, a break counted as the character after it, and
// where each line of the range starts, also inside a wrapped paragraph.
TEST(LinesTextPlaced, KnowsEachCharactersOffsetAndEachLinesStart) {
  const auto wrapped = testing::LaidOut("alpha beta gamma", 60);  // 10 characters a line: a word each
  ASSERT_EQ(GetLineCount(*wrapped), 3);
  const auto coded = testing::LaidOut("a\x0E\x05" "bc\x1F\x02" "ABCDEFd", 600);
  ASSERT_EQ(GetLineCount(*coded), 2);
  struct Case {
    const char* what;
    const LaidOutChapter& chapter;
    int first, last;
    std::u16string text;
    std::vector<size_t> offsets;
    std::vector<int> lineStarts;
  };
  const Case cases[] = {
      {"a wrapped paragraph", *wrapped, 0, 2, u"alpha beta gamma",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0, 6, 11}},
      {"from its second line", *wrapped, 1, 2, u"beta gamma", {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0, 5}},
      {"codes and an indent", *coded, 0, 1, u"a\nbcd", {0, 3, 3, 4, 13}, {0, 2}},
      {"no lines", *coded, 1, 0, u"", {}, {}},
  };
  for (const Case& c : cases) {
    const PlacedText placed = LinesTextPlaced(c.chapter, c.first, c.last);
    EXPECT_EQ(placed.text, c.text) << c.what;
    EXPECT_EQ(placed.offsets, c.offsets) << c.what;
    EXPECT_EQ(placed.lineStarts, c.lineStarts) << c.what;
    EXPECT_EQ(placed.text, LinesText(c.chapter, c.first, c.last)) << c.what;
  }
}

TEST_F(ReaderViewCopyTest, ACopiedListKeepsEachItemOnALineOfItsOwn) {
  // A list as titles hold it: each item a hanging indent, its bullet and
  // text, and the indent's end, with no paragraph code between the items.
  maker::TitleDescription d;
  d.name = "List";
  d.contents = {ContentsNode::Chapter(0, "Links")};
  d.chapters.push_back(ContentBuilder(4)
                           .Paragraph()
                           .Text("schemes:")
                           .IndentStart(6, true)
                           .Bullet()
                           .Text(" https link")
                           .IndentEnd()
                           .IndentStart(6, true)
                           .Bullet()
                           .Text(" http link")
                           .IndentEnd()
                           .Paragraph()
                           .Text("after")
                           .Finish());
  AddTitle(d, "\\List.pdb");
  frame.OpenAndLoad(1, 0);
  ASSERT_EQ(GetLineCount(*view.Chapter()), 4);
  EXPECT_EQ(LinesText(*view.Chapter(), 0, 3), u"schemes:\n\u2022 https link\n\u2022 http link\nafter");
  TapLine(0);
  EXPECT_EQ(frame.clipboard.text, u"schemes:\n\u2022 https link\n\u2022 http link");
}

}  // namespace
}  // namespace quorvel
