// Drawing the one-line chapter header above the reader view's text.
#pragma once

#include <string_view>

#include "platform/graphics.h"

namespace quorvel::render {

constexpr int kChapterHeaderHeight = 20;

// Draws the header into rect: filled white, the name drawn opaque at
// (5, 1) in the context's selected font, a one-pixel line along the bottom
// row, and with quickLinks the quick-links bitmap at the right edge, one
// pixel down.
void PaintChapterHeader(platform::IDeviceContext& dc, const platform::Rect& rect, std::u16string_view name,
                        bool quickLinks);

}  // namespace quorvel::render
