/*
 * Builds a byte trie in two phases. While phrases are added, the root's children sit in a
 * 256-entry table and deeper ones in a hash table keyed by node and byte, and each new node
 * appends one entry to the offset and length arrays, so its number is its index there. Freeze then
 * turns both tables into edge arrays grouped by node and frees the hash table, which is why
 * nothing can be added afterwards.
 */
#include "maker/phrase_trie.h"

#include <algorithm>

#include "maker/maker_error.h"

namespace quorvel::maker {

PhraseTrie::PhraseTrie() {
  std::fill(std::begin(root_), std::end(root_), kNone);
  // The table size stays a power of two, so that & mask_ wraps a slot number.
  keys_.assign(1024, kEmptyKey);
  values_.assign(1024, kNone);
  mask_ = 1023;
  offsets_.push_back(0);
  lengths_.push_back(0);
}

// The key must not be in the table yet, and a slot must be free, or the probe would not end; Add
// sees to both.
void PhraseTrie::Insert(uint32_t key, int32_t value) {
  size_t slot = Hash(key) & mask_;
  while (keys_[slot] != kEmptyKey) slot = (slot + 1) & mask_;
  keys_[slot] = key;
  values_[slot] = value;
  ++used_;
}

// A key's slot depends on mask_, so every entry is placed anew; used_ restarts at 0 because Insert
// counts them again.
void PhraseTrie::Grow() {
  std::vector<uint32_t> keys(keys_.size() * 2, kEmptyKey);
  std::vector<int32_t> values(values_.size() * 2, kNone);
  keys.swap(keys_);
  values.swap(values_);
  mask_ = keys_.size() - 1;
  used_ = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != kEmptyKey) Insert(keys[i], values[i]);
  }
}

int32_t PhraseTrie::FindChild(int32_t node, uint8_t b) const {
  if (node == 0) return root_[b];
  const uint32_t key = Key(node, b);
  for (size_t slot = Hash(key) & mask_;; slot = (slot + 1) & mask_) {
    if (keys_[slot] == key) return values_[slot];
    if (keys_[slot] == kEmptyKey) return kNone;
  }
}

int32_t PhraseTrie::Add(std::string_view dictionary, size_t offset, size_t length) {
  int32_t node = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(dictionary[offset + i]);
    int32_t next = FindChild(node, b);
    if (next == kNone) {
      if (offsets_.size() >= kMaxNodes) throw MakerError("the phrase trie holds at most 16777215 nodes");
      next = static_cast<int32_t>(offsets_.size());
      // A prefix starts where the whole phrase does, so only its length differs. The casts keep 16
      // bits of the offset and 8 of the length.
      offsets_.push_back(static_cast<uint16_t>(offset));
      lengths_.push_back(static_cast<uint8_t>(i + 1));
      if (node == 0) {
        root_[b] = next;
      } else {
        // At most half the slots fill, which keeps probes short and ends a failed search: with
        // 1024 slots, the 513th key doubles the table first.
        if ((used_ + 1) * 2 > keys_.size()) Grow();
        Insert(Key(node, b), next);
      }
    }
    node = next;
  }
  return node;
}

void PhraseTrie::Freeze() {
  const size_t nodes = offsets_.size();
  first_.assign(nodes + 1, 0);
  size_t rootChildren = 0;
  for (const int32_t child : root_) rootChildren += child != kNone ? 1 : 0;
  first_[1] = static_cast<uint32_t>(rootChildren);
  for (size_t i = 0; i < keys_.size(); ++i) {
    // Counts are kept one place ahead, so the running sum leaves each node's start in its own
    // place: 2 root children and 3 below node 1 give 0, 2, 5.
    if (keys_[i] != kEmptyKey) ++first_[(keys_[i] >> 8) + 1];
  }
  for (size_t n = 0; n < nodes; ++n) first_[n + 1] += first_[n];
  edgeBytes_.assign(used_ + rootChildren, 0);
  edgeNodes_.assign(used_ + rootChildren, kNone);
  // Write positions move as edges are placed, so they are a copy; first_ must keep the starts.
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  for (int b = 0; b < 256; ++b) {
    if (root_[b] == kNone) continue;
    edgeBytes_[next[0]] = static_cast<uint8_t>(b);
    edgeNodes_[next[0]++] = root_[b];
  }
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == kEmptyKey) continue;
    const uint32_t at = next[keys_[i] >> 8]++;
    edgeBytes_[at] = static_cast<uint8_t>(keys_[i] & 0xFF);
    edgeNodes_[at] = values_[i];
  }
  // Each node's children by byte (insertion sort: most nodes have one or
  // two; the root's are in order already).
  for (size_t n = 1; n < nodes; ++n) {
    for (uint32_t i = first_[n] + 1; i < first_[n + 1]; ++i) {
      const uint8_t b = edgeBytes_[i];
      const int32_t child = edgeNodes_[i];
      uint32_t j = i;
      for (; j > first_[n] && edgeBytes_[j - 1] > b; --j) {
        edgeBytes_[j] = edgeBytes_[j - 1];
        edgeNodes_[j] = edgeNodes_[j - 1];
      }
      edgeBytes_[j] = b;
      edgeNodes_[j] = child;
    }
  }
  std::vector<uint32_t>().swap(keys_);
  std::vector<int32_t>().swap(values_);
}

void PhraseTrie::DropEdges() {
  std::vector<uint32_t>().swap(first_);
  std::vector<uint8_t>().swap(edgeBytes_);
  std::vector<int32_t>().swap(edgeNodes_);
}

}  // namespace quorvel::maker
