/*
 * Converts a window placement to and from five comma-separated numbers and fits it to a screen.
 * Parsing is strict: one bad character, number or field count rejects the whole text, so the
 * caller gets a complete placement or none.
 */
#include "library/window_placement.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace quorvel {
namespace {

// A side of a window the store accepts: screens are far smaller.
constexpr int kLargestCoordinate = 1 << 20;

}  // namespace

std::u16string FormatWindowPlacement(const WindowPlacement& p) {
  const std::string text = std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.width) +
                           "," + std::to_string(p.height) + "," + (p.maximized ? "1" : "0");
  // Digits, commas and minus signs are ASCII, so widening char by char is enough.
  return std::u16string(text.begin(), text.end());
}

std::optional<WindowPlacement> ParseWindowPlacement(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) {
    // Must come before the narrowing cast, which would turn U+0131 into 0x31, the digit 1.
    if (c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  std::vector<int> numbers;
  const char* at = narrow.data();
  const char* const end = narrow.data() + narrow.size();
  while (true) {
    int value = 0;
    // Accepts a leading minus but no blanks or plus sign. An empty field fails here, so empty
    // text, "1,,2" and a trailing comma are all refused.
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || value < -kLargestCoordinate || value > kLargestCoordinate) return std::nullopt;
    numbers.push_back(value);
    at = next;
    if (at == end) break;
    if (*at != ',') return std::nullopt;
    ++at;
  }
  if (numbers.size() != 5 || numbers[2] < 1 || numbers[3] < 1 || (numbers[4] != 0 && numbers[4] != 1)) {
    return std::nullopt;
  }
  return WindowPlacement{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4] == 1};
}

WindowPlacement ClampWindowPlacement(WindowPlacement p, const platform::Rect& screen) {
  if (screen.Width() <= 0 || screen.Height() <= 0) return p;
  // Size is reduced before position, because std::clamp needs its lower bound not to exceed the
  // upper. On a screen from 0 to 800, left 300 and width 1000 become left 0 and width 800.
  p.width = std::min(p.width, screen.Width());
  p.height = std::min(p.height, screen.Height());
  p.left = std::clamp(p.left, screen.left, screen.right - p.width);
  p.top = std::clamp(p.top, screen.top, screen.bottom - p.height);
  return p;
}

}  // namespace quorvel
