// A decoded chapter's display text turned into blocks of runs: paragraphs,
// the line blocks that indents begin, and rules, read with the item reader
// that layout uses (view/render/chapter_items.h), so that the export sees the
// codes exactly as the reader shows them.
//
// What the reader does, block by block: a paragraph end (0x02, 0x0D,
// 0x17, a rule's 0x12) and an indent start end the block and reset the
// style to plain, left aligned; the colour carries on. A block is aligned
// as its last alignment code says. An indent end lets the block go on and
// leaves the blocks after it unindented. Links run from their text offset
// to the plain-style code that ends them (or the block's end).
//
// Pure functions of their input; nothing of the text is trusted: any byte
// sequence gives blocks, codes cut short are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/book.h"
#include "titles/chapter_content.h"

namespace quorvel::exporter {

// Something placed at a display position of the text: a link target
// (its element id) or a note (its index into the chapter's notes).
struct PlacedItem {
  size_t position = 0;
  Inline item;
};

// The chapter's blocks. content.links[i] becomes the link with index i
// (kLinkStart/kLinkEnd items); a link whose text is empty, or that starts
// before the previous one ended, has none. places are put at their
// positions (those beyond the text at its end), targets first at equal
// positions in the order given. The 0x07 markers themselves show nothing.
std::vector<Block> ChapterBlocks(const CChapterContent& content, const std::vector<PlacedItem>& places);

// 16-bit text as UTF-8 fit for XML: characters XML 1.0 cannot hold
// (controls other than tab and line feed, U+FFFE, U+FFFF, unpaired
// surrogates) and the C1 controls become U+FFFD.
std::string CleanText(std::u16string_view text);

// Device code page bytes as clean UTF-8 text.
std::string DeviceText(std::string_view bytes);

}  // namespace quorvel::exporter
