// The least-cost parse of a text into the phrases of a PhraseTrie, each
// phrase costing what its node costs (bits of its code): the compressor's
// inner loop, which reads the trie at every byte of every phrase it tries.
//
// The parser copies the trie into one array of edges laid out depth first,
// each holding its byte, its node, that node's cost and where the node's
// own children lie, so a step down the trie is one read, mostly of the
// cache line the step before read; the first two bytes of a phrase, where
// nodes have most children, are looked up in a table. The parse is the same as walking the
// trie itself: of the phrases that start at a place, the one of least
// total cost to the end of the text, the longer one on a tie.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "maker/phrase_trie.h"

namespace quorvel::maker {

class PhraseParser {
 public:
  static constexpr uint32_t kNoCost = std::numeric_limits<uint32_t>::max();

  // trie: frozen. cost: each node's cost in bits, kNoCost for a node that
  // is only a prefix of phrases (the root's is not read).
  PhraseParser(const PhraseTrie& trie, const std::vector<uint32_t>& cost);

  // The trie nodes of text's least-cost parse, in order, into nodes.
  // Throws MakerError when some byte of text starts no phrase.
  void Parse(std::string_view text, std::vector<int32_t>& nodes);

 private:
  struct Edge {
    uint32_t first = 0;  // the node's children: edges first ... first + count - 1, by byte
    uint16_t count = 0;
    uint8_t byte = 0;
    uint8_t length = 0;  // the node's phrase length
    uint32_t cost = kNoCost;
    int32_t node = PhraseTrie::kNone;
  };

  // The edge of byte b among count edges from first; nullptr when none.
  const Edge* Find(uint32_t first, uint32_t count, uint8_t b) const;

  std::vector<Edge> edges_;
  int32_t root_[256];          // the root's edge for each byte, -1 for none
  std::vector<int32_t> pairs_;  // the edge two bytes down, by (first << 8 | second); -1 for none
  std::vector<uint32_t> best_;
  std::vector<uint32_t> choice_;  // edge index
};

}  // namespace quorvel::maker
