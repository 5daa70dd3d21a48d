// The bytes of a title's favourites file: the "My Favorites" list in a
// record database of four records (list directory, list header, entries
// sorted by name, names in the order they were added), as the reader
// writes it and other readers and the desktop read it. The one writer of
// this layout: the reader's Add to Favorites and remove icon
// (notes/favorites.h), the maker (maker/favorites_writer.h) and qtitle all
// make their bytes here.
//
//   0    78  database header: the title's name (31 bytes at most,
//            zero-padded to 32), attributes 8, dates AD C0 BE A0, type
//            "Favo", creator "CTx1", 4 records
//   78   32  record entries: offset, then 0x406F8000 + record index
//   110   2  zero
//   112  36  record 0: one list, "My Favorites", header in record 1
//   148  18  record 1: entry count n, 0, 1, 1, 0, 3, 0
//   166  8n  record 2: name offset, 0xFFFF, chapter number (from 1), 0, 0xFF
//   ...      record 3: the names, each with its zero byte, to the end of
//            the file (bytes after the last name mean nothing)
//
// All numbers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quorvel {

// The reader keeps at most this many favourites in a list.
inline constexpr size_t kMaxFavoriteEntries = 1450;
// Name offsets are 16-bit and taken as signed when an entry is removed:
// the names of a list take at most this many bytes, zero bytes included.
inline constexpr size_t kMaxFavoriteNameBytes = 32767;
// The database name (the title's name) holds at most this many bytes.
inline constexpr size_t kMaxFavoritesTitleName = 31;
// The one list of the file, as its directory names it.
inline constexpr char kFavoritesListNameBytes[] = "My Favorites";
// A file larger than this is no favourites list (1450 entries of names at
// most 32767 bytes in all take under 45 KB); it is refused before it is
// read into memory.
inline constexpr uint64_t kMaxFavoritesFileSize = 1 << 20;

// Bytes that are not a favourites file of the layout above.
class FavoritesFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FavoritesFile {
 public:
  struct Entry {
    uint16_t nameOffset = 0;     // into the names record
    uint16_t chapterNumber = 0;  // counted from 1
    std::string name;            // its stored bytes, without the zero
  };

  // A favourite as a new file takes it.
  struct NewEntry {
    std::string name;            // its stored bytes, not empty, no zero byte
    uint16_t chapterNumber = 0;  // counted from 1
  };

  // A whole new file: the names in the order given, the entries sorted by
  // name (byte-wise, letter case significant; equal names keep their
  // order). titleName is cut to 31 bytes. The caller has checked the names
  // (none empty or repeated, at most 1450, 32767 bytes in all).
  static std::vector<uint8_t> New(std::string_view titleName, const std::vector<NewEntry>& entries);
  // The file of one entry, as the first Add to Favorites of a title writes
  // it: 174 + name length + 1 bytes.
  static std::vector<uint8_t> First(std::string_view titleName, std::string_view name, uint16_t chapterNumber) {
    return New(titleName, {{std::string(name), chapterNumber}});
  }

  // Takes a file apart, checking every count and offset against its real
  // size: the header and record list, the four records at the places the
  // layout gives them, the directory naming "My Favorites" in record 1, a
  // list header of one entry and one name record, n names that end within
  // the file and entries that point at them, each at a name of its own
  // (two entries at one name would make a removal move the other one onto
  // the wrong name or past the last). Throws FavoritesFileError
  // (its text says what is wrong) otherwise.
  explicit FavoritesFile(std::vector<uint8_t> bytes);

  // The entries in their stored (sorted) order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // Whether an entry has exactly this name (byte-wise).
  bool Contains(std::string_view name) const;
  // Bytes the names take, zero bytes included.
  size_t NamesSize() const { return namesUsed_; }

  // The whole file after adding an entry: the header's count, the entries
  // sorted again, the names with the new one at their end, record 3 moved
  // 8 bytes on. The caller has checked that the name is new and not empty
  // and that the list has room (Full).
  std::vector<uint8_t> Added(std::string_view name, uint16_t chapterNumber) const;
  // Whether a name of that many bytes no longer fits: the list holds 1450
  // entries already or the names would pass 32767 bytes.
  bool Full(size_t nameLength) const;
  // The whole file after removing entry index (< Entries().size()): the
  // following names moved down, the entries after it and their offsets
  // closed up, record 3 moved 8 bytes back. The file keeps its length.
  std::vector<uint8_t> Removed(size_t index) const;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
  size_t namesStart_ = 0;  // offset of record 3
  size_t namesUsed_ = 0;
};

// The favourites file at path, read and taken apart; none when there is no
// file. A file larger than kMaxFavoritesFileSize is refused before it is
// read. Throws FileError or FavoritesFileError.
std::optional<FavoritesFile> ReadFavoritesFile(platform::IFileSystem& fs, const std::string& path);

}  // namespace quorvel
