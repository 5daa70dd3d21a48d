// The text of a chapter as the search index holds it: the display text with
// its codes removed and the code page decoded to UTF-8, with a map back
// from offsets in that text to display positions (byte offsets into the
// decoded chapter, markers included, as the reader and `qtitle chapter`
// count them), so a hit opens where it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One point where the offset into the indexed text and the display
// position move apart: from textOffset on, up to the next point, offset
// textOffset + i is display position displayPosition + i.
struct SearchTextPoint {
  uint32_t textOffset = 0;
  uint32_t displayPosition = 0;
  bool operator==(const SearchTextPoint&) const = default;
};

struct SearchText {
  std::string text;                     // UTF-8
  std::vector<SearchTextPoint> points;  // ascending textOffset; the first at 0
};

// The display text (one byte per character, as DecodeChapter leaves it)
// without its codes: paragraph ends become line breaks, every other code
// (markers, styles, indents, colours, anchors, numbers, rules) is dropped
// with its operand bytes, each other byte is its code-page character.
// Malformed or cut-short codes are dropped up to the end, as the reader
// skips them.
SearchText MakeSearchText(std::string_view display);

// The display position of offset into the text the points describe.
uint32_t DisplayPositionOf(const std::vector<SearchTextPoint>& points, uint32_t offset);

// The points as a blob for the index, and back; a blob that is not one
// (wrong length) gives no points.
std::string EncodePoints(const std::vector<SearchTextPoint>& points);
std::vector<SearchTextPoint> DecodePoints(std::string_view blob);

}  // namespace quorvel
