// Pictures for the image tests: PNG pictures of every kind made by the
// maker, with the colour each pixel must decode to, and image files that
// hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/picture_file_writer.h"
#include "maker/png_writer.h"
#include "platform/graphics.h"

namespace quorvel::testing {

inline int PngChannels(maker::PngColour c) {
  switch (c) {
    case maker::PngColour::kGrey:
    case maker::PngColour::kPalette: return 1;
    case maker::PngColour::kGreyAlpha: return 2;
    case maker::PngColour::kRgb: return 3;
    case maker::PngColour::kRgba: return 4;
  }
  return 0;
}

// A width x height picture of the colour type and depth whose samples vary
// with x, y and the channel, so that every pixel differs from its
// neighbours.
inline maker::PngPicture PatternPicture(uint32_t width, uint32_t height, maker::PngColour colour, int depth,
                                        bool interlaced = false) {
  maker::PngPicture p;
  p.width = width;
  p.height = height;
  p.colour = colour;
  p.bitDepth = depth;
  p.interlaced = interlaced;
  uint32_t range = 1u << depth;
  if (colour == maker::PngColour::kPalette) {
    for (uint32_t i = 0; i < range; ++i) p.palette.push_back((i * 0x3A5F17u + 0x102030u) & 0xFFFFFF);
  }
  const int channels = PngChannels(colour);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t v = x * 2654435761u ^ (y + 1) * 40503u ^ (c + 1) * 9973u;
        p.samples.push_back(static_cast<uint16_t>(v % range));
      }
    }
  }
  return p;
}

// The colour pixel (x, y) of p shows: samples scaled to 8 bits (a 16-bit
// sample keeps its high byte), transparency laid on white.
inline platform::Colour ExpectedColour(const maker::PngPicture& p, uint32_t x, uint32_t y) {
  const int channels = PngChannels(p.colour);
  const uint16_t* s = &p.samples[(static_cast<size_t>(y) * p.width + x) * channels];
  const auto eight = [&](uint16_t v) -> unsigned {
    if (p.bitDepth == 16) return v >> 8;
    return v * 255u / ((1u << p.bitDepth) - 1);
  };
  unsigned r, g, b, a = 255;
  switch (p.colour) {
    case maker::PngColour::kPalette: {
      const uint32_t rgb = p.palette[s[0]];
      r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
      break;
    }
    case maker::PngColour::kGrey:
    case maker::PngColour::kGreyAlpha:
      r = g = b = eight(s[0]);
      if (channels == 2) a = eight(s[1]);
      break;
    default:
      r = eight(s[0]), g = eight(s[1]), b = eight(s[2]);
      if (channels == 4) a = eight(s[3]);
      break;
  }
  const auto onWhite = [&](unsigned v) { return static_cast<uint8_t>((v * a + 255 * (255 - a) + 127) / 255); };
  return platform::MakeColour(onWhite(r), onWhite(g), onWhite(b));
}

// A small RGB picture of one colour.
inline maker::Bytes PlainPng(uint32_t width, uint32_t height, uint32_t rgb = 0x336699) {
  return maker::WriteRgbPng(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb));
}

// The picture's chunks with the IHDR width and height replaced.
inline maker::Bytes PngClaimingSize(uint32_t width, uint32_t height) {
  std::vector<maker::PngChunk> chunks = maker::PngChunks(PatternPicture(4, 4, maker::PngColour::kRgb, 8));
  maker::Put32(chunks[0].data, 0, width);
  maker::Put32(chunks[0].data, 4, height);
  return maker::SerializePng(chunks);
}

}  // namespace quorvel::testing
