#include "library/dib_rotate.h"

#include <vector>

namespace quorvel {

bool RotateDib(CDib& dib, Turn turn) {
  if (dib.IsEmpty() || dib.BitCount() != 24) return false;
  const size_t w = static_cast<size_t>(dib.Width()), h = static_cast<size_t>(dib.Height());
  // The new picture is h wide and w high.
  const size_t stride = static_cast<size_t>(CDib::RowStride(static_cast<int64_t>(h), 24));
  std::vector<uint8_t> turned(stride * w);
  const std::span<const uint8_t> from = dib.Pixels();
  // Pixel (x, y) from the top-left corner lies in stored row height-1-y.
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = from.data() + (h - 1 - y) * dib.Stride();
    for (size_t x = 0; x < w; ++x) {
      // Right: (x, y) goes to (h-1-y, x); left: to (y, w-1-x).
      const size_t nx = turn == Turn::kRight ? h - 1 - y : y;
      const size_t ny = turn == Turn::kRight ? x : w - 1 - x;
      uint8_t* to = turned.data() + (w - 1 - ny) * stride + 3 * nx;
      to[0] = row[3 * x];
      to[1] = row[3 * x + 1];
      to[2] = row[3 * x + 2];
    }
  }
  DibHeader header;
  header.width = static_cast<int32_t>(h);
  header.height = static_cast<int32_t>(w);
  header.bitCount = 24;
  return dib.SetBitmap(header, turned);
}

}  // namespace quorvel
