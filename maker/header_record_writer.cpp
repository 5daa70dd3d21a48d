/*
 * Builds record 0 as a zero-filled block of the format's fixed length and writes fields at fixed
 * offsets, as the format's features allow. Fields a format lacks are ignored without an error.
 */
#include "maker/header_record_writer.h"

#include <algorithm>

#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

constexpr size_t kCoverCaptionOffset = 92;
constexpr size_t kCoverCaptionField = 16;

void CheckFormat(int format) {
  if (format < 0 || format > 4) throw MakerError("format " + std::to_string(format) + " is not 0-4");
}

}  // namespace

uint16_t FormatWord(int format) {
  CheckFormat(format);
  return format == 0 ? 0x0100 : static_cast<uint16_t>(format + 1);
}

size_t HeaderRecordBytes(int format) {
  CheckFormat(format);
  // Indexed by format, so CheckFormat must run first.
  static constexpr size_t kLengths[5] = {10, 24, 38, 72, 208};
  return kLengths[format];
}

Bytes WriteHeaderRecord(const HeaderFields& f) {
  Bytes out(HeaderRecordBytes(f.format), 0);
  Put16(out, 0, FormatWord(f.format));
  const TitleFeatures features = TitleFeatures::Of(f.format);
  if (features.contentsRecords) {
    Put16(out, 24, f.flags);
    Put16(out, 28, f.listRecord);
    Put16(out, 30, f.contentsEntryRecords);
    Put16(out, 32, f.contentsNameRecords);
    Put32(out, 34, f.titleId);
  }
  if (features.intro) {
    Put16(out, 72, f.introImageRecord);
    Put16(out, 74, f.introTextRecord);
    // The field is 16 bytes at offset 92, and a 15-byte caption ends at 106, leaving the zero fill
    // at 107 as its terminator. A zero byte inside would end the caption early.
    if (f.coverCaption.size() >= kCoverCaptionField ||
        f.coverCaption.find('\0') != std::string::npos) {
      throw MakerError("cover caption \"" + f.coverCaption + "\" must be at most 15 bytes, without zero bytes");
    }
    std::copy(f.coverCaption.begin(), f.coverCaption.end(), out.begin() + kCoverCaptionOffset);
  }
  return out;
}

}  // namespace quorvel::maker
