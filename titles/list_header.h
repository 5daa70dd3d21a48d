// The 18-byte header of an index list record.
//
// Offset 0: entry count (32-bit); 8, 10, 12: a, b, c, the numbers of entry,
// name and target records that follow the header record. The other fields
// are not used when reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "titles/pdb_container.h"

namespace quorvel {

inline constexpr size_t kListHeaderSize = 18;

struct ListHeader {
  uint32_t entryCount = 0;
  uint16_t entryRecords = 0;   // a
  uint16_t nameRecords = 0;    // b
  uint16_t targetRecords = 0;  // c
};

ListHeader ParseListHeader(const uint8_t* bytes);

// Reads the list header at the start of record `record` of an open file;
// bytes past the end of the file read as zeros. Throws platform::FileError;
// record must be < the container's record count.
ListHeader ReadListHeader(platform::IFile& file, const PdbContainer& container, uint16_t record);

}  // namespace quorvel
