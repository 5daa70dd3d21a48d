/*
 * Keeps one bitmap with its rows stored bottom to top and turns the stored bytes into colours.
 * SetBitmap checks a header, copies the pixels and picks the palette; PixelAt decodes one pixel
 * from that state, and Stretched and Draw both read the picture through it. Draw also keeps a
 * device bitmap made from the decoded colours, which lasts until Clear drops it, and SetBitmap
 * starts with Clear.
 */
#include "library/dib.h"

#include <algorithm>

#include "library/halftone_palette.h"

namespace quorvel {

using platform::Colour;
using platform::MakeColour;

uint32_t CDib::ColourTableSize(uint16_t bitCount, uint32_t clrUsed) {
  uint32_t entries = 0;
  switch (bitCount) {
    case 1: entries = 2; break;
    case 2: entries = 4; break;
    case 4: entries = 16; break;
    case 8: entries = 256; break;
    case 16:
    case 32: entries = 3; break;
    default: entries = 0; break;
  }
  // An 8-bit bitmap with clrUsed 16 has 16 entries; with 0 or 300 it has 256.
  return clrUsed != 0 && clrUsed < entries ? clrUsed : entries;
}

uint64_t CDib::RowStride(int64_t width, uint16_t bitCount) {
  // A row of 5 pixels at 24 bits takes 120 bits: (120 + 31) / 32 * 4 gives 16 bytes, one of them
  // padding.
  return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

void CDib::Clear() {
  header_ = {};
  stride_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
  colourTable_.clear();
  palette_.clear();
  device_.reset();
}

bool CDib::SetBitmap(const DibHeader& header, std::span<const uint8_t> pixels,
                     std::span<const Colour> colourTable) {
  // Clearing first leaves the bitmap empty on the failures below, so pixels and colourTable must
  // not be views of this bitmap's own data.
  Clear();
  const uint16_t bits = header.bitCount;
  const bool depthKnown = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (header.width <= 0 || header.height <= 0 || header.planes != 1 || header.compression != 0 || !depthKnown) {
    return false;
  }
  const uint64_t stride = RowStride(header.width, bits);
  // Dividing avoids the overflow that stride times height could have; a positive width makes
  // stride at least 4.
  if (pixels.size() / stride < static_cast<uint64_t>(header.height)) return false;
  header_ = header;
  stride_ = static_cast<size_t>(stride);
  pixels_.assign(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(stride_ * static_cast<size_t>(header.height)));

  const uint32_t tableSize = ColourTableSize(bits, header.clrUsed);
  // The 3 entries counted for depths 16 and 32 are masks, so a table is taken as colours up to
  // depth 8 only.
  if (bits <= 8 && tableSize > 0 && colourTable.size() >= tableSize) {
    colourTable_.assign(colourTable.begin(), colourTable.begin() + tableSize);
    palette_ = colourTable_;
  } else {
    palette_ = DefaultPalette(bits <= 8 ? tableSize : uint64_t{1} << bits);
  }
  return true;
}

Colour CDib::PixelAt(int x, int y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= header_.width || y >= header_.height) return platform::kBlack;
  const uint8_t* row = pixels_.data() + static_cast<size_t>(header_.height - 1 - y) * stride_;
  const auto ux = static_cast<size_t>(x);
  switch (header_.bitCount) {
    case 24:
    case 32: {
      const uint8_t* p = row + ux * (header_.bitCount / 8);
      return MakeColour(p[2], p[1], p[0]);
    }
    case 16: {
      const unsigned v = row[2 * ux] | row[2 * ux + 1] << 8;
      // Repeating the top bits at the bottom keeps full intensity full: 31 becomes 248 | 7 = 255.
      const auto channel = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
      return MakeColour(channel(v >> 10 & 31), channel(v >> 5 & 31), channel(v & 31));
    }
    default: {
      const unsigned bits = header_.bitCount;
      const size_t bit = ux * bits;
      // The leftmost pixel sits in a byte's highest bits: at 4 bits, x = 1 gives bit 4 and shift
      // 0, the low half of byte 0.
      const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      const auto& colours = colourTable_.empty() ? palette_ : colourTable_;
      return index < colours.size() ? colours[index] : platform::kBlack;
    }
  }
}

std::vector<Colour> CDib::Stretched(int width, int height) const {
  if (IsEmpty() || width <= 0 || height <= 0) return {};
  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  const auto sw = static_cast<uint64_t>(header_.width), sh = static_cast<uint64_t>(header_.height);
  std::vector<Colour> out(w * h);
  for (size_t y = 0; y < h; ++y) {
    // Shrinking 4 rows to 2 picks rows 1 and 3; the result stays below sh, so PixelAt is not asked
    // for a row outside.
    const auto sy = static_cast<int>((2 * y + 1) * sh / (2 * h));
    for (size_t x = 0; x < w; ++x) out[y * w + x] = PixelAt(static_cast<int>((2 * x + 1) * sw / (2 * w)), sy);
  }
  return out;
}

void CDib::Draw(platform::IDeviceContext& dc, int x, int y, int width, int height) const {
  if (IsEmpty() || width <= 0 || height <= 0) return;
  if (!device_) {
    std::vector<Colour> colours(static_cast<size_t>(header_.width) * static_cast<size_t>(header_.height));
    for (int row = 0; row < header_.height; ++row) {
      for (int col = 0; col < header_.width; ++col) {
        colours[static_cast<size_t>(row) * static_cast<size_t>(header_.width) + static_cast<size_t>(col)] =
            PixelAt(col, row);
      }
    }
    device_ = dc.CreateBitmap(header_.width, header_.height, colours);
    // device_ stays empty after a failure, so the next Draw tries again.
    if (!device_) return;
  }
  dc.StretchBlt(x, y, width, height, *device_, 0, 0, header_.width, header_.height, platform::kSrcCopy);
}

}  // namespace quorvel
