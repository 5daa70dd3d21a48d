// The frame's command table: enable rules with and without a title,
// previous and next chapter at the limits, copy mode, bookmarks,
// favourites, and the commands that only open another window.
#include <gtest/gtest.h>

#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "library/settings_store.h"
#include "tests/reader/frame_test_fixture.h"
#include "view/reader/reading_settings.h"
#include "view/reader/text_size.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::FrameTest;

class FrameCommandTest : public FrameTest {
 protected:
  FrameCommandTest() {
    AddTitle(Chapters("Atlas", 3), "Atlas.pdb");
    AddTitle(Chapters("Leaf", 1), "Leaf.pdb");
  }
};

TEST_F(FrameCommandTest, WithoutATitleOnlyTheTitleFreeCommandsAreEnabled) {
  for (const FrameCommand& c : FrameCommands()) {
    const bool needsTitle =
        c.id == kCmdProperties || c.id == kCmdNextChapter || c.id == kCmdPreviousChapter ||
        c.id == kCmdGotoNavigator || c.id == kCmdGotoLastPosition || c.id == kCmdCopy || c.id == kCmdFind ||
        c.id == kCmdAddAnnotation || c.id == kCmdAddBookmark || c.id == kCmdQuickNavigation ||
        c.id == kCmdResourceNavigation || c.id == kCmdAddToFavorites;
    if (c.id == kCmdTextNormal) continue;  // enabled off the base size, title or not
    if (c.id == kCmdOpenFile) continue;    // enabled with the host's files, title or not
    EXPECT_EQ(Enabled(c.id), !needsTitle) << c.label;
  }
  EXPECT_FALSE(RunFrameCommand(frame, kCmdNextChapter));
  EXPECT_FALSE(RunFrameCommand(frame, 57600));  // New: nothing handles it
  EXPECT_FALSE(FrameCommandState(frame, 57600).enabled);
}

// The em height in pixels of the chapter text the view paints.
int PaintedEm(CMainFrame& frame) {
  platform::FixedMetricsDC dc;
  frame.View().Paint(dc, frame.View().ClientRect());
  for (const platform::DrawCall& c : dc.Calls()) {
    if (c.kind == platform::DrawCall::Kind::kText && c.rect.top >= frame.View().TextRect().top) return -c.font.height;
  }
  return 0;
}

// Each step of the ladder draws the body at a size of its own: the
// Handheld preset from the handheld's 9 points (12 pixels), Comfortable, a
// new user's look, from a desktop's 12 (16 pixels).
TEST_F(FrameCommandTest, TextSizeStepsTheLadderKeepsThePlaceAndIsStored) {
  OpenByName(u"Atlas");
  ASSERT_EQ(frame.TextPoints(), kBaseTextPoints);
  EXPECT_FALSE(Enabled(kCmdTextNormal));
  const ReadingSettings handheld = ReadingSettings::OfPreset(PresetKind::kHandheld);
  const ReadingSettings comfortable = ReadingSettings::OfPreset(PresetKind::kComfortable);
  ASSERT_EQ(frame.GetReadingSettings(), handheld);
  EXPECT_EQ(PaintedEm(frame), 12);
  frame.ApplyReadingSettings(comfortable);
  EXPECT_EQ(PaintedEm(frame), 16);
  struct Step {
    int command;
    unsigned points;
    int handheldEm, comfortableEm;  // the body's em height in pixels
  };
  const Step steps[] = {{kCmdTextLarger, 10, 13, 17},  {kCmdTextLarger, 11, 14, 20}, {kCmdTextSmaller, 10, 13, 17},
                        {kCmdTextNormal, 9, 12, 16},   {kCmdTextSmaller, 8, 10, 14}, {kCmdTextSmaller, 7, 9, 12},
                        {kCmdTextSmaller, 6, 8, 10}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.points);
    ASSERT_TRUE(RunFrameCommand(frame, step.command));
    EXPECT_EQ(frame.TextPoints(), step.points);
    EXPECT_EQ(ReadTextPoints(registry), step.points);
    EXPECT_EQ(PaintedEm(frame), step.comfortableEm);
    frame.ApplyReadingSettings(handheld);
    EXPECT_EQ(PaintedEm(frame), step.handheldEm);
    frame.ApplyReadingSettings(comfortable);
  }
  EXPECT_FALSE(Enabled(kCmdTextSmaller));  // the smallest size
  EXPECT_TRUE(Enabled(kCmdTextLarger));

  // A new frame on the same settings starts at the stored size; a stored
  // size off the ladder is not believed.
  CMainFrame again(MainFrameServices{library, notes, typography, window, shell, dialogs, ui});
  EXPECT_EQ(again.TextPoints(), 6u);
  WriteSettingNumber(registry, kPreferencesSection, kTextSizeValue, 4000);
  CMainFrame third(MainFrameServices{library, notes, typography, window, shell, dialogs, ui});
  EXPECT_EQ(third.TextPoints(), kBaseTextPoints);
}

TEST_F(FrameCommandTest, ChapterCommandsStopAtTheFirstAndLastChapter) {
  OpenByName(u"Atlas");
  struct Step {
    int command;
    bool runs;
    int chapterAfter;
    bool previousEnabled, nextEnabled;
  };
  const Step steps[] = {
      {kCmdPreviousChapter, false, 0, false, true},
      {kCmdNextChapter, true, 1, true, true},
      {kCmdNextChapter, true, 2, true, false},
      {kCmdNextChapter, false, 2, true, false},
      {kCmdPreviousChapter, true, 1, true, true},
      {kCmdPreviousChapter, true, 0, false, true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(RunFrameCommand(frame, s.command), s.runs);
    EXPECT_EQ(frame.Chapter(), s.chapterAfter);
    EXPECT_EQ(frame.View().ChapterIndex(), s.chapterAfter);
    EXPECT_EQ(ShownText(), "Atlas chapter " + std::to_string(s.chapterAfter));
    EXPECT_EQ(Enabled(kCmdPreviousChapter), s.previousEnabled);
    EXPECT_EQ(Enabled(kCmdNextChapter), s.nextEnabled);
  }
}

TEST_F(FrameCommandTest, OneChapterTitleHasNeitherChapterCommand) {
  OpenByName(u"Leaf");
  EXPECT_FALSE(Enabled(kCmdPreviousChapter));
  EXPECT_FALSE(Enabled(kCmdNextChapter));
  EXPECT_TRUE(Enabled(kCmdGotoNavigator));
  EXPECT_TRUE(Enabled(kCmdAddBookmark));
}

TEST_F(FrameCommandTest, ChapterCommandsKeepTheJumpBackHistory) {
  OpenByName(u"Atlas");
  frame.View().PushPosition();
  EXPECT_TRUE(Enabled(kCmdGotoLastPosition));
  RunFrameCommand(frame, kCmdNextChapter);
  RunFrameCommand(frame, kCmdPreviousChapter);
  EXPECT_EQ(frame.View().PositionCount(), 1u);
}

TEST_F(FrameCommandTest, CopyTogglesCopyModeWithACheckMarkAndSetsFirstCopy) {
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdCopy));
  EXPECT_TRUE(frame.CopyMode());
  EXPECT_TRUE(frame.FirstCopy());
  EXPECT_TRUE(FrameCommandState(frame, kCmdCopy).checked);
  frame.ClearFirstCopy();
  ASSERT_TRUE(RunFrameCommand(frame, kCmdCopy));
  EXPECT_FALSE(frame.CopyMode());
  EXPECT_FALSE(FrameCommandState(frame, kCmdCopy).checked);
  ASSERT_TRUE(RunFrameCommand(frame, kCmdCopy));
  EXPECT_TRUE(frame.FirstCopy());  // every new copy mode starts afresh
}

TEST_F(FrameCommandTest, AddBookmarkWritesThePlaceWithTheDialogsAnswers) {
  OpenByName(u"Atlas");
  RunFrameCommand(frame, kCmdNextChapter);
  dialogs.bookmarkAnswer = Bookmark{u"", u"", u"Mine", u"a note", 3, 0, 0};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddBookmark));
  EXPECT_EQ(dialogs.proposedDescriptions, (std::vector<std::u16string>{u"C1"}));

  ASSERT_TRUE(CBookmarkRec::OpenDb(notes));
  CBookmarkRec rec(notes);
  ASSERT_TRUE(rec.SeekFirst());
  EXPECT_EQ(rec.titleName, u"Atlas");
  EXPECT_EQ(rec.chapterName, u"C1");
  EXPECT_EQ(rec.description, u"Mine");
  EXPECT_EQ(rec.note, u"a note");
  EXPECT_EQ(rec.category, 3);
  EXPECT_EQ(rec.chapter, 1);
  EXPECT_EQ(rec.position, 0);
  EXPECT_FALSE(rec.SeekNext());
  CBookmarkRec::CloseDb(notes);
}

// A bookmark the device cannot store (its store full) is named with the
// cause, not dropped as if it were kept; once the store takes it again the
// next one is written without a message.
TEST_F(FrameCommandTest, AddBookmarkThatCannotBeWrittenIsReportedWithTheCause) {
  OpenByName(u"Atlas");
  dialogs.bookmarkAnswer = Bookmark{u"", u"", u"Lost", u"", 0, 0, 0};
  store.SetNextObjectId(0);  // every new identifier fails: the store is full
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddBookmark));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, std::string(kBookmarkNotWrittenText) + "the store is full.");

  ui.shown.clear();
  store.SetNextObjectId(100);
  dialogs.bookmarkAnswer = Bookmark{u"", u"", u"Kept", u"", 0, 0, 0};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddBookmark));
  EXPECT_TRUE(ui.shown.empty());
  ASSERT_TRUE(CBookmarkRec::OpenDb(notes));
  CBookmarkRec rec(notes);
  ASSERT_TRUE(rec.SeekFirst());
  EXPECT_EQ(rec.description, u"Kept");
  EXPECT_FALSE(rec.SeekNext());
  CBookmarkRec::CloseDb(notes);
}

TEST_F(FrameCommandTest, CancelledAddBookmarkWritesNothing) {
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddBookmark));
  ASSERT_TRUE(CBookmarkRec::OpenDb(notes));
  EXPECT_EQ(CBookmarkRec::RecordCount(notes), 0);
  CBookmarkRec::CloseDb(notes);
}

TEST_F(FrameCommandTest, BookmarkWithoutAPlaceIsRefused) {
  frame.NewBookmarkCommand();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Invalid bookmark position."}));
  EXPECT_TRUE(dialogs.proposedDescriptions.empty());
}

// The dialog writes an annotation at stored position 3 of chapter 0; the
// frame reloads the chapter only when the dialog says it wrote one.
TEST_F(FrameCommandTest, AddAnnotationReloadsTheChapterWithItsMarkerAtTheSameLine) {
  maker::TitleDescription longer = Chapters("Long", 1);
  longer.chapters[0] = maker::ContentBuilder(4).Paragraph().Text(testing::Lines("l", 40)).Finish();
  AddTitle(longer, "Long.pdb");
  OpenByName(u"Long");
  for (int result : {0, 1}) {
    SCOPED_TRACE(result);
    frame.View().SetTopLine(5);
    dialogs.duringNewAnnotation = [&] {
      EXPECT_TRUE(CAnnotationRec::OpenDb(notes));
      CAnnotationRec rec(notes);
      rec.titleName = u"Long";
      rec.chapter = 0;
      rec.position = 3;
      rec.text = u"note";
      rec.Write();
      CAnnotationRec::CloseDb(notes);
      return result;
    };
    ASSERT_TRUE(RunFrameCommand(frame, kCmdAddAnnotation));
    EXPECT_EQ(ShownText().find('\x07') != std::string::npos, result != 0);
    EXPECT_EQ(frame.View().TopLine(), 5);
  }
}

TEST_F(FrameCommandTest, AddToFavoritesAsksFirst) {
  OpenByName(u"Atlas");
  RunFrameCommand(frame, kCmdNextChapter);
  ui.answers = {platform::kIdNo, platform::kIdYes};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddToFavorites));
  EXPECT_TRUE(dialogs.favorites.empty());
  ASSERT_TRUE(RunFrameCommand(frame, kCmdAddToFavorites));
  using Favorite = testing::ScriptedDialogs::Favorite;
  EXPECT_EQ(dialogs.favorites, (std::vector<Favorite>{{u"Atlas", u"C1", 2, u""}}));
  EXPECT_EQ(ui.Texts()[0], "Are you sure you wish to add the current chapter to your favorites list?");
}

TEST_F(FrameCommandTest, WindowCommandsReachTheirDialogs) {
  OpenByName(u"Atlas");
  dialogs.log.clear();
  for (int id : {kCmdFind, kCmdBookmarks, kCmdBookmarkCategories, kCmdPreferences, kCmdAbout, kCmdAddAnnotation}) {
    EXPECT_TRUE(RunFrameCommand(frame, id)) << id;
  }
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"find", "bookmarks", "categories", "preferences", "about",
                                                   "new annotation"}));
  RunFrameCommand(frame, kCmdHelpTopics);
  EXPECT_EQ(shell.help, (std::vector<std::string>{"\\Windows\\QuorvelReader.htp"}));
  RunFrameCommand(frame, kCmdExit);
  EXPECT_EQ(shell.quits, (std::vector<int>{0}));
}

TEST_F(FrameCommandTest, ActionButtonPreferenceDefaultsToPaging) {
  EXPECT_EQ(frame.ActionButton(), 1);
  WriteSettingNumber(registry, kPreferencesSection, kActionButtonValue, 0);
  EXPECT_EQ(frame.ActionButton(), 0);
}

}  // namespace
}  // namespace quorvel
