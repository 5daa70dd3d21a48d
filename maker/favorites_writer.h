// Writing a title's favourites file from a description: the entries are
// checked against what the reader can keep, then laid out by the one
// writer of the format (titles/favorites_file.h, FavoritesFile::New), so
// the file is byte for byte what the reader's Add to Favorites writes and
// the reader can add to and remove from it later. The names are stored in
// the order given.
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

struct FavoritesDescription {
  std::string titleName;  // the database name: the title's name, at most 31 bytes
  std::vector<FavoriteEntry> entries;
};

Bytes WriteFavoritesFile(const FavoritesDescription& favorites);

}  // namespace quorvel::maker
