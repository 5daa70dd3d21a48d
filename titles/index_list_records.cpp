/*
 * Reads the index lists of a container at record level, turning stored record numbers and offsets
 * into bounded reads. ReadDirectory parses the descriptors and has ReadClampedHeader trim each
 * list's entry count to what its records can hold. The resulting IndexListInfo drives a
 * ListRecordReader: Entry finds an entry by its index, and StoredName follows that entry's offsets
 * to the name bytes. Both rely on one layout: header record, entry records, name records, then
 * target records.
 */
#include "titles/index_list_records.h"

#include <algorithm>

#include "platform/code_page.h"
#include "titles/byte_order.h"
#include "titles/title_error.h"

namespace quorvel::index_records {
namespace {

// The list named as messages name things: in UTF-8, its bytes read in the
// device code page.
std::string ListLabel(const IndexListInfo& list) {
  const std::string name = platform::Utf16ToUtf8(platform::AnsiToWide(list.name.data(), list.name.size()));
  return "index list '" + name + "' (record " + std::to_string(list.headerRecord) + ")";
}

}  // namespace

ListHeader ReadClampedHeader(platform::IFile& file, const PdbContainer& container, uint16_t H,
                             const std::string& path) {
  if (H >= container.RecordCount()) {
    ThrowBadTitle(path, "an index list starts at record " + std::to_string(H) + ", which does not exist");
  }
  ListHeader header = ReadListHeader(file, container, H);
  uint64_t held = 0;
  // Stops at the first short record because Entry finds records by dividing the index by
  // kEntriesPerRecord, so entries after a gap would be looked up in the wrong place. If the second
  // record holds only 10 entries, held ends at kEntriesPerRecord + 10.
  for (uint32_t r = 0; r < header.entryRecords && held < header.entryCount; ++r) {
    // Kept in 32 bits and checked before the cast: H = 65534 with r = 1 gives 65536, which the
    // check rejects, where 16 bits would wrap to record 0.
    const uint32_t record = H + 1u + r;
    if (record >= container.RecordCount()) break;
    const uint32_t n = std::min<uint32_t>(kEntriesPerRecord, container.Extent(static_cast<uint16_t>(record)).size /
                                                                 kIndexEntrySize);
    held += n;
    if (n < kEntriesPerRecord) break;
  }
  header.entryCount = static_cast<uint32_t>(std::min<uint64_t>(header.entryCount, held));
  return header;
}

std::vector<IndexListInfo> ReadDirectory(platform::IFile& file, const PdbContainer& container,
                                         uint16_t record, bool fromFavorites, const std::string& path) {
  if (record >= container.RecordCount()) {
    ThrowBadTitle(path, "its list directory record " + std::to_string(record) + " does not exist");
  }
  const RecordExtent extent = container.Extent(record);
  // A record too small for the count is an empty directory, not an error; this also keeps
  // extent.size - 2 below from wrapping.
  if (extent.size < 2) return {};
  const std::vector<uint8_t> countBytes = ReadZeroFilled(file, extent.offset, 2);
  // A record of 114 bytes holds (114 - 2) / 34 = 3 whole descriptors, so a stored count of 5
  // becomes 3 and the 10 bytes left over are ignored.
  const uint32_t count =
      std::min<uint32_t>(GetBigEndian16(countBytes.data()), (extent.size - 2) / kListDescriptorSize);
  const std::vector<uint8_t> bytes = ReadZeroFilled(file, extent.offset + 2, count * kListDescriptorSize);
  std::vector<IndexListInfo> lists(count);
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* d = bytes.data() + k * kListDescriptorSize;
    IndexListInfo& info = lists[k];
    std::copy(d, d + kListNameSize, info.name.begin());
    info.headerRecord = GetBigEndian16(d + kListNameSize);
    info.fromFavorites = fromFavorites;
  }
  // A header record that does not exist throws here and fails the whole directory, while missing
  // entry records only shorten their own list.
  for (IndexListInfo& info : lists) info.header = ReadClampedHeader(file, container, info.headerRecord, path);
  return lists;
}

void ListRecordReader::Bad(const std::string& why) const {
  ThrowBadTitle(path_, "in its " + ListLabel(list_) + ", " + why);
}

RawEntry ListRecordReader::Entry(int64_t i) {
  // Entry kEntriesPerRecord + 2 lies in the second entry record, headerRecord + 2, at byte 2 *
  // kIndexEntrySize. i must not be negative.
  const uint32_t record = list_.headerRecord + 1u + static_cast<uint32_t>(i / kEntriesPerRecord);
  const uint32_t offset = static_cast<uint32_t>(i % kEntriesPerRecord) * kIndexEntrySize;
  // The whole entry has to fit in its record, or the read would run on into the bytes of the next
  // one.
  if (record >= container_.RecordCount() ||
      container_.Extent(static_cast<uint16_t>(record)).size < offset + kIndexEntrySize) {
    Bad("entry " + std::to_string(i) + " lies beyond its record");
  }
  const std::vector<uint8_t> b =
      ReadZeroFilled(file_, container_.Extent(static_cast<uint16_t>(record)).offset + offset, kIndexEntrySize);
  RawEntry e;
  e.nameOffset = GetBigEndian16(b.data());
  e.targetOffset = GetBigEndian16(b.data() + 2);
  e.chapterNumber = GetBigEndian16(b.data() + 4);
  e.nameRecord = b[6];
  e.targetRecord = b[7];
  return e;
}

// When it returns false, bytes is left as the caller passed it.
bool ListRecordReader::StoredName(const RawEntry& e, bool target, std::vector<uint8_t>& bytes) {
  if (target && e.targetOffset == kNoTarget) return false;
  const ListHeader& h = list_.header;
  // With the header in record 10, 3 entry records and 2 name records, names start at record 14 and
  // target names at 16, so a targetRecord of 1 means record 17.
  const uint32_t first = list_.headerRecord + 1u + h.entryRecords + (target ? h.nameRecords : 0u);
  const uint32_t record = first + (target ? e.targetRecord : e.nameRecord);
  const uint32_t offset = target ? e.targetOffset : e.nameOffset;
  const char* what = target ? "a target name" : "a name";
  if (record >= container_.RecordCount()) {
    Bad(std::string(what) + " lies in record " + std::to_string(record) + ", which does not exist");
  }
  const RecordExtent extent = container_.Extent(static_cast<uint16_t>(record));
  if (offset >= extent.size) {
    Bad(std::string(what) + " lies at byte " + std::to_string(offset) + " of record " + std::to_string(record) +
        ", which has " + std::to_string(extent.size) + " bytes");
  }
  // No length is stored with a name, so the result may run on past the name's end. The check above
  // makes n at least 1: offset 100 in a 150-byte record gives at most 50 bytes.
  const size_t n = std::min<size_t>(kMaxStoredName, extent.size - offset);
  bytes = ReadZeroFilled(file_, uint64_t{extent.offset} + offset, n);
  return true;
}

}  // namespace quorvel::index_records
