// The record-database container of title, favourites and image files.
//
// A file starts with a 78-byte database header (name, ..., record count n at
// offset 76), then n record entries of 8 bytes (data offset, attributes and
// unique ID), then the records. Record i runs from its offset to the next
// record's offset, the last one to the end of the file. PdbContainer holds
// what the reader keeps of that: the raw header, the record list and the
// file length. It holds no open file; callers pass the file they opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel {

inline constexpr size_t kDatabaseHeaderSize = 78;
inline constexpr size_t kDatabaseNameSize = 32;
inline constexpr size_t kRecordEntrySize = 8;

using DatabaseHeader = std::array<uint8_t, kDatabaseHeaderSize>;

// One record list entry in host order; only the offset is used.
struct RecordEntry {
  uint32_t offset = 0;
  uint32_t attributesAndId = 0;
};

// Where a record lies in its file.
struct RecordExtent {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Reads the 78-byte database header at offset 0. A file shorter than the
// header is not a container: throws TitleFormatError naming path. File
// errors throw platform::FileError.
DatabaseHeader ReadDatabaseHeader(platform::IFile& file, const std::string& path);

// The display name held in a database header: the name field up to its first
// zero byte (all 32 bytes when none), through the device code page.
std::u16string DatabaseName(const DatabaseHeader& header);

// Reads n bytes at pos into a zero-filled buffer: bytes past the end of the
// file read as zeros. Throws platform::FileError.
std::vector<uint8_t> ReadZeroFilled(platform::IFile& file, uint64_t pos, size_t n);
// The same into bytes the caller holds: all of them are set.
void ReadZeroFilled(platform::IFile& file, uint64_t pos, std::span<uint8_t> into);

class PdbContainer {
 public:
  // Reads the header and the record list of an open file and checks them:
  // the file holds the header and the whole record list, and the offsets of
  // records firstChecked .. n-1 lie within the file in ascending order
  // (equal offsets give empty records). Titles pass 1: their header record
  // is found after the record list, whatever record 0's entry says.
  // Throws platform::FileError or TitleFormatError (naming path); the
  // container is then empty.
  void Read(platform::IFile& file, const std::string& path, uint16_t firstChecked);
  void Clear();

  const DatabaseHeader& Header() const { return header_; }
  uint16_t RecordCount() const { return static_cast<uint16_t>(records_.size()); }
  uint32_t FileLength() const { return fileLength_; }
  const std::vector<RecordEntry>& Records() const { return records_; }
  // The file position right after the record list: 78 + 8 * n.
  uint32_t RecordListEnd() const {
    return static_cast<uint32_t>(kDatabaseHeaderSize + kRecordEntrySize * records_.size());
  }

  // Offset and size of record i (i < n): up to the next record's offset, or
  // to the end of the file for the last record. An unchecked entry (record 0
  // of a title) gives a range clipped to the file, possibly empty.
  RecordExtent Extent(uint16_t i) const;
  // Reads record i whole into an owned, zero-filled buffer of its size.
  std::vector<uint8_t> ReadRecord(platform::IFile& file, uint16_t i) const;
  // Moves the file position to byte offset into record i; reads from there
  // may run on into the following records.
  void SeekIntoRecord(platform::IFile& file, uint16_t i, uint32_t offset) const;

 private:
  DatabaseHeader header_{};
  std::vector<RecordEntry> records_;
  uint32_t fileLength_ = 0;
};

}  // namespace quorvel
