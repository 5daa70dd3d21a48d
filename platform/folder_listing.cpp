#include "platform/folder_listing.h"

#include <algorithm>

#include "platform/device_path_match.h"

namespace quorvel::platform {
namespace {

// The first four 16-bit units of text, the first in the highest bits and
// missing ones as 0: two texts whose numbers differ order as those
// numbers; equal numbers say nothing more.
uint64_t PackedPrefix(std::u16string_view text) {
  uint64_t packed = 0;
  for (size_t i = 0; i < 4; ++i) packed = (packed << 16) | (i < text.size() ? text[i] : 0);
  return packed;
}

}  // namespace

FolderListing::FolderListing(std::string_view pattern) : pattern_(FoldName(pattern)) {}

std::optional<std::u16string> FolderListing::Match(std::string_view name) const {
  std::u16string folded = FoldName(name);
  if (!MatchesFoldedPattern(folded, pattern_)) return std::nullopt;
  return folded;
}

void FolderListing::Add(std::u16string folded, FindData entry) {
  keys_.push_back(std::move(folded));
  entries_.push_back(std::move(entry));
}

std::vector<FindData> FolderListing::TakeSorted() {
  // Positions are sorted, each beside its name's first folded units packed
  // into one number, so most comparisons read no name; then each entry
  // moves once into its place.
  struct Ranked {
    uint64_t prefix;
    uint32_t index;
  };
  std::vector<Ranked> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = {PackedPrefix(keys_[i]), i};
  std::sort(order.begin(), order.end(), [&](const Ranked& a, const Ranked& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int byKey = keys_[a.index].compare(keys_[b.index]);
    return byKey != 0 ? byKey < 0 : entries_[a.index].name < entries_[b.index].name;
  });
  std::vector<FindData> sorted;
  sorted.reserve(entries_.size());
  for (const Ranked& r : order) sorted.push_back(std::move(entries_[r.index]));
  keys_.clear();
  entries_.clear();
  return sorted;
}

}  // namespace quorvel::platform
