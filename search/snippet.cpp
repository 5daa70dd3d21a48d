/*
 * Cuts a window out of marked text and makes it readable. SnippetAround walks back from the first
 * hit for the start and gets the end from SnippetWindowEnd; ShowSnippet replaces the marks last,
 * because the cutting still searches for the raw ones.
 */
#include "search/snippet.h"

namespace quorvel {
namespace {

constexpr int kWordsBefore = 6;
constexpr int kWords = 20;

bool IsGap(char c) { return c == ' ' || c == '\n'; }

// The snippet with the hit marks as [ and ], lines joined.
std::string ShowSnippet(std::string s) {
  for (char& c : s) {
    if (c == kHitOpen) c = '[';
    else if (c == kHitClose) c = ']';
    else if (c == '\n') c = ' ';
  }
  return s;
}

}  // namespace

size_t SnippetWindowEnd(std::string_view text, size_t at) {
  size_t end = at;
  // Counting starts at 6 even if fewer words precede the hit, so the end depends only on the text
  // from at on.
  for (int words = kWordsBefore; end < text.size(); ++end) {
    if (IsGap(text[end]) && end > 0 && !IsGap(text[end - 1]) && ++words >= kWords) break;
  }
  return end;
}

std::string SnippetAround(std::string_view marked) {
  size_t at = marked.find(kHitOpen);
  if (at == std::string_view::npos) at = 0;
  size_t start = at;
  for (int words = 0; start > 0;) {
    // For a hit that begins a word, its own start counts as one, so the seventh start, six words
    // earlier, ends the walk.
    if (IsGap(marked[start - 1]) && !IsGap(marked[start]) && ++words > kWordsBefore) break;
    --start;
  }
  while (start < at && IsGap(marked[start])) ++start;
  size_t end = SnippetWindowEnd(marked, at);
  // A hit the window would cut ends with its close mark.
  const size_t lastOpen = marked.rfind(kHitOpen, end == 0 ? 0 : end - 1);
  if (lastOpen != std::string_view::npos && lastOpen >= start) {
    const size_t close = marked.find(kHitClose, lastOpen);
    if (close != std::string_view::npos && close >= end) end = close + 1;
  }
  std::string out = (start > 0 ? "..." : "") + std::string(marked.substr(start, end - start)) +
                    (end < marked.size() ? "..." : "");
  return ShowSnippet(std::move(out));
}

}  // namespace quorvel
