// The frame's open flow: choosing a title in the Open Title dialog,
// choosing one by its file name, cancelling, titles that cannot be opened,
// the navigator that follows, Properties and Send, and the single-copy
// check.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/reader/frame_test_fixture.h"
#include "view/reader/main_frame_startup.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::FrameTest;

class FrameOpenTest : public FrameTest {
 protected:
  FrameOpenTest() {
    AddTitle(Chapters("Atlas", 3), "Atlas.pdb");
    AddTitle(Chapters("Globe", 2), "Globe.pdb");
  }
};

TEST_F(FrameOpenTest, ChosenTitleIsOpenedAsTheCatalogueEntryThenTheNavigatorPicksTheChapter) {
  dialogs.titleChoices = {u"Globe"};
  dialogs.navigatorAnswers = {{true, u"Contents", 1, u""}};
  ASSERT_TRUE(frame.ChooseAndOpenTitle());

  ASSERT_NE(frame.Title(), nullptr);
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_TRUE(frame.Title()->IsOpen());
  // The frame's title is the catalogue entry at its title index.
  EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open title", "cover \\My Documents\\Globe.pdb", "navigator"}));
  EXPECT_EQ(shell.captions, (std::vector<std::u16string>{u"Globe"}));
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(frame.View().ChapterIndex(), 1);
  EXPECT_EQ(ShownText(), "Globe chapter 1");
  EXPECT_EQ(frame.NavigatorSelection(), u"Contents");
  EXPECT_TRUE(shell.quits.empty());
}

TEST_F(FrameOpenTest, NavigatorGetsTheLastSelectionAndGoesToTheTargetItNames) {
  maker::TitleDescription maps = Chapters("Maps", 1);
  maps.chapters[0] = maker::ContentBuilder(4)
                         .Paragraph()
                         .Text(testing::Lines("m", 40))
                         .Target({.name = "Pole"})
                         .Text(" north")
                         .Finish();
  AddTitle(maps, "Maps.pdb");
  dialogs.navigatorAnswers = {{true, u"Index", 0, u""}, {true, u"Index", 0, u"POLE"}};
  OpenByName(u"Maps");
  EXPECT_EQ(frame.View().PositionCount(), 0u);  // the title's first navigator is no jump
  frame.View().SetTopLine(3);
  const CPositionRec left = frame.View().CurrentPosition();
  ASSERT_TRUE(RunFrameCommand(frame, kCmdGotoNavigator));

  EXPECT_EQ(dialogs.navigatorCalls.back(), (std::pair<int, std::u16string>{frame.TitleIndex(), u"Index"}));
  // The navigator's choice is a jump: the place left goes onto the history.
  ASSERT_EQ(frame.View().PositionCount(), 1u);
  EXPECT_EQ(frame.View().History().Records().back(), left);
  const LaidOutChapter& c = *frame.View().Chapter();
  EXPECT_EQ(frame.View().TopLine(),
            std::min(LineOfOffset(c, static_cast<long>(c.TextView().find(" north"))), frame.View().RangeMax()));
}

TEST_F(FrameOpenTest, RequestedFileNameIsOpenedWithoutShowingTheList) {
  ASSERT_TRUE(frame.ChooseAndOpenTitle(RequestedFileName("\\My Documents\\Atlas.pdb")));
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"cover \\My Documents\\Atlas.pdb", "navigator"}));
}

TEST_F(FrameOpenTest, CancellingTheOpenTitleDialogEndsTheProgram) {
  EXPECT_FALSE(frame.ChooseAndOpenTitle());
  EXPECT_EQ(shell.quits, (std::vector<int>{0}));
  EXPECT_TRUE(frame.QuitRequested());
  EXPECT_FALSE(frame.HasTitle());
  EXPECT_EQ(frame.TitleIndex(), -1);
}

TEST_F(FrameOpenTest, CancellingTheNavigatorAfterAnOpenShowsTheFirstChapter) {
  dialogs.titleChoices = {u"Atlas"};
  dialogs.navigatorAnswers = {{false, u"", 0, u""}};
  ASSERT_TRUE(frame.ChooseAndOpenTitle());
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open title", "cover \\My Documents\\Atlas.pdb", "navigator"}));
  EXPECT_TRUE(shell.quits.empty());
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(ShownText(), "Atlas chapter 0");
}

TEST_F(FrameOpenTest, CancellingTheNavigatorWhileReadingKeepsThePageShown) {
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  frame.View().SetTopLine(2);
  const long place = frame.View().GetTopOffset();
  dialogs.navigatorAnswers = {{false, u"", 0, u""}};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdGotoNavigator));
  EXPECT_EQ(dialogs.log.back(), "navigator");  // no Open Title after it
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(ShownText(), "Atlas chapter 1");
  EXPECT_EQ(frame.View().GetTopOffset(), place);
}

TEST_F(FrameOpenTest, CancellingOpenWhileReadingReturnsToTheSamePlace) {
  dialogs.titleChoices = {u"Atlas"};
  ASSERT_TRUE(frame.ChooseAndOpenTitle());
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  frame.View().SetTopLine(3);
  const long place = frame.View().GetTopOffset();
  frame.View().PushPosition();
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpen));  // no more choices: cancelled
  EXPECT_TRUE(shell.quits.empty());
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(frame.View().GetTopOffset(), place);
  EXPECT_EQ(frame.View().PositionCount(), 1u);  // the history is kept too
}

// A title whose header reads but whose full open fails: no contents.
class FrameBrokenTitleTest : public FrameOpenTest {
 protected:
  FrameBrokenTitleTest() {
    maker::TitleDescription broken = Chapters("Broken", 1);
    broken.contents.clear();
    AddTitle(broken, "Broken.pdb");
  }
};

TEST_F(FrameBrokenTitleTest, TitleThatCannotBeOpenedIsDroppedAndTheListComesBack) {
  dialogs.titleChoices = {u"Broken", u"Atlas"};
  ASSERT_TRUE(frame.ChooseAndOpenTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open title", "open title", "cover \\My Documents\\Atlas.pdb",
                                                   "navigator"}));
  EXPECT_FALSE(ui.shown.empty());  // the title reported why
}

// While a title is read, a chosen one that cannot be opened is reported
// and the title and page shown stay, whatever the list is answered.
TEST_F(FrameBrokenTitleTest, ATitleThatCannotBeOpenedWhileReadingKeepsThePageShown) {
  OpenByName(u"Globe");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  dialogs.titleChoices = {u"Broken"};  // then the list is cancelled
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpen));
  EXPECT_FALSE(ui.shown.empty());
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(ShownText(), "Globe chapter 1");
  EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
  EXPECT_TRUE(shell.quits.empty());
}

TEST_F(FrameBrokenTitleTest, RequestedTitleThatCannotBeOpenedIsNotChosenByItselfAgain) {
  dialogs.titleChoices = {};  // the list, when shown, is cancelled
  EXPECT_FALSE(frame.ChooseAndOpenTitle("Broken.pdb"));
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open title"}));
  EXPECT_EQ(shell.quits, (std::vector<int>{0}));
  EXPECT_FALSE(frame.HasTitle());
  EXPECT_FALSE(frame.View().HasChapter());
}

TEST_F(FrameOpenTest, PropertiesDeleteDropsTheTitleAndRunsOpen) {
  OpenByName(u"Atlas");
  dialogs.deleteInProperties = true;
  ui.answers = {platform::kIdYes};
  dialogs.titleChoices = {u"Globe"};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdProperties));
  EXPECT_FALSE(fs.Exists("\\My Documents\\Atlas.pdb"));
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(ShownText(), "Globe chapter 0");
}

TEST_F(FrameOpenTest, PropertiesWithoutDeleteKeepsTheTitle) {
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdProperties));
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(dialogs.log.back(), "properties");
}

TEST_F(FrameOpenTest, SendStartsTheTransferOfTheChosenTitleAndStaysOnThePage) {
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  frame.View().PushPosition();
  dialogs.titleChoices = {u"Globe"};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdSend));
  EXPECT_EQ(dialogs.transfers, (std::vector<std::string>{"send \\My Documents\\Globe.pdb"}));
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(ShownText(), "Atlas chapter 1");
  EXPECT_EQ(frame.View().PositionCount(), 1u);
  EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
  EXPECT_TRUE(shell.quits.empty());
}

// A title received is listed, selected, for opening; whether it is opened
// or not, the reader goes on.
TEST_F(FrameOpenTest, AReceivedTitleIsListedAndCanBeOpened) {
  OpenByName(u"Globe");
  AddTitle(Chapters("Comet", 2), "Comet.pdb");
  OpenTitleModel* shown = nullptr;
  int firstSelection = -1;
  dialogs.duringOpenTitle = [&](OpenTitleModel& model) {
    shown = &model;
    firstSelection = model.FirstSelection();
  };
  frame.TitleReceived("\\My Documents\\Comet.pdb");  // cancelled
  ASSERT_NE(shown, nullptr);
  ASSERT_GE(firstSelection, 0);
  EXPECT_EQ(ShownText(), "Globe chapter 0");
  EXPECT_TRUE(shell.quits.empty());

  std::u16string selected;
  dialogs.duringOpenTitle = [&](OpenTitleModel& model) {
    selected = model.Items()[static_cast<size_t>(model.FirstSelection())].name;
    model.Choose(model.FirstSelection());
  };
  frame.TitleReceived("\\My Documents\\Comet.pdb");
  EXPECT_EQ(selected, u"Comet");
  EXPECT_EQ(frame.Title()->GetName(), u"Comet");
  EXPECT_EQ(ShownText(), "Comet chapter 0");
}

// A device without titles: the start shows no empty list and does not end
// the program; the frame waits without a title, and its commands work.
class FrameEmptyDeviceTest : public FrameTest {};

TEST_F(FrameEmptyDeviceTest, StaysWithoutATitleAndCanStillReceiveAndOpen) {
  EXPECT_FALSE(frame.ChooseAndOpenTitle());
  EXPECT_TRUE(dialogs.log.empty());  // no empty Open Title dialog
  EXPECT_TRUE(shell.quits.empty());
  EXPECT_FALSE(frame.QuitRequested());
  EXPECT_FALSE(frame.HasTitle());
  EXPECT_TRUE(FrameCommandState(frame, kCmdReceive).enabled);
  EXPECT_TRUE(FrameCommandState(frame, kCmdOpen).enabled);
  ASSERT_TRUE(RunFrameCommand(frame, kCmdReceive));
  EXPECT_EQ(dialogs.transfers, (std::vector<std::string>{"receive \\My Documents"}));
  // File > Open shows the list even when it is empty; cancelling it keeps
  // the window.
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpen));
  EXPECT_EQ(dialogs.log.back(), "open title");
  EXPECT_TRUE(shell.quits.empty());
  // The title arrives and is opened from the list.
  AddTitle(Chapters("Comet", 1), "Comet.pdb");
  dialogs.titleChoices = {u"Comet"};
  frame.TitleReceived("\\My Documents\\Comet.pdb");
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Comet");
}

// Cancelling Send has scanned the folders again: the open title must still
// be the catalogue entry the view reads its chapters from.
TEST_F(FrameOpenTest, CancelledSendKeepsTheOpenTitleReadable) {
  OpenByName(u"Globe");
  fs.AddFile("\\My Documents\\Aardvark.pdb", maker::WriteTitle(Chapters("Aardvark", 1)).file);
  ASSERT_TRUE(RunFrameCommand(frame, kCmdSend));  // cancelled
  EXPECT_TRUE(dialogs.transfers.empty());
  EXPECT_TRUE(shell.quits.empty());
  ASSERT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(), frame.Title());
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  EXPECT_EQ(ShownText(), "Globe chapter 1");
}

TEST_F(FrameOpenTest, ReceiveStoresIntoThePickedFolder) {
  ASSERT_TRUE(RunFrameCommand(frame, kCmdReceive));  // no title folder yet
  EXPECT_TRUE(dialogs.transfers.empty());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"No path to store title in."}));
  OpenByName(u"Atlas");  // the Open Title dialog made "\My Documents" a title folder
  ASSERT_TRUE(RunFrameCommand(frame, kCmdReceive));
  EXPECT_EQ(dialogs.transfers, (std::vector<std::string>{"receive \\My Documents"}));
}

class FakeGuard : public ISingleCopyGuard {
 public:
  bool Acquire(const std::string& name) override {
    names.push_back(name);
    return free;
  }
  bool BringToFront(const std::string& caption, const std::string& file) override {
    names.push_back(caption);
    if (!file.empty()) names.push_back(file);
    return windowShown;
  }
  bool free = true;
  bool windowShown = false;
  std::vector<std::string> names;
};

TEST(FrameSingleCopyTest, SecondCopyEndsOnlyWhenTheFirstShowsItsWindow) {
  struct Case {
    bool free, windowShown, goesOn;
    std::string file;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {true, false, true, "", {"QuorvelReaderMutex"}},
      {false, true, false, "", {"QuorvelReaderMutex", "Quorvel Reader"}},
      {false, false, true, "", {"QuorvelReaderMutex", "Quorvel Reader"}},
      // The file named goes to the copy asked, and only when there is one.
      {false, true, false, "/home/a/Atlas.pdb", {"QuorvelReaderMutex", "Quorvel Reader", "/home/a/Atlas.pdb"}},
      {true, false, true, "/home/a/Atlas.pdb", {"QuorvelReaderMutex"}},
  };
  for (const Case& c : cases) {
    FakeGuard guard;
    guard.free = c.free;
    guard.windowShown = c.windowShown;
    EXPECT_EQ(CheckSingleCopy(guard, c.file), c.goesOn);
    EXPECT_EQ(guard.names, c.asked);
  }
}

}  // namespace
}  // namespace quorvel
