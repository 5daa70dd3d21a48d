// Reading one index entry, with the prefix-coded names of the entries
// before it when needed.
#include <limits>
#include <memory>

#include "platform/code_page.h"
#include "titles/index_list.h"
#include "titles/index_list_records.h"
#include "titles/prefix_name.h"

namespace quorvel {
namespace {

using index_records::ListRecordReader;
using index_records::RawEntry;

bool NeedsPrevious(const std::vector<uint8_t>& stored) {
  for (uint8_t b : stored) {
    if (b == 0) return false;
    if (b < 32) return true;
  }
  return false;
}

std::string Decode(const std::vector<uint8_t>& stored, std::string_view previous) {
  return DecodePrefixedName(stored.data(), stored.size(), previous, std::numeric_limits<size_t>::max());
}

}  // namespace

bool IndexLists::ReadIndexEntry(platform::IFileSystem& fs, std::u16string_view listName, int64_t i,
                                platform::IFile* file, bool withTarget, IndexEntry& entry) {
  std::lock_guard lock(mutex_);
  Selected s;
  if (!Select(listName, s)) return false;
  if (i < 0 || i >= int64_t{s.info.header.entryCount}) return false;

  std::unique_ptr<platform::IFile> own;
  if (!file) {
    own = fs.OpenRead(*s.path);
    file = own.get();
  }
  ListRecordReader reader(*file, *s.container, s.info, *s.path);
  const RawEntry raw = reader.Entry(i);

  auto cacheHolds = [&](int64_t j) {
    return cache_.valid && cache_.fromFavorites == s.info.fromFavorites &&
           cache_.headerRecord == s.info.headerRecord && cache_.entry == j;
  };
  // Decodes entry i's name or target name. Walks back to the nearest entry
  // whose stored field needs no predecessor (or entry 0, or the cached
  // name's successor for names), then decodes forward from there.
  auto decodeField = [&](bool target) -> std::string {
    if (!target && cacheHolds(i)) return cache_.name;
    std::vector<uint8_t> stored;
    if (!reader.StoredName(raw, target, stored)) return {};
    const std::vector<uint8_t> storedI = stored;
    int64_t base = i;
    std::string previous;
    while (NeedsPrevious(stored) && base > 0) {
      if (!target && cacheHolds(base - 1)) {
        previous = cache_.name;
        break;
      }
      --base;
      if (!reader.StoredName(reader.Entry(base), target, stored)) {
        stored.clear();  // no target name: decodes as empty
      }
    }
    std::string name;
    for (int64_t m = base;; ++m) {
      if (m != base) {
        if (m == i) {
          stored = storedI;
        } else if (!reader.StoredName(reader.Entry(m), target, stored)) {
          stored.clear();
        }
      }
      name = Decode(stored, previous);
      if (!target) cache_ = {true, s.info.fromFavorites, s.info.headerRecord, m, name};
      if (m == i) break;
      previous = std::move(name);
    }
    return name;
  };

  IndexEntry result;
  result.name = platform::AnsiToWide(decodeField(false));
  result.chapter = static_cast<int>(raw.chapterNumber) - 1;
  if (withTarget) result.targetName = platform::AnsiToWide(decodeField(true));
  if (own) own->Close();
  entry = std::move(result);
  return true;
}

}  // namespace quorvel
