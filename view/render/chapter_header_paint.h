// Drawing the one-line chapter header above the reader view's text.
#pragma once

#include <string_view>

#include "platform/graphics.h"
#include "view/render/reading_look.h"

namespace quorvel::render {

constexpr int kChapterHeaderHeight = 20;

// Draws the header into rect in theme's header colours (white and black
// for the light theme): filled, the name drawn opaque at (5, 1) in the
// context's selected font, a one-pixel line along the bottom row (the
// context's colours are restored after), and with quickLinks the quick-links bitmap at the right edge, one
// pixel down.
void PaintChapterHeader(platform::IDeviceContext& dc, const platform::Rect& rect, std::u16string_view name,
                        bool quickLinks, const Theme& theme = Theme{});

}  // namespace quorvel::render
