// The class library's archive string encoding, as it travels in files and
// on the short-range link.
//
// A length prefix, then the characters, no terminator. The prefix: a length
// below 255 as one byte; up to 65,533 as the byte 0xFF and the 16-bit
// length; longer as 0xFF, the 16-bit value 0xFFFF and the 32-bit length
// (all little-endian). The wide form starts with 0xFF and the 16-bit value
// 0xFFFE, then a prefix of the same form counting UTF-16 code units, then
// the code units little-endian. The 8-bit form holds device code page
// (Windows-1252) text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// The wide form of text.
std::vector<uint8_t> WideArchiveString(std::u16string_view text);

// A string announced longer than the reader accepts; nothing was read past
// its length prefix.
class ArchiveStringTooLong : public std::runtime_error {
 public:
  explicit ArchiveStringTooLong(uint64_t length)
      : std::runtime_error("string of " + std::to_string(length) + " characters is too long"), length_(length) {}
  uint64_t Length() const { return length_; }

 private:
  uint64_t length_;
};

// Fills exactly n bytes or throws (the stream's own error).
using ReadExactly = std::function<void(uint8_t* buf, size_t n)>;

// Reads a string of either form through read, 8-bit text converted to
// 16-bit. Throws ArchiveStringTooLong for more than maxChars characters
// (before reading or allocating them), and whatever read throws.
std::u16string ReadArchiveString(const ReadExactly& read, size_t maxChars);

}  // namespace quorvel::platform
