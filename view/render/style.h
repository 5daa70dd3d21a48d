// The style byte in which chapter text is drawn, and the one rule by which
// layout, painting and hit testing update it.
#pragma once

#include <cstdint>

namespace quorvel::render {

enum StyleBits : uint8_t {
  kStyleBold = 1,
  kStyleUnderline = 2,
  kStyleItalic = 4,
  kStyleReverse = 8,  // background in the current text colour, text white
  kAlignLeft = 16,
  kAlignCentre = 32,
  kAlignRight = 64,
};

constexpr uint8_t kStyleMask = 0x0F;  // bits 0-3: the font and colours
constexpr uint8_t kAlignMask = 0x70;  // bits 4-6: the alignment
constexpr uint8_t kPlainLeft = kAlignLeft;

// Adding 0 clears the style bits; adding one alignment sets it and clears
// the other two; adding anything else sets those bits.
constexpr uint8_t AddStyle(uint8_t style, uint8_t add) {
  if (add == 0) return static_cast<uint8_t>(style & ~kStyleMask);
  if (add == kAlignLeft || add == kAlignCentre || add == kAlignRight) {
    return static_cast<uint8_t>((style & ~kAlignMask) | add);
  }
  return static_cast<uint8_t>(style | add);
}

// What a style or alignment code of the text adds (0x13-0x15, 0x19-0x1B,
// 0x1D, 0x1E); -1 for any other byte.
constexpr int StyleCodeValue(uint8_t code) {
  switch (code) {
    case 0x13: return kAlignLeft;
    case 0x14: return kAlignCentre;
    case 0x15: return kAlignRight;
    case 0x19: return 0;
    case 0x1A: return kStyleBold;
    case 0x1B: return kStyleItalic;
    case 0x1D: return kStyleReverse;
    case 0x1E: return kStyleUnderline;
    default: return -1;
  }
}

// The index of the style font (0-7) whose bold, italic and underline
// settings are those of the style byte.
constexpr int StyleFontIndex(uint8_t style) {
  // By bold | underline << 1 | italic << 2.
  constexpr int kIndex[8] = {0, 1, 5, 2, 7, 4, 6, 3};
  return kIndex[style & (kStyleBold | kStyleUnderline | kStyleItalic)];
}

}  // namespace quorvel::render
