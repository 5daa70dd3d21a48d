// The device's 8-bit code page (Windows-1252) and UTF-8 conversions.
//
// Text in title files is 8-bit; databases, the registry and the user
// interface hold 16-bit text (std::u16string). Host-facing text (paths,
// JSON, the terminal) is UTF-8. All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Converts up to maxLen bytes of Windows-1252 text to 16-bit text, stopping
// at the first zero byte. The five bytes the code page leaves undefined map
// to the control characters of the same value, as the device does.
std::u16string AnsiToWide(const uint8_t* bytes, size_t maxLen);
std::u16string AnsiToWide(std::string_view bytes);

// The code page byte for one 16-bit character, or '?' when it has none.
uint8_t WideCharToAnsi(char16_t c);
// Converts 16-bit text to Windows-1252, '?' for characters it lacks.
std::string WideToAnsi(std::u16string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Bytes as characters U+0000..U+00FF, written as UTF-8: how link and target
// fields (one character per byte) appear in JSON.
std::string BytesToUtf8(std::string_view bytes);

}  // namespace quorvel::platform
