// The order in which a handle walks a database's records, kept in memory:
// entries (sort key, identifier) in ascending order. A database without a
// sort order, or a walk in creation order, uses empty keys, which leaves
// the identifiers in ascending (creation) order. Shared by the stores.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/object_store.h"

namespace quorvel::platform {

class RecordOrder {
 public:
  using Entry = std::pair<std::string, CEOID>;

  void Insert(std::string key, CEOID oid) { set_.emplace(std::move(key), oid); }
  void Erase(const std::string& key, CEOID oid) { set_.erase(Entry(key, oid)); }
  void Clear() { set_.clear(); }
  size_t size() const { return set_.size(); }

  // Forward: the entry skip places after the first one above from (after
  // the first entry when from is null). Backward: the (skip + 1)-th entry
  // below from. Null when there is none; valid until the next change.
  const Entry* Step(const Entry* from, bool forward, uint32_t skip) const;

  // The first entry with low <= key < high, or null.
  const Entry* FirstInRange(const std::string& low, std::string_view high) const;

  // The number of entries before at.
  uint32_t Rank(const Entry& at) const;

 private:
  std::set<Entry> set_;
};

}  // namespace quorvel::platform
