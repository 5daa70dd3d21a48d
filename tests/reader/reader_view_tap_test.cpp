// Taps on the reader view: links inside the chapter, to other chapters and
// titles, web links, links to titles that are not installed, annotation
// markers, picture anchors, paging, and the jump-back history they fill.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/reader/reader_view_fixture.h"
#include "view/render/layout.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using maker::LinkSpec;
using testing::Place;

class ReaderViewTapTest : public testing::ReaderViewTest {
 protected:
  ReaderViewTapTest() {
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {ContentsNode::Section(
        "Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two"), ContentsNode::Chapter(2, "Maps")})};
    atlas.chapters.push_back(ContentBuilder(4)
                                 .Paragraph()
                                 .Text(testing::Lines("a", 3))
                                 .Paragraph()
                                 .Text("go ")
                                 .Link({.text = "bones", .chapter = "2", .target = "B"})
                                 .Text(" ")
                                 .Link({.text = "globe", .title = "Globe", .chapter = "1", .target = "start"})
                                 .Text(" ")
                                 .Link({.text = "site", .title = "http://example.org/", .kind = 3})
                                 .Text(" ")
                                 .Link({.text = "blank", .kind = 3})
                                 .Paragraph()
                                 .Text("to ")
                                 .Link({.text = "lost", .title = "Lost", .chapter = "1"})
                                 .Text(" ")
                                 .Link({.text = "missing", .chapter = "2", .target = "nope"})
                                 .Text(" ")
                                 .Link({.text = "below", .target = "end"})
                                 .Paragraph()
                                 .Text(testing::Lines("z", 40))
                                 .Target({.name = "end"})
                                 .Text(" the end")
                                 .Finish());
    atlas.chapters.push_back(
        ContentBuilder(4).Paragraph().Text(testing::Lines("b", 30)).Target({.name = "b"}).Text(" bones").Finish());
    atlas.chapters.push_back("\x02" "maps \x16" "0050a\x16 and \x16" "0071b\x16 here");
    AddTitle(atlas, "\\My Documents\\Atlas.pdb");

    maker::TitleDescription globe;
    globe.name = "Globe";
    globe.contents = {ContentsNode::Chapter(0, "Start Here")};
    globe.chapters.push_back(
        ContentBuilder(4).Paragraph().Text(testing::Lines("g", 25)).Target({.name = "START"}).Text(" go").Finish());
    AddTitle(globe, "\\Globe.pdb");
    frame.OpenAndLoad(0, 0);
  }

  void Tap(std::string_view word) {
    const platform::Point p = testing::TapPointOf(view, window.dc, word);
    view.OnTap(p.x, p.y);
  }
  int LineOf(std::string_view word) { return testing::LineOfText(view, word); }
  // The top line that shows word's line: that line, or the last top line
  // near the chapter's end.
  int TopFor(std::string_view word) { return std::min(LineOf(word), view.RangeMax()); }
};

TEST_F(ReaderViewTapTest, LinkToAnotherChapterPushesThePlaceAndGoesToItsTarget) {
  view.SetTopLine(2);
  const long from = view.GetTopOffset();
  Tap("bones");
  ASSERT_EQ(view.History().Count(), 1u);
  EXPECT_EQ(view.History().Records()[0], (CPositionRec{u"Atlas", u"One", 0, static_cast<int32_t>(from)}));
  EXPECT_EQ(frame.places, (std::vector<Place>{{u"Atlas", u"Two", 1, 0}}));
  EXPECT_EQ(view.ChapterIndex(), 1);
  EXPECT_EQ(view.TopLine(), TopFor(" bones"));  // the target's name matched without regard to case
  EXPECT_EQ(frame.activations, 1);
}

TEST_F(ReaderViewTapTest, JumpBackGoesToTheSecondLinksPlaceThenToTheFirst) {
  view.SetTopLine(1);
  Tap("below");  // inside the chapter: no place change
  EXPECT_TRUE(frame.places.empty());
  EXPECT_EQ(view.TopLine(), TopFor(" the end"));
  view.SetTopLine(3);  // the link line on the page again
  Tap("bones");
  ASSERT_EQ(view.PositionCount(), 2u);
  EXPECT_EQ(view.History().Records()[0].offset, 38);

  // The frame's jump back: pop, go to the place.
  for (int expectedTop : {3, 1}) {
    std::optional<CPositionRec> back = view.PopPosition();
    ASSERT_TRUE(back);
    ASSERT_TRUE(frame.ShowPlace(back->titleName, back->chapterName, back->chapter, back->offset));
    EXPECT_EQ(view.ChapterIndex(), 0);
    EXPECT_EQ(view.TopLine(), expectedTop);
  }
  EXPECT_FALSE(view.PopPosition());
}

TEST_F(ReaderViewTapTest, LinkToAnotherTitleOpensIt) {
  Tap("globe");
  EXPECT_EQ(frame.places, (std::vector<Place>{{u"Globe", u"Start Here", 0, 0}}));
  EXPECT_EQ(view.TitleIndex(), 1);
  EXPECT_EQ(view.TopLine(), std::min(24, view.RangeMax()));  // line of the target START, or the last page
  EXPECT_EQ(view.HeaderText(), u"Start Here");
}

TEST_F(ReaderViewTapTest, WebLinksStartTheBrowserAndChangeNothingElse) {
  Tap("site");
  EXPECT_EQ(frame.programs, (std::vector<testing::FakeFrame::Program>{
                                {"\\Windows\\iexplore.exe", "open", "http://example.org/"}}));
  Tap("blank");  // no address: nothing
  EXPECT_EQ(frame.programs.size(), 1u);
  EXPECT_EQ(view.PositionCount(), 0u);
  EXPECT_TRUE(frame.places.empty());
  EXPECT_EQ(view.TopLine(), 0);
}

TEST_F(ReaderViewTapTest, LinkToATitleNotInTheCatalogueTellsTheUser) {
  Tap("lost");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"The linked title is not installed. "});
  EXPECT_EQ(view.PositionCount(), 0u);
  EXPECT_TRUE(frame.places.empty());
  EXPECT_EQ(view.ChapterIndex(), 0);
}

TEST_F(ReaderViewTapTest, TargetNameNotFoundShowsTheChapterFromItsStart) {
  Tap("missing");
  EXPECT_EQ(view.ChapterIndex(), 1);
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.PositionCount(), 1u);
}

TEST_F(ReaderViewTapTest, TapsElsewherePageByHalfOfTheScreen) {
  view.SetTopLine(25);
  ASSERT_EQ(view.RangeMax(), 25);
  struct Case {
    int x, y, top;
  };
  const Case cases[] = {
      {100, 10, 25},                  // on the header: ignored
      {100, 20 + 5, 5},               // upper half of the view: Page Up
      {100, 20 + 5 * 14 + 5, 0},      // and again: stops at the top
      {100, 160, 0},                  // y' = 140 is below half of 320: Page Up
      {100, 180, 20},                 // y' = 160 is not: Page Down
      {100, 318, 25},                 // the last page: the last line at the bottom
      {235, 5, 5},                    // the strip beside the header taps the top line, upper half
  };
  for (const Case& c : cases) {
    view.OnTap(c.x, c.y);
    EXPECT_EQ(view.TopLine(), c.top) << c.x << "," << c.y;
  }
}

TEST_F(ReaderViewTapTest, AnnotationMarkerOpensTheAnnotationAndReloadsOnOk) {
  frame.annotations.markedChapter = 0;
  frame.annotations.marks = {{42, 38 * 5 + 3}};
  frame.annotationAnswer = true;
  frame.LoadInView(0);
  ASSERT_EQ(view.Chapter()->markerOffsets, std::vector<uint16_t>{38 * 5 + 3});
  view.SetTopLine(4);
  // The dialog adds an annotation; the chapter is loaded again with its marker.
  frame.duringAnnotation = [&] { frame.annotations.marks.push_back({43, 38 * 6}); };
  Tap("\x07");
  EXPECT_EQ(frame.annotationsOpened, (std::vector<std::pair<uint32_t, int>>{{42, 228}}));
  EXPECT_EQ(view.Chapter()->annotationIds, (std::vector<uint32_t>{42, 43}));
  EXPECT_EQ(view.TopLine(), 4);

  frame.annotationAnswer = false;  // cancelled: not loaded again
  Tap("\x07");
  EXPECT_EQ(frame.annotationsOpened.size(), 2u);
  EXPECT_EQ(view.Chapter()->annotationIds.size(), 2u);
}

TEST_F(ReaderViewTapTest, AnchorOpensTheImageViewerOnTheImageFile) {
  frame.LoadInView(2);
  Tap("\x16" "001");  // layout renumbered the second anchor 001
  ASSERT_EQ(frame.images.size(), 1u);
  EXPECT_EQ(frame.images[0].path, "\\My Documents\\AtlasI.pdb");
  EXPECT_EQ(frame.images[0].index, 1);
  EXPECT_EQ(frame.images[0].anchors, (std::vector<CAnchorRec>{{0, 5}, {1, 7}}));
}

}  // namespace
}  // namespace quorvel
