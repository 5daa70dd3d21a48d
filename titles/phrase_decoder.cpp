#include "titles/phrase_decoder.h"

#include <unordered_map>

namespace quorvel {
namespace {

constexpr unsigned kBits = PhraseDecoder::kTableBits;

}  // namespace

// Fills the tables breadth first: table t holds, for every kBits-bit
// pattern, what the walk from its node does with those bits.
void PhraseDecoder::Build() {
  entries_.clear();
  walkOnly_ = tree_.size() > kMaxPayload;
  if (walkOnly_) return;
  const uint8_t* tree = tree_.data();
  const size_t size = tree_.size();
  entries_.assign(size_t{1} << kBits, MakeEntry(kEnd, 0, 0));
  if (!IsPhraseNode(tree, size, 0)) return;

  std::vector<size_t> tableNodes{0};
  std::unordered_map<size_t, uint32_t> tableOfNode{{0, 0}};

  // The entry for a node reached after kBits bits: its own table, made when
  // the budget allows, else a bit-by-bit walk from it.
  auto continueAt = [&](size_t node) -> uint32_t {
    auto found = tableOfNode.find(node);
    if (found != tableOfNode.end()) return MakeEntry(kTable, kBits, found->second);
    if (tableNodes.size() >= kMaxTables) return MakeEntry(kWalk, kBits, static_cast<uint32_t>(node));
    const auto t = static_cast<uint32_t>(tableNodes.size());
    tableNodes.push_back(node);
    tableOfNode.emplace(node, t);
    entries_.resize(entries_.size() + (size_t{1} << kBits));
    return MakeEntry(kTable, kBits, t);
  };

  struct Frame {
    size_t node;
    unsigned depth;
    uint32_t code;
  };
  std::vector<Frame> stack;
  for (size_t t = 0; t < tableNodes.size(); ++t) {
    const size_t base = t << kBits;
    stack.push_back({tableNodes[t], 0, 0});
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      for (unsigned bit = 0; bit < 2; ++bit) {
        const unsigned depth = f.depth + 1;
        const uint32_t code = (f.code << 1) | bit;
        const size_t first = base + (size_t{code} << (kBits - depth));
        const size_t count = size_t{1} << (kBits - depth);
        const PhraseStep step = PhraseChild(tree, f.node, bit != 0);
        uint32_t entry;
        if (step.isLeaf) {
          entry = MakeEntry(kLeaf, depth, (uint32_t{step.leaf.length} << 12) | step.leaf.offset);
        } else if (!IsPhraseNode(tree, size, step.node)) {
          entry = MakeEntry(kEnd, depth, 0);
        } else if (depth == kBits) {
          entry = continueAt(step.node);
        } else {
          stack.push_back({step.node, depth, code});
          continue;
        }
        std::fill_n(entries_.begin() + static_cast<ptrdiff_t>(first), count, entry);
      }
    }
  }
}

DecodeEnd PhraseDecoder::WalkFrom(size_t node, BitReader& bits, Phrase& phrase) const {
  const uint8_t* tree = tree_.data();
  const size_t size = tree_.size();
  for (;;) {
    if (!IsPhraseNode(tree, size, node)) return DecodeEnd::kTreeExhausted;
    if (bits.count() == 0) bits.Refill();
    const bool bit = bits.Peek(1) != 0;
    if (!bits.Consume(1)) return DecodeEnd::kInputExhausted;
    const PhraseStep step = PhraseChild(tree, node, bit);
    if (step.isLeaf) {
      phrase = step.leaf;
      return DecodeEnd::kNone;
    }
    node = step.node;
  }
}

}  // namespace quorvel
