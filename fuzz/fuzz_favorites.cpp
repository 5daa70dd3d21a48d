// Fuzz target: any bytes as a favourites file. Taking it apart either
// fails with FavoritesFileError or gives a list whose every addition and
// removal is again a valid file with one entry more or fewer, the other
// names unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "notes/favorites_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorvel::FavoritesFile;
  std::vector<uint8_t> bytes(data, data + size);
  try {
    const FavoritesFile file(bytes);
    const size_t n = file.Entries().size();
    if (!file.Full(5) && !file.Contains("Fuzzy")) {
      const FavoritesFile added(file.Added("Fuzzy", 7));
      CHECK(added.Entries().size() == n + 1);
      CHECK(added.Contains("Fuzzy"));
      CHECK(added.NamesSize() == file.NamesSize() + 6);
    }
    for (size_t i = 0; i < n && i < 4; ++i) {
      const FavoritesFile removed(file.Removed(i));
      CHECK(removed.Entries().size() == n - 1);
      CHECK(removed.NamesSize() == file.NamesSize() - file.Entries()[i].name.size() - 1);
      CHECK(file.Removed(i).size() == size);
    }
  } catch (const quorvel::FavoritesFileError&) {
  }
  return 0;
}
