/*
 * Decodes a title's header record from a fixed buffer into host-order fields, with the format
 * index deciding which groups of fields are read.
 */
#include "titles/header_record.h"

#include <cstring>

#include "titles/byte_order.h"

namespace quorvel {

int FormatIndexFromWord(uint16_t word) {
  if (word == 0x0100) return 0;
  // The cast wraps a low byte of 0 to 255, which HeaderRecordLength answers with 0; 0x0105 gives
  // 4.
  return static_cast<uint8_t>((word & 0xFF) - 1);
}

size_t HeaderRecordLength(int format) {
  static constexpr size_t kLengths[] = {10, 24, 38, 72, 208};
  return format >= 0 && format <= 4 ? kLengths[format] : 0;
}

TitleHeader ParseHeaderRecord(const HeaderRecordBytes& bytes) {
  TitleHeader h;
  h.formatWord = GetBigEndian16(bytes.data());
  h.format = FormatIndexFromWord(h.formatWord);
  // Groups that the format lacks are skipped, so they keep the defaults of TitleHeader, including
  // kNoListRecord.
  const TitleFeatures features = h.Features();
  if (features.contentsRecords) {
    h.flags = GetBigEndian16(&bytes[24]);
    h.listRecord = GetBigEndian16(&bytes[28]);
    h.contentsEntryRecords = GetBigEndian16(&bytes[30]);
    h.contentsNameRecords = GetBigEndian16(&bytes[32]);
    h.titleId = GetBigEndian32(&bytes[34]);
  }
  if (features.intro) {
    h.introImageRecord = GetBigEndian16(&bytes[72]);
    h.introTextRecord = GetBigEndian16(&bytes[74]);
    // Up to the first zero byte; a caption without one ends with its field.
    const uint8_t* caption = &bytes[kCoverCaptionOffset];
    const size_t room = kCoverCaptionField;
    const void* zero = std::memchr(caption, 0, room);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - caption) : room;
    h.coverCaption.assign(reinterpret_cast<const char*>(caption), length);
  }
  return h;
}

uint32_t FirstChapterRecord(const TitleHeader& header) {
  if (!header.Features().contentsRecords) return 4;
  // The contents records start at record 4 and chapters follow them: with 1 entry record and 2
  // name records, the first chapter is record 7. The sum is 32-bit, so two large counts cannot
  // wrap.
  return 4u + header.contentsEntryRecords + header.contentsNameRecords;
}

}  // namespace quorvel
