// A byte trie over phrases of the dictionary, for parsing text into phrases.
//
// Node 0 is the root (the empty string). Every other node is one phrase
// candidate: the string spelled by the path to it, which occurs in the
// dictionary at PhraseOffset(node). The trie is built with Add (children
// found through a 256-entry table at the root and an open-addressing hash
// table below it) and then frozen: Freeze lays the children of each node
// out side by side, sorted by byte, which is what Child reads. The parse
// asks for a child at every byte of every phrase it tries, so the frozen
// layout keeps those reads within a few cache lines.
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
  // present keeps the offset it was first added with. Not after Freeze.
  int32_t Add(std::string_view dictionary, size_t offset, size_t length);

  // Ends the adding: the children become what Child reads, the hash table
  // goes.
  void Freeze();

  // Once frozen and read into a parser: the children below the root go
  // (Child then answers for the root only); the phrases stay.
  void DropEdges();
  // The child of node for byte b, or kNone; only once frozen.
  int32_t Child(int32_t node, uint8_t b) const {
    if (node == 0) return root_[b];
    uint32_t lo = first_[node];
    uint32_t hi = first_[node + 1];
    while (hi - lo > 8) {  // a wide node: halve the range that can hold b
      const uint32_t mid = lo + (hi - lo) / 2;
      if (edgeBytes_[mid] < b) {
        lo = mid + 1;
      } else {
        hi = mid + 1;
      }
    }
    for (; lo < hi; ++lo) {
      if (edgeBytes_[lo] == b) return edgeNodes_[lo];
    }
    return kNone;
  }

  // Once frozen: the children of node (the root too) are the edges
  // FirstEdge(node) ... FirstEdge(node + 1) - 1, by byte.
  uint32_t FirstEdge(int32_t node) const { return first_[node]; }
  uint8_t EdgeByte(uint32_t edge) const { return edgeBytes_[edge]; }
  int32_t EdgeNode(uint32_t edge) const { return edgeNodes_[edge]; }

  size_t NodeCount() const { return offsets_.size(); }
  uint16_t PhraseOffset(int32_t node) const { return offsets_[node]; }
  uint8_t PhraseLength(int32_t node) const { return lengths_[node]; }

 private:
  // While adding, a child is found by the key node * 256 + byte in 32 bits
  // (the table is the most the trie holds then): a trie has fewer than
  // 2^24 - 1 nodes, so no key is the empty one.
  static constexpr uint32_t kEmptyKey = ~uint32_t{0};
  static constexpr size_t kMaxNodes = (size_t{1} << 24) - 1;
  static uint32_t Key(int32_t node, uint8_t b) { return (static_cast<uint32_t>(node) << 8) | b; }
  static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20); }
  int32_t FindChild(int32_t node, uint8_t b) const;
  void Insert(uint32_t key, int32_t value);
  void Grow();

  int32_t root_[256];
  std::vector<uint32_t> keys_;
  std::vector<int32_t> values_;
  size_t mask_ = 0;
  size_t used_ = 0;
  std::vector<uint16_t> offsets_;
  std::vector<uint8_t> lengths_;
  // Frozen: the children of node n are edges first_[n] ... first_[n+1] - 1
  // (the root's also, beside root_).
  std::vector<uint32_t> first_;
  std::vector<uint8_t> edgeBytes_;
  std::vector<int32_t> edgeNodes_;
};

}  // namespace quorvel::maker
