// Writing PNG pictures: the pictures of titles (cover, picture file) and
// test pictures of every colour type, bit depth and interlacing.
//
// PngChunks gives the chunks of a picture (IHDR, PLTE for a palette, IDAT,
// IEND) and SerializePng writes the signature and the chunks with their
// lengths and checksums, so a test can damage a picture between the two
// steps (a side of 2^31 - 1 in IHDR, a chunk cut short, a wrong checksum).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/byte_writer.h"

namespace quorvel::maker {

enum class PngColour : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  PngColour colour = PngColour::kRgb;
  int bitDepth = 8;  // grey 1, 2, 4, 8, 16; palette 1, 2, 4, 8; the others 8, 16
  bool interlaced = false;  // Adam7
  std::vector<uint32_t> palette;  // kPalette: 0xRRGGBB entries, 1-256
  // The samples row by row, top row first, the channels of a pixel
  // together (grey; red, green, blue; ... alpha last): width x height x
  // channels values, each below 2^bitDepth (palette: an entry's index).
  std::vector<uint16_t> samples;
};

struct PngChunk {
  std::string type;  // four letters
  Bytes data;
};

// Throws MakerError for a picture PNG cannot hold: a side of 0, a depth the
// colour type lacks, a sample out of range or the wrong number of them, a
// palette of 0 or more than 256 entries.
std::vector<PngChunk> PngChunks(const PngPicture& picture);

Bytes SerializePng(const std::vector<PngChunk>& chunks);

inline Bytes WritePng(const PngPicture& picture) { return SerializePng(PngChunks(picture)); }

// An 8-bit RGB picture from 0xRRGGBB pixels, top row first (pixels holds
// width x height values).
Bytes WriteRgbPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

}  // namespace quorvel::maker
