#include "titles/phrase_decoder.h"

#include <unordered_map>

#include "titles/content_codes.h"

namespace quorvel {

PhraseDecoder::PhraseDecoder(std::vector<uint8_t> tree, std::span<const uint8_t> dictionary)
    : tree_(std::move(tree)), dictionarySize_(dictionary.size()) {
  std::copy_n(dictionary.begin(), std::min(dictionary.size(), kDictionaryReach), dictionary_.begin());
  Build();
}

uint32_t PhraseDecoder::LeafPayload(Phrase phrase) const {
  const size_t own =
      phrase.offset < dictionarySize_ ? std::min<size_t>(phrase.length, dictionarySize_ - phrase.offset) : 0;
  uint32_t classes = 0;
  for (size_t i = phrase.offset; i < phrase.offset + own; ++i) {
    const uint8_t b = dictionary_[i];
    if (b == content_code::kParagraphEnd) {
      classes |= kHoldsParagraphEnd;
    } else if (content_code::IsActedOn(b)) {
      classes |= kHoldsCode;
    }
  }
  return uint32_t{phrase.offset} | uint32_t{phrase.length} << 12 | static_cast<uint32_t>(own) << 18 | classes << 24;
}

// Tables are filled breadth first. The table of a node with width w holds,
// for every w-bit pattern, what the walk from the node does with those bits;
// a node reached after all w bits continues in its own table (made while
// the budget lasts) or, beyond the budget, in a bit-by-bit walk.
void PhraseDecoder::Build() {
  entries_.clear();
  if (tree_.size() > kMaxNodePosition) {
    // Too large for the entries' node positions: every code is walked.
    entries_.assign(size_t{1} << kRootBits, MakeEntry(kWalk, 0, 0));
    return;
  }
  const uint8_t* tree = tree_.data();
  const size_t size = tree_.size();
  entries_.assign(size_t{1} << kRootBits, MakeEntry(kEnd, 0, 0));
  if (!IsPhraseNode(tree, size, 0)) return;

  struct Table {
    size_t node;
    uint32_t start;
    unsigned width;
  };
  struct Frame {
    size_t node;
    unsigned depth;
    uint32_t code;
  };
  std::vector<Table> tables{{0, 0, kRootBits}};
  std::unordered_map<size_t, size_t> tableOfNode{{0, 0}};
  std::vector<Frame> stack;
  std::vector<Frame> probe;

  // The bits a table for node needs: the depth of its deepest path within
  // kSubBits (where it meets a leaf or leaves the tree), or kSubBits.
  auto widthFor = [&](size_t node) {
    unsigned width = 1;
    probe.assign(1, {node, 0, 0});
    while (!probe.empty() && width < kSubBits) {
      const Frame f = probe.back();
      probe.pop_back();
      for (unsigned bit = 0; bit < 2; ++bit) {
        const PhraseStep step = PhraseChild(tree, f.node, bit != 0);
        width = std::max(width, f.depth + 1);
        if (!step.isLeaf && IsPhraseNode(tree, size, step.node) && f.depth + 1 < kSubBits) {
          probe.push_back({step.node, f.depth + 1, 0});
        }
      }
    }
    return width;
  };

  auto continueAt = [&](size_t node, unsigned bits) -> uint32_t {
    auto found = tableOfNode.find(node);
    if (found == tableOfNode.end()) {
      const unsigned width = widthFor(node);
      if (entries_.size() + (size_t{1} << width) > kMaxEntries) {
        return MakeEntry(kWalk, bits, static_cast<uint32_t>(node));
      }
      found = tableOfNode.emplace(node, tables.size()).first;
      tables.push_back({node, static_cast<uint32_t>(entries_.size()), width});
      entries_.resize(entries_.size() + (size_t{1} << width));
    }
    const Table& t = tables[found->second];
    return MakeEntry(kTable, bits, t.width | (t.start << 4));
  };

  for (size_t i = 0; i < tables.size(); ++i) {
    const Table t = tables[i];
    stack.push_back({t.node, 0, 0});
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      for (unsigned bit = 0; bit < 2; ++bit) {
        const unsigned depth = f.depth + 1;
        const uint32_t code = (f.code << 1) | bit;
        const PhraseStep step = PhraseChild(tree, f.node, bit != 0);
        uint32_t entry;
        if (step.isLeaf) {
          entry = MakeEntry(kLeaf, depth, LeafPayload(step.leaf));
        } else if (!IsPhraseNode(tree, size, step.node)) {
          entry = MakeEntry(kEnd, depth, 0);
        } else if (depth == t.width) {
          entry = continueAt(step.node, depth);
        } else {
          stack.push_back({step.node, depth, code});
          continue;
        }
        const size_t first = t.start + (size_t{code} << (t.width - depth));
        std::fill_n(entries_.begin() + static_cast<ptrdiff_t>(first), size_t{1} << (t.width - depth), entry);
      }
    }
  }
}

uint32_t PhraseDecoder::Walk(size_t node, BitWindow& bits) const {
  const uint8_t* tree = tree_.data();
  const size_t size = tree_.size();
  for (;;) {
    if (!IsPhraseNode(tree, size, node)) return MakeEntry(kEnd, 0, 0);
    if (bits.count == 0) bits.Refill();
    const bool bit = bits.Peek(1) != 0;
    if (!bits.Consume(1)) return MakeEntry(kEnd, 0, 1);
    const PhraseStep step = PhraseChild(tree, node, bit);
    if (step.isLeaf) return MakeEntry(kLeaf, 0, LeafPayload(step.leaf));
    node = step.node;
  }
}

}  // namespace quorvel
