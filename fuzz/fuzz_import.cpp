// Fuzz target: any bytes as an EPUB. The import either refuses them with an
// ImportError or a MakerError, or gives a title the maker can write.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "import/import_error.h"
#include "import/title_import.h"
#include "maker/maker_error.h"
#include "maker/title_writer.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  importer::ImportOptions options;
  options.archive.maxTotalBytes = 16u << 20;  // the bounds keep each input quick
  options.maxDocumentBytes = 4u << 20;
  try {
    const importer::ImportResult r =
        importer::ImportEpubBytes(std::string_view(reinterpret_cast<const char*>(data), size), options);
    CHECK(!r.title.chapters.empty());
    maker::WriteTitle(r.title);
  } catch (const importer::ImportError&) {
  } catch (const maker::MakerError&) {
  }
  return 0;
}
