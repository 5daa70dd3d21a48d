// The folder scan behind the Open Title dialog: which files become
// catalogue entries and list items, in what order, and what an unreadable
// candidate does.
#include <gtest/gtest.h>

#include "library/open_title_model.h"
#include "library/title_folders.h"
#include "platform/code_page.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

using Scan = LibraryTest;

std::vector<std::u16string> ItemNames(const OpenTitleModel& m) {
  std::vector<std::u16string> names;
  for (const OpenTitleItem& i : m.Items()) names.push_back(i.name);
  return names;
}

TEST(TitleFilePath, DropsImageAndFavouritesFilesExactly) {
  struct Case {
    const char* path;
    bool title;
  } cases[] = {
      {"\\My Documents\\Atlas.pdb", true},
      {"\\My Documents\\Atlas_fav.pdb", false},
      {"\\My Documents\\AtlasI.pdb", false},
      {"\\My Documents\\Atlas_FAV.PDB", true},  // compared with case
      {"\\My Documents\\Atlasi.pdb", true},
      {"\\My Documents\\AtlasI.PDB", true},
      {"\\My Documents\\Mini.pdb", true},  // an "i" that is lower case
      {"I.pdb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTitleFilePath(c.path), c.title) << c.path;
}

TEST_F(Scan, ListsTitlesOfEachFolderInFolderOrderAndAlignsPathsWithCatalogue) {
  AddTitle("\\Books\\b.pdb", "Zebra");
  AddTitle("\\Books\\a.pdb", "apple");
  AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
  fs.AddFile("\\My Documents\\Atlas_fav.pdb", TitleFile("fav"));
  fs.AddFile("\\My Documents\\AtlasI.pdb", TitleFile("img"));
  AddTitle("\\My Documents\\Loud_FAV.PDB", "Loud");
  fs.AddFile("\\My Documents\\notes.txt", "text");
  SetFolders({u"\\Books", u"\\Missing", u"", u"\\My Documents"});

  OpenTitleModel m(context, "");
  m.Initialise();

  const std::vector<std::string> paths = {"\\Books\\a.pdb", "\\Books\\b.pdb", "\\My Documents\\Atlas.pdb",
                                          "\\My Documents\\Loud_FAV.PDB"};
  EXPECT_EQ(m.PathList(), paths);
  TitleCatalogue& cat = context.Catalogue();
  ASSERT_EQ(cat.Count(), paths.size());
  for (size_t k = 0; k < paths.size(); ++k) EXPECT_EQ(cat.At(k)->GetPath(), paths[k]);
  // Sorted without regard to case; each item's data is its path's position.
  EXPECT_EQ(ItemNames(m), (std::vector<std::u16string>{u"apple", u"Atlas", u"Loud", u"Zebra"}));
  for (const OpenTitleItem& i : m.Items()) {
    EXPECT_EQ(cat.At(static_cast<size_t>(i.data - 1))->GetName(), i.name);
  }
  EXPECT_EQ(m.End(), DialogEnd::kOpen);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(StoredFolders(), (std::vector<std::u16string>{u"\\Books", u"\\Missing", u"", u"\\My Documents"}));
}

// Names equal without regard to case keep the order the scan met them in
// (file names a, b, c), wherever the sort moves them.
TEST_F(Scan, EqualNamesKeepTheirScanOrder) {
  AddTitle("\\My Documents\\a.pdb", "same");
  AddTitle("\\My Documents\\b.pdb", "Zed");
  AddTitle("\\My Documents\\c.pdb", "SAME");
  AddTitle("\\My Documents\\d.pdb", "Same");
  SetFolders({u"\\My Documents"});
  OpenTitleModel m(context, "");
  m.Initialise();
  EXPECT_EQ(ItemNames(m), (std::vector<std::u16string>{u"same", u"SAME", u"Same", u"Zed"}));
  std::vector<int> data;
  for (const OpenTitleItem& i : m.Items()) data.push_back(i.data);
  EXPECT_EQ(data, (std::vector<int>{1, 3, 4, 2}));
}

// Items follow the names folded, whether the scan met them in that order
// already or not: a list in order by bytes may be out of order folded
// (the device code page's letters too), and equal names stay in scan order.
TEST(ScanOrder, ItemsAreInFoldedOrderHoweverTheScanMetThem) {
  struct Case {
    std::vector<const char*> scanned;  // title names, in file order
    std::vector<std::u16string> listed;
  };
  const Case cases[] = {
      {{"Zebra", "apple"}, {u"apple", u"Zebra"}},
      {{"apple", "Banana", "cherry"}, {u"apple", u"Banana", u"cherry"}},
      {{"b", "A", "a", "B"}, {u"A", u"a", u"b", u"B"}},
      {{"same", "SAME", "Same"}, {u"same", u"SAME", u"Same"}},
      {{"\xC4", "\xE3"}, {u"\u00E3", u"\u00C4"}},  // in order as bytes; folded ä comes after ã
      {{"\xE4", "Z"}, {u"Z", u"\u00E4"}},
      {{"one"}, {u"one"}},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem fs;
    platform::MemoryRegistry registry;
    LibraryContext context(fs, registry, nullptr);
    for (size_t k = 0; k < c.scanned.size(); ++k) {
      fs.AddFile("\\My Documents\\t" + std::to_string(k) + ".pdb", TitleFile(c.scanned[k]));
    }
    OpenTitleModel m(context, "");
    m.Initialise();
    EXPECT_EQ(ItemNames(m), c.listed) << c.scanned.front();
    for (const OpenTitleItem& i : m.Items()) {
      EXPECT_EQ(context.Catalogue().At(static_cast<size_t>(i.data - 1))->GetName(), i.name);
    }
  }
}

TEST_F(Scan, EmptySettingsAddMyDocumentsAndListItsTitles) {
  AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
  OpenTitleModel m(context, "");
  m.Initialise();
  EXPECT_EQ(StoredFolders(), std::vector<std::u16string>{u"\\My Documents"});
  EXPECT_EQ(ItemNames(m), std::vector<std::u16string>{u"Atlas"});

  // A second opening finds it and adds nothing.
  OpenTitleModel again(context, "");
  again.Initialise();
  EXPECT_EQ(StoredFolders(), std::vector<std::u16string>{u"\\My Documents"});
}

TEST_F(Scan, FolderWithAndWithoutBackslashListsItsTitlesTwice) {
  AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
  SetFolders({u"\\My Documents\\"});
  OpenTitleModel m(context, "");
  m.Initialise();
  // "\My Documents\" does not count as "\My Documents": that is appended.
  EXPECT_EQ(StoredFolders(), (std::vector<std::u16string>{u"\\My Documents\\", u"\\My Documents"}));
  EXPECT_EQ(ItemNames(m), (std::vector<std::u16string>{u"Atlas", u"Atlas"}));
  EXPECT_EQ(m.PathList(), (std::vector<std::string>{"\\My Documents\\Atlas.pdb", "\\My Documents\\Atlas.pdb"}));
}

TEST_F(Scan, SameDisplayNameGivesTwoItemsEachWithItsOwnFile) {
  AddTitle("\\My Documents\\one.pdb", "Same");
  AddTitle("\\My Documents\\two.pdb", "Same");
  OpenTitleModel m(context, "");
  m.Initialise();
  ASSERT_EQ(m.Items().size(), 2u);
  m.Choose(1);
  const std::string second = m.ChosenPath();
  OpenTitleModel first(context, "");
  first.Initialise();
  first.Choose(0);
  EXPECT_NE(first.ChosenPath(), second);
}

TEST_F(Scan, UnreadableTitleIsReportedOnceAndSkippedAndTheOthersStayListed) {
  fs.AddFile("\\My Documents\\A_bad.pdb", "too short");
  fs.AddFile("\\My Documents\\B_empty.pdb", "");
  AddTitle("\\My Documents\\C.pdb", "Listed");
  AddTitle("\\Storage Card\\D.pdb", "Shown");
  SetFolders({u"\\My Documents", u"\\Storage Card"});

  OpenTitleModel m(context, "C.pdb");
  m.Initialise();
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].flags, platform::kMbOk | platform::kMbIconError);
  EXPECT_NE(ui.shown[0].text.find("A_bad.pdb"), std::string::npos) << ui.shown[0].text;
  EXPECT_NE(ui.shown[1].text.find("B_empty.pdb"), std::string::npos) << ui.shown[1].text;
  // The bad files keep catalogue entries 0 and 1 and their paths, without
  // items; the titles after them are listed and can be chosen.
  EXPECT_EQ(m.PathList(), (std::vector<std::string>{"\\My Documents\\A_bad.pdb", "\\My Documents\\B_empty.pdb",
                                                    "\\My Documents\\C.pdb", "\\Storage Card\\D.pdb"}));
  EXPECT_EQ(context.Catalogue().Count(), 4u);
  EXPECT_EQ(ItemNames(m), (std::vector<std::u16string>{u"Listed", u"Shown"}));
  EXPECT_EQ(m.Items()[0].data, 3);
  EXPECT_EQ(m.End(), DialogEnd::kOk);
  EXPECT_EQ(m.ChosenTitleIndex(), 2);

  // Lookups pass over the bad entries and report nothing again.
  TitleCatalogue& cat = context.Catalogue();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(cat.IsInstalled("#5"));
    EXPECT_EQ(cat.FindCatalogueTitle(u""), TitleCatalogue::kNoTitle);
  }
  EXPECT_EQ(ui.shown.size(), 2u);

  // Once it can be read, it is listed too; each scan reports afresh.
  AddTitle("\\My Documents\\A_bad.pdb", "Fixed");
  m.ScanTitleFolders();
  EXPECT_EQ(ItemNames(m), (std::vector<std::u16string>{u"Fixed", u"Listed", u"Shown"}));
  EXPECT_EQ(ui.shown.size(), 3u);
}

TEST_F(Scan, ProgressIsToldPerFileAndTheEndComesBeforeTheReports) {
  fs.AddFile("\\My Documents\\A_bad.pdb", "too short");
  AddTitle("\\My Documents\\B.pdb", "Listed");
  AddTitle("\\Storage Card\\C.pdb", "Shown");
  fs.AddFile("\\Storage Card\\C_fav.pdb", TitleFile("fav"));
  SetFolders({u"\\My Documents", u"\\Storage Card"});

  // What the progress saw, and how many reports had been shown by then.
  std::vector<std::pair<bool, size_t>> told;
  context.SetScanProgress([&](bool done) { told.emplace_back(done, ui.shown.size()); });
  OpenTitleModel m(context, "");
  m.Initialise();
  // One per title file read (the favourites file is none), then the end,
  // with the unreadable title's report still to come.
  const std::vector<std::pair<bool, size_t>> expected = {{false, 0}, {false, 0}, {false, 0}, {true, 0}};
  EXPECT_EQ(told, expected);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("A_bad.pdb"), std::string::npos) << ui.shown[0].text;

  // An empty progress is no one's: the scan goes on as before.
  context.SetScanProgress({});
  m.ScanTitleFolders();
  EXPECT_EQ(told.size(), expected.size());
  EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(Scan, RescanReplacesCatalogue) {
  AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
  OpenTitleModel m(context, "");
  m.Initialise();
  fs.Delete("\\My Documents\\Atlas.pdb");
  AddTitle("\\My Documents\\Map.pdb", "Map");
  m.ScanTitleFolders();
  EXPECT_EQ(ItemNames(m), std::vector<std::u16string>{u"Map"});
  ASSERT_EQ(context.Catalogue().Count(), 1u);
  EXPECT_EQ(context.Catalogue().At(0)->GetName(), u"Map");
}

TEST_F(Scan, FolderThatCannotBeNamedIsSkipped) {
  AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
  fs.AddFolder("\\My Documents\\Dir.pdb");
  SetFolders({u"\\..\\..", u"\\My Documents"});
  OpenTitleModel m(context, "");
  m.Initialise();
  EXPECT_EQ(ItemNames(m), std::vector<std::u16string>{u"Atlas"});
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quorvel::testing
