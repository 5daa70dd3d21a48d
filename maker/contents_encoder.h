// Writing the contents tree as the flat entry sequence titles store, and
// that sequence as the contents record(s) of each format.
//
// FlattenContents turns the tree into entries (flags, chapter index, name)
// in depth-first order: top-level sections become book entries, inner ones
// section entries, and every last child carries the last-child flag so that
// the reader closes each section right after its last item. It then rebuilds
// the tree from the entries by the reader's rules for the format and throws
// MakerError when that does not give the tree back (format 0 numbers its
// chapters by their order and closes sections to the first top-level item;
// no format can close an empty section that has items after it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/byte_writer.h"
#include "maker/title_description.h"

namespace quorvel::maker {

inline constexpr uint8_t kBookFlag = 0x40;
inline constexpr uint8_t kSectionFlag = 0x80;
inline constexpr uint8_t kLastChildFlag = 0x01;
inline constexpr size_t kContentsEntriesPerRecord = 8000;

struct FlatEntry {
  uint8_t flags = 0;
  uint16_t chapter = 0;
  std::string name;
};

std::vector<FlatEntry> FlattenContents(const std::vector<ContentsNode>& contents, int format);

// The tree the reader builds from entries in a format (what Flatten checks).
std::vector<ContentsNode> RebuildContents(const std::vector<FlatEntry>& entries, int format);

// Format 0: record 1, flag byte and prefix-coded name per entry, then 0xFF.
Bytes WriteFormat0Contents(const std::vector<FlatEntry>& entries);
// Format 1: record 1, the count, 7-byte entries, then the name area.
Bytes WriteFormat1Contents(const std::vector<FlatEntry>& entries);

// Formats 2-4: A entry records (the count, then 8000 entries a record) and B
// name records; each name record starts with a name stored in full, and so
// does every 16th entry.
struct SplitContents {
  std::vector<Bytes> entryRecords;
  std::vector<Bytes> nameRecords;
};
SplitContents WriteSplitContents(const std::vector<FlatEntry>& entries);

}  // namespace quorvel::maker
