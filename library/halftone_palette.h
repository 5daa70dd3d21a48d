// The built-in 256-colour halftone palette of bitmaps without a colour
// table: 10 fixed system colours (black first), the 6 x 6 x 6 colour cube
// of channel levels 0, 44, 86, 135, 192, 255, 20 greys, and 10 fixed
// system colours (white last).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace quorvel {

const std::array<platform::Colour, 256>& HalftonePalette();

// The default palette of a bitmap with `colours` colours: 2 black entries
// for at most 2, the first 8 and the last 8 halftone entries for at most
// 16, otherwise the whole halftone table.
std::vector<platform::Colour> DefaultPalette(uint64_t colours);

}  // namespace quorvel
