/*
 * Answers steps, ranges and ranks by searching the sorted set, then moving entry by entry where
 * needed.
 */
#include "platform/object_store_order.h"

#include <iterator>

namespace quorvel::platform {

const RecordOrder::Entry* RecordOrder::Step(const Entry* from, bool forward, uint32_t skip) const {
  if (forward) {
    auto it = from ? set_.upper_bound(*from) : set_.begin();
    for (uint32_t i = 0; i < skip && it != set_.end(); ++i) ++it;
    return it == set_.end() ? nullptr : &*it;
  }
  if (from == nullptr) return nullptr;
  auto it = set_.lower_bound(*from);
  // Counts in 64 bits, since a 32-bit i could never exceed a skip of 0xFFFFFFFF.
  for (uint64_t i = 0; i <= skip; ++i) {
    if (it == set_.begin()) return nullptr;
    --it;
  }
  return &*it;
}

const RecordOrder::Entry* RecordOrder::FirstInRange(const std::string& low, std::string_view high) const {
  // Identifier 0 sorts before real ones, so the first entry with key low is included.
  auto it = set_.lower_bound(Entry(low, 0));
  if (it == set_.end() || !(std::string_view(it->first) < high)) return nullptr;
  return &*it;
}

uint32_t RecordOrder::Rank(const Entry& at) const {
  return static_cast<uint32_t>(std::distance(set_.begin(), set_.lower_bound(at)));
}

}  // namespace quorvel::platform
