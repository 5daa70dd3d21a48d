/*
 * Checks a favourites description against the reader's limits, then hands the entries to
 * FavoritesFile::New for layout. Check runs first and throws on the first problem, so the
 * conversion that follows can assume valid names and chapter indexes that survive being raised by
 * one.
 */
#include "maker/favorites_writer.h"

#include <set>

#include "maker/maker_error.h"
#include "maker/prefix_name_encoder.h"
#include "titles/favorites_file.h"

namespace quorvel::maker {
namespace {

constexpr size_t kNameBytesPerEntry = 51;  // the reader reads the names into 51 bytes an entry

void Check(const FavoritesDescription& f) {
  if (f.titleName.size() > kMaxFavoritesTitleName) {
    throw MakerError("a favourites file holds a title name of at most " + std::to_string(kMaxFavoritesTitleName) +
                     " bytes, not \"" + f.titleName + "\"");
  }
  if (f.entries.size() > kMaxFavoriteEntries) {
    throw MakerError("a favourites list holds at most " + std::to_string(kMaxFavoriteEntries) + " entries, not " +
                     std::to_string(f.entries.size()));
  }
  std::set<std::string> seen;
  size_t bytes = 0;
  for (const FavoriteEntry& e : f.entries) {
    if (e.name.empty()) throw MakerError("a favourite needs a name");
    CheckNameBytes(e.name, "favourite");
    if (!seen.insert(e.name).second) throw MakerError("the favourite \"" + e.name + "\" is listed twice");
    // Chapters are stored plus one, so 65534 becomes 65535 while 65535 would wrap to 0.
    if (e.chapter == 0xFFFF) throw MakerError("the favourite \"" + e.name + "\" leads to chapter 65535");
    bytes += e.name.size() + 1;
  }
  // The first limit is an average: names of 80 and 20 bytes count as 81 + 21 = 102 and just fit
  // two entries. From 643 entries on, the total is the tighter limit. An empty list passes.
  if (bytes > kNameBytesPerEntry * f.entries.size() || bytes > kMaxFavoriteNameBytes) {
    throw MakerError("the favourites' names take " + std::to_string(bytes) + " bytes; the reader keeps at most " +
                     std::to_string(kNameBytesPerEntry) + " bytes an entry and " +
                     std::to_string(kMaxFavoriteNameBytes) + " in all");
  }
}

}  // namespace

Bytes WriteFavoritesFile(const FavoritesDescription& f) {
  Check(f);
  std::vector<FavoritesFile::NewEntry> entries;
  entries.reserve(f.entries.size());
  for (const FavoriteEntry& e : f.entries) entries.push_back({e.name, static_cast<uint16_t>(e.chapter + 1u)});
  return FavoritesFile::New(f.titleName, entries);
}

}  // namespace quorvel::maker
