// Painting the reader view (header and lines from the top line, limited to
// the area to repaint) and its memory shortages.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/reader/reader_view_fixture.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using platform::DrawCall;

class ReaderViewPaintTest : public testing::ReaderViewTest {
 protected:
  ReaderViewPaintTest() {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.contents = {ContentsNode::Chapter(0, "the ROYAL navy")};
    d.chapters.push_back(ContentBuilder(4).Paragraph().Text(testing::Lines("x", 40)).Finish());
    AddTitle(d, "\\Atlas.pdb");
  }
  // The texts drawn, with their top edge.
  static std::vector<std::pair<int, std::u16string>> Texts(const platform::FixedMetricsDC& dc) {
    std::vector<std::pair<int, std::u16string>> texts;
    for (const DrawCall& c : dc.Calls()) {
      if (c.kind == DrawCall::Kind::kText) texts.emplace_back(c.rect.top, c.text);
    }
    return texts;
  }
  std::u16string Line(int i) {
    std::string s = testing::Lines("x", 40).substr(38 * i, 38);
    return std::u16string(s.begin(), s.end());
  }
};

TEST_F(ReaderViewPaintTest, PageShowsTheHeaderAndTheLinesFromTheTop) {
  frame.OpenAndLoad(0, 0);
  view.SetTopLine(3);
  platform::FixedMetricsDC dc;
  view.PaintPage(dc);
  const auto texts = Texts(dc);
  ASSERT_EQ(texts.size(), 1u + kLinesPerPage + 1);  // the last band is cut by the bottom
  EXPECT_EQ(texts[0], (std::pair<int, std::u16string>{1, u"The Royal Navy"}));
  EXPECT_EQ(texts[1], (std::pair<int, std::u16string>{20, Line(3)}));
  EXPECT_EQ(texts[2], (std::pair<int, std::u16string>{34, Line(4)}));

  // A band below the header repaints only the lines it meets.
  dc.ClearCalls();
  view.Paint(dc, {0, 20 + 2 * kH, 240, 20 + 3 * kH});
  EXPECT_EQ(Texts(dc), (std::vector<std::pair<int, std::u16string>>{{20 + 2 * kH, Line(5)}}));
}

TEST_F(ReaderViewPaintTest, WithoutAChapterOnlyTheHeaderIsPainted) {
  frame.OpenAndLoad(0, 0);
  view.CloseChapter();
  platform::FixedMetricsDC dc;
  // The header keeps the name it was given last; no line is drawn.
  auto noText = [&] {
    return Texts(dc) == (std::vector<std::pair<int, std::u16string>>{{1, u"The Royal Navy"}});
  };
  auto headerLine = [&] {
    return std::any_of(dc.Calls().begin(), dc.Calls().end(),
                       [](const DrawCall& c) { return c.kind == DrawCall::Kind::kLine && c.rect.top == 19; });
  };
  view.PaintPage(dc);
  EXPECT_TRUE(noText());
  EXPECT_TRUE(headerLine());
  dc.ClearCalls();
  view.Paint(dc, view.ClientRect());
  EXPECT_TRUE(noText());
  EXPECT_TRUE(headerLine());
}

TEST_F(ReaderViewPaintTest, MemoryShortageWhileLoadingIsReported) {
  ASSERT_TRUE(frame.catalogue[0]->Open());
  frame.titleIndex = 0;
  window.dc.Config().fontCreationThrows = true;  // the style fonts are made at the first layout
  EXPECT_FALSE(view.LoadChapter(0, 0, u"Atlas", u"One"));
  EXPECT_FALSE(view.HasChapter());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Out of memory."});

  window.dc.Config().fontCreationThrows = false;
  EXPECT_TRUE(view.LoadChapter(0, 0, u"Atlas", u"One"));
}

}  // namespace
}  // namespace quorvel
