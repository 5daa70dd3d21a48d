// Writing the record-database container of title, favourites and image
// files: a 78-byte database header, the record list (8 bytes a record:
// data offset, attributes, unique ID), then the records back to back.
//
// WritePdb lays out a well-formed file. Tests that need a hostile file use
// the two steps on their own: LayOutPdb gives a PdbImage whose header
// fields, record count and record offsets can be changed at will, and
// SerializePdb writes whatever the image says, unchecked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maker/byte_writer.h"

namespace quorvel::maker {

struct PdbRecord {
  Bytes data;
  uint8_t attributes = 0;
  uint32_t uniqueId = 0;  // 24 bits are stored
};

struct PdbDatabase {
  std::string name;  // 8-bit; at most 32 bytes (zero-terminated when shorter)
  std::array<char, 4> type{'D', 'a', 't', 'a'};
  std::array<char, 4> creator{'Q', 'R', 'V', 'L'};
  std::vector<PdbRecord> records;
};

// One record list entry as written.
struct PdbEntry {
  uint32_t offset = 0;
  uint8_t attributes = 0;
  uint32_t uniqueId = 0;
};

// A container ready to be written. header[76..77] is overwritten by
// recordCount (default: entries.size()); the record list follows the header
// with entries.size() entries, then body.
struct PdbImage {
  std::array<uint8_t, 78> header{};
  std::optional<uint16_t> recordCount;
  std::vector<PdbEntry> entries;
  Bytes body;
};

// Lays out db: records in order right after the record list, offsets
// ascending. Throws MakerError for a name longer than 32 bytes or more than
// 65535 records.
PdbImage LayOutPdb(const PdbDatabase& db);

// Writes an image as it stands.
Bytes SerializePdb(const PdbImage& image);

// The file LayOutPdb and SerializePdb make, holding its records only once more.
Bytes WritePdb(const PdbDatabase& db);

}  // namespace quorvel::maker
