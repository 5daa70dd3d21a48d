// PageText: what the reader view's page says, for a screen reader. The
// lines from the top line that fit whole on the page, as the clipboard
// would get them (LinesText), with where each line starts and sits on
// screen, the chapter offset of each character, the links that show on
// the page and the search hit the view shows as current.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace quorvel::reader {

class CReaderView;

struct PageText {
  // A link of the chapter that shows on the page: its characters
  // [begin, end) in the text and its index in the chapter's links.
  struct Link {
    int begin = 0;
    int end = 0;
    size_t index = 0;
    bool operator==(const Link&) const = default;
  };

  std::u16string text;
  std::vector<size_t> offsets;          // the chapter offset of each character
  std::vector<int> lineStarts;          // where each page line starts in the text, ascending
  std::vector<platform::Rect> lineBands;  // each page line's text in client coordinates
  std::vector<Link> links;              // in text order
  // The current search hit's characters [first, second) when it is on the page.
  std::optional<std::pair<int, int>> hit;

  int LineCount() const { return static_cast<int>(lineStarts.size()); }
  // The page line holding character index (the last line for the text's end).
  int LineOf(int index) const;
  // The characters [begin, end) of a page line, its line break included.
  std::pair<int, int> LineRange(int line) const;
};

// The page the view shows now; empty without a chapter. Neither changes
// nor repaints the view.
PageText ShownPageText(const CReaderView& view);

}  // namespace quorvel::reader
