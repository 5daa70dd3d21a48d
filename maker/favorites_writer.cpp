#include "maker/favorites_writer.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "maker/index_list_writer.h"
#include "maker/maker_error.h"
#include "maker/prefix_name_encoder.h"

namespace quorvel::maker {
namespace {

constexpr size_t kMaxTitleName = 31;
constexpr size_t kNameBytesPerEntry = 51;  // the reader reads the names into 51 bytes an entry
constexpr size_t kMaxNamesBytes = 32767;   // name offsets are taken as signed 16-bit
constexpr uint32_t kRecordIdBase = 0x406F8000;  // attribute 0x40, unique IDs counting from 0x6F8000
constexpr uint8_t kDate[] = {0xAD, 0xC0, 0xBE, 0xA0};
constexpr size_t kRecordListEnd = 78 + 4 * 8;
constexpr size_t kFirstRecord = kRecordListEnd + 2;  // two zero bytes after the record list

void Check(const FavoritesDescription& f) {
  if (f.titleName.size() > kMaxTitleName) {
    throw MakerError("a favourites file holds a title name of at most 31 bytes, not \"" + f.titleName + "\"");
  }
  if (f.entries.size() > kMaxFavorites) {
    throw MakerError("a favourites list holds at most 1450 entries, not " + std::to_string(f.entries.size()));
  }
  std::set<std::string> seen;
  size_t bytes = 0;
  for (const FavoriteEntry& e : f.entries) {
    if (e.name.empty()) throw MakerError("a favourite needs a name");
    CheckNameBytes(e.name, "favourite");
    if (!seen.insert(e.name).second) throw MakerError("the favourite \"" + e.name + "\" is listed twice");
    if (e.chapter == 0xFFFF) throw MakerError("the favourite \"" + e.name + "\" leads to chapter 65535");
    bytes += e.name.size() + 1;
  }
  if (bytes > kNameBytesPerEntry * f.entries.size() || bytes > kMaxNamesBytes) {
    throw MakerError("the favourites' names take " + std::to_string(bytes) +
                     " bytes; the reader keeps at most 51 bytes an entry and 32767 in all");
  }
}

}  // namespace

Bytes WriteFavoritesFile(const FavoritesDescription& f) {
  Check(f);
  const size_t n = f.entries.size();

  // Records 0-3.
  const Bytes directory = WriteListDirectory({{"My Favorites", 1}});
  const Bytes header = WriteListHeader(static_cast<uint32_t>(n), 1, 1, 0);
  Bytes names;
  std::vector<uint16_t> nameOffsets;
  for (const FavoriteEntry& e : f.entries) {
    nameOffsets.push_back(static_cast<uint16_t>(names.size()));
    AppendBytes(names, e.name);
    names.push_back(0);
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return f.entries[a].name < f.entries[b].name; });
  Bytes entries;
  for (size_t i : order) {
    Append16(entries, nameOffsets[i]);
    Append16(entries, 0xFFFF);
    Append16(entries, static_cast<uint16_t>(f.entries[i].chapter + 1u));
    entries.push_back(0);
    entries.push_back(0xFF);
  }

  Bytes out;
  std::string name = f.titleName;
  name.resize(32, '\0');
  AppendBytes(out, name);
  Append16(out, 0x0008);  // attributes
  Append16(out, 0);       // version
  out.insert(out.end(), std::begin(kDate), std::end(kDate));  // created
  out.insert(out.end(), std::begin(kDate), std::end(kDate));  // modified
  Append32(out, 0);       // backed up
  Append32(out, 0);       // modification number
  Append32(out, 0);       // application info
  Append32(out, 0);       // sort info
  AppendBytes(out, "Favo");
  AppendBytes(out, "CTx1");
  Append32(out, 0);       // unique ID seed
  Append32(out, 0);       // next record list
  Append16(out, 4);
  const Bytes* records[] = {&directory, &header, &entries, &names};
  uint32_t offset = kFirstRecord;
  for (uint32_t i = 0; i < 4; ++i) {
    Append32(out, offset);
    Append32(out, kRecordIdBase + i);
    offset += static_cast<uint32_t>(records[i]->size());
  }
  Append16(out, 0);
  for (const Bytes* r : records) out.insert(out.end(), r->begin(), r->end());
  return out;
}

}  // namespace quorvel::maker
