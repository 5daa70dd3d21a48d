/*
 * Turns line numbers into vertical positions and back by adding up band heights. LinePitch gives
 * the height of one band; the other vertical functions sum it downwards from a top line or upwards
 * from the last. Nothing is cached, so a call costs a walk over the lines it covers.
 */
#include "view/render/line_bands.h"

#include <algorithm>

#include "view/render/layout.h"
#include "view/render/style.h"

namespace quorvel::render {

int LinePitch(const LaidOutChapter& chapter, int line, int lineHeight, const PageGeometry& geometry) {
  // Adding 50 rounds to the nearest pixel: height 15 at spacing 130 gives 2000 / 100 = 20.
  int pitch = geometry.spacing == 100 ? lineHeight : (lineHeight * geometry.spacing + 50) / 100;
  if (geometry.paragraphSpace > 0 && line >= 0 && line < GetLineCount(chapter)) {
    const auto& firsts = chapter.layout.paragraphFirstLines;
    const int next = line + 1;
    const bool lastOfParagraph =
        next >= GetLineCount(chapter) || std::binary_search(firsts.begin(), firsts.end(), static_cast<uint16_t>(next));
    if (lastOfParagraph) pitch += (lineHeight * geometry.paragraphSpace + 50) / 100;
  }
  return std::max(1, pitch);
}

int LineTop(const LaidOutChapter& chapter, int topLine, int line, int lineHeight, const PageGeometry& geometry) {
  // Must equal the sum of LinePitch below for this geometry; it only saves the walk.
  if (geometry.spacing == 100 && geometry.paragraphSpace == 0) return (line - topLine) * std::max(1, lineHeight);
  int y = 0;
  for (int i = topLine; i < line; ++i) y += LinePitch(chapter, i, lineHeight, geometry);
  return y;
}

int LineAtY(const LaidOutChapter& chapter, int topLine, int y, int lineHeight, const PageGeometry& geometry) {
  y = std::max(0, y);
  const int count = GetLineCount(chapter);
  int line = std::max(0, topLine);
  for (int top = 0; line < count; ++line) {
    top += LinePitch(chapter, line, lineHeight, geometry);
    // Here top is the band's lower edge, which belongs to the next line: with bands of 20, y = 20
    // gives topLine + 1.
    if (y < top) return line;
  }
  return count;
}

int LinesFitting(const LaidOutChapter& chapter, int topLine, int height, int lineHeight,
                 const PageGeometry& geometry) {
  if (height <= 0) return 0;
  const int count = GetLineCount(chapter);
  int fitted = 0;
  // The loop has no bound of its own and ends because each band adds at least 1 pixel.
  for (int line = std::max(0, topLine), used = 0;; ++line, ++fitted) {
    used += line < count ? LinePitch(chapter, line, lineHeight, geometry) : std::max(1, lineHeight);
    if (used > height) return fitted;
  }
}

int LastPageTop(const LaidOutChapter& chapter, int height, int lineHeight, const PageGeometry& geometry) {
  const int last = GetLineCount(chapter) - 1;
  if (last <= 0) return 0;
  int top = last + 1;
  for (int used = 0; top > 0;) {
    used += LinePitch(chapter, top - 1, lineHeight, geometry);
    if (used > height) break;
    --top;
  }
  // When even the last line is taller than the page, top is still last + 1 and is brought back to
  // last.
  return std::min(top, last);
}

bool UniformBands(const PageGeometry& geometry) {
  return geometry.spacing == 100 && geometry.paragraphSpace == 0 && geometry.marginY == 0;
}

int AlignedX(const CLineRec& line, int x, int width) {
  switch (line.flags & kAlignMask) {
    // The halves are rounded down separately: width 101 and line width 51 give 50 - 25 = 25.
    case kAlignCentre: return x + (width / 2 - static_cast<int>(line.width / 2));
    case kAlignRight: return x + width - static_cast<int>(line.width);
    default: return x;
  }
}

}  // namespace quorvel::render
