// The search index and the library around it: a title the desktop copies in
// is found at the next update without the others being indexed again, one
// it removes is gone, a search kept to one title folder finds only that
// folder's titles, and hits are grouped by title for the search window.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/progress.h"
#include "desktop/title_copy.h"
#include "platform/device_file_system.h"
#include "platform/host_file_system.h"
#include "search/search_groups.h"
#include "search/search_index.h"
#include "tests/platform/temp_dir.h"
#include "tests/search/one_chapter_title.h"

namespace quorvel {
namespace {

class SearchLibraryChangesTest : public ::testing::Test {
 protected:
  SearchLibraryChangesTest() {
    std::filesystem::create_directories(root + "/files/My Documents");
    std::filesystem::create_directories(root + "/files/Storage Card/Books");
    std::filesystem::create_directories(dir / "desktop");
  }

  // A title of one chapter written at relative path under dir.
  void PutTitle(const std::string& path, const std::string& name, uint32_t id, const std::string& text) {
    dir.Write(path, testing::OneChapterTitle(name, id, text));
  }
  IndexSummary Update(SearchIndex& index) {
    return index.Update(fs, ListLibraryFiles(fs, {"\\My Documents", "\\Storage Card\\Books"}));
  }
  std::vector<std::string> TitlesFound(SearchIndex& index, const std::string& query, SearchOptions options = {}) {
    std::vector<std::string> titles;
    for (const SearchHit& h : index.Search(query, options)) titles.push_back(h.title);
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  platform::testing::TempDir dir;
  std::string root = dir / "device";
  platform::DeviceFileSystem fs{root + "/files"};
};

TEST_F(SearchLibraryChangesTest, ATitleTheDesktopCopiesInIsIndexedAloneAtTheNextUpdate) {
  PutTitle("device/files/My Documents/a.pdb", "Alpha", 1, "the whale and the sea");
  PutTitle("device/files/My Documents/b.pdb", "Beta", 2, "a quiet harbour");
  {
    SearchIndex index(root, false);
    EXPECT_EQ(Update(index).indexed, 2);
  }
  // As Shelvane installs a title: a whole-file copy put in place in one step.
  PutTitle("desktop/c.pdb", "Gamma", 3, "another whale ashore");
  platform::HostFileSystem host;
  NoProgress progress;
  CopyTitleWithCompanions(host, dir / "desktop", '/', "c.pdb", fs, "\\My Documents", progress);

  SearchIndex index(root, false);  // the next start
  IndexSummary s = Update(index);
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.unchanged, 2);
  EXPECT_EQ(TitlesFound(index, "whale"), (std::vector<std::string>{"Alpha", "Gamma"}));

  RemoveTitleWithCompanions(fs, "\\My Documents\\a.pdb");
  s = Update(index);
  EXPECT_EQ(s.removed, 1);
  EXPECT_EQ(s.indexed, 0);
  EXPECT_EQ(TitlesFound(index, "whale"), (std::vector<std::string>{"Gamma"}));
}

TEST_F(SearchLibraryChangesTest, AFolderFilterFindsOnlyThatFoldersTitles) {
  PutTitle("device/files/My Documents/a.pdb", "Alpha", 1, "whale one");
  PutTitle("device/files/Storage Card/Books/b.pdb", "Beta", 2, "whale two");
  PutTitle("device/files/Storage Card/c.pdb", "Gamma", 3, "whale three");  // not a title folder
  SearchIndex index(root, false);
  EXPECT_EQ(Update(index).indexed, 2);
  const struct {
    const char* folder;
    std::vector<std::string> titles;
  } cases[] = {
      {"", {"Alpha", "Beta"}},
      {"\\My Documents", {"Alpha"}},
      {"\\My Documents\\", {"Alpha"}},
      {"\\Storage Card\\Books", {"Beta"}},
      {"\\Storage Card", {}},  // a folder above another's titles holds none of them
      {"\\My Doc", {}},        // a name's beginning is no folder
      {"\\my documents", {"Alpha"}},  // ASCII letters in either case, as the device names them
      {"\\STORAGE CARD\\books\\", {"Beta"}},
  };
  for (const auto& c : cases) {
    SearchOptions options;
    options.folder = c.folder;
    EXPECT_EQ(TitlesFound(index, "whale", options), c.titles) << c.folder;
  }
}

TEST(SearchGroups, HitsAreGroupedByTitleInTheOrderOfEachTitlesBestHit) {
  const auto hit = [](const std::string& title, const std::string& file, int chapter) {
    SearchHit h;
    h.title = title;
    h.file = file;
    h.chapter = chapter;
    return h;
  };
  const std::vector<SearchHit> hits = {hit("Beta", "\\b.pdb", 3), hit("Alpha", "\\a.pdb", 0),
                                       hit("Beta", "\\b.pdb", 1),  hit("Notes", "", 0),
                                       hit("Other", "", 2),        hit("Notes", "", 4)};
  const std::vector<SearchGroup> groups = GroupHitsByTitle(hits);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].title, "Beta");
  EXPECT_EQ(groups[0].hits, (std::vector<size_t>{0, 2}));
  EXPECT_EQ(groups[1].title, "Alpha");
  EXPECT_EQ(groups[1].hits, (std::vector<size_t>{1}));
  // Notes of titles the index does not hold: one group per title name.
  EXPECT_EQ(groups[2].title, "Notes");
  EXPECT_EQ(groups[2].hits, (std::vector<size_t>{3, 5}));
  EXPECT_EQ(groups[3].title, "Other");
}

TEST(SearchGroups, TheMarkedHitIsTheTextInTheSnippetsFirstBrackets) {
  const struct {
    const char* snippet;
    const char* hit;
  } cases[] = {
      {"...and the [whale] swam...", "whale"},
      {"[in the beginning] God", "in the beginning"},
      {"[a] and [b]", "a"},
      {"no hit here", ""},
      {"an open [bracket only", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkedHitText(c.snippet), c.hit) << c.snippet;
}

}  // namespace
}  // namespace quorvel
