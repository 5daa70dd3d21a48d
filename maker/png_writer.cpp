/*
 * Turns pixel samples into the bytes of a PNG file. PngChunks checks the picture first, because
 * the row writer indexes the samples without checks of its own, then packs the rows, compresses
 * them and returns the chunks in file order. SerializePng puts the signature before them and adds
 * each chunk's length and checksum. WriteRgbPng splits packed pixels into samples and goes the
 * same way.
 */
#include "maker/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "maker/maker_error.h"
#include "platform/png_signature.h"

namespace quorvel::maker {
namespace {

int Channels(PngColour colour) {
  switch (colour) {
    case PngColour::kGrey:
    case PngColour::kPalette: return 1;
    case PngColour::kGreyAlpha: return 2;
    case PngColour::kRgb: return 3;
    case PngColour::kRgba: return 4;
  }
  return 0;
}

// These are the pairs the PNG format permits: depths below 8 exist only for one-channel pictures,
// and a palette index never takes 16 bits.
bool DepthAllowed(PngColour colour, int depth) {
  switch (colour) {
    case PngColour::kGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColour::kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return depth == 8 || depth == 16;
  }
}

// The Adam7 passes: first column and row, column and row steps.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
// In an 8 by 8 picture the passes take 1, 1, 2, 4, 8, 16 and 32 pixels, 64 together, so each pixel
// is written once.
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// Appends the filtered (filter 0) rows of the sub-image of every dx-th
// pixel from x0 of every dy-th row from y0.
void AppendRows(const PngPicture& p, const Pass& pass, Bytes& raw) {
  const size_t channels = static_cast<size_t>(Channels(p.colour));
  // The height is at most 2^31 - 1 and a step at most 8, so y cannot wrap round.
  for (uint32_t y = pass.y0; y < p.height; y += pass.dy) {
    // A pass without columns writes nothing, not even filter bytes: in a picture 4 pixels wide,
    // the second pass, from column 4, is left out.
    if (pass.x0 >= p.width) return;
    raw.push_back(0);
    unsigned bits = 0, used = 0;
    for (uint32_t x = pass.x0; x < p.width; x += pass.dx) {
      for (size_t c = 0; c < channels; ++c) {
        const uint16_t v = p.samples[(static_cast<size_t>(y) * p.width + x) * channels + c];
        if (p.bitDepth == 16) {
          raw.push_back(static_cast<uint8_t>(v >> 8));
          raw.push_back(static_cast<uint8_t>(v));
        } else if (p.bitDepth == 8) {
          raw.push_back(static_cast<uint8_t>(v));
        } else {
          // Depths 1, 2 and 4 divide 8, so used reaches exactly 8. Samples 1, 2, 3, 0 at 2 bits
          // make 01101100, or 0x6C, the first sample highest.
          bits = bits << p.bitDepth | v;
          used += static_cast<unsigned>(p.bitDepth);
          if (used == 8) {
            raw.push_back(static_cast<uint8_t>(bits));
            bits = used = 0;
          }
        }
      }
    }
    // Each row starts on a new byte, so the last one is filled with zero bits on the right: 1, 0,
    // 1 at 1 bit gives 0xA0.
    if (used > 0) raw.push_back(static_cast<uint8_t>(bits << (8 - used)));
  }
}

Bytes Compress(const Bytes& raw) {
  // compressBound gives the largest size the result can have; compress2 then sets size to the real
  // length, to which the buffer is cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    throw MakerError("the picture's pixels cannot be compressed");
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<PngChunk> PngChunks(const PngPicture& p) {
  if (p.width == 0 || p.height == 0 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF) {
    throw MakerError("a PNG picture needs sides of 1 to 2^31 - 1 pixels");
  }
  if (!DepthAllowed(p.colour, p.bitDepth)) {
    throw MakerError("a PNG picture of this colour type cannot have " + std::to_string(p.bitDepth) + " bits");
  }
  const size_t channels = static_cast<size_t>(Channels(p.colour));
  // Dividing avoids a product of all three factors that could overflow. The remainder catches what
  // division drops: a 2 by 2 RGB picture needs 12 samples, and 13 still divide down to 2 rows but
  // leave 1 over.
  if (p.samples.size() / channels / p.width != p.height || p.samples.size() % (channels * p.width) != 0) {
    throw MakerError("the picture needs width x height x channels samples");
  }
  // For 16 bits this is 65536, which needs more than 16 bits itself and lets every sample pass.
  const uint32_t limit = p.colour == PngColour::kPalette ? static_cast<uint32_t>(p.palette.size())
                                                         : (1u << p.bitDepth);
  if (p.colour == PngColour::kPalette && (p.palette.empty() || p.palette.size() > 256)) {
    throw MakerError("a palette holds 1 to 256 colours");
  }
  for (uint16_t v : p.samples) {
    if (v >= limit) throw MakerError("sample " + std::to_string(v) + " is out of range");
  }

  std::vector<PngChunk> chunks;
  Bytes header;
  Append32(header, p.width);
  Append32(header, p.height);
  header.push_back(static_cast<uint8_t>(p.bitDepth));
  // The enumerator's value goes into the file as it is, so PngColour's values must be PNG's colour
  // type numbers.
  header.push_back(static_cast<uint8_t>(p.colour));
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(p.interlaced ? 1 : 0);
  chunks.push_back({"IHDR", header});
  if (p.colour == PngColour::kPalette) {
    Bytes palette;
    for (uint32_t rgb : p.palette) {
      palette.push_back(static_cast<uint8_t>(rgb >> 16));
      palette.push_back(static_cast<uint8_t>(rgb >> 8));
      palette.push_back(static_cast<uint8_t>(rgb));
    }
    chunks.push_back({"PLTE", palette});
  }
  Bytes raw;
  if (p.interlaced) {
    // All seven passes form one run of bytes, compressed as a single stream.
    for (const Pass& pass : kAdam7) AppendRows(p, pass, raw);
  } else {
    AppendRows(p, {0, 0, 1, 1}, raw);
  }
  chunks.push_back({"IDAT", Compress(raw)});
  chunks.push_back({"IEND", {}});
  return chunks;
}

Bytes SerializePng(const std::vector<PngChunk>& chunks) {
  Bytes out(std::begin(platform::kPngSignature), std::end(platform::kPngSignature));
  for (const PngChunk& chunk : chunks) {
    // The length counts the data alone, while the checksum covers type and data. An empty IEND
    // thus has length 0 and a checksum over its type.
    Append32(out, static_cast<uint32_t>(chunk.data.size()));
    const size_t typeAt = out.size();
    AppendBytes(out, chunk.type);
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    Append32(out, static_cast<uint32_t>(crc));
  }
  return out;
}

Bytes WriteRgbPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.samples.reserve(pixels.size() * 3);
  for (uint32_t rgb : pixels) {
    // The top byte of a pixel is ignored: 0xFF8000 gives 255, 128, 0.
    p.samples.push_back(static_cast<uint16_t>(rgb >> 16 & 0xFF));
    p.samples.push_back(static_cast<uint16_t>(rgb >> 8 & 0xFF));
    p.samples.push_back(static_cast<uint16_t>(rgb & 0xFF));
  }
  return WritePng(p);
}

}  // namespace quorvel::maker
