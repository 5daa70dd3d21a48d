#include "view/reader/reader_view_hits.h"

#include <algorithm>
#include <vector>

#include "platform/code_page.h"

namespace quorvel::reader {
namespace {

constexpr uint8_t kHitCodesBefore[] = {0x1A, 0x1E};
constexpr uint8_t kHitCodeAfter = 0x19;
constexpr size_t kHitCodes = 3;

char16_t ToLower(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

uint8_t FoldTextByte(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b - 'A' + 'a') : b; }

// Where an offset into the unmarked text lands in the marked one, given the
// occurrences [start, start + length) in order.
class OffsetShift {
 public:
  OffsetShift(const std::vector<size_t>& starts, size_t length) : starts_(starts), length_(length) {}
  size_t operator()(size_t p) const {
    // Occurrences starting at or before p; the last of them may hold p.
    const size_t n = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), p) - starts_.begin());
    if (n == 0) return p;
    const bool inside = p < starts_[n - 1] + length_;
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
    if (marked.size() + (length - i) + kHitCodes <= CChapterContent::kMaxTextLength && matchesAt(i)) {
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
    const size_t end = shift(size_t{link.textOffset} + link.length);
    link.textOffset = static_cast<uint32_t>(start);
    link.length = static_cast<uint8_t>(std::min<size_t>(end - start, 255));
  }
  for (CTargetRec& target : chapter.targets) target.textOffset = static_cast<uint32_t>(shift(target.textOffset));
  for (uint16_t& marker : chapter.markerOffsets) marker = static_cast<uint16_t>(shift(marker));

  chapter.FreeText();
  chapter.AppendText(reinterpret_cast<const uint8_t*>(marked.data()), marked.size());
  return starts.size();
}

}  // namespace quorvel::reader
