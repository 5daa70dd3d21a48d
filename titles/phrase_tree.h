// The phrase tree's node format.
//
// The tree is a byte string of nodes, the root at byte 0. Every node has two
// children, left on bit 0 and right on bit 1; a child is a node or a leaf
// packed into its parent. By the top two bits of the node's first byte b0:
//   00  2 bytes  left: node + 2           right: node at ((b0 & 0x3F) << 8 | b1)
//   01  3 bytes  left: node + 3           right: leaf (b0 bits 1-0, b1, b2)
//   10  3 bytes  left: leaf (b0 1-0, b1, b2)  right: node + 3
//   11  5 bytes  left: leaf (b0 1-0, b1, b2)  right: leaf (b0 3-2, b3, b4)
// A leaf (h, x, y) names the phrase of length h * 16 + (x >> 4) at dictionary
// offset (x & 0x0F) << 8 | y. A node lies in the tree when all its bytes do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

inline constexpr size_t kMaxPhraseLength = 63;

struct Phrase {
  uint16_t offset = 0;  // 0-4095
  uint8_t length = 0;   // 0-63
};

inline size_t PhraseNodeSize(uint8_t b0) {
  static constexpr uint8_t kSizes[4] = {2, 3, 3, 5};
  return kSizes[b0 >> 6];
}

// Whether a whole node lies at pos of a tree of size bytes.
inline bool IsPhraseNode(const uint8_t* tree, size_t size, size_t pos) {
  return pos < size && PhraseNodeSize(tree[pos]) <= size - pos;
}

inline Phrase UnpackLeaf(unsigned h, uint8_t x, uint8_t y) {
  return Phrase{static_cast<uint16_t>(((x & 0x0F) << 8) | y), static_cast<uint8_t>(h * 16 + (x >> 4))};
}

// One step of a walk: the child of the node at pos (which must lie in the
// tree) for a bit. Either a leaf or the position of the child node (not
// checked against the tree).
struct PhraseStep {
  bool isLeaf = false;
  Phrase leaf;
  size_t node = 0;
};

inline PhraseStep PhraseChild(const uint8_t* tree, size_t pos, bool bit) {
  const uint8_t* n = tree + pos;
  const uint8_t b0 = n[0];
  PhraseStep step;
  switch (b0 >> 6) {
    case 0:
      step.node = bit ? (static_cast<size_t>(b0 & 0x3F) << 8 | n[1]) : pos + 2;
      break;
    case 1:
      if (bit) {
        step.isLeaf = true;
        step.leaf = UnpackLeaf(b0 & 0x03, n[1], n[2]);
      } else {
        step.node = pos + 3;
      }
      break;
    case 2:
      if (bit) {
        step.node = pos + 3;
      } else {
        step.isLeaf = true;
        step.leaf = UnpackLeaf(b0 & 0x03, n[1], n[2]);
      }
      break;
    default:
      step.isLeaf = true;
      step.leaf = bit ? UnpackLeaf((b0 >> 2) & 0x03, n[3], n[4]) : UnpackLeaf(b0 & 0x03, n[1], n[2]);
      break;
  }
  return step;
}

}  // namespace quorvel
