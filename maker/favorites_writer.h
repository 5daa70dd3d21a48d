// Writing a title's favourites file: the "My Favorites" list in its own
// record database, laid out exactly as the reader's Add to Favorites
// writes it, so that the reader can add to and remove from it later.
//
// Four records: the list directory (one list, "My Favorites", header in
// record 1), the list header, the entries sorted by name (byte-wise, case
// significant) and the names, in the order given.
//
// Throws MakerError for what the reader cannot keep: a title name longer
// than 31 bytes, more than 1,450 entries, an empty or duplicate name, a
// byte below 32 in a name, names that need more than 51 bytes an entry on
// average or more than 32,767 bytes together, a chapter index of 65,535.
#pragma once

#include <string>
#include <vector>

#include "maker/byte_writer.h"
#include "maker/index_list_description.h"

namespace quorvel::maker {

inline constexpr size_t kMaxFavorites = 1450;

struct FavoritesDescription {
  std::string titleName;  // the database name: the title's name, at most 31 bytes
  std::vector<FavoriteEntry> entries;
};

Bytes WriteFavoritesFile(const FavoritesDescription& favorites);

}  // namespace quorvel::maker
