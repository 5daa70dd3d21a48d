/*
 * Turns the contents records of an opened title into a contents tree. ReadContents picks one of
 * three record layouts from the header's features, and the chosen function walks the entries in
 * stored order, handing flags, decoded name and, where stored, chapter index to a
 * ContentsTreeBuilder. Order matters twice: a name is decoded against the one before it, and the
 * builder places an entry by what came earlier. In the two layouts with counts and offsets, these
 * are checked against their records before use, and a bad one throws instead of giving a partial
 * tree.
 */
#include "titles/contents_reader.h"

#include <cstring>

#include "platform/code_page.h"
#include "titles/byte_order.h"
#include "titles/prefix_name.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

constexpr uint8_t kEndOfContents = 0xFF;

// Decodes names in entry order, each against the one before.
class NameDecoder {
 public:
  explicit NameDecoder(size_t maxLength) : maxLength_(maxLength) {}
  // One decoder must see a title's entries in order, none skipped, because each result is the base
  // of the next; for the first entry that base is empty. previous_ stays in code-page bytes, the
  // form the prefix decoding works on, and only the returned copy is widened.
  std::u16string Next(const uint8_t* bytes, size_t size) {
    previous_ = DecodePrefixedName(bytes, size, previous_, maxLength_);
    return platform::AnsiToWide(previous_);
  }

 private:
  size_t maxLength_;
  std::string previous_;
};

void ReadFormat0(platform::IFile& file, const PdbContainer& container, ContentsTreeBuilder& builder) {
  const std::vector<uint8_t> record = container.ReadRecord(file, 1);
  NameDecoder names(kFormat0NameMax);
  size_t pos = 0;
  // Only a byte in flag position can end the list; an 0xFF inside a name is read as part of the
  // name.
  while (pos < record.size() && record[pos] != kEndOfContents) {
    ContentsEntry entry;
    entry.flags = record[pos++];
    const uint8_t* name = record.data() + pos;
    const size_t room = record.size() - pos;
    entry.name = names.Next(name, room);
    const void* zero = std::memchr(name, 0, room);
    // Moves past the name's zero: with flags at 0 and the zero at 6, the next flags are at 7. A
    // name without a zero makes its entry the last.
    pos = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - record.data()) + 1 : record.size();
    builder.Add(std::move(entry));
  }
}

void ReadFormat1(platform::IFile& file, const PdbContainer& container, ContentsTreeBuilder& builder,
                 const std::string& path) {
  std::vector<uint8_t> record = container.ReadRecord(file, 1);
  if (record.size() < 2) ThrowBadTitle(path, "its contents record is shorter than its entry count");
  const size_t count = GetBigEndian16(record.data());
  // Two count bytes, then 7 bytes an entry: with 3 entries the names start at 23.
  const size_t areaStart = 2 + 7 * count;
  if (areaStart > record.size()) {
    ThrowBadTitle(path, "its contents record is too short for its " + std::to_string(count) + " entries");
  }
  // The name area, one zero byte longer so that every name ends in it.
  record.push_back(0);
  // Counts the added zero, so an offset equal to the stored area's length passes the check below
  // and reads that zero.
  const size_t areaSize = record.size() - areaStart;
  NameDecoder names(kFormat1NameMax);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = record.data() + 2 + 7 * i;
    const size_t nameOffset = GetBigEndian16(e);
    if (nameOffset >= areaSize) {
      ThrowBadTitle(path, "contents entry " + std::to_string(i) + " names a place outside the name area");
    }
    ContentsEntry entry;
    entry.chapterIndex = GetBigEndian16(e + 2);
    entry.flags = e[6];
    entry.name = names.Next(record.data() + areaStart + nameOffset, areaSize - nameOffset);
    builder.Add(std::move(entry));
  }
}

void ReadEntryRecords(platform::IFile& file, const PdbContainer& container, const TitleHeader& header,
                      ContentsTreeBuilder& builder, const std::string& path) {
  constexpr uint16_t kFirstEntryRecord = 3;
  const uint16_t entryRecords = header.contentsEntryRecords;
  const uint16_t nameRecords = header.contentsNameRecords;
  if (entryRecords == 0) ThrowBadTitle(path, "it has no contents entry record");
  // Each entry record is read whole once; entries must lie inside them.
  std::vector<uint8_t> records;
  size_t loaded = SIZE_MAX;
  const RecordExtent first = container.Extent(kFirstEntryRecord);
  if (first.size < 2) ThrowBadTitle(path, "its first contents entry record is shorter than its entry count");
  const size_t count = GetBigEndian16(ReadZeroFilled(file, first.offset, 2).data());
  NameDecoder names(kEntryRecordNameMax);
  std::vector<std::vector<uint8_t>> nameBytes(nameRecords);  // by name record, read when first named
  for (size_t i = 0; i < count; ++i) {
    const size_t recordIndex = i / kContentsEntriesPerRecord;
    // Only the first record has the two count bytes before its entries: entry 1 is at 10 in record
    // 0, entry 8001 at 8 in record 1.
    const size_t at = (i % kContentsEntriesPerRecord) * kContentsEntrySize + (recordIndex == 0 ? 2 : 0);
    // Without this check a large count would run on into the name records and read them as
    // entries.
    if (recordIndex >= entryRecords) {
      ThrowBadTitle(path, "its " + std::to_string(count) + " contents entries need more than its " +
                              std::to_string(entryRecords) + " entry records");
    }
    if (recordIndex != loaded) {
      records = container.ReadRecord(file, static_cast<uint16_t>(kFirstEntryRecord + recordIndex));
      loaded = recordIndex;
    }
    if (at + kContentsEntrySize > records.size()) {
      ThrowBadTitle(path, "contents entry " + std::to_string(i) + " lies outside its entry record");
    }
    const uint8_t* e = records.data() + at;
    const size_t nameOffset = GetBigEndian16(e);
    const uint8_t nameRecord = e[7];
    if (nameRecord >= nameRecords) {
      ThrowBadTitle(path, "contents entry " + std::to_string(i) + " names a missing name record");
    }
    // Name records follow the entry records: with 2 entry records, name record 1 is container
    // record 6.
    const uint16_t nameRecordIndex = static_cast<uint16_t>(kFirstEntryRecord + entryRecords + nameRecord);
    const RecordExtent nameExtent = container.Extent(nameRecordIndex);
    if (nameOffset >= nameExtent.size) {
      ThrowBadTitle(path, "the name of contents entry " + std::to_string(i) + " lies outside its name record");
    }
    // Each name record is read once, with a window's worth of the bytes
    // after it: a name's window may run on into the following records.
    std::vector<uint8_t>& nameRecordBytes = nameBytes[nameRecord];
    if (nameRecordBytes.empty()) {
      nameRecordBytes = ReadZeroFilled(file, nameExtent.offset, size_t{nameExtent.size} + kContentsNameWindow);
    }
    ContentsEntry entry;
    entry.chapterIndex = GetBigEndian16(e + 2);
    entry.flags = e[6];
    // nameOffset is below the extent's size and the buffer was requested with 128 bytes more, so
    // the window stays inside it.
    entry.name = names.Next(nameRecordBytes.data() + nameOffset, kContentsNameWindow);
    builder.Add(std::move(entry));
  }
}

}  // namespace

ContentsList ReadContents(platform::IFile& file, const PdbContainer& container, const TitleHeader& header,
                          const std::string& path) {
  const TitleFeatures features = header.Features();
  ContentsTreeBuilder builder(features);
  if (features.contentsRecords) {
    ReadEntryRecords(file, container, header, builder, path);
  } else if (features.numberedContents) {
    ReadFormat0(file, container, builder);
  } else {
    ReadFormat1(file, container, builder, path);
  }
  return builder.Take();
}

}  // namespace quorvel
