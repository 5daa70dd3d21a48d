// The Open Title dialog choosing a title: by the user's tap or by itself
// when the requested file name is found.
#include <gtest/gtest.h>

#include "library/open_title_model.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

// Runs OpenTitleModel over three titles in two folders: Initialise scans the stored folders, and
// the tests then read how the dialog ended. With an empty requested name the model stays open
// until Choose gets a place in the list; a requested name found by the scan ends it without a tap.
// The resulting title index refers to the context's catalogue, not to the displayed list.
class Choose : public LibraryTest {
 protected:
  void SetUp() override {
    AddTitle("\\My Documents\\Atlas.pdb", "Zed Atlas");
    AddTitle("\\My Documents\\Map.pdb", "A Map");
    AddTitle("\\Storage Card\\Atlas.pdb", "Card Atlas");
    SetFolders({u"\\My Documents", u"\\Storage Card"});
  }
};

TEST_F(Choose, TapTakesTheItemsPathAndIndex) {
  OpenTitleModel m(context, "");
  m.Initialise();
  ASSERT_EQ(m.End(), DialogEnd::kOpen);
  ASSERT_EQ(m.Items()[0].name, u"A Map");
  // Place 0 in the list becomes catalogue index 1: the list puts A Map ahead of Zed Atlas, while
  // the catalogue has Atlas.pdb first.
  m.Choose(0);
  EXPECT_EQ(m.End(), DialogEnd::kOk);
  EXPECT_EQ(m.ChosenPath(), "\\My Documents\\Map.pdb");
  EXPECT_EQ(m.ChosenTitleIndex(), 1);
  EXPECT_EQ(context.Catalogue().At(1)->GetPath(), m.ChosenPath());
}

TEST_F(Choose, NoSelectionCancels) {
  OpenTitleModel m(context, "");
  m.Initialise();
  m.Choose(-1);
  EXPECT_EQ(m.End(), DialogEnd::kCancel);
}

TEST_F(Choose, RequestedNameFoundInTwoFoldersChoosesTheLastScanned) {
  OpenTitleModel m(context, "Atlas.pdb");
  m.Initialise();
  EXPECT_EQ(m.End(), DialogEnd::kOk);
  // A later match replaces an earlier one, so the order of the stored folders decides between
  // equal file names.
  EXPECT_EQ(m.ChosenPath(), "\\Storage Card\\Atlas.pdb");
  EXPECT_EQ(m.ChosenTitleIndex(), 2);
  EXPECT_EQ(m.Items().size(), 3u);  // the scan ran to its end
}

TEST_F(Choose, RequestedNameIsComparedWithCase) {
  for (const char* name : {"atlas.pdb", "Atlas", "\\My Documents\\Atlas.pdb"}) {
    OpenTitleModel m(context, name);
    m.Initialise();
    EXPECT_EQ(m.End(), DialogEnd::kOpen) << name;
  }
}

TEST_F(Choose, AutoSelectedIndexNamesTheChosenFileBehindAnUnreadableTitle) {
  // The index is checked through the catalogue's path, not against a fixed number, so it must stay
  // right whatever place the unreadable file takes.
  fs.AddFile("\\Early\\Bad.pdb", "short");
  SetFolders({u"\\Early", u"\\My Documents"});
  OpenTitleModel m(context, "Map.pdb");
  m.Initialise();
  ASSERT_EQ(m.End(), DialogEnd::kOk);
  EXPECT_EQ(m.ChosenPath(), "\\My Documents\\Map.pdb");
  EXPECT_EQ(context.Catalogue().At(static_cast<size_t>(m.ChosenTitleIndex()))->GetPath(), m.ChosenPath());
}

TEST_F(Choose, CompanionFilesAreNeverChosen) {
  fs.AddFile("\\My Documents\\Atlas_fav.pdb", "favourites");
  fs.AddFile("\\My Documents\\AtlasI.pdb", "images");
  for (const char* name : {"Atlas_fav.pdb", "AtlasI.pdb"}) {
    OpenTitleModel m(context, name);
    m.Initialise();
    EXPECT_EQ(m.End(), DialogEnd::kOpen) << name;
  }
}

TEST_F(Choose, UnreadableRequestedTitleIsNotChosen) {
  // Replaces the readable title that SetUp stored under this path.
  fs.AddFile("\\My Documents\\Atlas.pdb", "short");
  OpenTitleModel m(context, "Atlas.pdb");
  m.Initialise();
  EXPECT_EQ(m.End(), DialogEnd::kOk);  // the one on the card
  EXPECT_EQ(m.ChosenPath(), "\\Storage Card\\Atlas.pdb");
  EXPECT_EQ(ui.shown.size(), 1u);
}

}  // namespace
}  // namespace quorvel::testing
