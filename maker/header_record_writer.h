// Record 0 of a title: the header record of each format.
#pragma once

#include <cstdint>
#include <string>

#include "maker/byte_writer.h"
#include "titles/title_features.h"

namespace quorvel::maker {

// The header fields a title writes; what a format does not have is left out.
struct HeaderFields {
  int format = 4;
  uint16_t flags = 0;             // formats 2-4
  uint16_t listRecord = 0xFFFF;   // formats 2-4
  uint16_t contentsEntryRecords = 0;  // A
  uint16_t contentsNameRecords = 0;   // B
  uint32_t titleId = 0;           // formats 2-4
  uint16_t introImageRecord = 0;  // format 4
  uint16_t introTextRecord = 0;   // format 4
  std::string coverCaption;       // format 4, at most 15 bytes
};

// The format word (0x0100, 0x0002, ..., 0x0005) and record length (10, 24,
// 38, 72, 208) of a format. Throws MakerError for a format outside 0-4.
uint16_t FormatWord(int format);
size_t HeaderRecordBytes(int format);

// Throws MakerError for a format outside 0-4 or a cover caption that does
// not fit its field.
Bytes WriteHeaderRecord(const HeaderFields& fields);

}  // namespace quorvel::maker
