// CDib: building bitmaps of each depth, reading their pixels back, the
// palette, stretched drawing, and the viewer's quarter turns.
#include "library/dib.h"

#include <gtest/gtest.h>

#include "library/dib_rotate.h"
#include "library/halftone_palette.h"
#include "platform/fixed_metrics_dc.h"

namespace quorvel {
namespace {

using platform::Colour;
using platform::MakeColour;

DibHeader Header(int32_t w, int32_t h, uint16_t bits) {
  DibHeader d;
  d.width = w;
  d.height = h;
  d.bitCount = bits;
  return d;
}

// A 24-bit bitmap whose pixel (x, y) from the top-left is (x, y, 100).
CDib Numbered(int w, int h) {
  const size_t stride = CDib::RowStride(w, 24);
  std::vector<uint8_t> pixels(stride * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[(h - 1 - y) * stride + 3 * x];
      p[0] = 100, p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x);
    }
  }
  CDib dib;
  EXPECT_TRUE(dib.SetBitmap(Header(w, h, 24), pixels));
  return dib;
}

TEST(Dib, TableSizesAndStrides) {
  struct Case {
    uint16_t bits;
    uint32_t used;
    uint32_t table;
    int64_t width;
    uint64_t stride;
  };
  const Case cases[] = {
      {1, 0, 2, 33, 8},   {2, 0, 4, 3, 4},     {4, 0, 16, 9, 8},    {8, 0, 256, 5, 8},  {8, 17, 17, 4, 4},
      {8, 300, 256, 1, 4}, {16, 0, 3, 3, 8},   {24, 0, 0, 13, 40},  {24, 5, 0, 1, 4},   {32, 0, 3, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.used << " used, width " << c.width);
    EXPECT_EQ(CDib::ColourTableSize(c.bits, c.used), c.table);
    EXPECT_EQ(CDib::RowStride(c.width, c.bits), c.stride);
  }
  // 64-bit arithmetic for sizes a file may claim.
  EXPECT_EQ(CDib::RowStride(0x7FFFFFFF, 32), uint64_t{0x7FFFFFFF} * 4);
}

TEST(Dib, RefusesWhatItCannotHold) {
  const std::vector<uint8_t> pixels(64, 0);
  struct Case {
    const char* what;
    DibHeader header;
  };
  DibHeader planes = Header(2, 2, 24);
  planes.planes = 2;
  DibHeader compressed = Header(2, 2, 24);
  compressed.compression = 1;
  const Case cases[] = {
      {"no width", Header(0, 2, 24)},      {"negative height", Header(2, -2, 24)}, {"12 bits", Header(2, 2, 12)},
      {"two planes", planes},              {"compressed", compressed},
      {"more rows than pixels", Header(4, 6, 24)},  // 6 rows of 12 bytes > 64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDib dib = Numbered(3, 3);
    EXPECT_FALSE(dib.SetBitmap(c.header, pixels));
    EXPECT_TRUE(dib.IsEmpty());
  }
}

TEST(Dib, IndexedAndPackedPixels) {
  // 1-bit, 3 x 2 with a table: rows bottom to top, high bit first.
  CDib one;
  const std::vector<uint8_t> bits1 = {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0};
  const Colour table[2] = {MakeColour(1, 2, 3), MakeColour(200, 100, 50)};
  ASSERT_TRUE(one.SetBitmap(Header(3, 2, 1), bits1, table));
  EXPECT_EQ(one.PixelAt(0, 0), table[1]);  // top row is the second stored row
  EXPECT_EQ(one.PixelAt(1, 0), table[0]);
  EXPECT_EQ(one.PixelAt(2, 0), table[1]);
  EXPECT_EQ(one.PixelAt(1, 1), table[1]);
  EXPECT_EQ(one.Palette(), std::vector<Colour>(table, table + 2));

  // 4-bit without a table reads the default 16-entry palette.
  CDib four;
  ASSERT_TRUE(four.SetBitmap(Header(2, 1, 4), std::vector<uint8_t>{0x0F, 0, 0, 0}));
  EXPECT_TRUE(four.ColourTable().empty());
  EXPECT_EQ(four.Palette().size(), 16u);
  EXPECT_EQ(four.PixelAt(0, 0), platform::kBlack);
  EXPECT_EQ(four.PixelAt(1, 0), platform::kWhite);

  // 16-bit 5-5-5 and 32-bit.
  CDib sixteen;
  ASSERT_TRUE(sixteen.SetBitmap(Header(1, 1, 16), std::vector<uint8_t>{0x1F, 0x7C, 0, 0}));  // red 31, blue 31
  EXPECT_EQ(sixteen.PixelAt(0, 0), MakeColour(255, 0, 255));
  CDib thirtyTwo;
  ASSERT_TRUE(thirtyTwo.SetBitmap(Header(1, 1, 32), std::vector<uint8_t>{10, 20, 30, 99}));
  EXPECT_EQ(thirtyTwo.PixelAt(0, 0), MakeColour(30, 20, 10));
}

TEST(Dib, DefaultPalettes) {
  EXPECT_EQ(DefaultPalette(2), (std::vector<Colour>{platform::kBlack, platform::kBlack}));
  const std::vector<Colour> sixteen = DefaultPalette(16);
  ASSERT_EQ(sixteen.size(), 16u);
  EXPECT_EQ(sixteen.front(), platform::kBlack);
  EXPECT_EQ(sixteen.back(), platform::kWhite);
  const auto& halftone = HalftonePalette();
  EXPECT_EQ(DefaultPalette(256).size(), 256u);
  // The cube's levels are there in every combination.
  for (Colour c : {MakeColour(44, 135, 192), MakeColour(86, 0, 255), MakeColour(192, 44, 0)}) {
    EXPECT_NE(std::find(halftone.begin(), halftone.end(), c), halftone.end());
  }
  EXPECT_EQ(Numbered(2, 2).Palette().size(), 256u);  // 24 bits: the whole table
}

TEST(Dib, DrawStretchesTheWholeBitmap) {
  const CDib dib = Numbered(3, 2);
  platform::FixedMetricsDC dc;
  dib.Draw(dc, 5, 6, 30, 20);
  dib.Draw(dc, 0, 0, 0, 20);  // nothing to fill
  ASSERT_EQ(dc.Calls().size(), 1u);
  const platform::DrawCall& call = dc.Calls()[0];
  EXPECT_EQ(call.kind, platform::DrawCall::Kind::kStretch);
  EXPECT_EQ(call.rect, (platform::Rect{5, 6, 35, 26}));
  EXPECT_EQ(call.sourceSize, (platform::Size{3, 2}));
  const auto* bitmap = dynamic_cast<const platform::FixedBitmap*>(call.bitmap.get());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Pixels()[1 * 3 + 2], MakeColour(2, 1, 100));  // top row first
}

TEST(DibRotate, QuarterTurns) {
  // 120 x 80 turned right is 80 x 120 and its top-left pixel the top-right one.
  CDib dib = Numbered(120, 80);
  ASSERT_TRUE(RotateDib(dib, Turn::kRight));
  EXPECT_EQ(dib.Width(), 80);
  EXPECT_EQ(dib.Height(), 120);
  EXPECT_EQ(dib.Stride(), 240u);
  EXPECT_EQ(dib.PixelAt(79, 0), MakeColour(0, 0, 100));
  EXPECT_EQ(dib.PixelAt(0, 0), MakeColour(0, 79, 100));      // the bottom-left came up
  EXPECT_EQ(dib.PixelAt(79, 119), MakeColour(119, 0, 100));  // the top-right went down

  CDib left = Numbered(5, 3);  // odd widths: padded rows both ways
  ASSERT_TRUE(RotateDib(left, Turn::kLeft));
  EXPECT_EQ(left.Width(), 3);
  EXPECT_EQ(left.PixelAt(0, 4), MakeColour(0, 0, 100));  // top-left to bottom-left
  EXPECT_EQ(left.PixelAt(0, 0), MakeColour(4, 0, 100));

  // Right then left, and four turns the same way, give the picture back.
  const CDib original = Numbered(5, 3);
  CDib back = Numbered(5, 3);
  ASSERT_TRUE(RotateDib(back, Turn::kRight) && RotateDib(back, Turn::kLeft));
  EXPECT_TRUE(std::ranges::equal(back.Pixels(), original.Pixels()));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(RotateDib(back, Turn::kRight));
  EXPECT_TRUE(std::ranges::equal(back.Pixels(), original.Pixels()));
}

TEST(DibRotate, OnlyTwentyFourBitPictures) {
  CDib empty;
  EXPECT_FALSE(RotateDib(empty, Turn::kRight));
  CDib eight;
  ASSERT_TRUE(eight.SetBitmap(Header(3, 2, 8), std::vector<uint8_t>(8, 1)));
  EXPECT_FALSE(RotateDib(eight, Turn::kLeft));
  EXPECT_EQ(eight.Width(), 3);  // unchanged
}

}  // namespace
}  // namespace quorvel
