// The header record: format index, chapter counts of the five formats,
// title ID, flags, cover caption, and the database header's name.
#include <gtest/gtest.h>

#include "tests/titles/title_test_util.h"
#include "titles/header_record.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::Bytes;
using testing::BookOfTwo;
using testing::HeaderFields;
using testing::TitleFile;

TEST(FormatIndexTest, OnlyTheLowByteCounts) {
  EXPECT_EQ(FormatIndexFromWord(0x0100), 0);
  EXPECT_EQ(FormatIndexFromWord(0x0002), 1);
  EXPECT_EQ(FormatIndexFromWord(0x0103), 2);
  EXPECT_EQ(FormatIndexFromWord(0xFF05), 4);
  EXPECT_EQ(FormatIndexFromWord(0x0000), 255);
  EXPECT_EQ(FormatIndexFromWord(0x0101), 0);
}

class TitleHeaderTest : public testing::TitleTestBase {
 protected:
  CTitle& Open(const Bytes& file) {
    Put(file);
    title_ = std::make_unique<CTitle>(fs, kPath);
    EXPECT_TRUE(title_->Open()) << title_->LastError();
    return *title_;
  }
  std::unique_ptr<CTitle> title_;
};

TEST_F(TitleHeaderTest, FormatWordWithHighByteSet) {
  Bytes file = TitleFile(2, BookOfTwo(), 2, {.titleId = 5});
  const size_t headerRecord = 78 + 8 * 8;
  file[headerRecord] = 0x01;  // 0x0103
  EXPECT_EQ(Open(file).GetFormatVersion(), 2);
  EXPECT_EQ(title_->GetTitleId(), 5u);
}

struct CountCase {
  const char* name;
  int format;
  HeaderFields fields;
  size_t chapters;
  std::vector<Bytes> extra;
  int expected;
};

class ChapterCountTest : public TitleHeaderTest, public ::testing::WithParamInterface<CountCase> {};

Bytes ListHeader(uint16_t a, uint16_t b, uint16_t c) {
  Bytes h(18, 0);
  maker::Put32(h, 0, 3);
  maker::Put16(h, 8, a);
  maker::Put16(h, 10, b);
  maker::Put16(h, 12, c);
  return h;
}

TEST_P(ChapterCountTest, FromTheRecordMap) {
  const CountCase& c = GetParam();
  CTitle& title = Open(TitleFile(c.format, BookOfTwo(), c.chapters, c.fields, c.extra));
  EXPECT_EQ(title.GetChapterCount(), c.expected);
}

// Formats 2-4 here have F = 6 (A = B = 1); the chapters follow from record 6.
const CountCase kCountCases[] = {
    {"Format0", 0, {}, 3, {}, 3},
    {"Format1", 1, {}, 5, {}, 5},
    {"Format2WithoutList", 2, {}, 4, {}, 4},
    // Records 6-9 chapters, 10 list header, 11-16 its 1 + 2 + 3 records.
    {"Format3ListCounts123", 3, {.listRecord = 10}, 4,
     {ListHeader(1, 2, 3), {0}, {0}, {0}, {0}, {0}, {0}}, 4},
    {"Format4ListRecord", 4, {.listRecord = 9, .introImage = 11, .introText = 12}, 3, {{0}, {0}, {0}, {0}}, 3},
    {"Format4IntroImage", 4, {.introImage = 8, .introText = 9}, 2, {{0}, {0}}, 2},
    {"Format4IntroText", 4, {.introText = 7}, 1, {{0}}, 1},
    {"Format4NothingAfter", 4, {}, 3, {}, 3},
    {"NoChapters", 2, {}, 0, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Formats, ChapterCountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleHeaderTest, TitleIdWithoutOpening) {
  Put(TitleFile(2, BookOfTwo(), 1, {.titleId = 0xDEADBEEF}));
  CTitle title(fs, kPath);
  EXPECT_EQ(title.GetTitleId(), 0xDEADBEEFu);
  EXPECT_EQ(title.GetFormatVersion(), 2);
  EXPECT_FALSE(title.IsOpen());
  EXPECT_EQ(title.GetRecordCount(), 0);  // read just for the ID, released again
  // What was read stays until the path is attached again: asking reads no
  // file.
  fs.Delete(kPath);
  EXPECT_EQ(title.GetTitleId(), 0xDEADBEEFu);
  Put(TitleFile(1, BookOfTwo(), 1, {.titleId = 0xDEADBEEF}));
  ASSERT_TRUE(title.AttachPath(kPath));
  EXPECT_EQ(title.GetTitleId(), 0u);
}

TEST_F(TitleHeaderTest, TheIdIsReadWhereverTheHeaderRecordLies) {
  // The start of the file is read in one piece; with many records the
  // header record lies inside it, across its end or beyond it.
  for (size_t chapters : {2, 480, 488, 489, 490, 491, 494, 495, 496, 1000}) {
    Put(TitleFile(4, BookOfTwo(), chapters, {.titleId = 0x01020304}));
    CTitle title(fs, kPath);
    EXPECT_EQ(title.GetTitleId(), 0x01020304u) << chapters;
    EXPECT_EQ(title.GetFormatVersion(), 4) << chapters;
    ASSERT_TRUE(title.Open()) << title.LastError();
    EXPECT_EQ(title.GetChapterCount(), static_cast<int16_t>(chapters));
  }
}

TEST_F(TitleHeaderTest, ADamagedHeaderRecordStillGivesTheNameAndNoIdSilently) {
  Bytes file = TitleFile(2, BookOfTwo(), 1, {.titleId = 5});
  // The header record (after the record list) gets a format word that
  // names no format.
  const size_t records = size_t{file[76]} << 8 | file[77];
  file[kDatabaseHeaderSize + kRecordEntrySize * records + 1] = 0x7F;
  Put(file);
  CTitle title(fs, kPath);
  EXPECT_TRUE(title.HasDatabaseHeader());
  EXPECT_FALSE(title.GetName().empty());
  EXPECT_EQ(title.GetTitleId(), 0u);
  EXPECT_TRUE(title.LastError().empty());
  EXPECT_FALSE(title.Open());
  EXPECT_FALSE(title.LastError().empty());
}

TEST_F(TitleHeaderTest, FlagsAndListRecord) {
  const Bytes list = ListHeader(0, 0, 0);
  CTitle& title = Open(TitleFile(4, BookOfTwo(), 2, {.flags = 0x0002, .listRecord = 8}, {list}));
  EXPECT_TRUE(title.UsesIndexFirst());
  EXPECT_TRUE(title.HasListRecord());
  EXPECT_EQ(title.GetListRecord(), 8);
  CTitle& other = Open(TitleFile(3, BookOfTwo(), 2, {.flags = 0x0001}));
  EXPECT_FALSE(other.UsesIndexFirst());
  EXPECT_FALSE(other.HasListRecord());
}

TEST_F(TitleHeaderTest, OnlyTheFormatsHeaderLengthIsRead) {
  // A format 1 header record followed by what would be format 2 fields:
  // flags, list record and title ID are not part of format 1.
  Bytes header = testing::HeaderRecord(2, {.flags = 0x0002, .listRecord = 3, .titleId = 8});
  maker::Put16(header, 0, 0x0002);
  Put(maker::WritePdb(testing::Database(
      "Atlas", {header, testing::Format1Contents(BookOfTwo()), testing::HiDictionary(), testing::HiTree(),
                testing::HiChapter()})));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(title.GetFormatVersion(), 1);
  EXPECT_FALSE(title.UsesIndexFirst());
  EXPECT_FALSE(title.HasListRecord());
  EXPECT_EQ(title.GetTitleId(), 0u);
  const auto& record = title.GetHeaderRecord();
  EXPECT_TRUE(std::all_of(record.begin() + 24, record.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(TitleHeaderTest, CoverCaptionOfFormat4) {
  EXPECT_EQ(Open(TitleFile(4, BookOfTwo(), 2, {.cover = "Caf\xE9 Atlas"})).GetCoverCaption(), u"Caf\u00E9 Atlas");
  EXPECT_EQ(Open(TitleFile(3, BookOfTwo(), 2, {.cover = "Atlas"})).GetCoverCaption(), u"");
}

TEST_F(TitleHeaderTest, CoverCaptionWithoutZeroEndsWithItsField) {
  // The bytes after the 16-byte field belong to no caption.
  const std::string caption = std::string(16, 'x') + "after";
  EXPECT_EQ(Open(TitleFile(4, BookOfTwo(), 2, {.cover = caption})).GetCoverCaption(),
            std::u16string(16, u'x'));
  EXPECT_EQ(Open(TitleFile(4, BookOfTwo(), 2, {.cover = std::string(15, 'y')})).GetCoverCaption(),
            std::u16string(15, u'y'));
}

TEST_F(TitleHeaderTest, NameOfExactly32Bytes) {
  Put(TitleFile(2, BookOfTwo(), 1, {}, {}, std::string(32, 'N')));
  CTitle title(fs, kPath);
  EXPECT_EQ(title.GetName(), std::u16string(32, u'N'));
}

TEST_F(TitleHeaderTest, NameThroughTheCodePage) {
  Put(TitleFile(2, BookOfTwo(), 1, {}, {}, "Caf\xE9\x80"));
  EXPECT_EQ(CTitle(fs, kPath).GetName(), u"Caf\u00E9\u20AC");
}

TEST_F(TitleHeaderTest, HeaderRecordFoundAfterTheRecordListWhateverRecord0Says) {
  maker::PdbDatabase db = testing::Database(
      "Atlas", {testing::HeaderRecord(2, {.titleId = 9}), testing::HiDictionary(), testing::HiTree()});
  auto [entries, names] = testing::EntryRecords(BookOfTwo());
  db.records.push_back({entries[0]});
  db.records.push_back({names});
  db.records.push_back({{0}});
  db.records.push_back({testing::HiChapter()});
  maker::PdbImage image = maker::LayOutPdb(db);
  image.entries[0].offset = 0xFFFFFFF0;
  for (auto& e : image.entries) e.uniqueId = 0xABCDEF;  // the second word is ignored
  image.entries[0].attributes = 0xFF;
  Put(maker::SerializePdb(image));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(title.GetTitleId(), 9u);
  EXPECT_EQ(title.GetChapterCount(), 1);
}

TEST_F(TitleHeaderTest, TruncatedListHeaderReadsAsZeros) {
  // The list record is the last record and holds only the entry count:
  // the file ends there, and a, b and c read as zeros.
  Bytes list = ListHeader(0, 0, 0);
  list.resize(4);
  CTitle& title = Open(TitleFile(2, BookOfTwo(), 2, {.listRecord = 8}, {list}));
  EXPECT_EQ(title.GetChapterCount(), 2);  // 9 - 6 - (0 + 0 + 0 + 1)
}

TEST_F(TitleHeaderTest, FavoritesPathReplacesEveryOccurrenceCaseSensitively) {
  fs.AddFile("\\a.pdb.PDB", Bytes(78, 0));
  EXPECT_EQ(CTitle(fs, "\\a.pdb.PDB").GetFavoritesPath(), "\\a_fav.pdb_FAV.PDB");
  EXPECT_EQ(CTitle(fs, "\\x.Pdb").GetFavoritesPath(), "\\x.Pdb");
  EXPECT_EQ(CTitle(fs, "\\x.pdb").GetFavoritesPath(), "\\x_fav.pdb");
}

}  // namespace
}  // namespace quorvel
