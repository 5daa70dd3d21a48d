// Places across titles: a tapped link to another title by name or by
// "#" and its title ID opens that title and goes to the target, jump back
// returns in order, and the catalogue lookups behind them.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/reader/frame_test_fixture.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::FrameTest;

// Exercises jumps between two installed titles, Atlas and Globe, and the history that undoes them.
// The constructor installs both and leaves Atlas open at its first chapter. Tests then move the
// frame by tapping a link, by calling GoToPlace or by running kCmdGotoLastPosition, and compare
// the frame's title and chapter with what the view shows. LineOf and TopFor measure whichever
// chapter is shown at the time of the call, so an expected top line has to be computed after the
// jump it checks.
class FrameLinkTest : public FrameTest {
 protected:
  FrameLinkTest() {
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    // An ID of 0 makes "#0" a real question: matched as a plain number it would find Atlas itself,
    // yet the lookup has to report no title.
    atlas.titleId = 0;
    // Chapter numbers here count from 0, while the links below count from 1: a link with chapter
    // "2" leads to chapter index 1, "Two".
    atlas.contents = {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two")})};
    atlas.chapters.push_back(ContentBuilder(4)
                                 .Paragraph()
                                 .Text(testing::Lines("a", 30))
                                 .Paragraph()
                                 .Text("by ")
                                 .Link({.text = "name", .title = "GLOBE", .chapter = "2", .target = "pole"})
                                 .Text(" ")
                                 .Link({.text = "number", .title = "#4242", .chapter = "2", .target = "pole"})
                                 .Text(" ")
                                 .Link({.text = "second", .chapter = "2"})
                                 .Text(" ")
                                 .Link({.text = "zero", .title = "#0", .chapter = "1"})
                                 .Finish());
    atlas.chapters.push_back(ContentBuilder(4)
                                 .Paragraph()
                                 .Text("two ")
                                 .Link({.text = "onward", .title = "Globe", .chapter = "1"})
                                 .Finish());
    AddTitle(atlas, "Atlas.pdb");

    maker::TitleDescription globe = Chapters("Globe", 2, 4242);
    // Only chapter 1 is replaced; chapter 0 keeps the text "Globe chapter 0". The target is
    // spelled "POLE" and the links say "pole", so reaching it also shows that case is ignored.
    globe.chapters[1] = ContentBuilder(4)
                            .Paragraph()
                            .Text(testing::Lines("g", 30))
                            .Target({.name = "POLE"})
                            .Text(" north")
                            .Finish();
    AddTitle(globe, "Globe.pdb");
    // Both titles are added before Atlas is opened, because decoding keeps a link only when the
    // title it names is installed.
    OpenByName(u"Atlas");
    // Drops the caption set by opening Atlas, leaving only those the test itself causes.
    shell.captions.clear();
  }

  void Tap(std::string_view word) {
    CReaderView& view = frame.View();
    const LaidOutChapter& c = *view.Chapter();
    // The word is scrolled into view before its tap point is worked out. The first occurrence in
    // the chapter text counts, so a word passed here must not appear earlier in that text.
    view.SetTopLine(LineOfOffset(c, static_cast<long>(c.TextView().find(word))));
    const platform::Point p = testing::TapPointOf(view, window.dc, word);
    view.OnTap(p.x, p.y);
  }
  // The top line that shows word's line: that line, or the last top line
  // near the chapter's end.
  int TopFor(std::string_view word) { return std::min(LineOf(word), frame.View().RangeMax()); }
  int LineOf(std::string_view word) {
    const LaidOutChapter& c = *frame.View().Chapter();
    return LineOfOffset(c, static_cast<long>(c.TextView().find(word)));
  }
};

// The second pass starts from where the first one's jump back ended: Atlas chapter 0 with an empty
// history.
TEST_F(FrameLinkTest, LinkToAnotherTitleOpensItAndGoesToTheTarget) {
  for (const char* word : {"name", "number"}) {
    SCOPED_TRACE(word);
    Tap(word);
    ASSERT_EQ(frame.Title()->GetName(), u"Globe");
    EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
    EXPECT_EQ(frame.Chapter(), 1);
    EXPECT_EQ(frame.View().ChapterIndex(), 1);
    EXPECT_EQ(frame.View().TitleIndex(), frame.TitleIndex());
    EXPECT_EQ(frame.View().TopLine(), TopFor(" north"));
    EXPECT_EQ(shell.captions.back(), u"Globe");
    EXPECT_TRUE(Enabled(kCmdGotoLastPosition));

    ASSERT_TRUE(RunFrameCommand(frame, kCmdGotoLastPosition));
    EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
    EXPECT_EQ(frame.Chapter(), 0);
    // Atlas is shown again, so TopFor now measures the link's own line there, the top line that
    // Tap had set.
    EXPECT_EQ(frame.View().TopLine(), TopFor(word));
    EXPECT_FALSE(Enabled(kCmdGotoLastPosition));
  }
}

// The first link names no title and stays in Atlas, the second crosses to Globe. The history then
// holds Atlas chapter 0 and Atlas chapter 1, and is taken back last in, first out.
TEST_F(FrameLinkTest, JumpBackAfterTwoLinksReturnsToTheSecondStartThenTheFirst) {
  Tap("second");  // Atlas chapter 1
  ASSERT_EQ(ShownText().substr(0, 4), "two ");
  Tap("onward");  // Globe chapter 0
  ASSERT_EQ(frame.Title()->GetName(), u"Globe");
  ASSERT_EQ(frame.View().PositionCount(), 2u);

  RunFrameCommand(frame, kCmdGotoLastPosition);
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 1);
  RunFrameCommand(frame, kCmdGotoLastPosition);
  EXPECT_EQ(frame.Chapter(), 0);
  EXPECT_EQ(frame.View().TopLine(), TopFor("second"));
  // Both records are used up, so a third jump back is refused.
  EXPECT_FALSE(RunFrameCommand(frame, kCmdGotoLastPosition));
}

TEST_F(FrameLinkTest, LinkToATitleIdZeroIsNotInstalled) {
  // The decoder keeps only links to installed titles: "#0" names none.
  const LaidOutChapter& c = *frame.View().Chapter();
  for (const CLinkRec& link : c.links) EXPECT_NE(link.targetTitle, "#0");
  EXPECT_EQ(frame.FindCatalogueTitle(u"#0"), TitleCatalogue::kNoTitle);
}

TEST_F(FrameLinkTest, FindCatalogueTitleByNameOrId) {
  const uint16_t globe = frame.FindCatalogueTitle(u"globe");
  ASSERT_NE(globe, TitleCatalogue::kNoTitle);
  EXPECT_EQ(library.Catalogue().At(globe)->GetName(), u"Globe");
  EXPECT_EQ(frame.FindCatalogueTitle(u"#4242"), globe);
  // "#42" is the beginning of "#4242": an ID has to match as a whole number, not as a prefix.
  EXPECT_EQ(frame.FindCatalogueTitle(u"#42"), TitleCatalogue::kNoTitle);
  EXPECT_EQ(frame.FindCatalogueTitle(u"Lost"), TitleCatalogue::kNoTitle);
}

TEST_F(FrameLinkTest, ResolveLinkTargetNamesTheTitleAndChapter) {
  struct Case {
    std::string title;
    int16_t chapter;
    ResolvedTarget expected;
  };
  // The second field is the link's chapter, counted from 1, and the last expected one is the
  // index, counted from 0: chapter 2 gives index 1. An empty title means the one being read.
  const Case cases[] = {
      {"globe", 2, {u"Globe", u"C1", 1}},
      {"#4242", 1, {u"Globe", u"C0", 0}},
      {"", 2, {u"Atlas", u"Two", 1}},  // this title
      {"Lost", 1, {u"", u"", 0}},
  };
  for (const Case& c : cases) {
    CLinkRec link;
    link.kind = 2;
    link.targetTitle = c.title;
    link.targetChapter = c.chapter;
    const ResolvedTarget r = frame.ResolveLinkTarget(link);
    EXPECT_EQ(r.titleName, c.expected.titleName) << c.title;
    EXPECT_EQ(r.chapterName, c.expected.chapterName) << c.title;
    // For a title that is not found only the empty names matter; the chapter index is left
    // unchecked.
    if (!c.expected.titleName.empty()) EXPECT_EQ(r.chapter, c.expected.chapter) << c.title;
  }
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");  // resolving opens nothing as the frame's title
}

TEST_F(FrameLinkTest, GoToPlaceInATitleThatIsNotInstalledChangesNothing) {
  // A top line other than 0 reveals a failed jump that resets the page.
  frame.View().SetTopLine(4);
  EXPECT_FALSE(frame.GoToPlace(u"Lost", u"Two", 1, 0));
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 0);
  EXPECT_EQ(frame.View().TopLine(), 4);

  // The same request with no title open must fail as well, without giving the view a chapter.
  frame.ForgetTitle();
  EXPECT_FALSE(frame.GoToPlace(u"Lost", u"Two", 1, 0));
  EXPECT_FALSE(frame.View().HasChapter());
}

TEST_F(FrameLinkTest, GoToPlaceInATitleThatCannotBeOpenedKeepsTheOpenTitle) {
  maker::TitleDescription broken = Chapters("Broken", 1);
  // Without contents the title can still be listed by the scan, but opening it fails.
  broken.contents.clear();
  AddTitle(broken, "Broken.pdb");
  dialogs.titleChoices = {u"Atlas"};
  ASSERT_TRUE(frame.ChooseAndOpenTitle());  // the scan lists the new title
  // A listed title that fails to open throws, unlike an unknown name, for which GoToPlace returns
  // false.
  EXPECT_THROW(frame.GoToPlace(u"Broken", u"C0", 0, 0), TitleOpenFailure);
  ASSERT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
  // Turning to the next chapter proves that the view can still read from Atlas, beyond the frame
  // merely naming it.
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  EXPECT_EQ(ShownText().substr(0, 4), "two ");
}

TEST_F(FrameLinkTest, JumpBackToATitleThatNoLongerOpensKeepsTheChapterShown) {
  Tap("name");
  ASSERT_EQ(frame.Title()->GetName(), u"Globe");
  maker::TitleDescription broken = Chapters("Atlas", 1);
  broken.contents.clear();
  AddTitle(broken, "Atlas.pdb");  // damaged since the link was followed
  ui.shown.clear();
  // The command has to contain the failure that GoToPlace would let out as TitleOpenFailure.
  ASSERT_NO_THROW(RunFrameCommand(frame, kCmdGotoLastPosition));
  ASSERT_EQ(ui.shown.size(), 1u);  // the title's own report, not "Out of memory."
  EXPECT_NE(ui.shown[0].text, kOutOfMemoryText);
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_TRUE(frame.View().HasChapter());
}

TEST_F(FrameLinkTest, GoingToABookmarkedPlaceIsAJumpThatJumpBackUndoes) {
  // A bookmark or an annotation chosen in its list: the place left goes
  // onto the history, also across titles; a failed jump pushes nothing and
  // jumping back pushes nothing either.
  frame.View().SetTopLine(2);
  // Taken before any jump, to be compared with the record that the successful jump pushes.
  const CPositionRec left = frame.View().CurrentPosition();
  EXPECT_FALSE(frame.GoToPlace(u"Lost", u"Two", 1, 0));
  EXPECT_EQ(frame.View().PositionCount(), 0u);
  ASSERT_TRUE(frame.GoToPlace(u"Globe", u"C1", 1, 0));
  ASSERT_EQ(frame.View().PositionCount(), 1u);
  EXPECT_EQ(frame.View().History().Records().back(), left);
  ASSERT_TRUE(RunFrameCommand(frame, kCmdGotoLastPosition));
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.View().GetTopOffset(), left.offset);
  EXPECT_EQ(frame.View().PositionCount(), 0u);
}

TEST_F(FrameLinkTest, GoToPlaceWithoutATitleOpensTheNamedOne) {
  frame.ForgetTitle();
  // The offset is 6, the length of "Globe ", so the place lies inside the chapter's text rather
  // than at its start.
  const long offset = static_cast<long>(std::string_view("Globe chapter 0").find("chapter"));
  ASSERT_TRUE(frame.GoToPlace(u"Globe", u"C0", 0, offset));
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(ShownText(), "Globe chapter 0");
}

}  // namespace
}  // namespace quorvel
