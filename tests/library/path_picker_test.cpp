// The Path Picker: the folder a received title is stored in.
#include <gtest/gtest.h>

#include "library/library_texts.h"
#include "library/path_picker_model.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

using PathPicker = LibraryTest;

TEST_F(PathPicker, NoFolderCancelsWithAMessage) {
  // The registry starts empty and the picker supplies no default folder, so Initialise ends the
  // dialog itself.
  PathPickerModel p(context);
  p.Initialise();
  EXPECT_EQ(p.End(), DialogEnd::kCancel);
  EXPECT_FALSE(p.ShouldShow());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kNoPathToStoreTitle});
}

TEST_F(PathPicker, OneFolderIsChosenWithoutShowing) {
  SetFolders({u"\\Storage Card\\"});
  PathPickerModel p(context);
  p.Initialise();
  EXPECT_EQ(p.End(), DialogEnd::kOk);
  EXPECT_FALSE(p.ShouldShow());
  // The folder is handed over as stored, with its trailing backslash.
  EXPECT_EQ(p.ChosenFolder(), u"\\Storage Card\\");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(PathPicker, SeveralFoldersAreListedInOrderAndOneMustBeSelected) {
  SetFolders({u"\\My Documents", u"", u"\\Storage Card"});
  PathPickerModel p(context);
  p.Initialise();
  ASSERT_TRUE(p.ShouldShow());
  // The empty entry keeps its place, so a list position equals the position in the stored list:
  // Ok(2) gives \Storage Card.
  EXPECT_EQ(p.Entries(), (std::vector<std::u16string>{u"\\My Documents", u"", u"\\Storage Card"}));
  // Here -1 means no selection; the picker stays open after the message, whereas OpenTitleModel
  // cancels on it.
  p.Ok(-1);
  EXPECT_EQ(p.End(), DialogEnd::kOpen);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{kSelectPathOrCancel});
  p.Ok(2);
  EXPECT_EQ(p.End(), DialogEnd::kOk);
  EXPECT_EQ(p.ChosenFolder(), u"\\Storage Card");
}

TEST_F(PathPicker, CancelEndsWithCancel) {
  // Two folders are needed, as with none or one Initialise would already have ended the picker.
  SetFolders({u"\\A", u"\\B"});
  PathPickerModel p(context);
  p.Initialise();
  p.Cancel();
  EXPECT_EQ(p.End(), DialogEnd::kCancel);
}

}  // namespace
}  // namespace quorvel::testing
