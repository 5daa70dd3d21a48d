// Painting laid-out chapter lines into a device context, and its twin, the
// hit test, which walks a line with the same widths to find the byte under
// a tap.
//
// Items advance x by: annotation icon 12, anchor icon 22, bullet 10,
// numbered marker 35, a run of text its measured width, codes 0. Lines are
// aligned within the painting width and drawn at their indent.
#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"
#include "view/render/typography.h"

namespace quorvel::render {

// The search hits a chapter shows highlighted: a band behind each in the
// theme's colours (for the light theme the selection colour for the current
// one, with white text, and a light tint of it for the others). starts: where each hit begins in the
// text (its codes included), ascending; length: the bytes of one hit.
struct HitHighlights {
  static constexpr uint32_t kNoCurrent = UINT32_MAX;
  std::span<const uint32_t> starts;
  uint32_t length = 0;
  uint32_t current = kNoCurrent;  // the start of the current hit
};
inline constexpr platform::Colour kHitColour = Theme{}.hitBand;
inline constexpr platform::Colour kCurrentHitColour = Theme{}.currentHitBand;

// Paints the lines from topLine down into textRect (widened to the right by
// 3 dialog units and first filled with the theme's background), in the
// typography's look: each line at the top of its band (line_bands.h),
// skipping lines whose band does not meet updateRect, with the hits
// highlighted in the theme's hit bands. Returns the number of line bands
// visited.
int PaintLines(Typography& typography, LaidOutChapter& chapter, platform::IDeviceContext& dc, int topLine,
               const platform::Rect& textRect, const platform::Rect& updateRect, const HitHighlights& hits = {});

// Clears the band of one line height at (x, y), width wide, to the theme's
// background and paints the line into it in the typography's theme.
void PaintOneLine(Typography& typography, LaidOutChapter& chapter, platform::IDeviceContext& dc, int line, int x,
                  int y, int width);

// Paints one line whose band starts at (x, y), lineHeight high and width
// wide, in the chapter's layout.theme, onto a band already in the theme's
// background: text on that background leaves the pixels around its glyphs
// as they are (the descenders of the line above may reach into the band),
// text on another (reverse video, a hit) fills its cells. Leaves the chapter's current colour and the context's colours as
// the line ends them; the selected font is restored. A line index out of
// range, or a chapter without text, paints nothing.
void PaintLine(LaidOutChapter& chapter, platform::IDeviceContext& dc, int line, int x, int y, int lineHeight,
               int width, const HitHighlights& hits = {});

// The display position of the byte under tapX on the line painted at x in
// a band width wide: a character's own offset, an icon's code byte (0x07 or
// the opening 0x16); -1 left of the line's first byte, right of its last, or
// for a line out of range. The selected font is restored.
int HitTestLine(LaidOutChapter& chapter, platform::IDeviceContext& dc, int line, int x, int width, int tapX);

}  // namespace quorvel::render
