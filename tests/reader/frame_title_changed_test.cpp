// The open title's file changes under the reader: the next chapter read or
// the navigator tells the user once that it has changed on disk, then the
// frame opens it again (a title still there) or closes it and brings back
// the Open Title dialog (a file that is no title any more).
#include <gtest/gtest.h>

#include "tests/reader/frame_test_fixture.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::FrameTest;

constexpr const char* kAtlasPath = "\\My Documents\\Atlas.pdb";
constexpr const char* kChangedText = "\\My Documents\\Atlas.pdb has changed on disk.";

class FrameTitleChangedTest : public FrameTest {
 protected:
  FrameTitleChangedTest() {
    AddTitle(Chapters("Atlas", 3), "Atlas.pdb");
    OpenByName(u"Atlas");
    frame.NextChapterCommand();
    ui.shown.clear();
    dialogs.log.clear();
  }
};

TEST_F(FrameTitleChangedTest, ATruncatedTitleIsReportedOnceAndClosed) {
  const std::vector<uint8_t> bytes = fs.FileBytes(kAtlasPath);
  fs.AddFile(kAtlasPath, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 90));
  frame.NextChapterCommand();
  frame.PreviousChapterCommand();  // fails again before the frame reacts: not told twice
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});
  EXPECT_EQ(ShownText(), "");  // no "??????" from another file's bytes
  window.RunLater();
  EXPECT_FALSE(frame.HasTitle());
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"open title"});
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});
}

TEST_F(FrameTitleChangedTest, ATitleReplacedByAnotherIsOpenedAgainAtTheChapterShown) {
  AddTitle(Chapters("Globe", 3), "Atlas.pdb");
  frame.NextChapterCommand();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});
  window.RunLater();
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(frame.Chapter(), 2);  // the chapter asked for when the change was found
  EXPECT_NE(ShownText().find("Globe chapter 2"), std::string::npos) << ShownText();
  EXPECT_EQ(shell.captions.back(), u"Globe");
  frame.PreviousChapterCommand();
  EXPECT_NE(ShownText().find("Globe chapter 1"), std::string::npos) << ShownText();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});
}

TEST_F(FrameTitleChangedTest, TheNavigatorAndPropertiesLookFirst) {
  AddTitle(Chapters("Globe", 1), "Atlas.pdb");
  frame.NavigatorCommand();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});
  EXPECT_TRUE(dialogs.log.empty());  // no navigator on the old file's lists
  ASSERT_TRUE(frame.HasTitle());
  EXPECT_EQ(frame.Title()->GetName(), u"Globe");
  EXPECT_EQ(frame.Chapter(), 0);  // chapter 1 is gone
  frame.PropertiesCommand();
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"properties"});  // unchanged since: shown
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kChangedText});

  fs.AddFile(kAtlasPath, std::vector<uint8_t>(500, '?'));
  frame.PropertiesCommand();
  EXPECT_FALSE(frame.HasTitle());
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"properties", "open title"}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kChangedText, kChangedText}));
}

}  // namespace
}  // namespace quorvel
