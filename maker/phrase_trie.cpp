#include "maker/phrase_trie.h"

#include <algorithm>

namespace quorvel::maker {

PhraseTrie::PhraseTrie() {
  std::fill(std::begin(root_), std::end(root_), kNone);
  keys_.assign(1024, kEmptyKey);
  values_.assign(1024, kNone);
  mask_ = 1023;
  offsets_.push_back(0);
  lengths_.push_back(0);
}

void PhraseTrie::Insert(uint64_t key, int32_t value) {
  size_t slot = Hash(key) & mask_;
  while (keys_[slot] != kEmptyKey) slot = (slot + 1) & mask_;
  keys_[slot] = key;
  values_[slot] = value;
  ++used_;
}

void PhraseTrie::Grow() {
  std::vector<uint64_t> keys(keys_.size() * 2, kEmptyKey);
  std::vector<int32_t> values(values_.size() * 2, kNone);
  keys.swap(keys_);
  values.swap(values_);
  mask_ = keys_.size() - 1;
  used_ = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != kEmptyKey) Insert(keys[i], values[i]);
  }
}

int32_t PhraseTrie::Add(std::string_view dictionary, size_t offset, size_t length) {
  int32_t node = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(dictionary[offset + i]);
    int32_t next = Child(node, b);
    if (next == kNone) {
      next = static_cast<int32_t>(offsets_.size());
      offsets_.push_back(static_cast<uint16_t>(offset));
      lengths_.push_back(static_cast<uint8_t>(i + 1));
      if (node == 0) {
        root_[b] = next;
      } else {
        if ((used_ + 1) * 2 > keys_.size()) Grow();
        Insert(Key(node, b), next);
      }
    }
    node = next;
  }
  return node;
}

}  // namespace quorvel::maker
