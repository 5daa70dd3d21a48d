/*
 * Builds the 256-colour table once, on first use, and cuts the smaller default palettes from it.
 * The order of the entries matters, because pixel values select colours by their place.
 */
#include "library/halftone_palette.h"

namespace quorvel {

using platform::Colour;
using platform::MakeColour;

const std::array<Colour, 256>& HalftonePalette() {
  static const std::array<Colour, 256> table = [] {
    std::array<Colour, 256> t{};
    size_t i = 0;
    const Colour first[10] = {MakeColour(0, 0, 0),       MakeColour(128, 0, 0),   MakeColour(0, 128, 0),
                              MakeColour(128, 128, 0),   MakeColour(0, 0, 128),   MakeColour(128, 0, 128),
                              MakeColour(0, 128, 128),   MakeColour(192, 192, 192), MakeColour(192, 220, 192),
                              MakeColour(166, 202, 240)};
    for (Colour c : first) t[i++] = c;
    const uint8_t levels[6] = {0, 44, 86, 135, 192, 255};
    // Red runs fastest, so level numbers r, g and b land at entry 10 + r + 6 * g + 36 * b; the
    // cube's pure red is entry 15.
    for (uint8_t b : levels) {
      for (uint8_t g : levels) {
        for (uint8_t r : levels) t[i++] = MakeColour(r, g, b);
      }
    }
    // 20 greys between the cube's levels.
    for (int k = 1; i < 246; ++k) {
      // 226 entries are filled by now, so k runs from 1 to 20 and the greys from 12 to 242, which
      // leaves the last 10 places free.
      const auto v = static_cast<uint8_t>(k * 255 / 21);
      t[i++] = MakeColour(v, v, v);
    }
    const Colour last[10] = {MakeColour(255, 251, 240), MakeColour(160, 160, 164), MakeColour(128, 128, 128),
                             MakeColour(255, 0, 0),     MakeColour(0, 255, 0),     MakeColour(255, 255, 0),
                             MakeColour(0, 0, 255),     MakeColour(255, 0, 255),   MakeColour(0, 255, 255),
                             MakeColour(255, 255, 255)};
    for (Colour c : last) t[i++] = c;
    return t;
  }();
  return table;
}

std::vector<Colour> DefaultPalette(uint64_t colours) {
  const auto& t = HalftonePalette();
  if (colours <= 2) return {platform::kBlack, platform::kBlack};
  if (colours <= 16) {
    // Takes entries 0 to 7 and 248 to 255, so index 15 is white.
    std::vector<Colour> p(t.begin(), t.begin() + 8);
    p.insert(p.end(), t.end() - 8, t.end());
    return p;
  }
  return {t.begin(), t.end()};
}

}  // namespace quorvel
