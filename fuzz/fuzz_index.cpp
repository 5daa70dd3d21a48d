// Fuzz target: any bytes as a title file and its favourites file, read as
// index lists. The first byte picks the format, the next two the list
// record, the next two the length of the favourites part; the rest is the
// favourites file followed by the title file. Loading and reading entries
// must fail with the reader's errors or succeed, and give the same names
// whichever order the entries are read in.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/memory_file_system.h"
#include "titles/index_list.h"
#include "titles/pdb_container.h"
#include "titles/title_error.h"

namespace {

constexpr char kTitle[] = "\\Fuzz.pdb";
constexpr char kFavorites[] = "\\Fuzz_fav.pdb";
constexpr int64_t kMaxReads = 48;

// Reads an entry; false when it cannot be read.
bool Read(quorvel::IndexLists& lists, quorvel::platform::IFileSystem& fs, const std::u16string& name, int64_t i,
          quorvel::IndexEntry& e) {
  try {
    return lists.ReadIndexEntry(fs, name, i, nullptr, true, e);
  } catch (const quorvel::TitleFormatError&) {
  } catch (const quorvel::platform::FileError&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int format = 2 + data[0] % 3;
  const uint16_t listRecord = static_cast<uint16_t>(data[1] << 8 | data[2]);
  const size_t favSize = std::min<size_t>(static_cast<size_t>(data[3] << 8 | data[4]), size - 5);
  quorvel::platform::MemoryFileSystem fs;
  fs.AddFile(kFavorites, std::vector<uint8_t>(data + 5, data + 5 + favSize));
  fs.AddFile(kTitle, std::vector<uint8_t>(data + 5 + favSize, data + size));

  quorvel::PdbContainer container;
  quorvel::IndexLists lists;
  try {
    auto file = fs.OpenRead(kTitle);
    container.Read(*file, kTitle, 1);
    lists.Load(fs, *file, {kTitle, kFavorites, quorvel::TitleFeatures::Of(format), listRecord, &container});
  } catch (const quorvel::TitleFormatError&) {
    CHECK(lists.GetListCount() == 0);
    return 0;
  } catch (const quorvel::platform::FileError&) {
    CHECK(lists.GetListCount() == 0);
    return 0;
  }

  std::vector<std::u16string> names{u"", u"Index", u"My Favorites"};
  for (int i = 0; i < lists.GetListCount(); ++i) names.push_back(lists.GetListName(i));
  for (const std::u16string& name : names) {
    const int64_t count = lists.GetListEntryCount(name);
    CHECK(count >= -1);
    quorvel::IndexEntry e;
    CHECK(!Read(lists, fs, name, -1, e));
    CHECK(count < 0 || !Read(lists, fs, name, count, e));
    if (count <= 0) continue;
    // Last entry first (cold cache), then ascending: the names must agree.
    const int64_t n = std::min(count, kMaxReads);
    quorvel::IndexEntry cold;
    const bool coldOk = Read(lists, fs, name, n - 1, cold);
    quorvel::IndexEntry warm;
    bool warmOk = false;
    for (int64_t i = 0; i < n; ++i) {
      quorvel::IndexEntry entry;
      const bool ok = Read(lists, fs, name, i, entry);
      if (i == n - 1) {
        warm = entry;
        warmOk = ok;
      }
    }
    if (coldOk && warmOk) CHECK(cold.name == warm.name && cold.targetName == warm.targetName);
  }
  lists.ReloadFavorites(fs);
  lists.Clear();
  CHECK(lists.GetListCount() == 0);
  return 0;
}
