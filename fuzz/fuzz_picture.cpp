// Fuzz target: any bytes as a picture, loaded as qtitle picture and the
// image viewer load it: through the run-time-loaded liblpngce into a CDib.
// Bytes that start like a PNG stream are the one record of a picture file;
// others are the picture file itself. A load either fails with one of the
// viewer's errors or gives a bitmap within the bounds, which then turns and
// stretches like the viewer's.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "library/dib_rotate.h"
#include "library/picture_loader.h"
#include "maker/pdb_writer.h"
#include "platform/memory_file_system.h"
#include "platform/png_library_dl.h"

namespace {

constexpr char kPath[] = "\\My Documents\\FuzzI.pdb";

}  // namespace

// liblpngce is built with coverage counters, which libFuzzer reads after
// every input: the library is opened once here and never unloaded, so
// that the loader's dlclose after each picture leaves them mapped. Without
// it there is nothing to fuzz.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string path = quorvel::platform::ProgramFolder() + "/" + quorvel::platform::kPngLibraryFile;
  if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    std::fprintf(stderr, "fuzz_picture: cannot open %s: %s\n", path.c_str(), dlerror());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  std::vector<uint8_t> bytes(data, data + size);
  if (size >= 2 && data[0] == 0x89 && data[1] == 'P') {
    maker::PdbDatabase db;
    db.records.push_back({bytes});
    bytes = maker::WritePdb(db);
  }
  platform::MemoryFileSystem fs;
  fs.AddFile(kPath, bytes);
  static platform::DlPngLibrary library;
  PictureLoader loader(library, fs);
  CDib dib;
  const PictureError error = loader.Load(kPath, 0, dib);
  CHECK(error != PictureError::kNoLibrary && error != PictureError::kNoEntryPoints);
  loader.Release();
  if (error != PictureError::kNone) {
    CHECK(dib.IsEmpty());
    return 0;
  }
  const uint64_t w = static_cast<uint64_t>(dib.Width()), h = static_cast<uint64_t>(dib.Height());
  CHECK(w > 0 && h > 0 && w * h <= kMaxPicturePixels);
  CHECK(dib.Pixels().size() == dib.Stride() * h);
  CHECK(RotateDib(dib, Turn::kRight));
  CHECK(static_cast<uint64_t>(dib.Width()) == h && static_cast<uint64_t>(dib.Height()) == w);
  CHECK(dib.Stretched(7, 5).size() == 35);
  return 0;
}
