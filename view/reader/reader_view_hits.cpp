/*
 * Finds a search text in a chapter's 8-bit text and brackets each occurrence with codes.
 * SearchPattern folds the user's text once; the other two functions expect that folded pattern and
 * fold just the chapter's bytes as they compare. HoldsSearchText answers from the unchanged text,
 * so a chapter can be tested before it is marked. MarkSearchHits builds a longer text and moves
 * the offsets of links, targets and markers through OffsetShift. Both must keep the same matching
 * and the same length limit, or the test and the marking would disagree.
 */
#include "view/reader/reader_view_hits.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace quorvel::reader {
namespace {

constexpr uint8_t kHitCodesBefore[] = {0x1F, 0x01};
constexpr uint8_t kHitCodeAfter = 0x01;
constexpr size_t kHitCodes = kSearchHitCodes;

// 0xD7 is the multiplication sign, not a letter; adding 32 would turn it into 0xF7, the division
// sign.
char16_t ToLower(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

uint8_t FoldTextByte(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b - 'A' + 'a') : b; }

// Where an offset into the unmarked text lands in the marked one, given the
// occurrences [start, start + length) in order.
class OffsetShift {
 public:
  // Keeps a reference to starts, so the vector must outlive this object and stay in ascending
  // order for the binary search.
  OffsetShift(const std::vector<size_t>& starts, size_t length) : starts_(starts), length_(length) {}
  size_t operator()(size_t p) const {
    // Occurrences starting at or before p; the last of them may hold p.
    const size_t n = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), p) - starts_.begin());
    if (n == 0) return p;
    const bool inside = p < starts_[n - 1] + length_;
    // Each earlier occurrence adds three codes; the last adds two while p is inside it and three
    // once p is behind it. With one occurrence at 10 of length 4, 9 stays 9, 10 becomes 12, 13
    // becomes 15 and 14 becomes 17.
    return p + kHitCodes * (n - 1) + (inside ? 2 : kHitCodes);
  }

 private:
  const std::vector<size_t>& starts_;
  size_t length_;
};

}  // namespace

std::string SearchPattern(std::u16string_view searchText) {
  std::u16string lower(searchText.substr(0, kSearchPatternMaxChars));
  for (char16_t& c : lower) c = ToLower(c);
  return platform::WideToAnsi(lower);
}

bool HoldsSearchText(const CChapterContent& chapter, std::string_view pattern) {
  if (pattern.empty() || !chapter.HasText()) return false;
  const uint8_t* text = chapter.Text();
  const size_t length = chapter.TextLength();
  // MarkSearchHits marks a first occurrence only while the marked text
  // stays within the chapter's limit.
  if (length + kHitCodes > CChapterContent::kMaxTextLength || length < pattern.size()) return false;
  // Candidates are found by memchr for the pattern's rarest byte (by the
  // frequency of letters in English text) and, for a letter, its capital;
  // each is compared whole as MarkSearchHits compares.
  const size_t m = pattern.size();
  constexpr std::string_view kByFrequency = " etaoinshrdlcumwfgypbvkjxqz";
  // Bytes not in the list, such as digits, rank rarest of all.
  const auto rarity = [&](uint8_t b) {
    const size_t at = kByFrequency.find(static_cast<char>(b));
    return at == std::string_view::npos ? kByFrequency.size() : at;
  };
  // Index of the rarest pattern byte, the first one on a tie. For "the" the ranks are 2, 8 and 1,
  // so key is 1, the 'h'.
  size_t key = 0;
  for (size_t j = 1; j < m; ++j) {
    if (rarity(static_cast<uint8_t>(pattern[j])) > rarity(static_cast<uint8_t>(pattern[key]))) key = j;
  }
  const uint8_t small = static_cast<uint8_t>(pattern[key]);
  const uint8_t capital = small >= 'a' && small <= 'z' ? static_cast<uint8_t>(small - 'a' + 'A') : small;
  // The key byte of an occurrence lies in [text + key, last).
  const uint8_t* last = text + (length - m + key + 1);
  // Returns last when nothing is left, so last serves as the end mark for both cursors.
  const auto next = [last](const uint8_t* from, uint8_t b) {
    const void* found = from < last ? std::memchr(from, b, static_cast<size_t>(last - from)) : nullptr;
    return found != nullptr ? static_cast<const uint8_t*>(found) : last;
  };
  const uint8_t* lower = next(text + key, small);
  const uint8_t* upper = capital == small ? last : next(text + key, capital);
  // Takes the nearer candidate of the two cursors. Both start at text + key or later, so hit - key
  // cannot fall before the text.
  while (lower < last || upper < last) {
    const uint8_t* hit = std::min(lower, upper);
    const uint8_t* start = hit - key;
    size_t j = 0;
    while (j < m && FoldTextByte(start[j]) == static_cast<uint8_t>(pattern[j])) ++j;
    if (j == m) return true;
    // Only the cursor that gave this candidate moves on; the other keeps its pending find.
    if (hit == lower) lower = next(hit + 1, small);
    if (hit == upper) upper = next(hit + 1, capital);
  }
  return false;
}

size_t MarkSearchHits(LaidOutChapter& chapter, std::string_view pattern,
                      const std::function<void(uint32_t)>& onHit) {
  if (pattern.empty() || !chapter.HasText()) return 0;
  const uint8_t* text = chapter.Text();
  const size_t length = chapter.TextLength();
  auto matchesAt = [&](size_t i) {
    if (length - i < pattern.size()) return false;
    for (size_t j = 0; j < pattern.size(); ++j) {
      if (FoldTextByte(text[i + j]) != static_cast<uint8_t>(pattern[j])) return false;
    }
    return true;
  };
  std::vector<size_t> starts;
  std::string marked;
  size_t i = 0;
  while (i < length) {
    // The sum is the final length if this occurrence is the last one marked. Copying a byte leaves
    // it unchanged and a hit adds three, so once it is too large the rest is copied unmarked.
    if (marked.size() + (length - i) + kHitCodes <= CChapterContent::kMaxTextLength && matchesAt(i)) {
      // Reported before the codes go in: in "xcat" the hit on "cat" is at 1, while its 'c' ends up
      // at 3.
      if (onHit) onHit(static_cast<uint32_t>(marked.size()));
      starts.push_back(i);
      marked.append(reinterpret_cast<const char*>(kHitCodesBefore), sizeof kHitCodesBefore);
      marked.append(reinterpret_cast<const char*>(text + i), pattern.size());
      marked += static_cast<char>(kHitCodeAfter);
      i += pattern.size();
    } else {
      marked += static_cast<char>(text[i]);
      ++i;
    }
  }
  if (starts.empty()) return 0;

  const OffsetShift shift(starts, pattern.size());
  for (CLinkRec& link : chapter.links) {
    const size_t start = shift(link.textOffset);
    // Taken before textOffset is overwritten, since both ends must be shifted from the unmarked
    // text.
    const size_t end = shift(size_t{link.textOffset} + link.length);
    link.textOffset = static_cast<uint32_t>(start);
    // The length is stored in a byte: a 252-byte link around two hits grows to 258, which the cast
    // alone would wrap to 2.
    link.length = static_cast<uint8_t>(std::min<size_t>(end - start, 255));
  }
  for (CTargetRec& target : chapter.targets) target.textOffset = static_cast<uint32_t>(shift(target.textOffset));
  // OpenAnnotationAt looks a marker up by its exact offset, so these must move with their bytes.
  for (uint16_t& marker : chapter.markerOffsets) marker = static_cast<uint16_t>(shift(marker));

  chapter.FreeText();
  chapter.AppendText(reinterpret_cast<const uint8_t*>(marked.data()), marked.size());
  return starts.size();
}

}  // namespace quorvel::reader
