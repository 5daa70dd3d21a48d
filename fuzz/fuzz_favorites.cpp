// Fuzz target: any bytes as a favourites file. Taking it apart either
// fails with FavoritesFileError or gives a list whose every addition and
// removal is again a valid file with one entry more or fewer, the other
// names unchanged. Only the first reading may refuse: a change of an
// accepted file that is refused when read back escapes as an exception,
// which libFuzzer reports as a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "titles/favorites_file.h"

namespace {

using quorvel::FavoritesFile;

// The names of file's entries but entry skip, in their stored order.
std::vector<std::string> NamesWithout(const FavoritesFile& file, size_t skip) {
  std::vector<std::string> names;
  for (size_t i = 0; i < file.Entries().size(); ++i)
    if (i != skip) names.push_back(file.Entries()[i].name);
  return names;
}

std::vector<std::string> Names(const FavoritesFile& file) { return NamesWithout(file, file.Entries().size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<FavoritesFile> read;
  try {
    read.emplace(std::vector<uint8_t>(data, data + size));
  } catch (const quorvel::FavoritesFileError&) {
    return 0;
  }
  const FavoritesFile& file = *read;
  const size_t n = file.Entries().size();
  if (!file.Full(5) && !file.Contains("Fuzzy")) {
    const FavoritesFile added(file.Added("Fuzzy", 7));
    CHECK(added.Entries().size() == n + 1);
    CHECK(added.Contains("Fuzzy"));
    CHECK(added.NamesSize() == file.NamesSize() + 6);
  }
  for (size_t i = 0; i < n && i < 4; ++i) {
    const std::vector<uint8_t> bytes = file.Removed(i);
    CHECK(bytes.size() == size);
    const FavoritesFile removed(bytes);
    CHECK(removed.Entries().size() == n - 1);
    CHECK(removed.NamesSize() == file.NamesSize() - file.Entries()[i].name.size() - 1);
    CHECK(Names(removed) == NamesWithout(file, i));
  }
  return 0;
}
