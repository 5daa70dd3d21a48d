// Index lists: loading the directory from a title and its favourites file,
// list counts and selection by name, and what bad records do.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/memory_file_system.h"
#include "tests/titles/index_fixture.h"
#include "titles/index_list.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

using namespace index_fixture;

// Builds small title and favourites files in a memory file system, loads them and checks which
// lists can be found, how many entries they report and which names come back. Record builders lay
// out the bytes, Fixture::Load stores the files and fills the container and then the lists, and
// the tests query the lists by position or by name. Record numbers are written out by hand, so
// adding or removing a record in a title means renumbering the list record and the descriptors
// that point past it. The later tests feed in overstated counts, missing records and damaged
// files, and the last one swaps the favourites file between reads.
const char kTitlePath[] = "\\Atlas.pdb";
const char kFavPath[] = "\\Atlas_fav.pdb";

// A title file: a dummy header record, then `records` from record 1 on.
Bytes TitleFile(std::vector<Bytes> records) {
  // The dummy header may be all zeros because Fixture::Load passes the format and list record to
  // the lists itself. Inserting it at the front makes the caller's first record number 1.
  records.insert(records.begin(), Bytes(38, 0));
  return Pdb("Atlas", records);
}

// The lists are given the container's address, so the container is declared first and is destroyed
// after them.
struct Fixture {
  platform::MemoryFileSystem fs;
  PdbContainer container;
  IndexLists lists;

  // Without favorites no file is added at kFavPath, though the lists are still given that path.
  // The container has to be read before the lists load, and the opened title file is gone once
  // this returns, so later reads go through fs or a file the test opens.
  void Load(int format, uint16_t listRecord, const Bytes& title, std::optional<Bytes> favorites = {}) {
    fs.AddFile(kTitlePath, title);
    if (favorites) fs.AddFile(kFavPath, *favorites);
    auto file = fs.OpenRead(kTitlePath);
    container.Read(*file, kTitlePath, 1);
    lists.Load(fs, *file, {kTitlePath, kFavPath, TitleFeatures::Of(format), listRecord, &container});
  }
  IndexEntry Read(std::u16string_view list, int64_t i, bool withTarget = true) {
    // A failed read is reported without ending the test, and the caller then gets whatever the
    // entry holds.
    IndexEntry e;
    EXPECT_TRUE(lists.ReadIndexEntry(fs, list, i, nullptr, withTarget, e)) << "entry " << i;
    return e;
  }
};

// Stored chapter numbers start at 1 and read back one lower, so entry i has chapter i. With no
// targets there is no target record, and a list takes three records: header, entries, names.
std::vector<StoredEntry> Entries(std::initializer_list<const char*> names) {
  std::vector<StoredEntry> out;
  uint16_t chapter = 1;
  for (const char* n : names) out.push_back({n, chapter++, std::nullopt});
  return out;
}

// A format 4 title with the lists "Index" (3 entries) at record 1 and
// "Places" (2 entries) at record 5, the directory at record 8.
Bytes Format4Title() {
  std::vector<Bytes> records;
  for (Bytes& r : ListRecords(Entries({"Anatomy", "Bones", "Cells"}))) records.push_back(r);  // 1-3
  // Filler between the two lists, which moves the second list's header to record 5.
  records.push_back(Bytes(4, 0));                                                          // 4
  for (Bytes& r : ListRecords(Entries({"Paris", "Rome"}))) records.push_back(r);            // 5-7
  records.push_back(DirectoryRecord({{"Index", 1}, {"Places", 5}}));                        // 8
  records.push_back(Bytes(10, 0));                                                          // 9: a chapter
  return TitleFile(records);
}

TEST(IndexListTest, Format4DirectoryWithFavorites) {
  Fixture f;
  f.Load(4, 8, Format4Title(), FavoritesFile(Entries({"Bones", "Muscles"})));
  ASSERT_EQ(f.lists.GetListCount(), 3);
  EXPECT_EQ(f.lists.GetListName(0), u"My Favorites");
  EXPECT_EQ(f.lists.GetListName(1), u"Index");
  EXPECT_EQ(f.lists.GetListName(2), u"Places");
  // Positions run from 0 to 2 here, so 3 and -1 are just outside on either side and give an empty
  // name instead of failing.
  EXPECT_EQ(f.lists.GetListName(3), u"");
  EXPECT_EQ(f.lists.GetListName(-1), u"");
  EXPECT_TRUE(f.lists.IsFavoritesList(0));
  EXPECT_FALSE(f.lists.IsFavoritesList(1));
  EXPECT_FALSE(f.lists.IsFavoritesList(3));
  EXPECT_TRUE(f.lists.HasFavoritesFile());

  struct Case {
    std::u16string list;
    int64_t count;
    std::string path;
    std::u16string first;  // entry 0's name, when the list exists
  };
  const Case cases[] = {
      {u"My Favorites", 2, kFavPath, u"Bones"},
      {u"Index", 3, kTitlePath, u"Anatomy"},
      {u"Places", 2, kTitlePath, u"Paris"},
      {u"", 2, kFavPath, u"Bones"},  // the first list, which is the favourites'
      {u"places", -1, kTitlePath, u""},  // names match case-sensitively
      {u"Nowhere", -1, kTitlePath, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list.begin(), c.list.end()));
    // A count of -1 means that no list has this name, which differs from a list with 0 entries.
    // The path for such a name is still the title's.
    EXPECT_EQ(f.lists.GetListEntryCount(c.list), c.count);
    EXPECT_EQ(f.lists.GetListFilePath(c.list), c.path);
    IndexEntry e;
    EXPECT_EQ(f.lists.ReadIndexEntry(f.fs, c.list, 0, nullptr, true, e), c.count > 0);
    if (c.count > 0) {
      EXPECT_EQ(e.name, c.first);
      // A caller's own file of the list gives the same entry.
      auto file = f.fs.OpenRead(f.lists.GetListFilePath(c.list));
      IndexEntry again;
      ASSERT_TRUE(f.lists.ReadIndexEntry(f.fs, c.list, c.count - 1, file.get(), true, again));
      // The last entry shows the chapter offset: in "Index", entry 2 is stored with chapter number
      // 3 and reads back as 2.
      EXPECT_EQ(again.chapter, c.count - 1);
    }
  }
  IndexEntry e;
  EXPECT_FALSE(f.lists.ReadIndexEntry(f.fs, u"Index", 3, nullptr, true, e));
  EXPECT_FALSE(f.lists.ReadIndexEntry(f.fs, u"Index", -1, nullptr, true, e));
}

TEST(IndexListTest, Format3IndexAndFavorites) {
  // Three filler records put the index header at record 4, the list record passed to Load.
  std::vector<Bytes> records(3, Bytes(4, 0));  // 1-3: anything
  for (Bytes& r : ListRecords(Entries({"Alpha", "Beta"}))) records.push_back(r);  // 4-6
  Fixture f;
  f.Load(3, 4, TitleFile(records), FavoritesFile(Entries({"Fav"})));
  // In format 3 the index is not counted among the lists; the one list is the favourites.
  EXPECT_EQ(f.lists.GetListCount(), 1);
  EXPECT_TRUE(f.lists.IsFavoritesList(0));
  EXPECT_TRUE(f.lists.HasIndex());
  EXPECT_EQ(f.Read(u"My Favorites", 0).name, u"Fav");
  EXPECT_EQ(f.Read(u"Index", 1).name, u"Beta");
  // Unlike in format 4, an empty or unknown name selects the title's index here, even with
  // favourites loaded.
  EXPECT_EQ(f.Read(u"", 0).name, u"Alpha");
  EXPECT_EQ(f.Read(u"Anything", 0).name, u"Alpha");
  EXPECT_EQ(f.lists.GetListEntryCount(u"My Favorites"), 1);
  EXPECT_EQ(f.lists.GetListEntryCount(u""), 2);
  EXPECT_EQ(f.lists.GetListFilePath(u""), kTitlePath);
  EXPECT_EQ(f.lists.GetListFilePath(u"My Favorites"), kFavPath);
}

TEST(IndexListTest, TitlesWithoutLists) {
  struct Case {
    const char* what;
    int format;
    uint16_t listRecord;
    bool favorites;
    int64_t indexCount;  // GetListEntryCount("Index")
    int64_t favCount;    // GetListEntryCount("My Favorites")
  };
  const Case cases[] = {
      {"format 2, no index, no favourites", 2, 0xFFFF, false, -1, -1},
      {"format 2, favourites only", 2, 0xFFFF, true, 0, 1},
      {"format 4, no directory, no favourites", 4, 0xFFFF, false, -1, -1},
      {"format 1 never has lists, not even favourites", 1, 0xFFFF, true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Load(c.format, c.listRecord, TitleFile({Bytes(4, 0)}),
           c.favorites ? std::optional<Bytes>(FavoritesFile(Entries({"Fav"}))) : std::nullopt);
    // With favourites but no index the count is 0, while a title with no lists at all gives -1.
    // Reading entry 0 fails either way.
    EXPECT_EQ(f.lists.GetListEntryCount(u"Index"), c.indexCount);
    EXPECT_EQ(f.lists.GetListEntryCount(u"My Favorites"), c.favCount);
    IndexEntry e;
    EXPECT_FALSE(f.lists.ReadIndexEntry(f.fs, u"Index", 0, nullptr, false, e));
  }
}

TEST(IndexListTest, CountsAreClampedToTheRecords) {
  struct Case {
    const char* what;
    uint32_t storedCount;
    uint16_t entryRecords;
    int64_t count;
  };
  // The list has 3 entries in one entry record (records 1-3).
  const Case cases[] = {
      {"count larger than the entry record holds", 1000, 1, 3},
      {"more entry records claimed than exist", 100000, 60000, 3},
      {"count smaller than the record holds", 2, 1, 2},
      {"no entry records", 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> records = ListRecords(Entries({"a", "b", "c"}));
    // Replaces just the header, so the 24 bytes of entries stay as they are: 3 entries of 8 bytes.
    // The names record after them has 6 bytes, too few for one more entry.
    records[0] = ListHeaderRecord(c.storedCount, c.entryRecords, 1, 0);
    Fixture f;
    f.Load(2, 1, TitleFile(records));
    EXPECT_EQ(f.lists.GetListEntryCount(u"Index"), c.count);
    IndexEntry e;
    // The clamped count is also the limit for reading. With a stored count of 2, entry 2 is
    // refused although its bytes are in the record.
    EXPECT_FALSE(f.lists.ReadIndexEntry(f.fs, u"Index", c.count, nullptr, true, e));
  }

  // A directory claiming more lists than its record holds.
  std::vector<Bytes> records = ListRecords(Entries({"a"}));
  // The directory claims 500 lists but has room for one descriptor, so one list is expected. It
  // follows the list's three records and is therefore record 4.
  records.push_back(DirectoryRecord({{"One", 1}}, 500));
  Fixture f;
  f.Load(4, 4, TitleFile(records));
  EXPECT_EQ(f.lists.GetListCount(), 1);
  EXPECT_EQ(f.Read(u"One", 0).name, u"a");
}

TEST(IndexListTest, BadTitleListsFailTheLoad) {
  struct Case {
    const char* what;
    int format;
    uint16_t listRecord;
  };
  const Case cases[] = {
      {"format 2 index record missing", 2, 40},
      {"format 4 directory record missing", 4, 40},
      {"format 4 list header record missing", 4, 2},  // record 2 names header 99
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    EXPECT_THROW(f.Load(c.format, c.listRecord,
                        TitleFile({Bytes(4, 0), DirectoryRecord({{"Bad", 99}})}),
                        FavoritesFile(Entries({"Fav"}))),
                 TitleFormatError);
    // The favourites file given here is good, so this shows that a failed title load leaves no
    // favourites behind either.
    EXPECT_EQ(f.lists.GetListCount(), 0);
    EXPECT_FALSE(f.lists.HasFavoritesFile());
  }
}

TEST(IndexListTest, BadFavoritesFilesAreIgnored) {
  Bytes good = FavoritesFile(Entries({"Fav"}));
  // The cut falls inside the record list: a PDB header takes 78 bytes and the four record entries
  // 8 each, so the list would end at byte 110.
  Bytes truncated(good.begin(), good.begin() + 90);
  Bytes noRecords = Pdb("F", {});
  // The directory is the sole record, so header record 7 does not exist.
  Bytes badHeader = Pdb("F", {DirectoryRecord({{"My Favorites", 7}})});
  Bytes garbage(200, 0xFF);
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"truncated record list", truncated},
      {"no records", noRecords},
      {"list header record missing", badHeader},
      {"garbage", garbage},
      {"empty file", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> records = ListRecords(Entries({"a"}));
    Fixture f;
    f.Load(2, 1, TitleFile(records), c.file);
    // In contrast to bad lists in the title, a bad favourites file does not make Load throw, and
    // the title's own index stays readable.
    EXPECT_EQ(f.lists.GetListCount(), 0);
    EXPECT_FALSE(f.lists.HasFavoritesFile());
    EXPECT_EQ(f.lists.GetListEntryCount(u"My Favorites"), -1);
    EXPECT_EQ(f.Read(u"Index", 0).name, u"a");
  }
}

TEST(IndexListTest, ReloadFavoritesFollowsTheFile) {
  Fixture f;
  f.Load(4, 8, Format4Title());
  EXPECT_EQ(f.lists.GetListCount(), 2);
  // Without favourites, position 0 is the title's "Index"; after the reload it is the favourites
  // and the title's lists move up by one.
  EXPECT_FALSE(f.lists.IsFavoritesList(0));
  f.fs.AddFile(kFavPath, FavoritesFile(Entries({"One"})));
  f.lists.ReloadFavorites(f.fs);
  ASSERT_EQ(f.lists.GetListCount(), 3);
  EXPECT_TRUE(f.lists.IsFavoritesList(0));
  EXPECT_EQ(f.Read(u"My Favorites", 0).name, u"One");
  // The cache must not hand back the old name for the changed list.
  f.fs.AddFile(kFavPath, FavoritesFile(Entries({"Two", "\x02" "ree"})));
  f.lists.ReloadFavorites(f.fs);
  // Entry 1 is read first because its name builds on entry 0: two characters of "Two" plus "ree"
  // give "Twree". A leftover "One" from the read above would give "Onree".
  EXPECT_EQ(f.Read(u"My Favorites", 1).name, u"Twree");
  EXPECT_EQ(f.Read(u"My Favorites", 0).name, u"Two");
  // A second reload replaces the favourites list instead of adding another.
  EXPECT_EQ(f.lists.GetListCount(), 3);
}

}  // namespace
}  // namespace quorvel
