/*
 * Splits chapter bytes into items, one per call, for callers that walk the text by adding each
 * item's length. Bytes from 0x20 up are single characters; lower ones are tried as style codes
 * first and then by their own case. Given pos < end, an item has a length of at least 1 and stays
 * within end, so a walk moves forward and stops.
 */
#include "view/render/chapter_items.h"

#include <cstring>

#include "view/render/style.h"

namespace quorvel::render {
namespace {

constexpr size_t kColourDigits = 6;

// A hex digit's value; a byte that is none counts as 0.
uint8_t HexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return static_cast<uint8_t>(b - '0');
  if (b >= 'a' && b <= 'f') return static_cast<uint8_t>(b - 'a' + 10);
  if (b >= 'A' && b <= 'F') return static_cast<uint8_t>(b - 'A' + 10);
  return 0;
}

// The digits '3' and 'F' give 3 << 4 | 15 = 0x3F.
uint8_t HexByte(const uint8_t* p) { return static_cast<uint8_t>(HexValue(p[0]) << 4 | HexValue(p[1])); }

ChapterItem Make(ItemKind kind, size_t length, uint8_t value = 0) {
  ChapterItem item;
  item.kind = kind;
  item.length = static_cast<uint32_t>(length);
  item.value = value;
  return item;
}

// The rest of the text from pos, when a code needs more than is left.
ChapterItem CutShort(size_t pos, size_t end) { return Make(ItemKind::kSkip, end - pos); }

}  // namespace

size_t TextEndOf(const uint8_t* text, size_t length) {
  const void* zero = std::memchr(text, 0, length);
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text) : length;
}

ChapterItem ReadItem(const uint8_t* text, size_t pos, size_t end) {
  const uint8_t b = text[pos];
  const size_t left = end - pos;  // bytes from pos on, this one included
  if (b >= 0x20) return Make(b == 0x95 ? ItemKind::kBullet : ItemKind::kChar, 1);
  const int styleValue = StyleCodeValue(b);
  if (styleValue >= 0) {
    // Style codes share one lookup; those up to 0x15 are the alignment ones, and the rest change
    // the style.
    return Make(b <= 0x15 ? ItemKind::kAlign : ItemKind::kStyle, 1, static_cast<uint8_t>(styleValue));
  }
  switch (b) {
    case 0x02:
    case 0x0D:
    case 0x17:
      return Make(ItemKind::kParagraphEnd, 1);
    case 0x07:
      return Make(ItemKind::kMarker, 1);
    case 0x12: {
      // The kind byte stays out of the length, so a walker has to step over it itself when
      // kindByte is set; otherwise the next call reads it as a character. Without one the rule
      // takes the first kind.
      ChapterItem item = Make(ItemKind::kRule, 1, kRuleKindFirst);
      if (left > 1 && text[pos + 1] >= kRuleKindFirst && text[pos + 1] <= kRuleKindLast) {
        item.value = text[pos + 1];
        item.kindByte = true;
      }
      return item;
    }
    case 0x0E:
      if (left < 2) return CutShort(pos, end);
      return Make(ItemKind::kIndent, 2, text[pos + 1]);
    case 0x18:
      if (left < 2) return CutShort(pos, end);
      return Make(ItemKind::kNumber, 2, text[pos + 1]);
    case 0x1C:
      if (left < 3) return CutShort(pos, end);
      return Make(ItemKind::kSkip, 3);
    case 0x1F: {
      if (left < 2) return CutShort(pos, end);
      const uint8_t what = text[pos + 1];
      if (what == 0x04) return Make(ItemKind::kDefaultColour, 2);
      if (what != 0x02) return Make(ItemKind::kSkip, 2);
      // A colour takes 8 bytes: the code, 0x02 and six digits.
      if (left < 2 + kColourDigits) return CutShort(pos, end);
      ChapterItem item = Make(ItemKind::kColour, 2 + kColourDigits);
      const uint8_t* digits = text + pos + 2;
      item.colour = platform::MakeColour(HexByte(digits), HexByte(digits + 2), HexByte(digits + 4));
      return item;
    }
    case kAnchorCode: {
      const void* close = left > 1 ? std::memchr(text + pos + 1, kAnchorCode, left - 1) : nullptr;
      if (!close) return Make(ItemKind::kSkip, 1);
      // Both anchor bytes are counted: 0x16, four digits and 0x16 make 6, the shortest length
      // taken as an anchor.
      const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(close) - (text + pos)) + 1;
      // Opening byte, three digits, kind digit, ..., closing byte.
      if (length < 2 + kAnchorDigits + 1) return Make(ItemKind::kSkip, length);
      return Make(ItemKind::kAnchor, length);
    }
    default:
      return Make(ItemKind::kSkip, 1);
  }
}

}  // namespace quorvel::render
