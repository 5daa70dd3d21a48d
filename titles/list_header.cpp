/*
 * Decodes the big-endian fields of a list header, from bytes in memory or from a record.
 */
#include "titles/list_header.h"

#include "titles/byte_order.h"

namespace quorvel {

// bytes must hold at least 14 readable bytes.
ListHeader ParseListHeader(const uint8_t* bytes) {
  ListHeader h;
  h.entryCount = GetBigEndian32(bytes);
  h.entryRecords = GetBigEndian16(bytes + 8);
  h.nameRecords = GetBigEndian16(bytes + 10);
  h.targetRecords = GetBigEndian16(bytes + 12);
  return h;
}

ListHeader ReadListHeader(platform::IFile& file, const PdbContainer& container, uint16_t record) {
  // At the end of the file the zero fill yields an entry count of 0, an empty list.
  const std::vector<uint8_t> bytes = ReadZeroFilled(file, container.Extent(record).offset, kListHeaderSize);
  return ParseListHeader(bytes.data());
}

}  // namespace quorvel
