// The PNG library service: the picture decoder that is loaded at run time.
//
// Each picture load loads the library anew (IPngLibrary::Load) and gets a
// decoder for its three entry points; destroying the decoder unloads the
// library again. The real service opens liblpngce (png_library_dl.h);
// tests use FakePngLibrary (fake_png_library.h). User-interface thread
// only: the library keeps one picture's state.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/files.h"

namespace quorvel::platform {

// The entry points of a loaded library (lpngce/lpngce.h has their contract).
class IPngDecoder {
 public:
  virtual ~IPngDecoder() = default;
  // PNGInit on the PNG stream at file's position. The file must stay open
  // until GetImageBits has returned; its read errors count as the stream's
  // end. True with the picture's size and bits per pixel.
  virtual bool Init(IFile& file, int32_t& width, int32_t& height, int32_t& bitsPerPixel) = 0;
  // PNGGetImageBits into buffer (at least 8 x width x height bytes).
  virtual bool GetImageBits(int32_t width, int32_t height, int32_t bitsPerPixel, std::span<uint8_t> buffer) = 0;
  // PNGUnInit.
  virtual void UnInit() = 0;
};

// How far loading the library came.
enum class PngLoadStatus {
  kLoaded,
  kNoLibrary,      // the library file was not found or could not be loaded
  kNoEntryPoints,  // it lacks at least one of the three names
};

struct PngLoad {
  PngLoadStatus status = PngLoadStatus::kNoLibrary;
  std::unique_ptr<IPngDecoder> decoder;  // set when loaded
  std::string detail;                    // what the loader learned: the paths tried, the name missing
};

class IPngLibrary {
 public:
  virtual ~IPngLibrary() = default;
  virtual PngLoad Load() = 0;
};

}  // namespace quorvel::platform
