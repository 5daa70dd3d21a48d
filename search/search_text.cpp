/*
 * Walks the display bytes once to build UTF-8 for the index, together with a sparse list of points
 * that leads from a text offset back to a display position. Characters are copied, paragraph ends
 * become line breaks and other codes are stepped over; a point is stored only where the two
 * positions stop running in step. EncodePoints and DecodePoints turn that list into bytes and
 * back, and DisplayPositionOf looks an offset up in it.
 */
#include "search/search_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/code_page.h"

namespace quorvel {
namespace {

// Each byte 0x20-0xFF as UTF-8 through the code page.
const std::array<std::string, 256>& Utf8OfByte() {
  // Filled on first use and kept for later calls; entries below 0x20 stay empty, and
  // MakeSearchText never reads them.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0x20; b < 256; ++b) {
      const char c = static_cast<char>(b);
      t[b] = platform::Utf16ToUtf8(platform::AnsiToWide(std::string_view(&c, 1)));
    }
    return t;
  }();
  return table;
}

constexpr uint8_t kAnchor = 0x16;
constexpr size_t kColourDigits = 6;

// Bytes of the code at pos (text[pos] < 0x20), its operands included; a
// code cut short by the end reaches to the end.
size_t CodeLength(std::string_view s, size_t pos) {
  const size_t left = s.size() - pos;
  const uint8_t b = static_cast<uint8_t>(s[pos]);
  switch (b) {
    case 0x12:  // a rule, and its kind byte when one follows
      return left > 1 && static_cast<uint8_t>(s[pos + 1]) >= 0xDD && static_cast<uint8_t>(s[pos + 1]) <= 0xE2 ? 2 : 1;
    case 0x0E:
    case 0x18:
      return std::min<size_t>(2, left);
    case 0x1C:
      return std::min<size_t>(3, left);
    case 0x1F:
      if (left < 2) return left;
      // The byte after 0x1F decides the length: 0x02 brings six more, eight in all, and is not
      // taken for a paragraph end here.
      if (s[pos + 1] != 0x02) return 2;
      return std::min(2 + kColourDigits, left);
    case kAnchor: {
      // An anchor runs to the next 0x16, both marks included; with no closing mark only the one
      // byte is skipped and what follows is read as usual.
      const size_t close = s.find(static_cast<char>(kAnchor), pos + 1);
      return close == std::string_view::npos ? 1 : close - pos + 1;
    }
    default:
      return 1;
  }
}

bool IsParagraphEnd(uint8_t b) { return b == 0x02 || b == 0x0D || b == 0x17; }

}  // namespace

SearchText MakeSearchText(std::string_view display) {
  const auto& utf8 = Utf8OfByte();
  SearchText out;
  out.text.reserve(display.size() + display.size() / 16);
  out.points.push_back({0, 0});
  // Whether the next character's display position is what the last point
  // predicts; if not, a point is added before it is written.
  auto place = [&](size_t pos) {
    const SearchTextPoint& last = out.points.back();
    const uint32_t offset = static_cast<uint32_t>(out.text.size());
    // After "ab" and a two-byte code, "c" stands at display position 4 but text offset 2, so the
    // point {2, 4} is added.
    if (last.displayPosition + (offset - last.textOffset) == pos) return;
    if (last.textOffset == offset) {
      // Codes at the very start leave the offset at 0, so the first point is moved instead of a
      // second one getting the same offset.
      out.points.back().displayPosition = static_cast<uint32_t>(pos);
    } else {
      out.points.push_back({offset, static_cast<uint32_t>(pos)});
    }
  };
  size_t pos = 0;
  while (pos < display.size()) {
    const uint8_t b = static_cast<uint8_t>(display[pos]);
    if (b >= 0x20) {
      // A run of plain ASCII goes in one piece.
      size_t end = pos;
      while (end < display.size() && static_cast<uint8_t>(display[end]) >= 0x20 &&
             static_cast<uint8_t>(display[end]) < 0x80) {
        ++end;
      }
      if (end > pos) {
        place(pos);
        out.text.append(display.data() + pos, end - pos);
        pos = end;
        continue;
      }
      // Where a byte becomes two in UTF-8, the text runs ahead, and the next call of place adds a
      // point to correct it.
      place(pos);
      out.text += utf8[b];
      ++pos;
      continue;
    }
    if (IsParagraphEnd(b)) {
      place(pos);
      out.text += '\n';
      ++pos;
      continue;
    }
    pos += CodeLength(display, pos);
  }
  return out;
}

uint32_t DisplayPositionOf(const std::vector<SearchTextPoint>& points, uint32_t offset) {
  // Finds the first point beyond offset; the one before it applies. With {0, 0} and {2, 4}, offset
  // 3 gives 4 + (3 - 2) = 5.
  auto it = std::upper_bound(points.begin(), points.end(), offset,
                             [](uint32_t o, const SearchTextPoint& p) { return o < p.textOffset; });
  if (it == points.begin()) return offset;
  --it;
  return it->displayPosition + (offset - it->textOffset);
}

std::string EncodePoints(const std::vector<SearchTextPoint>& points) {
  std::string blob(points.size() * 8, '\0');
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t v[2] = {points[i].textOffset, points[i].displayPosition};
    for (int j = 0; j < 2; ++j) {
      // Low byte first whatever the machine's own order, eight bytes a point; DecodePoints relies
      // on the same layout.
      for (int k = 0; k < 4; ++k) blob[i * 8 + j * 4 + k] = static_cast<char>(v[j] >> (8 * k) & 0xFF);
    }
  }
  return blob;
}

std::vector<SearchTextPoint> DecodePoints(std::string_view blob) {
  std::vector<SearchTextPoint> points;
  if (blob.size() % 8 != 0) return points;
  points.resize(blob.size() / 8);
  for (size_t i = 0; i < points.size(); ++i) {
    uint32_t v[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
      // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
      // higher bits.
      for (int k = 0; k < 4; ++k) v[j] |= static_cast<uint32_t>(static_cast<uint8_t>(blob[i * 8 + j * 4 + k])) << (8 * k);
    }
    points[i] = {v[0], v[1]};
  }
  return points;
}

}  // namespace quorvel
