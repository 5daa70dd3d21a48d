/*
 * Builds a Huffman code over weighted phrases and writes its tree as bytes. BuildPhraseCode makes
 * the tree, then TreeWriter walks it from the root, writing nodes and noting each leaf's code in
 * the same pass; a step left adds a 0 bit, a step right a 1. HuffmanLengths measures depths in a
 * tree from the same builder, so the two agree as long as they share its tie order.
 */
#include "maker/phrase_code.h"

#include <queue>
#include <utility>

#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

// A Huffman tree: nodes 0..n-1 are the leaves, the rest inner nodes with
// their two children; the last node is the root.
struct HuffmanTree {
  size_t leafCount = 0;
  std::vector<std::pair<uint32_t, uint32_t>> children;  // of inner node leafCount + i
  // n leaves make n - 1 inner nodes, so the root is node 2n - 2.
  uint32_t Root() const { return static_cast<uint32_t>(leafCount + children.size() - 1); }
  bool isLeaf(uint32_t node) const { return node < leafCount; }
  const std::pair<uint32_t, uint32_t>& of(uint32_t node) const { return children[node - leafCount]; }
};

// Needs at least two weights.
HuffmanTree MakeHuffmanTree(const std::vector<uint64_t>& weights) {
  HuffmanTree t;
  t.leafCount = weights.size();
  using Item = std::pair<uint64_t, uint32_t>;  // weight, node: ties go to the lower node
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (uint32_t i = 0; i < weights.size(); ++i) queue.push({weights[i], i});
  // Joins the two lightest nodes until one is left, the lighter becoming the left child. Weights
  // 1, 1, 2 join leaves 0 and 1 into node 3, then leaf 2 and node 3 into the root, giving the
  // codes 10, 11 and 0.
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    t.children.push_back({a.second, b.second});
    queue.push({a.first + b.first, static_cast<uint32_t>(t.leafCount + t.children.size() - 1)});
  }
  return t;
}

// The leaf's three packed bytes: h (2 bits), x, y.
struct PackedLeaf {
  uint8_t h, x, y;
};

// Spreads a 6-bit length and a 12-bit offset over 20 bits: length 0x23 and offset 0x5A1 give h =
// 2, x = 0x35, y = 0xA1. Larger values would spill into neighbouring bits.
PackedLeaf Pack(const PhraseLeaf& leaf) {
  return {static_cast<uint8_t>(leaf.length >> 4),
          static_cast<uint8_t>(((leaf.length & 0x0F) << 4) | (leaf.offset >> 8)),
          static_cast<uint8_t>(leaf.offset)};
}

class TreeWriter {
 public:
  TreeWriter(const HuffmanTree& tree, const std::vector<PhraseLeaf>& leaves, PhraseCode& code)
      : tree_(tree), leaves_(leaves), code_(code) {}

  // Takes inner nodes only, since a leaf has no children to look up; leaves are written as part of
  // their parent. The root qualifies because BuildPhraseCode ensures two leaves.
  void Write(uint32_t node, uint64_t bits, uint8_t depth) {
    if (depth >= 63) throw MakerError("phrase code longer than 63 bits");
    const auto [left, right] = tree_.of(node);
    const bool leftLeaf = tree_.isLeaf(left);
    const bool rightLeaf = tree_.isLeaf(right);
    Bytes& out = code_.tree;
    const uint64_t leftBits = bits << 1;
    const uint64_t rightBits = (bits << 1) | 1;
    const auto depthNext = static_cast<uint8_t>(depth + 1);
    if (leftLeaf && rightLeaf) {
      const PackedLeaf l = Pack(leaves_[left]);
      const PackedLeaf r = Pack(leaves_[right]);
      // The top two bits give the node's kind; the right leaf's h lies in bits 2-3, the left one's
      // in bits 0-1.
      out.insert(out.end(), {static_cast<uint8_t>(0xC0 | (r.h << 2) | l.h), l.x, l.y, r.x, r.y});
      Assign(left, leftBits, depthNext);
      Assign(right, rightBits, depthNext);
    } else if (leftLeaf) {
      const PackedLeaf l = Pack(leaves_[left]);
      out.insert(out.end(), {static_cast<uint8_t>(0x80 | l.h), l.x, l.y});
      Assign(left, leftBits, depthNext);
      // The one inner child follows its parent directly, so no address is stored. The same holds
      // for the left child in the next case.
      Write(right, rightBits, depthNext);
    } else if (rightLeaf) {
      const PackedLeaf r = Pack(leaves_[right]);
      out.insert(out.end(), {static_cast<uint8_t>(0x40 | r.h), r.x, r.y});
      Assign(right, rightBits, depthNext);
      Write(left, leftBits, depthNext);
    } else {
      // The right child's position is known once the left subtree is written, so two bytes are
      // reserved and filled in later. An index is kept because out may reallocate as it grows.
      const size_t at = out.size();
      out.insert(out.end(), {0, 0});
      Write(left, leftBits, depthNext);
      const size_t far = out.size();
      // Staying within 14 bits leaves the top two bits 00, which marks this kind of node.
      if (far > 0x3FFF) throw MakerError("phrase tree larger than 16384 bytes");
      out[at] = static_cast<uint8_t>(far >> 8);
      out[at + 1] = static_cast<uint8_t>(far);
      Write(right, rightBits, depthNext);
    }
    if (out.size() > kMaxPhraseTreeBytes) throw MakerError("phrase tree larger than 16384 bytes");
  }

 private:
  void Assign(uint32_t leaf, uint64_t bits, uint8_t depth) {
    // Filler leaves added by BuildPhraseCode lie past the caller's leaves and get no code.
    if (leaf < code_.codes.size()) {
      code_.codes[leaf] = bits;
      code_.lengths[leaf] = depth;
    }
  }

  const HuffmanTree& tree_;
  const std::vector<PhraseLeaf>& leaves_;
  PhraseCode& code_;
};

void Depths(const HuffmanTree& t, uint32_t node, uint8_t depth, std::vector<uint8_t>& out) {
  if (t.isLeaf(node)) {
    out[node] = depth;
    return;
  }
  Depths(t, t.of(node).first, static_cast<uint8_t>(depth + 1), out);
  Depths(t, t.of(node).second, static_cast<uint8_t>(depth + 1), out);
}

}  // namespace

PhraseCode BuildPhraseCode(const std::vector<PhraseLeaf>& leaves, const std::vector<uint64_t>& weights) {
  PhraseCode code;
  code.codes.assign(leaves.size(), 0);
  code.lengths.assign(leaves.size(), 0);
  std::vector<PhraseLeaf> all = leaves;
  std::vector<uint64_t> w = weights;
  // The filler weighs 0, so a single phrase of weight 5 becomes the right child, with the code 1
  // of length 1.
  while (all.size() < 2) {  // a tree needs two children at its root
    all.push_back(PhraseLeaf{0, 0});
    w.push_back(0);
  }
  const HuffmanTree tree = MakeHuffmanTree(w);
  TreeWriter(tree, all, code).Write(tree.Root(), 0, 0);
  return code;
}

std::vector<uint8_t> HuffmanLengths(const std::vector<uint64_t>& weights) {
  // A single weight keeps length 1, as the filler leaf in BuildPhraseCode would give it.
  std::vector<uint8_t> lengths(weights.size(), 1);
  if (weights.size() < 2) return lengths;
  const HuffmanTree tree = MakeHuffmanTree(weights);
  Depths(tree, tree.Root(), 0, lengths);
  return lengths;
}

}  // namespace quorvel::maker
