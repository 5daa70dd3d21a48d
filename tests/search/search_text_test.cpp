// The indexed text of a chapter: codes out, the code page decoded, and each
// word's offset in it leading back to its display position.
#include <gtest/gtest.h>

#include <string>

#include "search/search_text.h"

namespace quorvel {
namespace {

TEST(SearchText, CodesGoAndEveryWordMapsBackToItsDisplayPosition) {
  const struct {
    const char* why;
    std::string display;
    std::string text;
  } cases[] = {
      {"plain", "one two", "one two"},
      {"code page", "caf\xE9 au lait", "caf\xC3\xA9 au lait"},
      {"paragraph ends", "one\x02two\x0Dthree\x17" "four", "one\ntwo\nthree\nfour"},
      {"styles and marker", "\x19" "bold\x1A and\x07 note", "bold and note"},
      {"indent with operand", "\x0E\x41indented text", "indented text"},
      {"colour with digits", "\x1F\x02" "FF0000red\x1F\x04 plain", "red plain"},
      {"number", "\x18\x05" "item", "item"},
      {"anchor", "see \x16" "0011pic\x16 here", "see  here"},
      {"rule with kind", "above\x12\xDD" "below", "abovebelow"},
      {"code cut short at the end", "end\x1F", "end"},
      {"colour cut short", "end \x1F\x02" "FF", "end "},
      {"codes only", "\x19\x1A\x07\x07", ""},
  };
  for (const auto& c : cases) {
    const SearchText t = MakeSearchText(c.display);
    EXPECT_EQ(t.text, c.text) << c.why;
    // Each word of the indexed text, found by its first letter, is where
    // the display text holds the same word.
    for (size_t at = 0; at < t.text.size(); ++at) {
      const bool starts = (at == 0 || t.text[at - 1] == ' ' || t.text[at - 1] == '\n') &&
                          t.text[at] != ' ' && t.text[at] != '\n';
      if (!starts) continue;
      const size_t end = t.text.find_first_of(" \n", at);
      const std::string word = t.text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const uint32_t pos = DisplayPositionOf(t.points, static_cast<uint32_t>(at));
      ASSERT_LT(pos, c.display.size()) << c.why;
      const std::string shown = MakeSearchText(c.display.substr(pos)).text;
      EXPECT_EQ(shown.substr(0, word.size()), word) << c.why << " at " << at;
    }
  }
}

TEST(SearchText, PointsSurviveTheirBlobAndABadBlobGivesNone) {
  const SearchText t = MakeSearchText("\x19\xE9t\xE9 \x07" "caf\xE9");
  EXPECT_GT(t.points.size(), 2u);
  EXPECT_EQ(DecodePoints(EncodePoints(t.points)), t.points);
  EXPECT_TRUE(DecodePoints("12345").empty());
}

}  // namespace
}  // namespace quorvel
