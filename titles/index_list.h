// The index lists of a title: the list directory loaded by the title's full
// open, and reading list entries on demand.
//
// A list is an 18-byte header record H followed by a entry records (8000
// entries of 8 bytes each), b name records and c target records. Names and
// target names are prefix-coded against the previous entry's. Titles of
// format 2 and 3 carry at most one list, the index (header = the list
// record); format 4's list record is a directory of named lists; the
// favourites file (title path with "_fav.pdb") holds a directory in record
// 0. The directory holds the favourites lists first, then format 4's own.
//
// Bad input is safe:
// - Counts are clamped when loading: a directory's list count to the
//   descriptors its record holds, a list's entry count to the entries its
//   entry records hold up to the first short or missing one.
// - A title directory or list header in a record that does not exist makes
//   the load throw TitleFormatError. A favourites file that cannot be
//   opened or read, or whose directory is of the wrong layout, is ignored:
//   the title then has no favourites lists. So is a favourites path equal
//   to the title's own (a title path without ".pdb").
// - Reading an entry whose entry, name or target lies beyond its record
//   (or in a record that does not exist) throws TitleFormatError. A name
//   ends at its zero byte, after 128 bytes, or at the end of its record. A
//   prefix byte longer than the previous name copies all of it and ends
//   the name.
//
// Reading stays linear: whatever the names hold, reading any entry decodes
// at most a few dozen others once the list has been read up to it, and no
// entry of a list is decoded from the list's start more than once.
//
// Thread-safe: every operation takes the lists' lock, and ReadIndexEntry
// holds it for the whole read, so readers on several threads are serialised
// and share what is decoded; each passes its own open file (or lets the
// read open one).
#pragma once

#include <array>
#include <compare>
#include <map>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "titles/list_header.h"
#include "titles/pdb_container.h"
#include "titles/title_features.h"

namespace quorvel {

namespace index_records {
class ListRecordReader;
struct RawEntry;
}  // namespace index_records

inline constexpr size_t kListNameSize = 32;
inline constexpr size_t kListDescriptorSize = 34;
inline constexpr uint32_t kEntriesPerRecord = 8000;
inline constexpr size_t kIndexEntrySize = 8;
inline constexpr size_t kMaxStoredName = 128;
inline constexpr uint16_t kNoTarget = 0xFFFF;
inline constexpr char16_t kFavoritesListName[] = u"My Favorites";

// One list of the directory.
struct IndexListInfo {
  std::array<uint8_t, kListNameSize> name{};  // as stored, zero-padded
  uint16_t headerRecord = 0;                  // H, in the list's own file
  ListHeader header;                          // entry count clamped (see above)
  bool fromFavorites = false;

  // The name through the device code page, up to its first zero byte.
  std::u16string Name() const;
};

// One entry as read.
struct IndexEntry {
  std::u16string name;
  int chapter = -1;            // chapter index: the stored chapter number - 1
  std::u16string targetName;   // empty when none or not asked for
};

// What the lists need to know of their title.
struct IndexListSource {
  std::string path;             // the title file
  std::string favoritesPath;    // its favourites file
  TitleFeatures features;       // lists only with indexLists
  uint16_t listRecord = 0xFFFF; // the title's index or directory
  const PdbContainer* container = nullptr;  // the title's record list; outlives the lists
};

class IndexLists {
 public:
  // Loads the directory: the favourites file's lists, then the title's
  // (titles with index lists only; others get an empty directory). titleFile is the
  // title's open file. Throws platform::FileError or TitleFormatError for
  // the title's lists; the lists are then empty.
  void Load(platform::IFileSystem& fs, platform::IFile& titleFile, const IndexListSource& source);
  // Reads the favourites file again (after it was changed), replacing the
  // favourites lists and emptying the name cache. Never throws.
  void ReloadFavorites(platform::IFileSystem& fs);
  void Clear();

  int GetListCount() const;
  // List i's name; empty when i is out of range.
  std::u16string GetListName(int i) const;
  // Whether list i comes from the favourites file; false when out of range.
  bool IsFavoritesList(int i) const;
  // List i of the directory, or false when out of range.
  bool GetList(int i, IndexListInfo& info) const;
  // Whether the favourites file's record list is loaded.
  bool HasFavoritesFile() const;
  // The favourites file's record list (empty when none is loaded).
  PdbContainer GetFavoritesContainer() const;
  // Formats 2 and 3 with a list record.
  bool HasIndex() const;

  // The entry count of a list, or -1 (see the selection rules in the .cpp).
  int64_t GetListEntryCount(std::u16string_view listName) const;
  // The path of the file that holds the list ReadIndexEntry selects for the
  // name (the title's path when it selects none).
  std::string GetListFilePath(std::u16string_view listName) const;

  // Reads entry i of the named list. file, when given, must be open on
  // GetListFilePath(listName); otherwise the file is opened (through fs)
  // and closed again. Returns false for an unknown name, an index out of
  // range or a title without lists. Throws platform::FileError or
  // TitleFormatError for an unreadable file or a bad entry.
  bool ReadIndexEntry(platform::IFileSystem& fs, std::u16string_view listName, int64_t i,
                      platform::IFile* file, bool withTarget, IndexEntry& entry);

 private:
  struct Selected {
    IndexListInfo info;
    const PdbContainer* container = nullptr;
    const std::string* path = nullptr;
  };
  bool Select(std::u16string_view listName, Selected& out) const;
  bool LoadFavorites(platform::IFileSystem& fs);

  mutable std::mutex mutex_;
  std::string path_;
  std::string favoritesPath_;
  TitleFeatures features_;
  uint16_t listRecord_ = 0xFFFF;
  const PdbContainer* container_ = nullptr;
  bool hasIndex_ = false;
  IndexListInfo index_;               // a single index (formats 2 and 3)
  std::vector<IndexListInfo> lists_;  // the directory
  PdbContainer favorites_;
  bool favoritesLoaded_ = false;

  // Entry fields are decoded with the help of the last one read and of
  // checkpoints (see index_list_read.cpp); both only ever hold what the
  // list's entry decodes to, and are emptied when a list file is read again.
  struct ListKey {
    bool fromFavorites = false;
    uint16_t headerRecord = 0;
    auto operator<=>(const ListKey&) const = default;
  };
  struct LastField {
    bool valid = false;
    ListKey key;
    int64_t entry = -1;
    std::string value;
  };
  struct FieldCheckpoints {
    std::vector<std::string> names, targets;  // entry c * kCheckpointSpacing's
    std::vector<bool> knownNames, knownTargets;
  };
  static constexpr int64_t kCheckpointSpacing = 32;
  std::string DecodeField(index_records::ListRecordReader& reader, const Selected& s, int64_t i,
                          const index_records::RawEntry& raw, bool target);
  void ForgetDecoded();

  LastField lastName_, lastTarget_;
  std::map<ListKey, FieldCheckpoints> checkpoints_;
};

}  // namespace quorvel
