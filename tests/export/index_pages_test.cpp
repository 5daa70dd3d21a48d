// An index list cut into pages by first letter: the letter each name files
// under, letters kept whole when they fit, cut into labelled parts when
// they do not, and every entry on exactly one page, in the list's order.
#include "export/index_pages.h"

#include <gtest/gtest.h>

namespace quorvel::exporter {
namespace {

TEST(IndexLetter, FoldsLettersAndGathersTheRestUnderHash) {
  const struct {
    const char* name;
    const char* letter;
  } cases[] = {
      {"apple", "A"},
      {"Apple", "A"},
      {"zebra", "Z"},
      {"\xC3\xA9lan", "\xC3\x89"},        // élan under É
      {"\xC3\x89mile", "\xC3\x89"},       // Émile under É
      {"\xC3\xBF", "\xC5\xB8"},           // ÿ under Ÿ
      {"\xC3\x9F" "e", "\xC3\x9F"},       // ß has no capital: itself
      {"\xCE\xA9mega", "\xCE\xA9"},       // Ω beyond Latin-1: itself
      {"\xC3\x97 sign", "#"},             // ×
      {"\xC2\xAB" "quoted", "#"},         // «
      {"1984", "#"},
      {" spaced", "#"},
      {"", "#"},
      {"\xC3", "#"},                      // a cut-off sequence
  };
  for (const auto& c : cases) EXPECT_EQ(IndexLetter(c.name), c.letter) << c.name;
}

IndexListPage List(const std::vector<std::string>& names) {
  IndexListPage list;
  list.name = "Words";
  for (const std::string& n : names) list.entries.push_back({n, {}});
  return list;
}

size_t NameBytes(const IndexListEntry& e) { return e.name.size(); }

std::vector<std::string> Labels(const std::vector<IndexLetterPage>& pages) {
  std::vector<std::string> labels;
  for (const IndexLetterPage& p : pages) labels.push_back(p.label);
  return labels;
}

TEST(SplitIndexList, AListThatFitsStaysOnePage) {
  const IndexListPage list = List({"ab", "cd", "ef"});
  EXPECT_TRUE(SplitIndexList(list, 6, NameBytes).empty());
  EXPECT_TRUE(SplitIndexList(List({}), 0, NameBytes).empty());
  EXPECT_EQ(Labels(SplitIndexList(list, 5, NameBytes)), (std::vector<std::string>{"A", "C", "E"}));
}

// Letters in the order of their first entry; a letter that comes back
// later in the list gathers there too, keeping the list's order.
TEST(SplitIndexList, OnePagePerLetterInFirstOrder) {
  const IndexListPage list = List({"bee", "Apple", "bat", "7up", "ant", "Bit"});
  const std::vector<IndexLetterPage> pages = SplitIndexList(list, 12, NameBytes);
  EXPECT_EQ(Labels(pages), (std::vector<std::string>{"B", "A", "#"}));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].entries, (std::vector<size_t>{0, 2, 5}));
  EXPECT_EQ(pages[1].entries, (std::vector<size_t>{1, 4}));
  EXPECT_EQ(pages[2].entries, (std::vector<size_t>{3}));
}

// A letter larger than a page is cut into as few parts as the budget
// allows, each within it, named by the first two letters at its ends.
TEST(SplitIndexList, ALargeLetterIsCutIntoLabelledParts) {
  std::vector<std::string> names = {"apple"};
  for (const char* n : {"sable", "sack", "Safe", "sage", "seal", "seam", "sear", "seat", "shad", "shag", "shah",
                        "sham", "shed", "shin"}) {
    names.push_back(n);
  }
  names.push_back("tree");
  const IndexListPage list = List(names);
  const size_t budget = 20;
  const std::vector<IndexLetterPage> pages = SplitIndexList(list, budget, NameBytes);
  EXPECT_EQ(Labels(pages), (std::vector<std::string>{"A", "S (Sa)", "S (Se\xE2\x80\x93Sh)",
                                                     "S (Sh)", "T"}));
  std::vector<size_t> seen;
  for (const IndexLetterPage& p : pages) {
    size_t bytes = 0;
    for (size_t e : p.entries) bytes += list.entries[e].name.size();
    EXPECT_LE(bytes, budget) << p.label;
    seen.insert(seen.end(), p.entries.begin(), p.entries.end());
  }
  ASSERT_EQ(seen.size(), names.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

// One entry larger than the budget gets a page of its own rather than
// being lost or looping.
TEST(SplitIndexList, AnEntryLargerThanAPageStandsAlone) {
  const IndexListPage list = List({"a", std::string(50, 'a'), "ab", "b"});
  const std::vector<IndexLetterPage> pages = SplitIndexList(list, 10, NameBytes);
  std::vector<std::vector<size_t>> entries;
  for (const IndexLetterPage& p : pages) entries.push_back(p.entries);
  EXPECT_EQ(entries, (std::vector<std::vector<size_t>>{{0}, {1}, {2}, {3}}));
}

}  // namespace
}  // namespace quorvel::exporter
