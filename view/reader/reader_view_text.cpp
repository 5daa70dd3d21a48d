#include "view/reader/reader_view_text.h"

#include <algorithm>

#include "platform/code_page.h"
#include "view/render/chapter_items.h"
#include "view/render/layout.h"

namespace quorvel::reader {

std::u16string LinesText(const LaidOutChapter& chapter, int first, int last) {
  return LinesTextPlaced(chapter, first, last).text;
}

PlacedText LinesTextPlaced(const LaidOutChapter& chapter, int first, int last) {
  const auto& lines = chapter.layout.lines;
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  PlacedText placed;
  if (first > last || !chapter.HasText()) return placed;
  std::u16string& text = placed.text;
  const uint8_t* bytes = chapter.Text();
  const size_t end = std::min<size_t>(chapter.TextLength(), size_t{lines[last].start} + lines[last].count);
  size_t pos = lines[first].start;
  int nextLine = first;     // the next line whose start is still to be placed
  bool lineBreak = false;   // a break waits for the next character
  const auto append = [&](char16_t c, size_t offset) {
    text += c;
    placed.offsets.push_back(offset);
  };
  while (pos < end) {
    const ChapterItem item = ReadItem(bytes, pos, end);
    switch (item.kind) {
      case ItemKind::kChar:
      case ItemKind::kBullet: {
        if (lineBreak && !text.empty()) append(u'\n', pos);
        lineBreak = false;
        for (; nextLine <= last && pos >= lines[nextLine].start; ++nextLine) {
          placed.lineStarts.push_back(static_cast<int>(text.size()));
        }
        for (char16_t c : platform::AnsiToWide(bytes + pos, 1)) append(c, pos);
        break;
      }
      case ItemKind::kParagraphEnd:
      case ItemKind::kRule:
      case ItemKind::kIndent:  // an indent's start or end: a list item's, a block's
        lineBreak = true;
        break;
      default:
        break;
    }
    pos += std::max<size_t>(item.length, 1);
  }
  for (; nextLine <= last; ++nextLine) placed.lineStarts.push_back(static_cast<int>(text.size()));
  // The range's first line starts the text, whatever codes open it.
  placed.lineStarts.front() = 0;
  return placed;
}

}  // namespace quorvel::reader
