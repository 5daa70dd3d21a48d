/*
 * Stores the chapters' names folded, sorted and joined in one string, with parallel arrays telling
 * where each name ends and which target it came from. AddChapter appends one sorted range per
 * chapter and records its bounds in first_. Find binary searches that range and maps the hit back
 * to the target's position.
 */
#include "export/target_names.h"

#include <algorithm>
#include <numeric>

#include "export/export_error.h"

namespace quorvel::exporter {
namespace {

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

void TargetNames::AddChapter(const std::vector<CTargetRec>& targets) {
  // The leading 0 gives first_ one value more than there are chapters: after chapters of 3 and 2
  // targets it holds 0, 3, 5, so chapter 1 spans 3 up to 5.
  if (first_.empty()) first_.push_back(0);
  std::vector<std::string> names;
  names.reserve(targets.size());
  for (const CTargetRec& t : targets) names.push_back(Folded(t.name));
  std::vector<uint32_t> order(targets.size());
  std::iota(order.begin(), order.end(), 0u);
  // By name, then position: the first of equal names comes first.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
  for (uint32_t i : order) {
    // end_ keeps 32-bit offsets into the pool, so the pool must not outgrow them.
    if (pool_.size() + names[i].size() > UINT32_MAX) throw ExportError("the title has too many link targets");
    pool_ += names[i];
    end_.push_back(static_cast<uint32_t>(pool_.size()));
    position_.push_back(i);
  }
  first_.push_back(static_cast<uint32_t>(end_.size()));
}

void TargetNames::Trim() {
  pool_.shrink_to_fit();
  end_.shrink_to_fit();
  position_.shrink_to_fit();
  first_.shrink_to_fit();
}

std::string_view TargetNames::Name(size_t sorted) const {
  const uint32_t start = sorted == 0 ? 0 : end_[sorted - 1];
  return std::string_view(pool_).substr(start, end_[sorted] - start);
}

std::optional<size_t> TargetNames::Find(size_t chapter, std::string_view name) const {
  if (name.empty() || chapter + 1 >= first_.size()) return std::nullopt;
  const std::string folded = Folded(name);
  size_t low = first_[chapter], high = first_[chapter + 1];
  while (low < high) {  // the first sorted name not less than folded
    const size_t mid = low + (high - low) / 2;
    if (Name(mid) < folded) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // low is the leftmost equal name, which the sort made the earliest such target in the chapter.
  if (low == first_[chapter + 1] || Name(low) != folded) return std::nullopt;
  return position_[low];
}

}  // namespace quorvel::exporter
