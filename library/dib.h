// CDib: one device-independent bitmap, the decoded picture that the image
// viewer and the title cover show.
//
// Rows are stored bottom to top, each padded to the row stride (a multiple
// of 4 bytes). Depths 1, 2, 4 and 8 index a colour table (the default
// palette when the bitmap has none); 16 is 5-5-5, 24 blue-green-red, 32
// blue-green-red and one unused byte. The bitmap owns its pixels; the
// device bitmap that Draw stretches is made from them on first use and
// belongs to the first kind of context it is drawn on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics.h"

namespace quorvel {

// What SetBitmap builds from: the bitmap header's fields.
struct DibHeader {
  int32_t width = 0;
  int32_t height = 0;  // positive: rows bottom to top
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;  // none
  uint32_t clrUsed = 0;      // colours used; 0: as many as the depth has
};

class CDib {
 public:
  // Colour-table entries by depth: 1 → 2, 2 → 4, 4 → 16, 8 → 256, 16 and
  // 32 → 3 (masks), 24 → 0; a non-zero used count below that replaces it.
  static uint32_t ColourTableSize(uint16_t bitCount, uint32_t clrUsed);
  // Bytes of one row: (width x bits + 31) cut down to a multiple of 32, / 8.
  static uint64_t RowStride(int64_t width, uint16_t bitCount);

  // Builds a fresh bitmap of the header's size and depth from row-stride x
  // height bytes of pixels, with colours (0x00BBGGRR) for its colour table
  // when it has one, and prepares its palette. False, with the bitmap
  // empty, for a header it cannot hold (a side not positive, a depth other
  // than 1, 2, 4, 8, 16, 24, 32, planes other than 1, compression) or too
  // few pixels. A colour table shorter than the table size is not used:
  // the default palette stands in for it.
  bool SetBitmap(const DibHeader& header, std::span<const uint8_t> pixels,
                 std::span<const platform::Colour> colourTable = {});
  void Clear();

  bool IsEmpty() const { return pixels_.empty(); }
  int Width() const { return header_.width; }
  int Height() const { return header_.height; }
  uint16_t BitCount() const { return header_.bitCount; }
  size_t Stride() const { return stride_; }
  // Rows bottom to top.
  std::span<const uint8_t> Pixels() const { return pixels_; }
  const std::vector<platform::Colour>& ColourTable() const { return colourTable_; }
  // The palette for palette-based displays: the colour table, else the
  // default palette (halftone_palette.h).
  const std::vector<platform::Colour>& Palette() const { return palette_; }

  // The colour of pixel (x, y) counted from the top-left corner.
  platform::Colour PixelAt(int x, int y) const;

  // The colours of the whole bitmap stretched to width x height, top row
  // first, each target pixel taking the source pixel under its centre (as
  // Draw stretches); empty for an empty bitmap or a size without area.
  std::vector<platform::Colour> Stretched(int width, int height) const;

  // Stretches the whole bitmap into the rectangle (x, y, width, height) of
  // dc. Nothing for an empty bitmap or a rectangle without area.
  void Draw(platform::IDeviceContext& dc, int x, int y, int width, int height) const;

 private:
  DibHeader header_;
  size_t stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<platform::Colour> colourTable_;
  std::vector<platform::Colour> palette_;
  mutable platform::BitmapHandle device_;
};

}  // namespace quorvel
