/*
 * Writes text as a wide archive string and reads either form back through a caller's read
 * function. Reading settles the prefix first, then checks the length against the limit, and only
 * then allocates and fetches the characters.
 */
#include "platform/archive_string.h"

#include "platform/code_page.h"

namespace quorvel::platform {
namespace {

// 254 gives FE, 255 gives FF FF 00, and 65,534 gives FF FF FF FE FF 00 00. That last value cannot
// use the 16-bit form, where it would read as the wide mark.
void PutLength(std::vector<uint8_t>& out, uint64_t n) {
  if (n < 0xFF) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    out.insert(out.end(), {0xFF, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
  } else {
    out.insert(out.end(), {0xFF, 0xFF, 0xFF});
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
}

}  // namespace

std::vector<uint8_t> WideArchiveString(std::u16string_view text) {
  std::vector<uint8_t> out = {0xFF, 0xFE, 0xFF};
  PutLength(out, text.size());
  for (const char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

std::u16string ReadArchiveString(const ReadExactly& read, size_t maxChars) {
  bool wide = false;
  uint64_t length = 0;
  // Runs at most twice, as only the first wide mark starts another round.
  for (;;) {
    uint8_t b[4];
    read(b, 1);
    if (b[0] < 0xFF) {
      length = b[0];
      break;
    }
    read(b, 2);
    const unsigned w = b[0] | (b[1] << 8);
    if (w == 0xFFFE && !wide) {
      wide = true;  // the prefix of the wide form's length follows
      continue;
    }
    if (w < 0xFFFE) {
      length = w;
      break;
    }
    if (w == 0xFFFE) throw ArchiveStringTooLong(~0ull);  // a second wide mark: no valid length
    read(b, 4);
    // The top byte is widened before shifting so that it cannot land in an int's sign bit.
    length = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint64_t>(b[3]) << 24);
    break;
  }
  if (length > maxChars) throw ArchiveStringTooLong(length);
  if (!wide) {
    std::string bytes(length, '\0');
    if (length != 0) read(reinterpret_cast<uint8_t*>(bytes.data()), length);
    std::u16string text;
    text.reserve(length);
    // Byte by byte: a zero byte is a character here, not the end.
    for (const char c : bytes) {
      const uint8_t byte = static_cast<uint8_t>(c);
      // AnsiToWide stops at zero and would yield no character to index.
      text += byte == 0 ? u'\0' : AnsiToWide(&byte, 1)[0];
    }
    return text;
  }
  std::vector<uint8_t> units(length * 2);
  if (length != 0) read(units.data(), units.size());
  std::u16string text(length, u'\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  return text;
}

}  // namespace quorvel::platform
