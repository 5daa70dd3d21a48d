// A byte trie over phrases of the dictionary, for parsing text into phrases.
//
// Node 0 is the root (the empty string). Every other node is one phrase
// candidate: the string spelled by the path to it, which occurs in the
// dictionary at PhraseOffset(node). Children are found through a 256-entry
// table at the root and an open-addressing hash table below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::maker {

class PhraseTrie {
 public:
  static constexpr int32_t kNone = -1;

  PhraseTrie();

  // Adds the dictionary substring at (offset, length) and every prefix of
  // it. Returns the node of the whole string. A prefix that is already
  // present keeps the offset it was first added with.
  int32_t Add(std::string_view dictionary, size_t offset, size_t length);

  // The child of node for byte b, or kNone.
  int32_t Child(int32_t node, uint8_t b) const {
    if (node == 0) return root_[b];
    const uint64_t key = Key(node, b);
    for (size_t slot = Hash(key) & mask_;; slot = (slot + 1) & mask_) {
      if (keys_[slot] == key) return values_[slot];
      if (keys_[slot] == kEmptyKey) return kNone;
    }
  }

  size_t NodeCount() const { return offsets_.size(); }
  uint16_t PhraseOffset(int32_t node) const { return offsets_[node]; }
  uint8_t PhraseLength(int32_t node) const { return lengths_[node]; }

 private:
  static constexpr uint64_t kEmptyKey = ~uint64_t{0};
  static uint64_t Key(int32_t node, uint8_t b) { return (static_cast<uint64_t>(node) << 8) | b; }
  static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20); }
  void Insert(uint64_t key, int32_t value);
  void Grow();

  int32_t root_[256];
  std::vector<uint64_t> keys_;
  std::vector<int32_t> values_;
  size_t mask_ = 0;
  size_t used_ = 0;
  std::vector<uint16_t> offsets_;
  std::vector<uint8_t> lengths_;
};

}  // namespace quorvel::maker
