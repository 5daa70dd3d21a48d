// The contents tree: the tree rules of each format, prefix-coded names and
// the chapter name lookup.
#include <gtest/gtest.h>

#include "tests/titles/title_test_util.h"
#include "titles/contents_tree.h"
#include "titles/prefix_name.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::Bytes;
using testing::Entry;
using testing::TitleFile;

// The tree as text: sections as name[children], chapters as name#index.
std::string Describe(const ContentsList& list) {
  std::string out;
  for (const auto& item : list) {
    // Only siblings are separated by a space, so an empty section comes out as name[].
    if (!out.empty()) out += ' ';
    std::string name;
    // Narrowing each character is enough because the names compared through this function are
    // plain ASCII.
    for (char16_t c : item->GetName()) name += static_cast<char>(c);
    if (const CChapterInfo* chapter = item->AsChapter()) {
      out += name + "#" + std::to_string(chapter->GetChapterIndex());
    } else {
      // This recurses once per level of nesting, so it suits the small trees here but not the
      // 60,000 levels of the test further down.
      out += name + "[" + Describe(item->AsSection()->GetChildren()) + "]";
    }
  }
  return out;
}

// Each entry gives its flags, its stored chapter index and its name, in file order. Nesting is not
// stored: it follows from the flags alone.
struct TreeCase {
  const char* name;
  int format;
  std::vector<Entry> entries;
  std::string expected;
};

class ContentsTreeTest : public testing::TitleTestBase, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ContentsTreeTest, BuildsTheTree) {
  const TreeCase& c = GetParam();
  Put(TitleFile(c.format, c.entries, 6));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(Describe(title.GetContents()), c.expected);
}

// Flag 0x40 starts a book at the top level, 0x80 opens a section inside the current one, and 0x01
// marks the last child, which closes its parent. In the second case S2 (0x81) is the last child of
// S1, so S1 is closed as S2 opens; C1 then closes S2, and C2 lands in B. In the third, C1 closes B
// and leaves nothing open, so C2 and S become top-level items.
const TreeCase kTreeCases[] = {
    {"SectionClosedByLastChapter", 1,
     {{0x40, 0, "B"}, {0x80, 0, "S"}, {0x01, 0, "C1"}, {0x00, 1, "C2"}},
     "B[S[C1#0] C2#1]"},
    {"LastChildSectionClosesItsParentToo", 2,
     {{0x40, 0, "B"}, {0x80, 0, "S1"}, {0x81, 0, "S2"}, {0x01, 0, "C1"}, {0x00, 1, "C2"}},
     "B[S1[S2[C1#0]] C2#1]"},
    {"ClosingWithAnEmptyStackMakesTopLevelItems", 1,
     {{0x40, 0, "B"}, {0x01, 0, "C1"}, {0x00, 1, "C2"}, {0x80, 0, "S"}, {0x00, 2, "C3"}},
     "B[C1#0] C2#1 S[C3#2]"},
    {"SectionWithBothFlagsIsABook", 3,
     {{0x40, 0, "A"}, {0xC0, 0, "B"}, {0x00, 4, "C"}},
     "A[] B[C#4]"},
    {"ChapterBeforeAnyBook", 4, {{0x00, 3, "C"}, {0x40, 0, "B"}, {0x00, 2, "D"}}, "C#3 B[D#2]"},
    {"Format1StoredIndexes", 1, {{0x40, 0, "B"}, {0x02, 5, "X"}, {0x00, 2, "Y"}}, "B[X#5 Y#2]"},
    // Format 0 numbers chapters 0, 1, 2 in order and, after a section, a
    // last child returns to the first top-level item.
    {"Format0Numbering", 0,
     {{0x40, 9, "B"}, {0x80, 9, "S"}, {0x00, 9, "C1"}, {0x01, 9, "C2"}, {0x00, 9, "C3"}, {0x01, 9, "C4"},
      {0x00, 9, "C5"}},
     "B[S[C1#0 C2#1] C3#2 C4#3 C5#4]"},
    {"Format0SecondBookThenClose", 0,
     {{0x40, 0, "B1"}, {0x40, 0, "B2"}, {0x80, 0, "S"}, {0x01, 0, "C1"}, {0x00, 0, "C2"}},
     "B1[C2#1] B2[S[C1#0]]"},
    {"Format0CloseWithoutSectionKeepsCurrent", 0,
     {{0x40, 0, "B1"}, {0x40, 0, "B2"}, {0x01, 0, "C1"}, {0x00, 0, "C2"}},
     "B1[] B2[C1#0 C2#1]"},
};

INSTANTIATE_TEST_SUITE_P(Formats, ContentsTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  std::string previous;
  std::string stored;
  size_t maxLength;
  std::string expected;
};

class PrefixNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrefixNameTest, Decodes) {
  const NameCase& c = GetParam();
  // The length is passed along with the bytes, so a case can hold a zero byte inside its stored
  // name.
  Bytes stored(c.stored.begin(), c.stored.end());
  EXPECT_EQ(DecodePrefixedName(stored.data(), stored.size(), c.previous, c.maxLength), c.expected);
}

// A low byte stands for that many letters of the previous name. A count above its length copies
// all of it and ends the name: 10 against the 6 letters of "Cassis" loses "xyz", while exactly 6
// lets "!" follow. The last case would copy 31 letters three times and is cut at 59, that is 31 +
// 28. Literals are split after the escape because a hex escape would swallow a following letter
// such as "e".
const NameCase kNameCases[] = {
    {"PrefixThenLetters", "Cassis", "\x04" "ette", 254, "Cassette"},
    {"PrefixLongerThanPrevious", "Cassis", "\x0A", 254, "Cassis"},
    {"BytesAfterAnOverlongPrefixAreLost", "Cassis", "\x0A" "xyz", 254, "Cassis"},
    {"PrefixOfExactlyThePreviousLength", "Cassis", "\x06" "!", 254, "Cassis!"},
    {"PrefixInTheMiddle", "Atlas", "The \x03" "s", 254, "The Atls"},
    {"NoPreviousName", "", "\x05" "x", 254, ""},
    {"ByteE9IsALetter", "", "Caf\xE9", 254, "Caf\xE9"},
    {"EndsAtZero", "", std::string("ab\0cd", 5), 254, "ab"},
    {"CutAtTheLongestName", "0123456789012345678901234567890", "\x1F\x1F\x1F", 59,
     "01234567890123456789012345678900123456789012345678901234567"},
};

INSTANTIATE_TEST_SUITE_P(Names, PrefixNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ContentsNamesTest : public testing::TitleTestBase, public ::testing::WithParamInterface<int> {};

TEST_P(ContentsNamesTest, PrefixCodedNamesInEveryFormat) {
  // Each name builds on the decoded name before it, even across levels: the section's "Cassis"
  // gives "Cassette", and the 10 of the last entry then exceeds those 8 letters and repeats them
  // whole.
  Put(TitleFile(GetParam(), {{0x40, 0, "Cassis"}, {0x00, 0, "\x04" "ette"}, {0x00, 1, "\x0A"}}, 2));
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(Describe(title.GetContents()), "Cassis[Cassette#0 Cassette#1]");
}

// The end of the range is excluded, so this runs formats 0 to 4.
INSTANTIATE_TEST_SUITE_P(Formats, ContentsNamesTest, ::testing::Range(0, 5));

TEST(ContentsLimitsTest, NamesAreCutToTheirFormatsLongest) {
  // Repeated prefixes can make a name longer than any stored one.
  const std::string prev(31, 'p');
  for (auto [format, longest] : {std::pair{0, 79}, {1, 59}, {2, 254}}) {
    platform::MemoryFileSystem fs;
    // Each of the 20 stored bytes copies all 31 letters, which would make 620, well over the
    // longest limit of 254.
    fs.AddFile("\\t.pdb", TitleFile(format, {{0x40, 0, prev}, {0x00, 0, std::string(20, '\x1F')}}, 1));
    CTitle title(fs, "\\t.pdb");
    ASSERT_TRUE(title.Open()) << title.LastError();
    EXPECT_EQ(title.GetContents()[0]->AsSection()->GetChildren()[0]->GetName().size(),
              static_cast<size_t>(longest)) << format;
  }
}

TEST(ContentsLimitsTest, Format0WalkStopsAtTheRecordEndWithoutTerminator) {
  platform::MemoryFileSystem fs;
  // The false leaves out the terminator, so nothing but the record's length can end the walk.
  Bytes contents = testing::Format0Contents({{0x40, 0, "B"}, {0x00, 0, "C"}}, false);
  contents.insert(contents.end(), {0x00, 'D'});  // a last entry whose name runs to the end
  // The dictionary record follows directly, so a walk past the record's end would take its bytes
  // for more of the name or for further entries.
  fs.AddFile("\\t.pdb", maker::WritePdb(testing::Database(
                            "T", {testing::HeaderRecord(0), contents, testing::HiDictionary(), testing::HiTree()})));
  CTitle title(fs, "\\t.pdb");
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(Describe(title.GetContents()), "B[C#0 D#1]");
}

TEST(ContentsLimitsTest, ANameRunsOnIntoTheRecordAfterItsNameRecord) {
  // The last name has no zero byte in its name record: its window goes on
  // into the next record, which ends it.
  auto [entryRecords, names] = testing::EntryRecords({{0x40, 0, "Book"}, {0x00, 0, "One"}, {0x01, 1, "Tw"}});
  // This drops the zero byte after "Tw", leaving that name open at the end of its record.
  names.pop_back();
  testing::HeaderFields fields;
  platform::MemoryFileSystem fs;
  // The order of the records matters: the names are record 4, and the record after them, 5,
  // supplies "o" and the zero byte that complete "Two". The chapters still start at record 6.
  fs.AddFile("\\t.pdb", maker::WritePdb(testing::Database(
                            "T", {testing::HeaderRecord(2, fields), testing::HiDictionary(), testing::HiTree(),
                                  entryRecords[0], names, Bytes{'o', 0}, testing::HiChapter(),
                                  testing::HiChapter()})));
  CTitle title(fs, "\\t.pdb");
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(Describe(title.GetContents()), "Book[One#0 Two#1]");
}

TEST(ContentsLimitsTest, EntriesInASecondEntryRecord) {
  // Entry 8000 lies at byte 0 of the second entry record (record 4).
  std::vector<Entry> entries{{0x40, 0, "B"}};
  // Entry i names chapter i, so looking up chapter 8000 finds the entry of that number. With the
  // book there are 8001 entries, one more than the first entry record holds.
  for (int i = 1; i <= 8000; ++i) entries.push_back({0x00, static_cast<uint16_t>(i), i == 8000 ? "Last" : "c"});
  platform::MemoryFileSystem fs;
  // The file has a single chapter record although the entries name chapters up to 8000: opening
  // does not check the indexes against the records.
  fs.AddFile("\\t.pdb", TitleFile(2, entries, 1));
  CTitle title(fs, "\\t.pdb");
  ASSERT_TRUE(title.Open()) << title.LastError();
  // One more than the usual 6, because the entries now take two records instead of one.
  EXPECT_EQ(title.GetFirstChapterRecord(), 7);
  const CChapterInfo* last = title.FindChapterInfo(8000);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetName(), u"Last");
}

TEST(ContentsLimitsTest, DeeplyNestedSectionsAreDestroyedWithoutRecursion) {
  std::vector<Entry> entries{{0x40, 0, "B"}};
  // No section is marked as a last child, so each one opens inside the one before.
  for (int i = 0; i < 60000; ++i) entries.push_back({0x80, 0, ""});
  // This makes 60,002 entries, which still fits the 16-bit entry count.
  entries.push_back({0x00, 0, "C"});
  platform::MemoryFileSystem fs;
  fs.AddFile("\\t.pdb", TitleFile(1, entries, 1));
  CTitle title(fs, "\\t.pdb");
  ASSERT_TRUE(title.Open()) << title.LastError();
  // The only chapter lies at the very bottom, so finding it shows that the whole chain was built
  // and can be searched.
  ASSERT_NE(title.FindChapterInfo(0), nullptr);
  // Destroying the tree level by level through nested destructor calls could exhaust the stack
  // here. Returning from this call is the real check.
  title.Clear();
  EXPECT_FALSE(title.IsOpen());
}

class ChapterNamesTest : public testing::TitleTestBase {};

TEST_F(ChapterNamesTest, FromTheFirstTopLevelItemsSubtree) {
  // "One" closes "Part", so "Two" is a child of "Book" itself. Both lie under the first top-level
  // item, at different depths, and "Three" lies outside it.
  Put(TitleFile(2, {{0x40, 0, "Book"}, {0x80, 0, "Part"}, {0x01, 0, "One"}, {0x00, 1, "Two"},
                    {0x40, 0, "Other"}, {0x00, 2, "Three"}},
                3));
  CTitle title(fs, kPath);
  std::u16string titleName, chapterName;
  EXPECT_FALSE(title.GetChapterNames(0, titleName, chapterName));  // not open
  ASSERT_TRUE(title.Open());
  ASSERT_TRUE(title.GetChapterNames(0, titleName, chapterName));
  EXPECT_EQ(titleName, u"Atlas");
  EXPECT_EQ(chapterName, u"One");
  ASSERT_TRUE(title.GetChapterNames(1, titleName, chapterName));
  EXPECT_EQ(chapterName, u"Two");
  // Chapter 2 lies under the second book: not found in the tree.
  EXPECT_EQ(title.FindChapterInfo(2), nullptr);
}

}  // namespace
}  // namespace quorvel
