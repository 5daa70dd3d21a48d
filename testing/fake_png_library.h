// A PNG library for tests: loads or fails to as told, and decodes without
// libpng. Init reads the PNG signature and the IHDR chunk at the file's
// position and reports its width and height (and 24 bits per pixel, or what
// the test sets); GetImageBits fills the bitmap with FakePixel(x, y), x and
// y counted from the top-left corner, rows bottom to top as the real
// library writes them. Counters tell what the code under test called.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/png_library.h"

namespace quorvel::platform {

struct FakePngCounters {
  int loads = 0;     // successful Load calls
  int unloads = 0;   // decoders destroyed
  int inits = 0;     // Init calls that succeeded
  int unInits = 0;   // UnInit calls
  int bitsCalls = 0;
  size_t lastBufferSize = 0;
};

// The blue, green and red bytes FakeDecoder writes for pixel (x, y).
struct FakeRgb {
  uint8_t blue, green, red;
  bool operator==(const FakeRgb&) const = default;
};
inline FakeRgb FakePixel(int x, int y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 7 + y * 13)};
}

class FakePngLibrary : public IPngLibrary {
 public:
  PngLoad Load() override;

  PngLoadStatus status = PngLoadStatus::kLoaded;  // what Load gives
  bool failInit = false;
  bool failBits = false;
  std::optional<int32_t> bitsPerPixel;  // reported instead of 24
  FakePngCounters counters;
};

}  // namespace quorvel::platform
