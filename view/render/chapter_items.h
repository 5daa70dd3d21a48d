// Reading the chapter text item by item: a character, or a control code
// with its operand bytes. Layout, painting and hit testing walk the text
// with this one reader, so they always agree on where each item begins and
// ends.
//
// Bad input is read safely: nothing at or after `end` is touched; a code
// whose operands are cut short by the end, and an anchor without its
// closing byte, never reach past it (see ReadItem).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics.h"

namespace quorvel::render {

enum class ItemKind : uint8_t {
  kChar,           // 0x20-0xFF except 0x95
  kBullet,         // 0x95
  kParagraphEnd,   // 0x02, 0x0D, 0x17
  kRule,           // 0x12; `value` the rule kind, `kindByte` whether one follows
  kMarker,         // 0x07, an annotation
  kIndent,         // 0x0E NN; `value` is NN
  kAlign,          // 0x13-0x15; `value` what it adds to the style byte
  kStyle,          // 0x19-0x1B, 0x1D, 0x1E; `value` what it adds
  kAnchor,         // 0x16, three digits, a kind digit, more bytes, 0x16
  kNumber,         // 0x18 N; `value` is N
  kColour,         // 0x1F 0x02 and six hex digits; `colour`
  kDefaultColour,  // 0x1F 0x04
  kSkip,           // no effect: 0x1C a b, 0x1F and another byte, other bytes below 0x20,
                   // and codes that are cut short or malformed
};

struct ChapterItem {
  ItemKind kind = ItemKind::kSkip;
  uint32_t length = 1;  // bytes of the item; the rule-kind byte after 0x12 is not counted
  uint8_t value = 0;
  bool kindByte = false;
  platform::Colour colour = 0;
};

constexpr uint8_t kRuleKindFirst = 0xDD;
constexpr uint8_t kRuleKindLast = 0xE2;
constexpr uint8_t kIndentEnd = 0x99;
constexpr uint8_t kAnchorCode = 0x16;
constexpr size_t kAnchorDigits = 3;  // the digits after the opening byte; then the kind digit

// The item at pos (pos < end) of text, which holds at least `end` bytes.
// A code whose operands run past end is a kSkip reaching to end; an anchor
// without a closing byte before end is a kSkip of its opening byte only
// (the rest reads as text); an anchor whose closing byte comes before its
// digits and kind digit is a kSkip of the whole anchor.
ChapterItem ReadItem(const uint8_t* text, size_t pos, size_t end);

// Where the text ends: the first zero byte, else length.
size_t TextEndOf(const uint8_t* text, size_t length);

// Characters after which a line may break.
constexpr bool IsBreakChar(uint8_t b) {
  return b == ' ' || b == '-' || b == '.' || b == '/' || b == ':' || b == ';' || b == '\\';
}

}  // namespace quorvel::render
