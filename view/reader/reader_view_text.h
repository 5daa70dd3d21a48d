// The text of laid-out lines as the clipboard gets it: their bytes in
// order through the device code page, every code (and its operands) left
// out; a paragraph end, a line break, a rule and an indent's start or end
// (each item of a list) become one line break between the texts around it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"

namespace quorvel::reader {

// Lines first to last (limited to the chapter's lines); empty when the
// range holds none.
std::u16string LinesText(const LaidOutChapter& chapter, int first, int last);

// The same text with where it came from: the chapter offset of each of its
// characters (a line break counts as the character after it) and, for
// each line of the range, the index in the text of its first character
// (the text's length for a line that shows none).
struct PlacedText {
  std::u16string text;
  std::vector<size_t> offsets;   // one per character of text
  std::vector<int> lineStarts;   // one per line of the range, ascending
};
PlacedText LinesTextPlaced(const LaidOutChapter& chapter, int first, int last);

}  // namespace quorvel::reader
