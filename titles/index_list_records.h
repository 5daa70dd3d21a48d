// Record-level reading of index lists, shared by loading and entry reading.
//
// Internal to the index lists (titles/index_list.h). All functions check
// every record number and offset against the container and throw
// TitleFormatError (naming path) when one lies outside; file errors throw
// platform::FileError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "titles/index_list.h"
#include "titles/pdb_container.h"

namespace quorvel::index_records {

// The list header in record H, its entry count clamped to the entries that
// its entry records hold, up to the first short or missing record.
ListHeader ReadClampedHeader(platform::IFile& file, const PdbContainer& container, uint16_t H,
                             const std::string& path);

// The directory in record `record`: its list count clamped to the 34-byte
// descriptors the record holds, each list's header read and clamped.
std::vector<IndexListInfo> ReadDirectory(platform::IFile& file, const PdbContainer& container,
                                         uint16_t record, bool fromFavorites, const std::string& path);

// One stored entry.
struct RawEntry {
  uint16_t nameOffset = 0;
  uint16_t targetOffset = kNoTarget;
  uint16_t chapterNumber = 0;
  uint8_t nameRecord = 0;
  uint8_t targetRecord = 0;
};

// Reads the entries and stored names of one list in one file.
class ListRecordReader {
 public:
  ListRecordReader(platform::IFile& file, const PdbContainer& container, const IndexListInfo& list,
                   const std::string& path)
      : file_(file), container_(container), list_(list), path_(path) {}

  // Entry i (i < the list's clamped entry count).
  RawEntry Entry(int64_t i);
  // The stored bytes of an entry's name (target false) or target name
  // (target true): at most 128 bytes, cut at the end of the record. An
  // entry without a target name gives false.
  bool StoredName(const RawEntry& e, bool target, std::vector<uint8_t>& bytes);

 private:
  [[noreturn]] void Bad(const std::string& why) const;

  platform::IFile& file_;
  const PdbContainer& container_;
  const IndexListInfo& list_;
  const std::string& path_;
};

}  // namespace quorvel::index_records
