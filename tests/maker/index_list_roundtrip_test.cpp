// Index lists and intro records written by the title writer, read back
// with the reader: directories, entries with their names, chapters and
// target names, lists that span several records, the stored form of the
// prefix-coded names, and the chapter count with records after the
// chapters.
#include <gtest/gtest.h>

#include <random>

#include "maker/index_list_writer.h"
#include "maker/maker_error.h"
#include "tests/maker/maker_test_util.h"

namespace quorvel::testing {
namespace {

using maker::IndexEntryDescription;
using maker::IndexListDescription;
using maker::TitleDescription;

// The PNG signature and the start of the first chunk, with no picture data. That is enough for the
// writer to accept it, and the bytes can be compared with the stored record.
const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// A valid title with chapters numbered from 0 under a single section. Tests change one thing in
// it, so a refusal can be put down to that change. Lists used with it must point at chapters below
// `chapters`.
TitleDescription Base(int format, size_t chapters = 3) {
  TitleDescription d;
  d.name = "Lists";
  d.format = format;
  std::vector<maker::ContentsNode> items;
  for (size_t k = 0; k < chapters; ++k) {
    items.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Chapter " + std::to_string(k)));
    d.chapters.push_back("\x02text " + std::to_string(k));
  }
  d.contents = {maker::ContentsNode::Section("Book", items)};
  return d;
}

// Names that share long prefixes with their neighbours, some with targets.
IndexListDescription Anatomy() {
  // "Anatomy" stands before "Anatomical" on purpose or not, the order given is the order read
  // back; the writer does not sort. "Anatomical" is also a complete prefix of the name after it,
  // and the last name has a byte above 0x7F.
  return {"Index",
          {{"Anatomy", 0, "start"},
           {"Anatomical", 2, ""},
           {"Anatomically", 1, "deep"},
           {"Bones", 1, "deeper"},
           {"Caf\xE9", 0, ""}}};
}

// Many entries: several entry records, names spread over several name
// records, target names on every third entry.
IndexListDescription Large(size_t n, uint32_t seed) {
  // The output of mt19937 for a given seed is fixed by the C++ standard, and a plain remainder is
  // used in place of a library distribution, whose results may differ between implementations. The
  // same names are therefore made everywhere.
  std::mt19937 rng(seed);
  IndexListDescription list{"Large", {}};
  for (size_t i = 0; i < n; ++i) {
    // Starting at 100000 keeps the number at six digits, so each name has 25 bytes: 6 for "Entry
    // ", 6 digits, a space and 12 letters.
    std::string name = "Entry " + std::to_string(100000 + i) + " ";
    for (int k = 0; k < 12; ++k) name += static_cast<char>('a' + rng() % 26);
    // The chapter cycles through 0, 1 and 2, which matches the three chapters Base() makes by
    // default. Target names repeat after a while because of the remainder by 97.
    list.entries.push_back({name, static_cast<uint16_t>(i % 3), i % 3 == 0 ? "t" + std::to_string(i % 97) : ""});
  }
  return list;
}

// Reads the whole list in order through one open file and compares it with its description. ASSERT
// ends the loop at the first mismatch, which avoids thousands of follow-on messages, but it
// returns only from this function; the caller carries on.
void ExpectList(CTitle& t, const std::u16string& listName, const IndexListDescription& list) {
  ASSERT_EQ(t.GetListEntryCount(listName), static_cast<int64_t>(list.entries.size()));
  const std::string path = t.GetListFilePath(listName);
  std::unique_ptr<platform::IFile> file = t.FileSystem().OpenRead(path);
  for (size_t i = 0; i < list.entries.size(); ++i) {
    IndexEntry e;
    ASSERT_TRUE(t.ReadIndexEntry(listName, static_cast<int64_t>(i), file.get(), true, e)) << t.LastError();
    const IndexEntryDescription& want = list.entries[i];
    ASSERT_EQ(platform::WideToAnsi(e.name), want.name) << "entry " << i;
    ASSERT_EQ(e.chapter, want.chapter) << "entry " << i;
    ASSERT_EQ(platform::WideToAnsi(e.targetName), want.target) << "entry " << i;
  }
}

struct ListCase {
  const char* what;
  int format;
  std::vector<IndexListDescription> lists;
  // Runs parallel to `lists` and must have the same length, since both are read with one index.
  std::vector<std::u16string> listNames;  // as the reader names them
};

class ListRoundTrip : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRoundTrip, EntriesComeBack) {
  const ListCase& c = GetParam();
  TitleDescription d = Base(c.format);
  d.lists = c.lists;
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  CTitle& t = *made.title;
  EXPECT_EQ(t.GetChapterCount(), 3);
  EXPECT_TRUE(t.HasListRecord());
  // The list directory is checked for format 4 only. Formats 2 and 3 hold a single list, which is
  // reached by the name the case gives, "Index" or the empty string.
  if (c.format == 4) {
    ASSERT_EQ(t.GetListCount(), static_cast<int>(c.lists.size()));
    for (size_t i = 0; i < c.lists.size(); ++i) EXPECT_EQ(t.GetListName(static_cast<int>(i)), c.listNames[i]);
  }
  for (size_t i = 0; i < c.lists.size(); ++i) ExpectList(t, c.listNames[i], c.lists[i]);

  // Jumping backwards decodes the entries before from the nearest name
  // stored in full.
  const IndexListDescription& last = c.lists.back();
  // For 20,000 entries this visits 19999, 1, 10000 and 0, so the reads jump far back and forth.
  // The last list of a case needs at least two entries, or index 1 would be out of range.
  for (size_t i : {last.entries.size() - 1, size_t{1}, last.entries.size() / 2, size_t{0}}) {
    IndexEntry e;
    // No open file is passed here, unlike in ExpectList, so this covers the other way of calling
    // the reader.
    ASSERT_TRUE(t.ReadIndexEntry(c.listNames.back(), static_cast<int64_t>(i), nullptr, true, e));
    EXPECT_EQ(platform::WideToAnsi(e.name), last.entries[i].name);
    EXPECT_EQ(platform::WideToAnsi(e.targetName), last.entries[i].target);
  }
}

// The format 3 list is written as "Large" but read under an empty name. In the format 4 cases an
// empty list stands between two filled ones, and the byte 0xE9 in a list name comes back as the
// character U+00E9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRoundTrip,
    ::testing::Values(ListCase{"format2Index", 2, {Anatomy()}, {u"Index"}},
                      ListCase{"format3Index", 3, {Large(300, 3)}, {u""}},
                      ListCase{"format4Directory", 4,
                               {Anatomy(), {"Empty", {}}, {"Caf\xE9s", {{"Bleu", 2, ""}, {"Blanc", 1, "w"}}}},
                               {u"Index", u"Empty", u"Caf\u00e9s"}},
                      ListCase{"format4SeveralRecords", 4, {{"Small", {{"x", 0, ""}}}, Large(20000, 4)},
                               {u"Small", u"Large"}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.what; });

// Records of the large list as written: header, 3 entry records for 20,000
// entries, more than one name and target record.
TEST(IndexListWriter, LargeListSpansRecords) {
  const std::vector<maker::Bytes> records = maker::WriteIndexListRecords(Large(20000, 4));
  ASSERT_GE(records.size(), 1u);
  const maker::Bytes& h = records[0];
  ASSERT_EQ(h.size(), maker::kListHeaderBytes);
  const auto at16 = [&](size_t o) { return static_cast<uint16_t>(h[o] << 8 | h[o + 1]); };
  // The count is a 32-bit number in two big-endian words. 20,000 fits in the lower one.
  EXPECT_EQ(at16(0) << 16 | at16(2), 20000);
  EXPECT_EQ(at16(8), 3);  // entry records
  EXPECT_GT(at16(10), 1);  // name records
  EXPECT_GE(at16(12), 1);  // target records
  // The header counts must account for each record after it, in the order entries, names, targets.
  EXPECT_EQ(records.size(), 1u + at16(8) + at16(10) + at16(12));
  // A full entry record holds 8000 entries of 8 bytes, 64000 in total. 20,000 entries make two
  // full records and one of 4000, which is records[3].
  EXPECT_EQ(records[1].size(), 8000u * 8);
  EXPECT_EQ(records[3].size(), 4000u * 8);
  for (size_t r = 4; r < records.size(); ++r) EXPECT_LE(records[r].size(), 0xFFFFu);
}

// Every 16th name is stored in full, the others share a prefix with the
// name before; entries without a target store 0xFFFF and record 0xFF.
TEST(IndexListWriter, NamesInFullEvery16thEntry) {
  // Names run from "Common prefix 100" to "Common prefix 139", so those stored in full are entries
  // 0, 16 and 32.
  IndexListDescription list{"L", {}};
  for (int i = 0; i < 40; ++i) list.entries.push_back({"Common prefix " + std::to_string(100 + i), 0, ""});
  const std::vector<maker::Bytes> records = maker::WriteIndexListRecords(list);
  // Header, entries and names only: without targets no target record is written.
  ASSERT_EQ(records.size(), 3u);
  const maker::Bytes& entries = records[1];
  const maker::Bytes& names = records[2];
  for (int i = 0; i < 40; ++i) {
    const uint8_t* e = entries.data() + i * 8;
    const uint16_t nameOffset = static_cast<uint16_t>(e[0] << 8 | e[1]);
    EXPECT_EQ(e[2], 0xFF);
    EXPECT_EQ(e[3], 0xFF);
    EXPECT_EQ(e[7], 0xFF);
    // A shared prefix is stored as a leading length byte of at most 31, so a first byte of 'C' can
    // only be the start of a name in full.
    const uint8_t first = names.at(nameOffset);
    if (i % 16 == 0) {
      EXPECT_EQ(first, 'C') << "entry " << i;
    } else {
      // Going from 100 to 101 shares 16 bytes, while going from 109 to 110 changes the tens digit
      // and shares 15.
      EXPECT_GE(first, 15) << "entry " << i;  // at least "Common prefix 1" shared
      EXPECT_LE(first, 16) << "entry " << i;
    }
  }
}

struct TrailingCase {
  const char* what;
  bool lists, image, text;
};

class TrailingRecords : public ::testing::TestWithParam<TrailingCase> {};

// Whatever follows the chapters, the reader counts exactly the chapters
// written, and the header points at the intro records.
TEST_P(TrailingRecords, ChapterCountAndIntroRecords) {
  const TrailingCase& c = GetParam();
  TitleDescription d = Base(4, 5);
  if (c.lists) d.lists = {Anatomy()};
  if (c.image) d.introImage = kPng;
  if (c.text) d.introText = "First line\nSecond line";
  // Set by BuildTitleDatabase to the record number of the first chapter; the list record check
  // below counts from it.
  uint16_t first = 0;
  // The database is built apart from the one inside MadeTitle. Record numbers from the opened
  // title are looked up in this copy, which works because both come from the same description.
  const maker::PdbDatabase db = maker::BuildTitleDatabase(d, {}, nullptr, &first);
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  const TitleHeader& h = made.title->GetHeader();
  EXPECT_EQ(made.title->GetChapterCount(), 5);
  // Five chapters fill the records from `first` to first + 4, so the list header is expected right
  // behind them at first + 5.
  EXPECT_EQ(h.listRecord, c.lists ? first + 5 : kNoListRecord);
  if (c.image) {
    ASSERT_NE(h.introImageRecord, 0);
    EXPECT_EQ(db.records.at(h.introImageRecord).data, kPng);
  } else {
    // Record number 0 in the header means there is no intro record of that sort.
    EXPECT_EQ(h.introImageRecord, 0);
  }
  if (c.text) {
    ASSERT_NE(h.introTextRecord, 0);
    const maker::Bytes& r = db.records.at(h.introTextRecord).data;
    // The writer puts a space before the line break: "First line\nSecond line" is stored as "First
    // line \nSecond line".
    EXPECT_EQ(std::string(r.begin(), r.end()), "First line \nSecond line");
    EXPECT_EQ(h.introTextRecord + 1u, db.records.size());  // the last record: read to the end of the file
  } else {
    EXPECT_EQ(h.introTextRecord, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingRecords,
                         ::testing::Values(TrailingCase{"listsImageText", true, true, true},
                                           TrailingCase{"imageText", false, true, true},
                                           TrailingCase{"textOnly", false, false, true},
                                           TrailingCase{"imageOnly", false, true, false},
                                           TrailingCase{"listsText", true, false, true}),
                         [](const ::testing::TestParamInfo<TrailingCase>& info) { return info.param.what; });

struct Refusal {
  const char* what;
  int format;
  // Applied to a fresh Base() title of the case's format just before writing.
  std::function<void(TitleDescription&)> change;
  const char* message;
};

class ListRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(ListRefusals, Throw) {
  const Refusal& r = GetParam();
  TitleDescription d = Base(r.format);
  r.change(d);
  try {
    // The complete title is written, so checks on lists, intro records and favourites are reached
    // through the same call that normal use makes.
    maker::WriteTitle(d);
    FAIL() << "no error";
  } catch (const maker::MakerError& e) {
    EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
  }
}

// Limits are tried one step beyond: chapter 3 in a title whose chapters are 0 to 2, a 32-byte list
// name, a 128-byte entry name and a 33-byte target. "My Favorites" is refused because the reader
// uses that name for the favourites list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRefusals,
    ::testing::Values(
        Refusal{"listInFormat1", 1, [](TitleDescription& d) { d.lists = {Anatomy()}; }, "need format 2, 3 or 4"},
        Refusal{"twoListsInFormat3", 3, [](TitleDescription& d) { d.lists = {Anatomy(), Anatomy()}; },
                "hold one index list"},
        Refusal{"favoritesName", 4, [](TitleDescription& d) { d.lists = {{"My Favorites", {}}}; },
                "cannot be called"},
        Refusal{"sameName", 4, [](TitleDescription& d) { d.lists = {{"A", {}}, {"A", {}}}; }, "two lists called"},
        Refusal{"emptyListName", 4, [](TitleDescription& d) { d.lists = {{"", {}}}; }, "must be 1-31 bytes"},
        Refusal{"longListName", 4, [](TitleDescription& d) { d.lists = {{std::string(32, 'L'), {}}}; },
                "must be 1-31 bytes"},
        Refusal{"chapterOutOfRange", 2, [](TitleDescription& d) { d.lists = {{"I", {{"x", 3, ""}}}}; },
                "leads to chapter 3"},
        Refusal{"emptyEntryName", 4, [](TitleDescription& d) { d.lists = {{"I", {{"", 0, ""}}}}; }, "needs a name"},
        Refusal{"longEntryName", 4, [](TitleDescription& d) { d.lists = {{"I", {{std::string(128, 'n'), 0, ""}}}}; },
                "longer than 127"},
        Refusal{"controlInName", 4, [](TitleDescription& d) { d.lists = {{"I", {{"a\x05" "b", 0, ""}}}}; },
                "control byte"},
        Refusal{"longTarget", 4, [](TitleDescription& d) { d.lists = {{"I", {{"a", 0, std::string(33, 't')}}}}; },
                "longer than 32"},
        Refusal{"introInFormat3", 3, [](TitleDescription& d) { d.introText = "Hi"; }, "need format 4"},
        Refusal{"introNotPng", 4, [](TitleDescription& d) { d.introImage = {1, 2, 3}; }, "not a PNG"},
        Refusal{"introControl", 4, [](TitleDescription& d) { d.introText = "a\tb"; }, "control byte"},
        Refusal{"favoriteChapter", 4, [](TitleDescription& d) { d.favorites = {{"F", 9}}; }, "leads to chapter 9"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// Without case folding "Zebra" would come before "banana". "Apple" and "apple" compare equal, so
// the sort has to be stable to keep them in their given order.
TEST(SortIndexEntries, AsTheNavigatorCompares) {
  std::vector<IndexEntryDescription> entries = {
      {"banana", 0, ""}, {"Apple", 1, ""}, {"apple", 2, ""}, {"\xC9" "clair", 0, ""}, {"Zebra", 0, ""}, {"eclair", 0, ""}};
  maker::SortIndexEntries(entries);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Case folded, equal names in their given order; É (0xC9) folds to é,
  // after the ASCII letters.
  EXPECT_EQ(names, (std::vector<std::string>{"Apple", "apple", "banana", "eclair", "Zebra", "\xC9" "clair"}));
  // Checks that the chapter moved along with its name.
  EXPECT_EQ(entries[0].chapter, 1);
}

}  // namespace
}  // namespace quorvel::testing
