// Line layout: breaking a decoded chapter into screen lines for a width.
//
// LayoutChapter fills chapter.layout (view/render/chapter_layout.h): one CLineRec
// per line (start, byte count, width, style and alignment, indent, colour),
// the first line of each paragraph, and on the first layout the anchor
// table. Characters are measured one at a time in the style fonts, which
// are made on the context the first time (then kept with the chapter); a
// line breaks after its last break character that fits, whatever style or
// colour run it lies in (but not back across an anchor or an indent end),
// else before the character that does not fit. An anchor that does not fit
// breaks the line the same way; without a break character the line is cut
// at the start of the anchor's run, or before the anchor when nothing of
// width comes before that run. The next line starts in the style byte and
// colour in force at the cut, and the codes after the cut are read again
// there. A hanging block's first line keeps indent 0, also when it is the
// block's only line.
//
// Hostile text is laid out safely: the walk never reads past the text's
// end, every line holds at least one item so the walk always ends, and all
// per-line values fit their 16-bit fields (widths saturate at 65535).
// Readings of bad input chosen here:
// - an indent start with a negative percentage (including an indent end
//   while no indent is in force, read as -103 percent) indents by 0 pixels;
//   it still starts a new line and an indented block of full width;
// - an anchor with nothing of width before it on its line stays there,
//   however narrow the line;
// - a chapter holds at most 1000 anchors (indexes 0-999); the digits of any
//   later anchor become "---", which names no anchor (AnchorAt).
// Throws std::bad_alloc when the tables cannot grow; the chapter must then
// be laid out again or dropped.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"

namespace quorvel::render {

constexpr size_t kMaxAnchors = 1000;
constexpr int kAnnotationIconWidth = 12;
constexpr int kAnchorIconWidth = 22;
constexpr int kBulletWidth = 10;        // painted; layout measures 0x95 plus kBulletExtra
constexpr int kBulletExtra = 5;
constexpr int kNumberWidth = 35;

// Lays the chapter out for width pixels, measuring on dc; the font selected
// in dc is restored afterwards. Nothing happens without a text buffer.
void LayoutChapter(LaidOutChapter& chapter, platform::IDeviceContext& dc, int width);

int GetLineCount(const LaidOutChapter& chapter);
// The last line whose start is not after offset (0 when there are no lines).
int LineOfOffset(const LaidOutChapter& chapter, long offset);
// The first and last line of the paragraph holding line; (0, 0) when there
// are no paragraphs.
std::pair<int, int> ParagraphOfLine(const LaidOutChapter& chapter, int line);

// Frees the text, empties the line and paragraph tables, the targets, links,
// anchors and both annotation arrays. The style fonts stay.
void ClearChapterContent(LaidOutChapter& chapter);

// The anchor whose opening 0x16 is at offset, by the index layout wrote
// into its digits; nullptr when there is none or its digits name none.
const CAnchorRec* AnchorAt(const LaidOutChapter& chapter, size_t offset);

}  // namespace quorvel::render
