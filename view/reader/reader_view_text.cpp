#include "view/reader/reader_view_text.h"

#include <algorithm>

#include "platform/code_page.h"
#include "view/render/chapter_items.h"
#include "view/render/layout.h"

namespace quorvel::reader {

std::u16string LinesText(const LaidOutChapter& chapter, int first, int last) {
  const auto& lines = chapter.layout.lines;
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  std::u16string text;
  if (first > last || !chapter.HasText()) return text;
  const uint8_t* bytes = chapter.Text();
  const size_t end = std::min<size_t>(chapter.TextLength(), size_t{lines[last].start} + lines[last].count);
  size_t pos = lines[first].start;
  bool lineBreak = false;  // a break waits for the next character
  while (pos < end) {
    const ChapterItem item = ReadItem(bytes, pos, end);
    switch (item.kind) {
      case ItemKind::kChar:
      case ItemKind::kBullet:
        if (lineBreak && !text.empty()) text += u'\n';
        lineBreak = false;
        text += platform::AnsiToWide(bytes + pos, 1);
        break;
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
  return text;
}

}  // namespace quorvel::reader
