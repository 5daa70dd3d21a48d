// Record 0 of a title: the header record and its five formats.
//
// The record starts with a 16-bit format word; the format index is 0 for
// the word 0x0100, otherwise the word's low byte minus 1 (mod 256). Formats
// 0 to 4 hold 10, 24, 38, 72 or 208 bytes of header; the rest of the
// 208-byte buffer stays zero, so fields beyond a format's length read as 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "titles/title_features.h"

namespace quorvel {

inline constexpr size_t kHeaderRecordSize = 208;
inline constexpr size_t kHeaderRecordStartSize = 10;  // read first, holds the format word
inline constexpr uint16_t kNoListRecord = 0xFFFF;
inline constexpr uint16_t kIndexFirstFlag = 0x0002;
inline constexpr size_t kCoverCaptionOffset = 92;  // format 4
inline constexpr size_t kCoverCaptionField = 16;

using HeaderRecordBytes = std::array<uint8_t, kHeaderRecordSize>;

// The format index of a format word (0-255; only 0-4 are titles).
int FormatIndexFromWord(uint16_t word);

// The header record length of a format (10, 24, 38, 72, 208), 0 for a
// format index the reader refuses.
size_t HeaderRecordLength(int format);

// The fields of the header record the reader uses, in host order. Fields a
// format does not have are 0 (list record 0xFFFF for formats 0 and 1).
struct TitleHeader {
  int format = 0;
  uint16_t formatWord = 0;
  uint16_t flags = 0;                    // formats 2-4, offset 24
  uint16_t listRecord = kNoListRecord;   // formats 2-4, offset 28
  uint16_t contentsEntryRecords = 0;     // A, offset 30
  uint16_t contentsNameRecords = 0;      // B, offset 32
  uint32_t titleId = 0;                  // offset 34
  uint16_t introImageRecord = 0;         // format 4, offset 72
  uint16_t introTextRecord = 0;          // format 4, offset 74
  std::string coverCaption;              // format 4, 8-bit text at offset 92, at most 16 bytes

  TitleFeatures Features() const { return TitleFeatures::Of(format); }
};

// Parses a zero-padded header record. format must be 0-4.
TitleHeader ParseHeaderRecord(const HeaderRecordBytes& bytes);

// F, the first chapter record: 4 for formats 0 and 1, 4 + A + B otherwise.
uint32_t FirstChapterRecord(const TitleHeader& header);

}  // namespace quorvel
