// Updating the library: the search of the whole device for folders that
// hold titles, then a new scan.
#include <gtest/gtest.h>

#include "library/device_title_search.h"
#include "library/library_texts.h"
#include "library/open_title_model.h"
#include <filesystem>

#include "platform/device_file_system.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::testing {
namespace {

using Update = LibraryTest;

TEST_F(Update, NoDoesNothing) {
  AddTitle("\\Storage Card\\Books\\Atlas.pdb", "Atlas");
  fs.AddFile(kReaderDebugFile, "log");
  OpenTitleModel m(context, "");
  m.Initialise();
  ui.answers = {platform::kIdNo};
  EXPECT_FALSE(m.UpdateLibrary());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, kUpdateLibraryQuestion);
  EXPECT_EQ(ui.shown[0].flags, platform::kMbYesNo);
  EXPECT_TRUE(fs.Exists(kReaderDebugFile));
  // The test stores no folders itself, so this single entry comes from the model; the Books folder
  // is absent because the search did not run.
  EXPECT_EQ(StoredFolders(), std::vector<std::u16string>{u"\\My Documents"});
}

TEST_F(Update, YesAddsEachFolderHoldingPdbFilesOnceAndListsItsTitles) {
  AddTitle("\\Storage Card\\Books\\Atlas.pdb", "Atlas");
  fs.AddFile("\\Storage Card\\Books\\Atlas_fav.pdb", "favourites");
  fs.AddFile("\\Pictures\\OnlyI.pdb", "images");        // any .pdb counts
  fs.AddFile("\\Upper\\Loud.PDB", "not found: case");  // ".pdb" with case
  AddTitle("\\Root.pdb", "Root");
  fs.AddFile(kReaderDebugFile, "log");
  // Folders are compared as text, so the search adds \Pictures as a further entry beside this one.
  SetFolders({u"\\Pictures\\"});  // with a backslash it differs

  OpenTitleModel m(context, "");
  m.Initialise();
  ui.answers = {platform::kIdYes};
  ASSERT_TRUE(m.UpdateLibrary());

  EXPECT_FALSE(fs.Exists(kReaderDebugFile));
  std::vector<std::u16string> folders = StoredFolders();
  std::vector<std::u16string> expected = {u"\\Pictures\\", u"\\My Documents", u"\\", u"\\Pictures",
                                          u"\\Storage Card\\Books"};
  // The first two entries are checked in place, since additions must go behind the folders already
  // stored. The rest is sorted because the test does not fix the order in which the search meets
  // folders.
  std::sort(folders.begin() + 2, folders.end());
  EXPECT_EQ(folders, expected);
  std::vector<std::u16string> names;
  for (const OpenTitleItem& i : m.Items()) names.push_back(i.name);
  // A folder can be stored without giving a title: \Pictures holds only a companion file, and
  // Atlas_fav.pdb is left out of the list too.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Atlas", u"Root"}));

  // A second update adds nothing.
  ui.answers = {platform::kIdYes};
  ASSERT_TRUE(m.UpdateLibrary());
  EXPECT_EQ(StoredFolders().size(), expected.size());
}

TEST_F(Update, RescanChoosesTheRequestedTitleWhenItAppears) {
  OpenTitleModel m(context, "Atlas.pdb");
  m.Initialise();
  ASSERT_EQ(m.End(), DialogEnd::kOpen);
  // The title appears after the first scan, in a folder not yet stored. The update has to find and
  // store that folder before its new scan can match the requested name.
  AddTitle("\\Storage Card\\Atlas.pdb", "Atlas");
  ui.answers = {platform::kIdYes};
  m.UpdateLibrary();
  EXPECT_EQ(m.End(), DialogEnd::kOk);
  EXPECT_EQ(m.ChosenPath(), "\\Storage Card\\Atlas.pdb");
}

TEST_F(Update, SearchBelowAFolderNamesFoldersWithoutTrailingBackslash) {
  fs.AddFile("\\A\\B\\x.pdb", "x");
  std::vector<std::u16string> folders = {u"\\A\\B"};
  // The list and its count are both passed in and updated by the search, so they must agree at the
  // start. The first search meets only \A\B, which is already listed, and leaves the count at 1.
  uint32_t count = 1;
  SearchDeviceForTitles(fs, registry, folders, count, u"\\A");
  EXPECT_EQ(count, 1u);
  fs.AddFile("\\A\\y.pdb", "y");
  SearchDeviceForTitles(fs, registry, folders, count, u"\\A");
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"\\A\\B", u"\\A"}));
  EXPECT_EQ(count, 2u);
  // Value names count from 1, so the second folder is stored as Path2, and the stored number of
  // paths rises with it.
  EXPECT_EQ(ReadSettingText(registry, kTitlePathsSection, u"Path2"), u"\\A");
  EXPECT_EQ(ReadSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0), 2u);
}

TEST_F(Update, SearchesAFolderReachedAgainThroughALinkOnce) {
  struct Link {
    const char* target;  // relative to the device's files
    const char* link;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    std::vector<std::u16string> folders;
  };
  // Each case holds one real title folder, \A\B, and the links only add routes to it. A search
  // that followed them without remembering visited folders could go round in a loop or list the
  // folder under a second name.
  const Case cases[] = {
      {"a link back up", {{"A", "A/loop"}}, {u"\\A\\B"}},
      {"two links back up", {{"A", "A/loop"}, {"A", "A/B/up"}}, {u"\\A\\B"}},
      {"a link to the root", {{".", "A/B/root"}}, {u"\\A\\B"}},
      {"a second name for a folder", {{"A/B", "C"}}, {u"\\A\\B"}},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps its links out of the next one.
    platform::testing::TempDir dir;
    std::filesystem::create_directories(dir / "A/B");
    dir.Write("A/B/x.pdb", "x");
    for (const Link& l : c.links) {
      // The target is made absolute because a relative one is resolved from the link's own folder:
      // "A" inside A/loop would mean A/A.
      std::filesystem::create_directory_symlink(std::filesystem::canonical(dir / l.target), dir / l.link);
    }
    platform::DeviceFileSystem device(dir.path());
    platform::MemoryRegistry store;
    std::vector<std::u16string> folders;
    uint32_t count = 0;
    SearchDeviceForTitles(device, store, folders, count, u"\\");
    EXPECT_EQ(folders, c.folders) << c.what;
    EXPECT_EQ(count, folders.size()) << c.what;
  }
}

}  // namespace
}  // namespace quorvel::testing
