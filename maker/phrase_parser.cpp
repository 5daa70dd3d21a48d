#include "maker/phrase_parser.h"

#include <algorithm>

#include "maker/dictionary_builder.h"
#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

// A prefix's cost in the parse: above any total a parse of text within
// 2^31 bits reaches, so a prefix is never chosen, and without overflow.
constexpr uint32_t kPrefixCost = uint32_t{1} << 31;

}  // namespace

PhraseParser::PhraseParser(const PhraseTrie& trie, const std::vector<uint32_t>& cost) {
  std::fill(std::begin(root_), std::end(root_), -1);
  edges_.reserve(trie.NodeCount());
  // A node's children are placed together when the node is reached, and
  // the first child's subtree follows at once: a chain of single children
  // is a run of neighbouring edges.
  const auto place = [&](int32_t node) {
    const uint32_t from = trie.FirstEdge(node);
    const uint32_t to = trie.FirstEdge(node + 1);
    const uint32_t at = static_cast<uint32_t>(edges_.size());
    for (uint32_t e = from; e < to; ++e) {
      Edge edge;
      edge.byte = trie.EdgeByte(e);
      edge.node = trie.EdgeNode(e);
      const uint32_t c = cost[static_cast<size_t>(edge.node)];
      if (c >= kPrefixCost && c != kNoCost) throw MakerError("internal error: a phrase costs too much");
      edge.cost = c == kNoCost ? kPrefixCost : c;
      edge.length = trie.PhraseLength(edge.node);
      edges_.push_back(edge);
    }
    return std::pair<uint32_t, uint32_t>(at, to - from);
  };
  const auto [rootAt, rootCount] = place(0);
  for (uint32_t e = rootAt; e < rootAt + rootCount; ++e) root_[edges_[e].byte] = static_cast<int32_t>(e);
  std::vector<uint32_t> stack;
  for (uint32_t e = rootAt + rootCount; e-- > rootAt;) stack.push_back(e);
  while (!stack.empty()) {
    const uint32_t e = stack.back();
    stack.pop_back();
    const auto [at, count] = place(edges_[e].node);
    edges_[e].first = at;
    edges_[e].count = static_cast<uint16_t>(count);
    for (uint32_t c = at + count; c-- > at;) stack.push_back(c);
  }
  pairs_.assign(size_t{1} << 16, -1);
  for (uint32_t e = rootAt; e < rootAt + rootCount; ++e) {
    const Edge& first = edges_[e];
    for (uint32_t c = first.first; c < first.first + first.count; ++c) {
      pairs_[(size_t{first.byte} << 8) | edges_[c].byte] = static_cast<int32_t>(c);
    }
  }
}

const PhraseParser::Edge* PhraseParser::Find(uint32_t first, uint32_t count, uint8_t b) const {
  const Edge* e = edges_.data() + first;
  const Edge* end = e + count;
  if (count > 8) {
    e = std::lower_bound(e, end, b, [](const Edge& x, uint8_t y) { return x.byte < y; });
    return e != end && e->byte == b ? e : nullptr;
  }
  for (; e != end; ++e) {
    if (e->byte == b) return e;
  }
  return nullptr;
}

void PhraseParser::Parse(std::string_view text, std::vector<int32_t>& nodes) {
  const size_t n = text.size();
  // Totals stay below kPrefixCost: at most 63 bits a byte. (A chapter holds
  // far less: 32,767 codes of at most 63 bytes.)
  if (n > (size_t{1} << 24)) throw MakerError("a chapter of more than 16 MB of content cannot be compressed");
  best_.assign(n + 1, 0);
  choice_.assign(n, 0);
  for (size_t i = n; i-- > 0;) {
    uint32_t bestCost = kNoCost;
    const Edge* bestEdge = nullptr;
    // A prefix's cost (kPrefixCost) keeps its total above any phrase's; the
    // choice is made without a branch. Ties go to the longer phrase.
    const auto consider = [&](const Edge* e, size_t end) {
      const uint32_t total = e->cost + best_[end];
      const bool better = total <= bestCost;
      bestCost = better ? total : bestCost;
      bestEdge = better ? e : bestEdge;
    };
    const uint8_t b0 = static_cast<uint8_t>(text[i]);
    if (root_[b0] >= 0) {
      consider(&edges_[static_cast<size_t>(root_[b0])], i + 1);
      const size_t limit = std::min(n, i + kMaxPhraseBytes);
      if (i + 1 < limit) {
        const int32_t second = pairs_[(size_t{b0} << 8) | static_cast<uint8_t>(text[i + 1])];
        const Edge* e = second < 0 ? nullptr : &edges_[static_cast<size_t>(second)];
        for (size_t j = i + 1; e != nullptr;) {
          consider(e, j + 1);
          if (++j >= limit) break;
          e = Find(e->first, e->count, static_cast<uint8_t>(text[j]));
        }
      }
    }
    if (bestEdge == nullptr || bestCost >= kPrefixCost) throw MakerError("internal error: a byte has no phrase");
    best_[i] = bestCost;
    choice_[i] = static_cast<uint32_t>(bestEdge - edges_.data());
  }
  nodes.clear();
  for (size_t i = 0; i < n; i += edges_[choice_[i]].length) nodes.push_back(edges_[choice_[i]].node);
}

}  // namespace quorvel::maker
