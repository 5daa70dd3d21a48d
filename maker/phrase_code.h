// The prefix code over a title's phrases and its phrase tree record.
//
// BuildPhraseCode makes a Huffman code for the given leaves (phrase offset
// and length) and weights, and writes its tree in the compact node format:
// depth first, each node 2, 3 or 5 bytes by how many of its two children
// are leaves, a node's far child (kind 00) addressed by a 14-bit offset.
// With fewer than two leaves a length-0 leaf fills the other side.
#pragma once

#include <cstdint>
#include <vector>

#include "maker/byte_writer.h"

namespace quorvel::maker {

inline constexpr size_t kMaxPhraseTreeBytes = 16384;

struct PhraseLeaf {
  uint16_t offset = 0;  // < 4096
  uint8_t length = 0;   // <= 63
};

struct PhraseCode {
  Bytes tree;
  // Per leaf, in the order given: the code's bits (the first bit is the
  // most significant of the low `lengths[i]` bits) and its length.
  std::vector<uint64_t> codes;
  std::vector<uint8_t> lengths;
};

// Throws MakerError when the tree would exceed 16,384 bytes.
PhraseCode BuildPhraseCode(const std::vector<PhraseLeaf>& leaves, const std::vector<uint64_t>& weights);

// Code lengths only (same code as BuildPhraseCode would make).
std::vector<uint8_t> HuffmanLengths(const std::vector<uint64_t>& weights);

}  // namespace quorvel::maker
