// The navigator's prefix search: the first entry with the prefix ignoring
// case, on lists sorted without case and on the favourites list sorted with
// it; unreadable entries and stop requests end it with nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "navigator/index_prefix_search.h"

namespace quorvel {
namespace {

std::optional<int64_t> Find(const std::vector<std::u16string>& names, std::u16string_view text, bool withCase) {
  return FindIndexPrefix(
      static_cast<int64_t>(names.size()), text, withCase,
      [&](int64_t i) { return std::optional<std::u16string>(names.at(static_cast<size_t>(i))); },
      [] { return false; });
}

TEST(IndexPrefixSearchTest, FirstEntryWithThePrefix) {
  const std::vector<std::u16string> title = {u"apple", u"Car",   u"car",  u"Cargo", u"carp",
                                             u"cat",   u"Delta", u"dove", u"zebra"};
  // Byte order: capitals first, as the favourites file keeps it.
  const std::vector<std::u16string> favorites = {u"Banana", u"Zoo", u"apple", u"cherry", u"zip"};
  struct Case {
    const char* what;
    const std::vector<std::u16string>* names;
    bool withCase;
    std::u16string text;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {"c, a, r: the first of equal names", &title, false, u"car", 1},
      {"capitals in the text", &title, false, u"CARP", 4},
      {"a longer prefix", &title, false, u"carg", 3},
      {"the first entry", &title, false, u"a", 0},
      {"only the last entry has it", &title, false, u"z", 8},
      {"no entry has it", &title, false, u"cb", std::nullopt},
      {"after every entry", &title, false, u"zz", std::nullopt},
      {"empty text", &title, false, u"", std::nullopt},
      {"favourite after the capitals", &favorites, true, u"AP", 2},
      {"favourite in lower case found by capitals", &favorites, true, u"b", 0},
      {"favourite last", &favorites, true, u"zi", 4},
      {"favourite missing", &favorites, true, u"q", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(*c.names, c.text, c.withCase), c.expected) << c.what;
  }
  EXPECT_EQ(Find({}, u"a", false), std::nullopt);
}

TEST(IndexPrefixSearchTest, AnUnreadableEntryOrAStopEndsWithNothing) {
  const std::vector<std::u16string> names = {u"a", u"b", u"c", u"d", u"e"};
  for (bool withCase : {false, true}) {
    SCOPED_TRACE(withCase);
    EXPECT_EQ(FindIndexPrefix(5, u"e", withCase, [](int64_t) { return std::optional<std::u16string>(); },
                              [] { return false; }),
              std::nullopt);
    int asked = 0;
    EXPECT_EQ(FindIndexPrefix(
                  5, u"e", withCase, [&](int64_t i) { return std::optional<std::u16string>(names[size_t(i)]); },
                  [&] { return ++asked == 1; }),
              std::nullopt);
    EXPECT_EQ(asked, 1);  // asked after the first comparison, and it stopped there
  }
}

}  // namespace
}  // namespace quorvel
