// The codes of a chapter's content stream that the content parser acts on.
//
// Every other byte below 0x20 is a display code the parser copies as it
// is. The phrase decoder marks the phrases that hold these codes
// (titles/phrase_decoder.h), so that the parser sees them one by one and
// takes the rest as plain text.
#pragma once

#include <cstdint>

namespace quorvel::content_code {

inline constexpr uint8_t kCaption = 0x01;
inline constexpr uint8_t kParagraphEnd = 0x02;  // the chapter's first one is dropped
inline constexpr uint8_t kEnd = 0x03;
inline constexpr uint8_t kCapitaliseNext = 0x05;
inline constexpr uint8_t kCapitalsOn = 0x06;
inline constexpr uint8_t kParamCode = 0x0E;  // copied with its parameter byte
inline constexpr uint8_t kLink = 0x10;
inline constexpr uint8_t kTarget = 0x11;
inline constexpr uint8_t kNumber = 0x18;
inline constexpr uint8_t kColourCode = 0x1F;  // copied with its parameter byte

// Bit b set: byte b is a code the parser acts on (0x02 included).
inline constexpr uint32_t kActedOn = 1u << kCaption | 1u << kParagraphEnd | 1u << kEnd | 1u << kCapitaliseNext |
                                     1u << kCapitalsOn | 1u << kParamCode | 1u << kLink | 1u << kTarget |
                                     1u << kNumber | 1u << kColourCode;

inline constexpr bool IsActedOn(uint8_t b) { return b < 0x20 && (kActedOn >> b & 1) != 0; }

}  // namespace quorvel::content_code
