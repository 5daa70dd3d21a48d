/*
 * Finds the first entry whose name starts with a text, ignoring case. Names are fetched one at a
 * time through a callback, by a scan or by a binary search depending on the list's order. An
 * unreadable name or a stop request ends either search with no result.
 */
#include "navigator/index_prefix_search.h"

#include "platform/case_fold.h"

namespace quorvel {
namespace {

bool StartsWithFolded(std::u16string_view name, std::u16string_view foldedText) {
  if (name.size() < foldedText.size()) return false;
  for (size_t k = 0; k < foldedText.size(); ++k) {
    if (platform::FoldCase(name[k]) != foldedText[k]) return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> FindIndexPrefix(int64_t count, std::u16string_view text, bool sortedWithCase,
                                       const std::function<std::optional<std::u16string>(int64_t)>& readName,
                                       const std::function<bool()>& stopRequested) {
  if (text.empty() || count <= 0) return std::nullopt;
  const std::u16string folded = platform::FoldCase(text);
  // Sorting with case may put "Zebra" before "apple", an order that folded comparison cannot
  // bisect, so these lists are read from the start.
  if (sortedWithCase) {
    for (int64_t i = 0; i < count; ++i) {
      const std::optional<std::u16string> name = readName(i);
      if (!name || stopRequested()) return std::nullopt;
      if (StartsWithFolded(*name, folded)) return i;
    }
    return std::nullopt;
  }
  // The first entry not less than the text.
  int64_t lo = 0;
  int64_t hi = count - 1;
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    const std::optional<std::u16string> name = readName(mid);
    if (!name || stopRequested()) return std::nullopt;
    if (platform::CompareFolded(*name, text) < 0) {
      lo = mid + 1;
    } else {
      // An equal or greater name may still have a match before it. For "ba" in apple, bark, bat,
      // cat, the search ends with lo at 1, bark.
      hi = mid - 1;
    }
  }
  if (lo >= count) return std::nullopt;
  const std::optional<std::u16string> name = readName(lo);
  if (!name || !StartsWithFolded(*name, folded)) return std::nullopt;
  return lo;
}

}  // namespace quorvel
