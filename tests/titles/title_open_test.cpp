// Opening titles of every format, and refusing broken ones with a clear
// error instead of reading out of bounds.
#include <gtest/gtest.h>

#include "testing/failing_file_system.h"
#include "tests/titles/title_test_util.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::Bytes;
using testing::BookOfTwo;
using testing::HeaderFields;
using testing::TitleFile;

class TitleOpenTest : public testing::TitleTestBase, public ::testing::WithParamInterface<int> {};

TEST_P(TitleOpenTest, OpensEveryFormat) {
  const int format = GetParam();
  Put(TitleFile(format, BookOfTwo(), 2, {.titleId = 77}));
  CTitle title(fs, kPath);
  EXPECT_EQ(title.GetName(), u"Atlas");
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_TRUE(title.IsOpen());
  EXPECT_TRUE(title.LastError().empty());
  EXPECT_EQ(title.GetFormatVersion(), format);
  EXPECT_EQ(title.GetChapterCount(), 2);
  EXPECT_EQ(title.GetFirstChapterRecord(), format <= 1 ? 4 : 6);
  EXPECT_EQ(title.GetTitleId(), format <= 1 ? 0u : 77u);

  ASSERT_EQ(title.GetContents().size(), 1u);
  const CSectionInfo* book = title.GetContents()[0]->AsSection();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetName(), u"Book");
  ASSERT_EQ(book->GetChildren().size(), 2u);
  EXPECT_EQ(book->GetChildren()[1]->AsChapter()->GetChapterIndex(), 1);
  EXPECT_EQ(book->GetChildren()[1]->GetName(), u"Two");

  for (int k = 0; k < 2; ++k) {
    CollectingSink sink;
    ASSERT_TRUE(title.DecompressChapter(k, sink));
    EXPECT_EQ(sink.Bytes(), "HiHi\x03");
  }
  title.Clear();
  EXPECT_FALSE(title.IsOpen());
  EXPECT_EQ(title.GetFormatVersion(), format);  // the header record stays
  EXPECT_EQ(title.GetName(), u"Atlas");
}

INSTANTIATE_TEST_SUITE_P(Formats, TitleOpenTest, ::testing::Range(0, 5));

class TitleOpenFailureTest : public testing::TitleTestBase {
 protected:
  // Opens the file, expects failure with a reason containing `fragment`,
  // and nothing loaded.
  void ExpectRefused(const Bytes& file, const std::string& fragment) {
    Put(file);
    CTitle title(fs, kPath);
    EXPECT_FALSE(title.Open());
    EXPECT_FALSE(title.IsOpen());
    EXPECT_NE(title.LastError().find(fragment), std::string::npos) << title.LastError();
    EXPECT_NE(title.LastError().find(kPath), std::string::npos) << title.LastError();
    std::u16string t, c;
    EXPECT_FALSE(title.GetChapterNames(0, t, c));
  }
};

// A well-formed format 2 title's container image, to break in one place.
maker::PdbImage Format2Image(HeaderFields fields = {}, size_t chapters = 2) {
  const Bytes bytes = TitleFile(2, BookOfTwo(), chapters, fields);
  // Rebuild the image from the records: header, dict, tree, entries, names, unused, chapters.
  maker::PdbDatabase db;
  db.name = "Atlas";
  const uint16_t n = static_cast<uint16_t>(bytes[76] << 8 | bytes[77]);
  for (uint16_t i = 0; i < n; ++i) {
    auto offset = [&](uint16_t r) {
      const size_t at = 78 + 8 * r;
      return static_cast<size_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
    };
    const size_t end = i + 1 < n ? offset(i + 1) : bytes.size();
    db.records.push_back({Bytes(bytes.begin() + offset(i), bytes.begin() + end)});
  }
  return maker::LayOutPdb(db);
}

TEST_F(TitleOpenFailureTest, FileShorterThanTheDatabaseHeader) {
  ExpectRefused(Bytes(77, 0), "shorter than its 78-byte database header");
}

TEST_F(TitleOpenFailureTest, RecordListPastTheEnd) {
  maker::PdbImage image = Format2Image();
  image.recordCount = 4000;
  ExpectRefused(maker::SerializePdb(image), "record list of 4000 records runs past the end");
}

TEST_F(TitleOpenFailureTest, RecordOffsetPastTheEnd) {
  maker::PdbImage image = Format2Image();
  image.entries.back().offset = 0x7FFFFFFF;
  ExpectRefused(maker::SerializePdb(image), "record 7 starts past the end of the file");
}

TEST_F(TitleOpenFailureTest, DescendingOffsets) {
  maker::PdbImage image = Format2Image();
  std::swap(image.entries[3].offset, image.entries[4].offset);
  ExpectRefused(maker::SerializePdb(image), "record 4 starts before record 3");
}

TEST_F(TitleOpenFailureTest, FormatTheReaderRefuses) {
  for (uint16_t word : {0x0000, 0x0006, 0x01FF}) {
    maker::PdbImage image = Format2Image();
    maker::Put16(image.body, 0, word);
    ExpectRefused(maker::SerializePdb(image), "names no title format");
  }
}

TEST_F(TitleOpenFailureTest, TooFewRecordsForTheFormat) {
  // Format 0 needs records 0-3.
  ExpectRefused(maker::WritePdb(testing::Database("Atlas", {testing::HeaderRecord(0), {0xFF}, {}})),
                "its chapters start at record 4");
  // Format 2 with A + B larger than the file has records.
  maker::PdbImage image = Format2Image();
  maker::Put16(image.body, 30, 300);  // A, in the header record
  ExpectRefused(maker::SerializePdb(image), "its chapters start at record 305");
}

TEST_F(TitleOpenFailureTest, ListRecordThatDoesNotExist) {
  ExpectRefused(maker::SerializePdb(Format2Image({.listRecord = 9})), "list record 9 does not exist");
}

TEST_F(TitleOpenFailureTest, ChapterCountOutOfRange) {
  // Format 2: the index list claims more records than there are.
  Bytes list(18, 0);
  maker::Put16(list, 8, 50);
  ExpectRefused(TitleFile(2, BookOfTwo(), 2, {.listRecord = 8}, {list}), "chapter count -48");
  // Format 4: a list record before the first chapter record.
  ExpectRefused(TitleFile(4, BookOfTwo(), 2, {.listRecord = 3}), "chapter count -3");
  // Format 4: an intro text record beyond the last record.
  ExpectRefused(TitleFile(4, BookOfTwo(), 2, {.introText = 40}), "chapter count 34");
}

TEST_F(TitleOpenFailureTest, ContentsOutsideTheirRecords) {
  using testing::Database;
  using testing::HeaderRecord;
  const Bytes dict = testing::HiDictionary();
  const Bytes tree = testing::HiTree();
  // Format 1: a count the record cannot hold.
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(1), {0x00, 0x09, 0, 0}, dict, tree})),
                "too short for its 9 entries");
  // Format 1: a name offset beyond the name area.
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(1), {0x00, 0x01, 0x00, 0x05, 0, 0, 0, 0, 0x40, 'B', 0},
                                                   dict, tree})),
                "outside the name area");
  // Formats 2-4: more entries than the entry records hold.
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(2), dict, tree, {0x00, 0x02, 0, 0, 0, 0, 0, 0, 0x40, 0},
                                                   {'B', 0}, {0}})),
                "contents entry 1 lies outside its entry record");
  // Formats 2-4: a name record beyond B, and a name offset past its record.
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(3), dict, tree, {0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x40, 1},
                                                   {'B', 0}, {0}})),
                "names a missing name record");
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(4), dict, tree, {0x00, 0x01, 0, 2, 0, 0, 0, 0, 0x40, 0},
                                                   {'B', 0}, {0}})),
                "lies outside its name record");
  // Formats 2-4 without a contents entry record.
  ExpectRefused(maker::WritePdb(Database("Atlas", {HeaderRecord(2, {.entryRecords = 0, .nameRecords = 0}), dict,
                                                   tree, {0}})),
                "no contents entry record");
}

TEST_F(TitleOpenFailureTest, NoContentsEntries) {
  // Such a title would open without counting as open: refused instead.
  for (int format = 0; format <= 4; ++format) {
    ExpectRefused(TitleFile(format, {}, 1), "it has no contents entries");
  }
}

TEST_F(TitleOpenFailureTest, MissingFileFailsAtCreationAndAtOpenWithTheReason) {
  CTitle title(fs, "\\Nowhere.pdb");
  EXPECT_TRUE(title.GetName().empty());
  EXPECT_NE(title.LastError().find("Nowhere.pdb"), std::string::npos);
  EXPECT_FALSE(title.Open());
  EXPECT_NE(title.LastError().find("Nowhere.pdb"), std::string::npos);
  EXPECT_FALSE(title.HasDatabaseHeader());
  EXPECT_EQ(title.GetTitleId(), 0u);
}

TEST_F(TitleOpenFailureTest, ShortFileFailsWithTheReason) {
  Put(Bytes(10, 0));
  CTitle title(fs, kPath);
  EXPECT_FALSE(title.Open());
  EXPECT_FALSE(title.LastError().empty());
}

TEST_F(TitleOpenFailureTest, EveryFileErrorDuringOpenFailsCleanly) {
  Put(TitleFile(3, BookOfTwo(), 2));
  platform::FailingFileSystem failing(fs);
  CTitle title(failing, kPath);
  bool opened = false;
  int favoritesFaults = 0;
  platform::RunWithEachFault(
      failing, [&] { opened = title.Open(); },
      [&](uint64_t n, bool failed) {
        if (failed && opened) {
          // The one call that may fail silently: opening the (optional)
          // favourites file.
          ++favoritesFaults;
          EXPECT_EQ(title.GetListCount(), 0) << n;
        } else if (failed) {
          EXPECT_FALSE(opened) << n;
          EXPECT_FALSE(title.IsOpen()) << n;
          EXPECT_FALSE(title.LastError().empty()) << n;
        } else {
          EXPECT_TRUE(opened);
          EXPECT_EQ(title.GetChapterCount(), 2);
        }
      });
  EXPECT_EQ(favoritesFaults, 1);
}

}  // namespace
}  // namespace quorvel
