/*
 * Stores keys end to end in one buffer and finds them through a hash table with linear probing.
 * The slots hold only ids, so growing the table rehashes the keys but changes no id.
 */
#include "import/key_table.h"

#include <functional>
#include <limits>

#include "import/import_error.h"

namespace quorvel::importer {

// A key starts where the one before it ends: with "a#1" and "b" ends_ is {3, 4}, so id 1 is one
// byte at offset 3. The view points into bytes_, so a later Intern may invalidate it.
std::string_view KeyTable::operator[](uint32_t id) const {
  const uint32_t begin = id == 0 ? 0 : ends_[id - 1];
  return std::string_view(bytes_).substr(begin, ends_[id] - begin);
}

size_t KeyTable::Slot(std::string_view key) const {
  // The mask needs a power-of-two slot count, kept by starting at 64 and doubling. The probe stops
  // because some slot is always empty.
  const size_t mask = slots_.size() - 1;
  for (size_t at = std::hash<std::string_view>()(key) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0 || (*this)[slots_[at] - 1] == key) return at;
  }
}

void KeyTable::Grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  for (uint32_t id = 0; id < ends_.size(); ++id) slots_[Slot((*this)[id])] = id + 1;
}

std::optional<uint32_t> KeyTable::Find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const uint32_t slot = slots_[Slot(key)];
  if (slot == 0) return std::nullopt;
  return slot - 1;
}

uint32_t KeyTable::Intern(std::string_view key) {
  // Grows before probing, since Slot needs a table and its result would not survive a rehash. The
  // 33rd key makes 66 > 64, so 64 slots become 128.
  if ((ends_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t at = Slot(key);
  if (slots_[at] != 0) return slots_[at] - 1;
  if (bytes_.size() + key.size() > std::numeric_limits<uint32_t>::max()) {
    throw ImportError("the book's links and targets are too many to import");
  }
  bytes_.append(key);
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
  linked_.push_back(false);
  const uint32_t id = static_cast<uint32_t>(ends_.size() - 1);
  slots_[at] = id + 1;
  return id;
}

}  // namespace quorvel::importer
