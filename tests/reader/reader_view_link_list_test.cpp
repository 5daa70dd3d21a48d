// The link list popup of the reader view: its entries, its placement, a
// chosen link or target, one popup at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/chapter_fixture.h"
#include "tests/reader/reader_view_fixture.h"
#include "view/reader/reader_view_link_list.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::Place;

TEST(LinkListEntries, LinksOfTheKindWithoutStarsOrRepeats) {
  // Link texts at 0 "Chapter 1", 10 "Chapter 1 (cont.)", 28 "***",
  // 32 "Chapter 2", 42 "Chapter 1 (cont.)" again, 60 "\x1A" "Maps".
  auto chapter = testing::MakeChapter(
      "Chapter 1 Chapter 1 (cont.) *** Chapter 2 Chapter 1 (cont.) \x1A" "Maps");
  chapter->links = {
      {1, "", 0, "t1", 0, 9},  {1, "", 0, "t1", 10, 17}, {1, "", 0, "t1", 28, 3},
      {1, "", 0, "t2", 32, 9}, {1, "", 0, "t3", 42, 17}, {2, "", 3, "m", 60, 5},
  };
  using E = LinkListEntry;
  EXPECT_EQ(LinkListEntries(*chapter, TitleFeatures::Of(3), 1),
            (std::vector<E>{{u"Chapter 1", 0, -1}, {u"Chapter 2", 3, -1}, {u"Chapter 1 (cont.)", 4, -1}}));
  EXPECT_EQ(LinkListEntries(*chapter, TitleFeatures::Of(4), 2), (std::vector<E>{{u"Maps", 5, -1}}));  // codes left out

  // Format 4 offers the targets of kind 1 for Quick Navigation.
  chapter->targets = {{1, "North", "n", 3}, {0, "Hidden", "h", 5}, {1, "South", "s", 9}};
  EXPECT_EQ(LinkListEntries(*chapter, TitleFeatures::Of(4), 1), (std::vector<E>{{u"North", -1, 0}, {u"South", -1, 2}}));
}

TEST(LinkListPlacement, UnderTheHeaderOrAboveTheBottom) {
  const platform::Rect window{0, 26, 240, 346}, client{0, 0, 240, 320};
  EXPECT_EQ(LinkListPlacement(1, window, client, 3), (platform::Rect{20, 46, 222, 106}));
  EXPECT_EQ(LinkListPlacement(2, window, client, 3), (platform::Rect{50, 286, 240, 346}));
  EXPECT_EQ(LinkListPlacement(2, window, client, 20), (platform::Rect{50, 30, 240, 346}));
}

class ReaderViewLinkListTest : public testing::ReaderViewTest {
 protected:
  ReaderViewLinkListTest() {
    maker::TitleDescription plain;
    plain.name = "Plain";
    plain.format = 3;
    plain.contents = {ContentsNode::Section(
        "Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two"), ContentsNode::Chapter(2, "Stars")})};
    plain.chapters.push_back(ContentBuilder(3)
                                 .Paragraph()
                                 .Link({.text = "Chapter 1", .target = "t1"})
                                 .Text(" ")
                                 .Link({.text = "Chapter 1 (cont.)", .target = "t1"})
                                 .Text(" ")
                                 .Link({.text = "Chapter 2", .target = "t2"})
                                 .Text(" ")
                                 .Link({.text = "Two", .chapter = "2", .target = "b"})
                                 .Text(" ")
                                 .Link({.text = "Lost", .title = "Lost", .chapter = "3"})
                                 .Paragraph()
                                 .Text(testing::Lines("a", 30))
                                 .Target({.name = "t1"})
                                 .Text(" one ")
                                 .Paragraph()
                                 .Text(testing::Lines("c", 10))
                                 .Target({.name = "t2"})
                                 .Text(" two")
                                 .Finish());
    plain.chapters.push_back(
        ContentBuilder(3).Paragraph().Text(testing::Lines("b", 30)).Target({.name = "b"}).Text(" bee").Finish());
    plain.chapters.push_back(ContentBuilder(3).Paragraph().Link({.text = "***", .target = "x"}).Finish());
    AddTitle(plain, "\\Plain.pdb");

    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {ContentsNode::Chapter(0, "Places")};
    atlas.chapters.push_back(ContentBuilder(4)
                                 .Paragraph()
                                 .Text(testing::Lines("p", 30))
                                 .Target({.name = "n", .label = "North", .kind = 1})
                                 .Text(testing::Lines("q", 10))
                                 .Target({.name = "s", .label = "South", .kind = 1})
                                 .Text(" end")
                                 .Finish());
    AddTitle(atlas, "\\Atlas.pdb");
  }
};

TEST_F(ReaderViewLinkListTest, ChosenLinkIsFollowedLikeATap) {
  frame.OpenAndLoad(0, 0);
  EXPECT_TRUE(view.HeaderQuickLinks());
  frame.popupChoice = 1;
  view.OnHeaderCommand();
  ASSERT_EQ(frame.popups.size(), 1u);
  EXPECT_EQ(frame.popups[0].labels, (std::vector<std::u16string>{u"Chapter 1", u"Chapter 2"}));
  // In client coordinates: the window's place on the screen (26 down) is
  // the shell's to add, once.
  EXPECT_EQ(frame.popups[0].placement, (platform::Rect{20, 20, 222, 60}));
  EXPECT_EQ(view.TopLine(), std::min(testing::LineOfText(view, " two"), view.RangeMax()));  // target t2 inside the chapter
  EXPECT_EQ(view.PositionCount(), 1u);

  // Resource Navigation: a link to another chapter, then one to a title
  // that is not installed.
  frame.popupChoice = 0;
  view.ShowLinkList(2);
  EXPECT_EQ(frame.popups[1].labels, (std::vector<std::u16string>{u"Two", u"Lost"}));
  EXPECT_EQ(frame.popups[1].placement, (platform::Rect{50, 306, 240, 346}));
  EXPECT_EQ(frame.places, (std::vector<Place>{{u"Plain", u"Two", 1, 0}}));
  EXPECT_EQ(view.TopLine(), std::min(testing::LineOfText(view, " bee"), view.RangeMax()));
  frame.LoadInView(0);
  frame.popupChoice = 1;
  view.ShowLinkList(2);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"The linked title is not installed. "});
  EXPECT_EQ(view.PositionCount(), 2u);
}

TEST_F(ReaderViewLinkListTest, DismissedBusyOrEmptyPopups) {
  frame.OpenAndLoad(0, 0);
  // A second popup asked for while one is shown is not opened; the chapter
  // changing meanwhile does not confuse the first.
  frame.duringPopup = [&] {
    view.ShowLinkList(1);
    frame.LoadInView(1);
  };
  frame.popupChoice = 0;
  view.ShowLinkList(1);
  EXPECT_EQ(frame.popups.size(), 1u);
  EXPECT_EQ(view.ChapterIndex(), 1);  // the link "Chapter 1" leads to t1, not in chapter 1
  EXPECT_EQ(view.TopLine(), 0);

  frame.duringPopup = nullptr;
  frame.popupChoice = -1;
  frame.LoadInView(0);
  view.ShowLinkList(1);
  EXPECT_EQ(frame.popups.size(), 2u);
  EXPECT_EQ(view.PositionCount(), 1u);

  // Links that read only "***" offer nothing: no popup.
  frame.LoadInView(2);
  EXPECT_FALSE(view.HeaderQuickLinks());
  view.ShowLinkList(1);
  view.ShowLinkList(2);
  EXPECT_EQ(frame.popups.size(), 2u);
}

TEST_F(ReaderViewLinkListTest, FormatFourOffersTargetsOfKindOne) {
  frame.OpenAndLoad(1, 0);
  frame.popupChoice = 1;
  view.ShowLinkList(1);
  ASSERT_EQ(frame.popups.size(), 1u);
  EXPECT_EQ(frame.popups[0].labels, (std::vector<std::u16string>{u"North", u"South"}));
  EXPECT_EQ(view.TopLine(), std::min(testing::LineOfText(view, " end"), view.RangeMax()));
  EXPECT_EQ(view.PositionCount(), 0u);  // going to a target pushes nothing
}

}  // namespace
}  // namespace quorvel
