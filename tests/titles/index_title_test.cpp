// Index lists through CTitle: loaded by the full open from the title and
// its favourites file, released by Clear, errors reported.
#include <gtest/gtest.h>

#include "tests/titles/index_fixture.h"
#include "tests/titles/title_test_util.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using namespace index_fixture;
using maker::ContentsNode;

constexpr const char* kPath = "\\My Documents\\Atlas.pdb";
// The title derives this path from its own by putting "_fav" before ".pdb", so the two constants
// must stay in step: a favourites file under another name would not be found.
constexpr const char* kFavPath = "\\My Documents\\Atlas_fav.pdb";

// The contents name two of the three chapters, so a chapter count of 3 can come only from the
// records, not from the contents tree.
maker::TitleDescription Description(int format) {
  maker::TitleDescription d;
  d.name = "Atlas";
  d.format = format;
  d.contents = {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two")})};
  d.chapters = {"one", "two", "three"};
  return d;
}

// Chapters are stored counting from 1, with 0 for none: 3 reads back as 2, and 0 as -1. Names and
// targets are each prefix-coded against the entry before: "\x06ical" takes 6 letters of "Anatomy"
// and gives "Anatomical", "\x04y" takes 4 of "bones" and gives "boney".
const std::vector<StoredEntry> kIndex = {{"Anatomy", 3, "bones"}, {"\x06ical", 1, "\x04y"}, {"Bones", 0, std::nullopt}};

TEST(IndexTitleTest, Format4ListsAndFavorites) {
  platform::MemoryFileSystem fs;
  fs.AddFile(kPath, TitleWithLists(Description(4), {{"Index", kIndex}, {"Places", {{"Paris", 2}}}}));
  fs.AddFile(kFavPath, FavoritesFile({{"Two", 2}}));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(title.GetChapterCount(), 3);  // the list record ends the chapters
  // One list comes from the favourites file and two from the title. The favourites come first,
  // which moves "Places" to position 2.
  ASSERT_EQ(title.GetListCount(), 3);
  EXPECT_EQ(title.GetListName(0), u"My Favorites");
  EXPECT_TRUE(title.IsFavoritesList(0));
  EXPECT_EQ(title.GetListName(2), u"Places");
  EXPECT_EQ(title.GetListEntryCount(u"Index"), 3);
  // Each list remembers the file it was loaded from, as its entries are read from there later.
  EXPECT_EQ(title.GetListFilePath(u"My Favorites"), kFavPath);
  EXPECT_EQ(title.GetListFilePath(u"Index"), kPath);

  const struct {
    int i;
    std::u16string name;
    int chapter;
    std::u16string target;
  } expected[] = {{0, u"Anatomy", 2, u"bones"}, {1, u"Anatomical", 0, u"boney"}, {2, u"Bones", -1, u""}};
  for (const auto& e : expected) {
    IndexEntry entry;
    ASSERT_TRUE(title.ReadIndexEntry(u"Index", e.i, nullptr, true, entry));
    EXPECT_EQ(entry.name, e.name);
    EXPECT_EQ(entry.chapter, e.chapter);
    EXPECT_EQ(entry.targetName, e.target);
  }
  IndexEntry entry;
  // An empty list name picks the first list, here the favourites, whose only entry is "Two".
  ASSERT_TRUE(title.ReadIndexEntry(u"", 0, nullptr, false, entry));
  EXPECT_EQ(entry.name, u"Two");
  EXPECT_TRUE(title.LastError().empty());

  title.Clear();
  EXPECT_EQ(title.GetListCount(), 0);
  // -1 means that there is no such list.
  EXPECT_EQ(title.GetListEntryCount(u"Index"), -1);
  EXPECT_FALSE(title.ReadIndexEntry(u"Index", 0, nullptr, false, entry));
}

TEST(IndexTitleTest, Format3IndexEndsTheChapters) {
  platform::MemoryFileSystem fs;
  fs.AddFile(kPath, TitleWithLists(Description(3), {{"Index", kIndex}}));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(title.GetChapterCount(), 3);
  // The single index of this format is not counted as a named list, yet it answers both to the
  // empty name and to "Index".
  EXPECT_EQ(title.GetListCount(), 0);
  EXPECT_EQ(title.GetListEntryCount(u""), 3);
  EXPECT_EQ(title.GetListEntryCount(u"My Favorites"), -1);
  IndexEntry entry;
  ASSERT_TRUE(title.ReadIndexEntry(u"Index", 1, nullptr, true, entry));
  EXPECT_EQ(entry.name, u"Anatomical");
}

TEST(IndexTitleTest, ATitleIsNotItsOwnFavoritesFile) {
  // Without ".pdb" in its path the favourites path is the title's own.
  platform::MemoryFileSystem fs;
  fs.AddFile("\\Atlas.bin", TitleWithLists(Description(4), {{"Index", kIndex}}));
  CTitle title(fs, "\\Atlas.bin");
  ASSERT_EQ(title.GetFavoritesPath(), "\\Atlas.bin");
  ASSERT_TRUE(title.Open()) << title.LastError();
  // Were the title also loaded as its own favourites file, its lists would turn up a second time,
  // marked as favourites.
  ASSERT_EQ(title.GetListCount(), 1);
  EXPECT_FALSE(title.IsFavoritesList(0));
  EXPECT_EQ(title.GetListName(0), u"Index");
}

TEST(IndexTitleTest, ABadListFailsTheOpenWithAReport) {
  maker::PdbDatabase db = maker::BuildTitleDatabase(Description(4));
  // The directory is itself sound, but it places "Index" at record 900, far beyond the last record
  // of this small file.
  db.records.push_back({DirectoryRecord({{"Index", 900}}), 0, 0});
  // The header record's word at byte 28 holds the number of the list record. The directory was
  // just appended, so its number is the record count less one.
  maker::Put16(db.records[0].data, 28, static_cast<uint16_t>(db.records.size() - 1));
  platform::MemoryFileSystem fs;
  fs.AddFile(kPath, maker::WritePdb(db));
  CTitle title(fs, kPath);
  EXPECT_FALSE(title.Open());
  EXPECT_NE(title.LastError().find("900"), std::string::npos) << title.LastError();
  EXPECT_FALSE(title.IsOpen());
}

TEST(IndexTitleTest, ABadEntryIsReported) {
  std::vector<StoredEntry> entries = {{"a", 1}};
  platform::MemoryFileSystem fs;
  Bytes file = TitleWithLists(Description(2), {{"Index", entries}});
  fs.AddFile(kPath, file);
  RecordExtent entryRecord;
  {
    // This title serves only to find where the entry record lies, and is gone before the file is
    // replaced.
    CTitle sound(fs, kPath);
    ASSERT_TRUE(sound.Open());
    // The header's entry record is the file's second-last record, its name
    // offset the first two bytes.
    entryRecord = sound.GetRecordExtent(static_cast<uint16_t>(sound.GetRecordCount() - 2));
  }
  // Point the entry's name past its record: the title opens (entries are
  // read when asked for), the entry fails with the reason.
  file[entryRecord.offset] = 0x7F;
  // With 0x7F as its high byte the name offset is at least 0x7F00 (32512), while the record holds
  // a single short entry.
  fs.AddFile(kPath, file);
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open());
  IndexEntry entry;
  EXPECT_FALSE(title.ReadIndexEntry(u"Index", 0, nullptr, false, entry));
  EXPECT_NE(title.LastError().find("Atlas.pdb is not a valid title"), std::string::npos) << title.LastError();
}

}  // namespace
}  // namespace quorvel
