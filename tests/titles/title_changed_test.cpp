// A title file that changes while the title is open: truncated, replaced
// by another title, overwritten with garbage of the same length, removed.
// Reading a chapter or an index entry then fails with "<path> has changed
// on disk." ("<path> is no longer on disk." once it is gone) instead of
// decoding another file's bytes, on the memory and the device file systems
// alike; opening again reads what is there now.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/device_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/titles/index_fixture.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using namespace index_fixture;
using maker::ContentsNode;

constexpr const char* kPath = "\\Atlas.pdb";

maker::TitleDescription Book(const std::string& name, std::vector<std::string> chapters) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 4;
  d.contents = {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One")})};
  d.chapters = std::move(chapters);
  return d;
}

Bytes Atlas() { return TitleWithLists(Book("Atlas", {"one", "two", "three"}), {{"Index", {{"Anatomy", 1}}}}); }

// A file system to run on, kept alive with whatever it needs.
struct FileSystemCase {
  const char* name;
  std::function<std::shared_ptr<platform::IFileSystem>()> make;
};

std::shared_ptr<platform::IFileSystem> Device() {
  struct Owned {
    platform::testing::TempDir dir;
    std::unique_ptr<platform::DeviceFileSystem> fs;
  };
  auto owned = std::make_shared<Owned>();
  std::filesystem::create_directory(owned->dir / "files");
  owned->fs = std::make_unique<platform::DeviceFileSystem>(owned->dir / "files");
  return std::shared_ptr<platform::IFileSystem>(owned, owned->fs.get());
}

void WriteFile(platform::IFileSystem& fs, const std::string& path, const Bytes& bytes) {
  auto file = fs.Create(path);
  file->Write(bytes.data(), bytes.size());
  file->Close();
}

// How the file changes under the open title, whether it opens again, and
// what a read then says after the path.
struct Change {
  const char* name;
  std::function<void(platform::IFileSystem&)> apply;
  bool opensAgain;
  const char* failure = " has changed on disk.";
};

const Change kChanges[] = {
    {"truncated",
     [](platform::IFileSystem& fs) {
       const Bytes whole = Atlas();
       WriteFile(fs, kPath, Bytes(whole.begin(), whole.begin() + 90));
     },
     false},
    {"replaced by another title",
     [](platform::IFileSystem& fs) {
       WriteFile(fs, "\\Atlas.tmp", maker::WriteTitle(Book("Globe", {"first"})).file);
       fs.Replace("\\Atlas.tmp", kPath);
     },
     true},
    {"garbage of the same length", [](platform::IFileSystem& fs) { WriteFile(fs, kPath, Bytes(Atlas().size(), '?')); },
     false},
    {"removed", [](platform::IFileSystem& fs) { fs.Delete(kPath); }, false, " is no longer on disk."},
};

class TitleChangedTest : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(TitleChangedTest, ReadsFailWithTheChangeAndAFreshOpenReadsTheNewFile) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    std::shared_ptr<platform::IFileSystem> fs = GetParam().make();
    WriteFile(*fs, kPath, Atlas());
    CTitle title(*fs, kPath);
    ASSERT_TRUE(title.Open()) << title.LastError();
    AnyTitleInstalled lookup;
    NoAnnotations annotations;
    ASSERT_NE(title.DecodeChapter(0, lookup, annotations), nullptr) << title.LastError();
    IndexEntry entry;
    ASSERT_TRUE(title.ReadIndexEntry(u"Index", 0, nullptr, false, entry)) << title.LastError();
    EXPECT_FALSE(title.HasChangedOnDisk());

    change.apply(*fs);
    EXPECT_TRUE(title.HasChangedOnDisk());
    const std::string changed = std::string(kPath) + change.failure;
    EXPECT_EQ(title.ChangedOnDiskText(), changed);
    EXPECT_EQ(title.DecodeChapter(1, lookup, annotations), nullptr);
    EXPECT_EQ(title.LastError(), changed);
    EXPECT_FALSE(title.ReadIndexEntry(u"Index", 0, nullptr, false, entry));
    EXPECT_EQ(title.LastError(), changed);

    // A title made again reads what is there now.
    CTitle again(*fs, kPath);
    EXPECT_EQ(again.Open(), change.opensAgain) << again.LastError();
    EXPECT_FALSE(again.HasChangedOnDisk());
    if (change.opensAgain) {
      EXPECT_EQ(again.GetName(), u"Globe");
      EXPECT_EQ(again.GetChapterCount(), 1);
      EXPECT_NE(again.DecodeChapter(0, lookup, annotations), nullptr) << again.LastError();
    }
  }
}

TEST_P(TitleChangedTest, TheFavouritesFileAndAMissingFileAreNoChangeOfAClosedTitle) {
  std::shared_ptr<platform::IFileSystem> fs = GetParam().make();
  WriteFile(*fs, kPath, Atlas());
  CTitle title(*fs, kPath);
  EXPECT_FALSE(title.HasChangedOnDisk());  // never opened
  ASSERT_TRUE(title.Open());
  WriteFile(*fs, title.GetFavoritesPath(), FavoritesFile({{"Two", 2}}));
  EXPECT_FALSE(title.HasChangedOnDisk());
  fs->Delete(kPath);
  EXPECT_TRUE(title.HasChangedOnDisk());  // gone
  title.Clear();
  EXPECT_FALSE(title.HasChangedOnDisk());  // closed: nothing to compare
}

INSTANTIATE_TEST_SUITE_P(FileSystems, TitleChangedTest,
                         ::testing::Values(FileSystemCase{"Memory",
                                                          [] { return std::make_shared<platform::MemoryFileSystem>(); }},
                                           FileSystemCase{"Device", Device}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
