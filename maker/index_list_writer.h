// Writing index lists: a list's header record and the entry, name and
// target records after it, and the list directory that names several.
//
// Entry i lies in entry record ⌊i / 8000⌋ at byte (i mod 8000) × 8. Names
// and target names are prefix-coded against the previous entry's; every
// 16th entry (and the first of each name or target record) is stored in
// full, so reading any entry decodes at most 15 predecessors. A name
// record holds at most 65,535 bytes (names start at 16-bit offsets); a
// list holds at most 256 name and 256 target records. An entry without a
// target name stores the target offset 0xFFFF.
//
// Throws MakerError for an entry the reader could not read back: an empty
// name or one longer than 127 bytes, a byte below 32, a target name longer
// than 32 bytes, a list too large for its records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/byte_writer.h"
#include "maker/index_list_description.h"

namespace quorvel::maker {

inline constexpr size_t kListHeaderBytes = 18;

// The 18-byte list header: entry count, a, b, c (the numbers of entry, name
// and target records after it); the fields the reader does not use hold
// 0, 3 and 0.
Bytes WriteListHeader(uint32_t entryCount, uint16_t entryRecords, uint16_t nameRecords, uint16_t targetRecords);

// The header record followed by the list's entry, name and target records
// (at least one entry record and one name record, even when empty).
std::vector<Bytes> WriteIndexListRecords(const IndexListDescription& list);

struct ListDirectoryEntry {
  std::string name;  // 1-31 bytes
  uint16_t headerRecord = 0;
};

// A list directory record: the count, then one 34-byte descriptor a list.
Bytes WriteListDirectory(const std::vector<ListDirectoryEntry>& lists);

}  // namespace quorvel::maker
