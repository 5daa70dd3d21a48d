// Reading index entries: prefix-coded names and targets, the name cache,
// record boundaries, bad entries and readers on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "platform/code_page.h"
#include "platform/memory_file_system.h"
#include "tests/titles/index_fixture.h"
#include "titles/index_list.h"
#include "titles/index_list_records.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

using namespace index_fixture;

const char kPath[] = "\\Lists.pdb";

// Counts the reads made through an open file.
class CountingFile : public platform::IFile {
 public:
  explicit CountingFile(std::unique_ptr<platform::IFile> f) : f_(std::move(f)) {}
  void Seek(uint64_t pos) override { f_->Seek(pos); }
  size_t Read(void* buf, size_t n) override {
    ++reads;
    return f_->Read(buf, n);
  }
  void Write(const void* buf, size_t n) override { f_->Write(buf, n); }
  uint64_t GetLength() override { return f_->GetLength(); }
  void Close() override { f_->Close(); }
  int reads = 0;

 private:
  std::unique_ptr<platform::IFile> f_;
};

// A format 2 title whose index (record 1 on) holds the entries.
struct IndexTitle {
  platform::MemoryFileSystem fs;
  PdbContainer container;
  IndexLists lists;

  explicit IndexTitle(const std::vector<Bytes>& listRecords) {
    std::vector<Bytes> records{Bytes(38, 0)};
    records.insert(records.end(), listRecords.begin(), listRecords.end());
    fs.AddFile(kPath, Pdb("T", records));
    auto file = fs.OpenRead(kPath);
    container.Read(*file, kPath, 1);
    lists.Load(fs, *file, {kPath, "\\none_fav.pdb", TitleFeatures::Of(2), 1, &container});
  }
  explicit IndexTitle(const std::vector<StoredEntry>& entries) : IndexTitle(ListRecords(entries)) {}

  IndexEntry Read(int64_t i, platform::IFile* file = nullptr) {
    IndexEntry e;
    EXPECT_TRUE(lists.ReadIndexEntry(fs, u"", i, file, true, e)) << "entry " << i;
    return e;
  }
};

TEST(IndexEntryTest, NamesTargetsAndChapters) {
  struct Case {
    const char* what;
    StoredEntry previous;
    StoredEntry entry;
    std::u16string name;
    int chapter;
    std::u16string target;
  };
  const Case cases[] = {
      {"prefix of the previous name", {"Anatomy", 1}, {"\x06ical", 2}, u"Anatomical", 1, u""},
      {"whole previous name", {"Cassis", 1}, {"\x06", 2}, u"Cassis", 1, u""},
      {"prefix longer than the previous name ends the name", {"Cassis", 1}, {"\x0Axyz", 2}, u"Cassis",
       1, u""},
      {"prefix in the middle", {"Bones", 1}, {"x\x02y", 2}, u"xBoy", 1, u""},
      {"chapter number 0 gives -1", {"a", 1}, {"b", 0}, u"b", -1, u""},
      {"0xE9 is a character", {"a", 1}, {"\xE9t\xE9", 2}, u"\u00E9t\u00E9", 1, u""},
      {"code page bytes", {"a", 1}, {"\x80\x9C", 2}, u"\u20AC\u0153", 1, u""},
      {"target name", {"a", 1}, {"b", 3, "here"}, u"b", 2, u"here"},
      {"target prefix of the previous target", {"a", 1, "Section"}, {"b", 3, "\x04ion 2"}, u"b", 2,
       u"Section 2"},
      {"target prefix when the previous entry has none", {"a", 1}, {"b", 3, "\x03x"}, u"b", 2, u""},
      {"name without a zero within 128 bytes", {"a", 1}, {std::string(200, 'n'), 2},
       std::u16string(128, u'n'), 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexTitle t(std::vector<StoredEntry>{c.previous, c.entry});
    for (int pass = 0; pass < 2; ++pass) {  // cold, then with entry 0 cached
      IndexTitle* title = &t;
      IndexEntry e = title->Read(1);
      EXPECT_EQ(e.name, c.name);
      EXPECT_EQ(e.chapter, c.chapter);
      EXPECT_EQ(e.targetName, c.target);
      title->Read(0);
    }
    IndexEntry e;
    ASSERT_TRUE(t.lists.ReadIndexEntry(t.fs, u"", 1, nullptr, false, e));
    EXPECT_EQ(e.targetName, u"");
  }
}

// Names 0..n-1 where every name from 1 on is prefix-coded against the last.
std::vector<StoredEntry> ChainedEntries(int n, std::vector<std::u16string>& expected) {
  std::vector<StoredEntry> entries;
  std::string prev;
  for (int i = 0; i < n; ++i) {
    std::string name = "word" + std::to_string(i);
    std::string stored = i == 0 ? name : std::string(1, '\x04') + name.substr(4);
    entries.push_back({stored, static_cast<uint16_t>(i + 1), i % 3 ? std::optional<std::string>(name) : std::nullopt});
    expected.push_back(std::u16string(name.begin(), name.end()));
    prev = name;
  }
  return entries;
}

TEST(IndexEntryTest, AnyReadingOrderGivesTheSameNames) {
  std::vector<std::u16string> expected;
  IndexTitle t(ChainedEntries(40, expected));
  std::vector<int> order(40);
  for (int i = 0; i < 40; ++i) order[i] = i;
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    if (round == 1) std::reverse(order.begin(), order.end());
    if (round >= 2) std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) EXPECT_EQ(t.Read(i).name, expected[i]) << "round " << round << " entry " << i;
  }
}

TEST(IndexEntryTest, TheCacheDecodesEachNameOnceInAscendingOrder) {
  std::vector<std::u16string> expected;
  IndexTitle t(ChainedEntries(30, expected));
  auto read = [&](int64_t i, bool withTarget) {
    CountingFile file(t.fs.OpenRead(kPath));
    IndexEntry e;
    EXPECT_TRUE(t.lists.ReadIndexEntry(t.fs, u"", i, &file, withTarget, e));
    return file.reads;
  };
  // Entry 5 cold: entries 5, 4, ..., 1 need their predecessors, entry 0
  // does not: each entry and name is read once on the way back.
  EXPECT_EQ(read(5, false), 6 * 2);
  // Entry 6 next: the cache holds entry 5's name.
  EXPECT_EQ(read(6, false), 2);
  EXPECT_EQ(read(6, false), 1);  // entry 6 itself is cached: only its entry
  EXPECT_EQ(t.Read(5).name, u"word5");
}

// A hostile list: every name and target name from entry 1 on is a prefix
// code, so each names the whole chain back to entry 0.
TEST(IndexEntryTest, PrefixChainsToTheFirstEntryStayLinear) {
  const int n = 2000;
  std::vector<StoredEntry> entries;
  for (int i = 0; i < n; ++i) {
    const std::string digits = std::to_string(i);
    entries.push_back({i == 0 ? "w0" : "\x01" + digits, 1, i == 0 ? "t0" : "\x01" + digits});
  }
  IndexTitle t(entries);
  CountingFile file(t.fs.OpenRead(kPath));
  auto readsFor = [&](int64_t i) {
    const int before = file.reads;
    IndexEntry e;
    EXPECT_TRUE(t.lists.ReadIndexEntry(t.fs, u"", i, &file, true, e));
    const std::u16string digits = platform::AnsiToWide(std::to_string(i));
    EXPECT_EQ(e.name, u"w" + digits);
    EXPECT_EQ(e.targetName, u"t" + digits);
    return file.reads - before;
  };
  // The first read of the last entry decodes the list once from its start.
  EXPECT_LE(readsFor(n - 1), 20 * n);
  // After that every entry, in any order, costs a bounded number of reads.
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  int worst = 0;
  for (int i : order) worst = std::max(worst, readsFor(i));
  EXPECT_LE(worst, 300);
}

TEST(IndexEntryTest, EntriesAcrossEntryRecords) {
  std::vector<StoredEntry> entries;
  for (int i = 0; i < 8001; ++i) entries.push_back({"e" + std::to_string(i), static_cast<uint16_t>(i % 60000 + 1), std::nullopt});
  IndexTitle t(entries);
  ASSERT_EQ(t.lists.GetListEntryCount(u""), 8001);
  EXPECT_EQ(t.Read(7999).name, u"e7999");
  EXPECT_EQ(t.Read(8000).name, u"e8000");
  EXPECT_EQ(t.Read(8000).chapter, 8000);
  // Entry 8000 lies at byte 0 of record H + 2 (the second entry record).
  EXPECT_EQ(t.container.Extent(2).size, 8000u * 8);
  EXPECT_EQ(t.container.Extent(3).size, 8u);
}

TEST(IndexEntryTest, BadEntriesThrow) {
  struct Case {
    const char* what;
    Bytes entry;  // the one entry's 8 bytes
  };
  auto entry = [](uint16_t nameOffset, uint16_t targetOffset, uint8_t nameRecord, uint8_t targetRecord) {
    Bytes e;
    maker::Append16(e, nameOffset);
    maker::Append16(e, targetOffset);
    maker::Append16(e, 1);
    e.push_back(nameRecord);
    e.push_back(targetRecord);
    return e;
  };
  const Case cases[] = {
      {"name offset beyond its record", entry(50, 0xFFFF, 0, 0)},
      {"name record does not exist", entry(0, 0xFFFF, 9, 0)},
      {"target offset beyond its record", entry(0, 40, 0, 0)},
      {"target record does not exist", entry(0, 0, 0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Header, one entry record, names "abc", targets "t".
    IndexTitle t(std::vector<Bytes>{ListHeaderRecord(1, 1, 1, 1), c.entry, Bytes{'a', 'b', 'c', 0},
                                    Bytes{'t', 0}});
    IndexEntry e;
    EXPECT_THROW(t.lists.ReadIndexEntry(t.fs, u"", 0, nullptr, true, e), TitleFormatError);
  }
}

// A message about a list names it in UTF-8, whatever its stored bytes.
TEST(IndexEntryTest, AFaultNamesTheListInUtf8) {
  IndexTitle t(std::vector<Bytes>{ListHeaderRecord(1, 1, 1, 1)});
  IndexListInfo list;
  const char stored[] = "Caf\xE9 \x80";
  std::copy(stored, stored + sizeof stored - 1, list.name.begin());
  list.headerRecord = 200;
  auto file = t.fs.OpenRead(kPath);
  index_records::ListRecordReader reader(*file, t.container, list, kPath);
  try {
    reader.Entry(0);
    ADD_FAILURE() << "no error";
  } catch (const TitleFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("index list 'Caf\xC3\xA9 \xE2\x82\xAC' (record 200)"), std::string::npos)
        << e.what();
  }
}

TEST(IndexEntryTest, ANameIsCutAtTheEndOfItsRecord) {
  // The names record ends without a zero; the next record is not part of it.
  IndexTitle t(std::vector<Bytes>{ListHeaderRecord(1, 1, 1, 0), Bytes{0, 0, 0xFF, 0xFF, 0, 1, 0, 0xFF},
                                  Bytes{'a', 'b'}, Bytes{'z', 'z', 0}});
  EXPECT_EQ(t.Read(0).name, u"ab");
}

TEST(IndexEntryTest, ReadersOnSeveralThreads) {
  std::vector<std::u16string> expected;
  IndexTitle t(ChainedEntries(200, expected));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      std::mt19937 rng(k);
      auto file = t.fs.OpenRead(kPath);
      for (int n = 0; n < 300; ++n) {
        int i = static_cast<int>(rng() % 200);
        IndexEntry e;
        if (!t.lists.ReadIndexEntry(t.fs, u"", i, k % 2 ? file.get() : nullptr, true, e) ||
            e.name != expected[i]) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace quorvel
