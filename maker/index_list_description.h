// Index lists and favourites as the maker takes them.
//
// An index list is a named, ordered list of entries, each a name leading to
// a chapter and, optionally, to a named link target inside it. The maker
// stores entries in the order given; the Index navigator finds entries by
// a binary search that compares names without regard to case, so lists
// meant for it are sorted with SortIndexEntries first.
//
// Text fields are 8-bit (the device code page), as the files store them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::maker {

inline constexpr size_t kMaxListName = 31;        // stored in a 32-byte field, zero-terminated
inline constexpr size_t kMaxEntryName = 127;      // a stored name occupies at most 128 bytes
inline constexpr uint32_t kListEntriesPerRecord = 8000;

struct IndexEntryDescription {
  std::string name;      // bytes 32-255, 1-127 of them
  uint16_t chapter = 0;  // the 0-based chapter index (stored counted from 1)
  std::string target;    // a link target's name in that chapter, at most 32 bytes; empty = none

  bool operator==(const IndexEntryDescription&) const = default;
};

struct IndexListDescription {
  // Format 4: the name in the title's list directory (1-31 bytes, not "My
  // Favorites", unique in the title). Formats 2 and 3 hold one list, the
  // title's index, whose name is not stored (the reader calls it "Index").
  std::string name;
  std::vector<IndexEntryDescription> entries;

  bool operator==(const IndexListDescription&) const = default;
};

// Sorts entries by name as the navigator compares them (the names through
// the device code page, case folded), keeping the given order among equal
// names.
void SortIndexEntries(std::vector<IndexEntryDescription>& entries);

// One entry of a title's favourites file: a chapter's name and index.
struct FavoriteEntry {
  std::string name;      // bytes 32-255, not empty
  uint16_t chapter = 0;  // the 0-based chapter index (stored counted from 1)

  bool operator==(const FavoriteEntry&) const = default;
};

}  // namespace quorvel::maker
