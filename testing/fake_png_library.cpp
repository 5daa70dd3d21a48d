/*
 * Load hands out a decoder that takes the size from a PNG header but paints a computed pattern
 * instead of the picture. The decoder holds a reference to the library object, reads the test's
 * switches at each call and writes the counters there, so the library must outlive its decoders.
 */
#include "testing/fake_png_library.h"

#include <cstring>

namespace quorvel::platform {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The casts come before the shifts because a byte of 0x80 or more, promoted to int, would not fit
// when shifted by 24. The bytes 0, 0, 1, 0x2C give 300.
uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

class FakeDecoder : public IPngDecoder {
 public:
  explicit FakeDecoder(FakePngLibrary& library) : library_(library) {}
  ~FakeDecoder() override { ++library_.counters.unloads; }

  bool Init(IFile& file, int32_t& width, int32_t& height, int32_t& bitsPerPixel) override {
    uint8_t head[24];
    if (library_.failInit || file.Read(head, sizeof head) != sizeof head) return false;
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = BigEndian32(head + 16), h = BigEndian32(head + 20);
    // Checked while still unsigned, so the casts to int32_t below cannot overflow; on failure the
    // output arguments stay untouched.
    if (w == 0 || h == 0 || w > 1000000 || h > 1000000) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    bitsPerPixel = library_.bitsPerPixel.value_or(24);
    ++library_.counters.inits;
    return true;
  }

  bool GetImageBits(int32_t width, int32_t height, int32_t bitsPerPixel, std::span<uint8_t> buffer) override {
    ++library_.counters.bitsCalls;
    library_.counters.lastBufferSize = buffer.size();
    if (library_.failBits || width <= 0 || height <= 0) return false;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Rows are padded to a multiple of four bytes: three pixels of 24 bits need 9 bytes and take
    // 12. The padding stays zero from the memset.
    const size_t stride = (w * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
    if (buffer.size() < stride * h) return false;
    std::memset(buffer.data(), 0, stride * h);
    if (bitsPerPixel != 24) return true;  // other depths: all zero bytes
    for (size_t y = 0; y < h; ++y) {
      uint8_t* row = buffer.data() + (h - 1 - y) * stride;
      for (size_t x = 0; x < w; ++x) {
        const FakeRgb p = FakePixel(static_cast<int>(x), static_cast<int>(y));
        row[3 * x] = p.blue;
        row[3 * x + 1] = p.green;
        row[3 * x + 2] = p.red;
      }
    }
    return true;
  }

  void UnInit() override { ++library_.counters.unInits; }

 private:
  FakePngLibrary& library_;
};

}  // namespace

PngLoad FakePngLibrary::Load() {
  PngLoad result;
  result.status = status;
  if (status != PngLoadStatus::kLoaded) {
    result.detail = "the fake library is set to fail";
    return result;
  }
  ++counters.loads;
  result.decoder = std::make_unique<FakeDecoder>(*this);
  return result;
}

}  // namespace quorvel::platform
