/*
 * Loads and checks the record list of a container file, then answers where each record lies. Read
 * must succeed before the other methods have records to work on; it stores the list and file
 * length, from which Extent derives each range. ReadRecord and SeekIntoRecord build on Extent and
 * use the file the caller passes. The reads go through ReadAt, whose byte count ReadDatabaseHeader
 * checks and ReadZeroFilled ignores.
 */
#include "titles/pdb_container.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "titles/byte_order.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

// Reads up to n bytes at pos; returns how many the file gave.
size_t ReadAt(platform::IFile& file, uint64_t pos, uint8_t* buf, size_t n) {
  file.Seek(pos);
  size_t total = 0;
  // One Read may give fewer bytes than asked, so it repeats until n are in; a read of 0 bytes is
  // taken as the end of the file.
  while (total < n) {
    const size_t got = file.Read(buf + total, n - total);
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

DatabaseHeader ReadDatabaseHeader(platform::IFile& file, const std::string& path) {
  DatabaseHeader header{};
  if (ReadAt(file, 0, header.data(), header.size()) < header.size()) {
    ThrowBadTitle(path, "the file is shorter than its 78-byte database header");
  }
  return header;
}

std::u16string DatabaseName(const DatabaseHeader& header) {
  return platform::AnsiToWide(header.data(), kDatabaseNameSize);
}

std::vector<uint8_t> ReadZeroFilled(platform::IFile& file, uint64_t pos, size_t n) {
  std::vector<uint8_t> bytes(n, 0);
  if (n > 0) ReadAt(file, pos, bytes.data(), n);
  return bytes;
}

void ReadZeroFilled(platform::IFile& file, uint64_t pos, std::span<uint8_t> into) {
  std::fill(into.begin(), into.end(), uint8_t{0});
  if (!into.empty()) ReadAt(file, pos, into.data(), into.size());
}

void PdbContainer::Read(platform::IFile& file, const std::string& path, uint16_t firstChecked) {
  Clear();
  const uint64_t length = file.GetLength();
  // Offsets are 32-bit, and this limit also lets fileLength_ hold the length without loss.
  if (length > UINT32_MAX) ThrowBadTitle(path, "the file is larger than 4 GB");
  const DatabaseHeader header = ReadDatabaseHeader(file, path);
  const uint16_t n = GetBigEndian16(header.data() + 76);
  // Three records end the list at 78 + 8 * 3 = 102.
  const uint64_t listEnd = kDatabaseHeaderSize + uint64_t{kRecordEntrySize} * n;
  if (listEnd > length) {
    ThrowBadTitle(path, "its record list of " + std::to_string(n) + " records runs past the end of the file");
  }
  const std::vector<uint8_t> list = ReadZeroFilled(file, kDatabaseHeaderSize, kRecordEntrySize * n);
  std::vector<RecordEntry> records(n);
  for (size_t i = 0; i < n; ++i) {
    records[i].offset = GetBigEndian32(&list[i * kRecordEntrySize]);
    records[i].attributesAndId = GetBigEndian32(&list[i * kRecordEntrySize + 4]);
  }
  for (size_t i = firstChecked; i < n; ++i) {
    if (records[i].offset > length) {
      ThrowBadTitle(path, "record " + std::to_string(i) + " starts past the end of the file");
    }
    // The first checked record is not compared with the one before it, whose offset is unchecked:
    // with firstChecked 1, record 0 may hold any offset.
    if (i > firstChecked && records[i].offset < records[i - 1].offset) {
      ThrowBadTitle(path, "record " + std::to_string(i) + " starts before record " + std::to_string(i - 1));
    }
  }
  // Members are set only after the checks above, so a file they reject leaves the container as
  // Clear made it.
  header_ = header;
  records_ = std::move(records);
  fileLength_ = static_cast<uint32_t>(length);
  // Leave the file where the record list ends: the header record follows.
  file.Seek(listEnd);
}

void PdbContainer::Clear() {
  header_ = {};
  records_.clear();
  fileLength_ = 0;
}

RecordExtent PdbContainer::Extent(uint16_t i) const {
  if (i >= records_.size()) return {};
  // Clipping start first keeps the clamp's lower bound from exceeding its upper one. In a
  // 1000-byte file, an unchecked offset of 900 followed by 800 gives start 900 and end 900, an
  // empty record; an offset of 5000 becomes 1000.
  const uint32_t start = std::min(records_[i].offset, fileLength_);
  uint32_t end = fileLength_;
  if (size_t{i} + 1 < records_.size()) end = std::clamp(records_[i + 1].offset, start, fileLength_);
  return {start, end - start};
}

// An i past the last record gives an empty vector, as its extent has size 0.
std::vector<uint8_t> PdbContainer::ReadRecord(platform::IFile& file, uint16_t i) const {
  const RecordExtent extent = Extent(i);
  return ReadZeroFilled(file, extent.offset, extent.size);
}

// The sum is 64-bit, so a large offset cannot wrap; it is not checked against the record's size.
void PdbContainer::SeekIntoRecord(platform::IFile& file, uint16_t i, uint32_t offset) const {
  file.Seek(uint64_t{Extent(i).offset} + offset);
}

}  // namespace quorvel
