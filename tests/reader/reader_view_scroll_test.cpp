// The reader view's chapter, header, scroll range and top line: loading,
// scrolling by lines and pages, the keys and the scroll bar, moving into
// the next and previous chapter, size changes.
#include <gtest/gtest.h>

#include "tests/reader/reader_view_fixture.h"
#include "view/render/layout.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentsNode;

class ReaderViewScrollTest : public testing::ReaderViewTest {
 protected:
  ReaderViewScrollTest() {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.contents = {ContentsNode::Section(
        "Book", {ContentsNode::Chapter(0, "Chapter One"), ContentsNode::Chapter(1, "the ROYAL navy"),
                 ContentsNode::Chapter(2, "a chapter whose name is far too long for the header"),
                 ContentsNode::Chapter(3, "Four")})};
    const int lines[] = {50, 5, 30, 10};
    for (int n : lines) d.chapters.push_back(maker::ContentBuilder(4).Paragraph().Text(testing::Lines("x", n)).Finish());
    AddTitle(d, "\\My Documents\\Atlas.pdb");
  }
  int Lines() const { return GetLineCount(*view.Chapter()); }
};

TEST_F(ReaderViewScrollTest, LoadSetsRangeHeaderAndFirstLine) {
  frame.OpenAndLoad(0, 0);
  ASSERT_TRUE(view.HasChapter());
  EXPECT_EQ(Lines(), 50);
  EXPECT_EQ(window.range, (std::pair<int, int>{0, 29}));  // the last line at the bottom
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.GetTopOffset(), 0);
  EXPECT_EQ(view.HeaderText(), u"Chapter One");
  EXPECT_EQ(view.LinesPerPage(), kLinesPerPage);
  EXPECT_EQ(view.TextRect(), (platform::Rect{4, 20, 232, 320}));
  EXPECT_EQ(view.HeaderRect(), (platform::Rect{0, 0, 227, 20}));

  frame.LoadInView(1);
  EXPECT_EQ(view.HeaderText(), u"The Royal Navy");
  frame.LoadInView(2);
  EXPECT_EQ(view.HeaderText(), u"A Chapter Whose Name Is Far Too");  // 31 characters, 186 pixels

  view.CloseChapter();
  EXPECT_FALSE(view.HasChapter());
  EXPECT_EQ(view.TitleIndex(), -1);
  EXPECT_EQ(window.range, (std::pair<int, int>{0, 0}));
  EXPECT_EQ(view.GetTopOffset(), 0);
}

TEST_F(ReaderViewScrollTest, LoadFailsWithoutATitleOrChapter) {
  EXPECT_FALSE(view.LoadChapter(5, 0, u"Atlas", u"One"));
  frame.OpenAndLoad(0, 0);
  EXPECT_FALSE(view.LoadChapter(0, 9, u"Atlas", u"Nine"));
  EXPECT_FALSE(view.HasChapter());
  EXPECT_FALSE(ui.messages.empty());  // the title reports the bad chapter
}

TEST_F(ReaderViewScrollTest, OneLineScrollsMovePixelsAndStopAtTheEnds) {
  frame.OpenAndLoad(0, 0);
  view.ScrollLines(true, 1);  // at the top: nothing
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_TRUE(window.scrolls.empty());
  view.ScrollLines(false, 1);
  EXPECT_EQ(view.TopLine(), 1);
  EXPECT_EQ(window.pos, 1);
  EXPECT_EQ(window.scrolls, std::vector<int>{-kH});
  EXPECT_EQ(view.GetTopOffset(), 38);
  view.ScrollLines(true, 1);
  EXPECT_EQ(window.scrolls, (std::vector<int>{-kH, kH}));

  view.SetTopLine(49);  // past the range: the last line at the bottom
  EXPECT_EQ(view.TopLine(), 29);
  view.ScrollLines(false, 1);
  EXPECT_EQ(view.TopLine(), 29);
  EXPECT_EQ(window.scrolls.size(), 2u);

  // Larger counts are limited to the range and repaint everything.
  const int before = window.invalidations;
  view.ScrollLines(true, 100);
  EXPECT_EQ(view.TopLine(), 0);
  view.ScrollLines(false, 100);
  EXPECT_EQ(view.TopLine(), 29);
  EXPECT_EQ(window.invalidations, before + 2);
  EXPECT_EQ(window.scrolls.size(), 2u);
}

// The pixels a one-line scroll moves may carry glyph pixels of a line that
// has gone, and the band scrolled in lacks those of its neighbour: the
// bands beside the moved pixels are repainted too.
TEST_F(ReaderViewScrollTest, AOneLineScrollRepaintsTheBandsBesideTheMovedPixels) {
  frame.OpenAndLoad(0, 0);
  const platform::Rect client = view.ClientRect();
  const int top = view.TextRect().top;
  view.ScrollLines(false, 1);
  EXPECT_EQ(window.invalidatedRects,
            (std::vector<platform::Rect>{{0, top, client.right, top + kH},
                                         {0, client.bottom - 2 * kH, client.right, client.bottom - kH}}));
  window.invalidatedRects.clear();
  view.ScrollLines(true, 1);
  EXPECT_EQ(window.invalidatedRects, (std::vector<platform::Rect>{{0, top + kH, client.right, top + 2 * kH}}));
  // No move, nothing more.
  window.invalidatedRects.clear();
  view.ScrollLines(true, 1);
  EXPECT_TRUE(window.invalidatedRects.empty());
}

TEST_F(ReaderViewScrollTest, ScrollBarActions) {
  frame.OpenAndLoad(0, 0);
  struct Case {
    ScrollAction action;
    int thumb, top;
  };
  const Case cases[] = {
      {ScrollAction::kLineDown, 0, 1},          {ScrollAction::kPageDown, 0, 21},
      {ScrollAction::kPageDown, 0, 29},         {ScrollAction::kPageDown, 0, 29},
      {ScrollAction::kThumbTrack, 3, 29},       {ScrollAction::kThumbPosition, 7, 7},
      {ScrollAction::kPageUp, 0, 0},            {ScrollAction::kLineUp, 0, 0},
      {ScrollAction::kThumbPosition, 900, 29},  {ScrollAction::kTop, 0, 29},
  };
  for (const Case& c : cases) {
    view.OnVScroll(c.action, c.thumb);
    EXPECT_EQ(view.TopLine(), c.top) << static_cast<int>(c.action);
  }
}

TEST_F(ReaderViewScrollTest, KeysPageWithTheActionButtonSet) {
  frame.OpenAndLoad(0, 0);
  view.OnKeyDown(ReaderKey::kDown, false);
  EXPECT_EQ(view.TopLine(), 20);
  view.OnKeyDown(ReaderKey::kEnd, false);
  EXPECT_EQ(view.TopLine(), 29);  // the last 21 lines fill the page
  view.OnKeyDown(ReaderKey::kUp, false);
  EXPECT_EQ(view.TopLine(), 9);
  view.OnKeyDown(ReaderKey::kHome, false);
  EXPECT_EQ(view.TopLine(), 0);
  // Right and Left page as Page Down and Page Up do.
  view.OnKeyDown(ReaderKey::kRight, false);
  EXPECT_EQ(view.TopLine(), 20);
  view.OnKeyDown(ReaderKey::kLeft, false);
  EXPECT_EQ(view.TopLine(), 0);

  // Up at the top of chapter 0 does nothing.
  view.OnKeyDown(ReaderKey::kUp, false);
  EXPECT_EQ(frame.chapter, 0);
  EXPECT_EQ(view.TopLine(), 0);

  // Down on the last line loads the next chapter at its first line.
  view.SetTopLine(49);
  view.OnKeyDown(ReaderKey::kDown, false);
  EXPECT_EQ(frame.chapter, 1);
  EXPECT_EQ(view.ChapterIndex(), 1);
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(Lines(), 5);

  // The last chapter has no next one; its 10 lines fit on one page.
  frame.LoadInView(3);
  EXPECT_EQ(view.RangeMax(), 0);
  view.OnKeyDown(ReaderKey::kRight, false);
  view.OnKeyDown(ReaderKey::kEnd, false);
  EXPECT_EQ(frame.chapter, 3);
  EXPECT_EQ(view.TopLine(), 0);
}

TEST_F(ReaderViewScrollTest, PageUpAtTheTopShowsThePreviousChapterAtItsEnd) {
  frame.OpenAndLoad(0, 3);
  view.OnKeyDown(ReaderKey::kPageUp, false);
  EXPECT_EQ(frame.chapter, 2);
  EXPECT_EQ(view.ChapterIndex(), 2);
  EXPECT_EQ(view.TopLine(), 9);  // its last line at the bottom, the page full

  // Ctrl moves by chapter wherever the top line is.
  view.SetTopLine(10);
  view.OnKeyDown(ReaderKey::kPageDown, true);
  EXPECT_EQ(frame.chapter, 3);
  EXPECT_EQ(view.TopLine(), 0);
}

TEST_F(ReaderViewScrollTest, UpAndDownScrollOneLineWithoutTheActionButton) {
  frame.actionButton = 0;
  frame.OpenAndLoad(0, 0);
  view.OnKeyDown(ReaderKey::kDown, false);
  EXPECT_EQ(view.TopLine(), 1);
  EXPECT_EQ(window.scrolls, std::vector<int>{-kH});
  view.OnKeyDown(ReaderKey::kUp, false);
  EXPECT_EQ(view.TopLine(), 0);
  view.SetTopLine(49);
  view.OnKeyDown(ReaderKey::kDown, false);
  EXPECT_EQ(frame.chapter, 1);
}

TEST_F(ReaderViewScrollTest, GoToOffsetAndSizeChange) {
  frame.OpenAndLoad(0, 0);
  view.GoToOffset(38 * 7 + 5);
  EXPECT_EQ(view.TopLine(), 7);
  EXPECT_EQ(view.GetTopOffset(), 38 * 7);
  view.GoToOffset(-1);
  EXPECT_EQ(view.TopLine(), 0);

  // Half the width: laid out again, the line holding the old top line's
  // first byte is the top line, so the reader keeps the place.
  view.SetTopLine(25);
  const long place = view.GetTopOffset();
  view.OnSize(126, kHeight);  // text 114 wide: 19 characters
  EXPECT_GE(Lines(), 100);
  EXPECT_EQ(window.range, (std::pair<int, int>{0, Lines() - kLinesPerPage}));
  EXPECT_EQ(view.TopLine(), LineOfOffset(*view.Chapter(), place));
  EXPECT_GT(view.TopLine(), 25);
  view.OnSize(kWidth, kHeight);
  EXPECT_EQ(view.TopLine(), 25);
  EXPECT_EQ(view.GetTopOffset(), place);
  view.OnSize(kWidth * 4, kHeight);  // 152 characters: 13 lines, all on the page
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(window.pos, view.TopLine());
  // A lower view: the range follows the height (half the page: 10 lines).
  view.OnSize(kWidth, 20 + 10 * kH);
  EXPECT_EQ(window.range, (std::pair<int, int>{0, 40}));
}

TEST_F(ReaderViewScrollTest, AChapterThatCannotBeDecodedLeavesNothingOfThePreviousOne) {
  frame.OpenAndLoad(0, 0);
  view.SetTopLine(5);
  ASSERT_FALSE(view.HeaderText().empty());
  ASSERT_GT(window.range.second, 0);
  EXPECT_FALSE(view.LoadChapter(0, 999, u"Atlas", u"Missing"));  // no such chapter
  EXPECT_FALSE(view.HasChapter());
  EXPECT_TRUE(view.HeaderText().empty());
  EXPECT_EQ(window.range, (std::pair<int, int>{0, 0}));
  EXPECT_EQ(window.pos, 0);
  EXPECT_EQ(view.TopLine(), 0);
}

}  // namespace
}  // namespace quorvel
