// Favourites files made by the maker: byte layout, read back by the title's
// list directory, and the files the reader could not keep.
#include <gtest/gtest.h>

#include "maker/favorites_writer.h"
#include "maker/maker_error.h"
#include "tests/maker/maker_test_util.h"

namespace quorvel::testing {
namespace {

using maker::Bytes;
using maker::FavoritesDescription;

// Numbers in the file are big-endian. Each byte is widened to uint32_t before shifting, since a
// high byte shifted by 24 as a plain int could run into the sign bit. The index is not checked, so
// callers must test the size first.
uint32_t At32(const Bytes& b, size_t o) {
  return uint32_t{b[o]} << 24 | uint32_t{b[o + 1]} << 16 | uint32_t{b[o + 2]} << 8 | b[o + 3];
}
uint16_t At16(const Bytes& b, size_t o) { return static_cast<uint16_t>(b[o] << 8 | b[o + 1]); }

TEST(FavoritesWriter, OneEntryLayout) {
  const Bytes f = maker::WriteFavoritesFile({"Anatomy", {{"Bones", 4}}});
  // One entry takes 174 bytes before its name, then 5 for "Bones" and 1 for the terminator. ASSERT
  // stops the test here because the reads below rely on this size.
  ASSERT_EQ(f.size(), 174u + 5 + 1);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 8), std::string("Anatomy\0", 8));
  EXPECT_EQ(At16(f, 32), 0x0008);
  EXPECT_EQ(At32(f, 36), 0xADC0BEA0u);
  EXPECT_EQ(At32(f, 40), 0xADC0BEA0u);
  EXPECT_EQ(std::string(f.begin() + 60, f.begin() + 68), "FavoCTx1");
  EXPECT_EQ(At16(f, 76), 4);
  // The record list starts at 78 and takes 4 * 8 = 32 bytes; two more bytes at 110 put the first
  // record at 112. The list directory then takes 36 bytes, the list header 18 and the single entry
  // 8.
  const uint32_t offsets[] = {112, 148, 166, 174};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(At32(f, 78 + 8 * i), offsets[i]);
    EXPECT_EQ(At32(f, 82 + 8 * i), 0x406F8000u + i);
  }
  EXPECT_EQ(At16(f, 110), 0);
  EXPECT_EQ(At16(f, 112), 1);  // one list
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[114])), "My Favorites");
  EXPECT_EQ(At16(f, 146), 1);
  // The 32-bit count is read as two words, so one entry shows up as 0 followed by 1.
  const uint16_t header[] = {0, 1, 0, 0, 1, 1, 0, 3, 0};  // count (32-bit), 0 (32-bit), 1, 1, 0, 3, 0
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(At16(f, 148 + 2 * i), header[i]) << "header word " << i;
  EXPECT_EQ(At16(f, 166), 0);       // name offset
  EXPECT_EQ(At16(f, 168), 0xFFFF);  // no target
  // Chapters are stored one higher than given: index 4 becomes 5.
  EXPECT_EQ(At16(f, 170), 5);       // chapter number
  EXPECT_EQ(f[172], 0);
  EXPECT_EQ(f[173], 0xFF);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[174])), "Bones");
}

// Names stay in the order given, entries are sorted by name (byte-wise).
TEST(FavoritesWriter, EntriesSortedNamesInOrder) {
  const Bytes f = maker::WriteFavoritesFile({"A", {{"Muscles", 0}, {"Bones", 1}, {"bones", 2}}});
  // Three 8-byte entries follow the offset 166, so the names start at 190.
  const size_t names = 166 + 3 * 8;
  // The explicit length of 20 keeps the embedded terminators in the comparison: 8 bytes for
  // "Muscles" and 6 for each of the others. These sums also give the name offsets 0, 8 and 14
  // below.
  EXPECT_EQ(std::string(f.begin() + names, f.end()), std::string("Muscles\0Bones\0bones\0", 20));
  EXPECT_EQ(At16(f, 166), 8);        // Bones
  EXPECT_EQ(At16(f, 166 + 8), 0);    // Muscles
  EXPECT_EQ(At16(f, 166 + 16), 14);  // bones
}

// The title reads the file beside it as its first list.
TEST(FavoritesWriter, ReadByTheTitle) {
  maker::TitleDescription d;
  d.name = "Anatomy";
  d.format = 4;
  d.contents = {maker::ContentsNode::Chapter(0, "Skull"), maker::ContentsNode::Chapter(1, "Spine")};
  d.chapters = {"a", "b"};
  d.lists = {{"Index", {{"Atlas", 1, ""}}}};
  MadeTitle made(d);
  // MadeTitle has already opened the title by now, so the file is added and the title opened again
  // to pick it up. The list count then includes both this list and "Index".
  made.fs.AddFile("\\My Documents\\Made_fav.pdb", maker::WriteFavoritesFile({"Anatomy", {{"Spine", 1}, {"Skull", 0}}}));
  ASSERT_TRUE(made.title->Open()) << made.title->LastError();
  CTitle& t = *made.title;
  ASSERT_EQ(t.GetListCount(), 2);
  EXPECT_TRUE(t.IsFavoritesList(0));
  EXPECT_EQ(t.GetListName(0), u"My Favorites");
  EXPECT_EQ(t.GetListEntryCount(u"My Favorites"), 2);
  IndexEntry e;
  ASSERT_TRUE(t.ReadIndexEntry(u"My Favorites", 0, nullptr, true, e));
  // "Skull" was given second but sorts first. Its chapter comes back as 0, so the reader undoes
  // the stored plus one.
  EXPECT_EQ(e.name, u"Skull");
  EXPECT_EQ(e.chapter, 0);
  EXPECT_EQ(e.targetName, u"");
  ASSERT_TRUE(t.ReadIndexEntry(u"My Favorites", 1, nullptr, true, e));
  EXPECT_EQ(e.name, u"Spine");
  EXPECT_EQ(e.chapter, 1);
}

struct Refusal {
  const char* what;
  FavoritesDescription favorites;
  const char* message;
};

// Makes n distinct names of equal length by padding the index with 'x'. The length must be at
// least the digits of n - 1, because resize() would otherwise cut digits off and create
// duplicates.
std::vector<maker::FavoriteEntry> Numbered(size_t n, size_t nameLength) {
  std::vector<maker::FavoriteEntry> out;
  for (size_t i = 0; i < n; ++i) {
    std::string name = std::to_string(i);
    name.resize(nameLength, 'x');
    out.push_back({name, 0});
  }
  return out;
}

class FavoritesRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(FavoritesRefusals, Throw) {
  try {
    maker::WriteFavoritesFile(GetParam().favorites);
    FAIL() << "no error";
  } catch (const maker::MakerError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Each case should break just one rule. In namesOver32K a name and its terminator take 51 bytes,
// which is allowed, but 700 * 51 = 35700 exceeds the total. Chapter 65535 is refused because one
// more would not fit the 16-bit field.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoritesRefusals,
    ::testing::Values(Refusal{"longTitle", {std::string(32, 't'), {{"a", 0}}}, "at most 31 bytes"},
                      Refusal{"tooMany", {"T", Numbered(1451, 5)}, "at most 1450"},
                      Refusal{"emptyName", {"T", {{"", 0}}}, "needs a name"},
                      Refusal{"duplicate", {"T", {{"a", 0}, {"a", 1}}}, "listed twice"},
                      Refusal{"control", {"T", {{"a\x01", 0}}}, "control byte"},
                      Refusal{"namesTooLong", {"T", {{std::string(60, 'n'), 0}}}, "51 bytes an entry"},
                      Refusal{"namesOver32K", {"T", Numbered(700, 50)}, "32767 in all"},
                      Refusal{"chapter", {"T", {{"a", 0xFFFF}}}, "chapter 65535"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// The largest list the reader keeps is written.
TEST(FavoritesWriter, LargestList) {
  // The 174 bytes of the one-entry layout include one entry, hence the minus 8. Each entry then
  // adds 8 bytes plus a 21-byte name and its terminator: 166 + 1450 * 30 = 43666. The names take
  // 31900 bytes, within the 32767 allowed.
  const Bytes f = maker::WriteFavoritesFile({std::string(31, 't'), Numbered(1450, 21)});
  EXPECT_EQ(f.size(), 174u - 8 + 1450 * (8 + 22));
}

}  // namespace
}  // namespace quorvel::testing
