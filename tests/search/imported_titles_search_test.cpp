// The books the reader imported into its cache of imported titles are
// searched with the titles of the title folders: one update indexes both,
// a hit names the imported title by its host path, a book changed and
// imported again replaces its old title in the index, and a title deleted
// from the cache leaves it. Only plain title files directly in the cache
// folder are read: no link, sub-folder or other host path, and nothing is
// written on the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "import/imported_title_cache.h"
#include "platform/device_file_system.h"
#include "platform/host_file_system.h"
#include "search/library_file_system.h"
#include "search/search_index.h"
#include "tests/platform/temp_dir.h"
#include "tests/search/one_chapter_title.h"

namespace quorvel {
namespace {

namespace stdfs = std::filesystem;

using testing::OneChapterTitle;

class ImportedTitlesSearchTest : public ::testing::Test {
 protected:
  ImportedTitlesSearchTest() {
    stdfs::create_directories(root + "/files/My Documents");
    stdfs::create_directories(dir / "books");
    dir.Write("device/files/My Documents/a.pdb", OneChapterTitle("Alpha", 1, "the whale and the sea"));
  }
  IndexSummary Update(SearchIndex& index) { return index.Update(library, library.List({"\\My Documents"})); }
  // The hits' titles and files, sorted.
  std::vector<std::pair<std::string, std::string>> Found(SearchIndex& index, const std::string& query) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const SearchHit& h : index.Search(query, {})) found.emplace_back(h.title, h.file);
    std::sort(found.begin(), found.end());
    return found;
  }
  // The title of a plain text book at books/NAME, imported as Open File imports it.
  std::string Import(const std::string& name, const std::string& text) {
    dir.Write("books/" + name, text);
    return importer::ImportIntoCache(host, cache, dir / ("books/" + name)).titlePath;
  }

  platform::testing::TempDir dir;
  std::string root = dir / "device";
  std::string cache = dir / "cache/quorvel/imported";
  platform::DeviceFileSystem device{root + "/files"};
  platform::HostFileSystem host;
  LibraryFileSystem library{device, cache};
};

TEST_F(ImportedTitlesSearchTest, AnImportedBookIsFoundWithTheRestAndLeavesWhenItsTitleGoes) {
  const std::string moby = Import("Moby.txt", "Call me Ishmael.\n\nThere she blows, a white whale!\n");
  ASSERT_TRUE(IsHostTitlePath(moby)) << moby;
  SearchIndex index(root, false);
  IndexSummary s = Update(index);
  EXPECT_EQ(s.titles, 2);
  EXPECT_EQ(s.indexed, 2);
  EXPECT_EQ(s.failed, 0) << (s.failures.empty() ? "" : s.failures[0]);
  using Hits = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Found(index, "whale"), (Hits{{"Alpha", "\\My Documents\\a.pdb"}, {"Moby", moby}}));
  EXPECT_EQ(Found(index, "Ishmael"), (Hits{{"Moby", moby}}));

  // Nothing changed: nothing is read again.
  s = Update(index);
  EXPECT_EQ(s.unchanged, 2);
  EXPECT_EQ(s.indexed, 0);

  // The book changed: imported again under a new name, the old title gone.
  const std::string again = Import("Moby.txt", "Queequeg and the whale, a longer book than it was.\n");
  ASSERT_NE(again, moby);
  ASSERT_FALSE(stdfs::exists(moby));
  s = Update(index);
  EXPECT_EQ(s.removed, 1);
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.unchanged, 1);
  EXPECT_EQ(Found(index, "Ishmael"), Hits{});
  EXPECT_EQ(Found(index, "Queequeg"), (Hits{{"Moby", again}}));

  // Deleted from the cache (the user emptied it): out of the index.
  stdfs::remove(again);
  s = Update(index);
  EXPECT_EQ(s.titles, 1);
  EXPECT_EQ(s.removed, 1);
  EXPECT_EQ(Found(index, "whale"), (Hits{{"Alpha", "\\My Documents\\a.pdb"}}));

  // A reader with no cache folder: the imported titles are not the library's.
  Import("Moby.txt", "The whale once more, and Starbuck.\n");
  LibraryFileSystem none(device, "");
  EXPECT_EQ(index.Update(none, none.List({"\\My Documents"})).titles, 1);
  EXPECT_EQ(Found(index, "Starbuck"), Hits{});
  EXPECT_EQ(Update(index).indexed, 1);
  EXPECT_EQ(Found(index, "Starbuck").size(), 1u);
}

TEST_F(ImportedTitlesSearchTest, OnlyPlainTitleFilesDirectlyInTheCacheFolderAreRead) {
  stdfs::create_directories(cache + "/sub");
  stdfs::create_directories(dir / "cache/quorvel/importedX");
  dir.Write("cache/quorvel/imported/book.pdb", OneChapterTitle("Book", 2, "whale in the cache"));
  dir.Write("cache/quorvel/imported/bookI.pdb", "pictures, no title");
  dir.Write("cache/quorvel/imported/sub/deep.pdb", OneChapterTitle("Deep", 3, "whale below"));
  dir.Write("cache/quorvel/importedX/beside.pdb", OneChapterTitle("Beside", 4, "whale beside"));
  dir.Write("elsewhere.pdb", OneChapterTitle("Elsewhere", 5, "whale elsewhere"));
  stdfs::create_symlink(dir / "elsewhere.pdb", cache + "/link.pdb");

  std::vector<std::string> listed;
  for (const LibraryFile& f : library.List({"\\My Documents"})) listed.push_back(f.path);
  EXPECT_EQ(listed, (std::vector<std::string>{"\\My Documents\\a.pdb", cache + "/book.pdb"}));

  const struct {
    std::string path;
    bool read;
  } cases[] = {
      {cache + "/book.pdb", true},
      {"\\My Documents\\a.pdb", true},  // the device's, as before
      {cache + "/link.pdb", false},
      {cache + "/sub/deep.pdb", false},
      {cache + "/../importedX/beside.pdb", false},
      {dir / "cache/quorvel/importedX/beside.pdb", false},  // a folder whose name begins as the cache's
      {dir / "elsewhere.pdb", false},
      {cache + "/missing.pdb", false},
      {cache, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(library.Exists(c.path), c.read) << c.path;
    EXPECT_EQ(library.Stamp(c.path).has_value(), c.read) << c.path;
    if (c.read) {
      EXPECT_GT(library.OpenRead(c.path)->GetLength(), 0u) << c.path;
    } else {
      EXPECT_THROW(library.OpenRead(c.path), platform::FileError) << c.path;
    }
  }

  // Nothing is written on the host through it.
  EXPECT_THROW(library.Create(cache + "/new.pdb"), platform::FileError);
  EXPECT_THROW(library.Delete(cache + "/book.pdb"), platform::FileError);
  EXPECT_THROW(library.Rename(cache + "/book.pdb", cache + "/moved.pdb"), platform::FileError);
  EXPECT_FALSE(stdfs::exists(cache + "/new.pdb"));
  EXPECT_TRUE(stdfs::exists(cache + "/book.pdb"));

  SearchIndex index(root, false);
  const IndexSummary s = Update(index);
  EXPECT_EQ(s.indexed, 2);
  EXPECT_EQ(s.failed, 0);
  EXPECT_EQ(index.Search("whale", {}).size(), 2u);
}

}  // namespace
}  // namespace quorvel
