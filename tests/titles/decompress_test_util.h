// Test helpers for the phrase decoders: a serializer of phrase trees, sinks,
// and running both decoders side by side.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "titles/content_sink.h"
#include "titles/decompress.h"
#include "titles/phrase_decoder.h"

namespace quorvel::testing {

// A code tree in memory: a leaf or an inner node with two children.
struct CodeNode {
  bool isLeaf = false;
  Phrase leaf;
  std::unique_ptr<CodeNode> child[2];

  static std::unique_ptr<CodeNode> Leaf(uint16_t offset, uint8_t length) {
    auto n = std::make_unique<CodeNode>();
    n->isLeaf = true;
    n->leaf = {offset, length};
    return n;
  }
  static std::unique_ptr<CodeNode> Inner(std::unique_ptr<CodeNode> left, std::unique_ptr<CodeNode> right) {
    auto n = std::make_unique<CodeNode>();
    n->child[0] = std::move(left);
    n->child[1] = std::move(right);
    return n;
  }
};

// Writes an inner node (and its subtree) in the node format, depth first.
inline void SerializeTree(const CodeNode& node, std::vector<uint8_t>& out) {
  auto packLeaf = [](const Phrase& p, uint8_t& h, uint8_t& x, uint8_t& y) {
    h = static_cast<uint8_t>(p.length >> 4);
    x = static_cast<uint8_t>(((p.length & 0x0F) << 4) | (p.offset >> 8));
    y = static_cast<uint8_t>(p.offset & 0xFF);
  };
  const CodeNode& l = *node.child[0];
  const CodeNode& r = *node.child[1];
  uint8_t h0, x0, y0, h1, x1, y1;
  if (l.isLeaf && r.isLeaf) {
    packLeaf(l.leaf, h0, x0, y0);
    packLeaf(r.leaf, h1, x1, y1);
    out.insert(out.end(), {static_cast<uint8_t>(0xC0 | (h1 << 2) | h0), x0, y0, x1, y1});
  } else if (!l.isLeaf && r.isLeaf) {
    packLeaf(r.leaf, h1, x1, y1);
    out.insert(out.end(), {static_cast<uint8_t>(0x40 | h1), x1, y1});
    SerializeTree(l, out);
  } else if (l.isLeaf) {
    packLeaf(l.leaf, h0, x0, y0);
    out.insert(out.end(), {static_cast<uint8_t>(0x80 | h0), x0, y0});
    SerializeTree(r, out);
  } else {
    const size_t at = out.size();
    out.insert(out.end(), {0, 0});
    SerializeTree(l, out);
    const size_t far = out.size();
    out[at] = static_cast<uint8_t>((far >> 8) & 0x3F);
    out[at + 1] = static_cast<uint8_t>(far & 0xFF);
    SerializeTree(r, out);
  }
}

inline std::vector<uint8_t> SerializeTree(const CodeNode& root) {
  std::vector<uint8_t> out;
  SerializeTree(root, out);
  return out;
}

// A random tree with `leaves` leaves naming phrases of a dictionary of
// dictSize bytes (offsets and lengths sometimes beyond it). With skew > 0
// one side is often a single leaf, which makes the tree deep.
inline std::unique_ptr<CodeNode> RandomTree(std::mt19937& rng, int leaves, size_t dictSize, double skew = 0) {
  if (leaves <= 1) {
    const auto offset = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 4095)(rng) %
                                              (dictSize + 8 > 4096 ? 4096 : dictSize + 8));
    const auto length = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 63)(rng) % 12);
    return CodeNode::Leaf(offset, length);
  }
  int left = std::uniform_int_distribution<int>(1, leaves - 1)(rng);
  if (std::bernoulli_distribution(skew)(rng)) left = std::bernoulli_distribution(0.5)(rng) ? 1 : leaves - 1;
  return CodeNode::Inner(RandomTree(rng, left, dictSize, skew), RandomTree(rng, leaves - left, dictSize, skew));
}

// Records every byte; reports the end after stopAfter bytes (never when 0).
class RecordingSink : public IContentSink {
 public:
  explicit RecordingSink(size_t stopAfter = 0) : stopAfter_(stopAfter) {}
  bool Put(uint8_t byte) override {
    bytes.push_back(byte);
    return stopAfter_ != 0 && bytes.size() >= stopAfter_;
  }
  std::vector<uint8_t> bytes;

 private:
  size_t stopAfter_;
};

// The same, taking whole phrases; reads every byte the run promises.
class RunRecordingSink final : public RecordingSink {
 public:
  using RecordingSink::RecordingSink;
  bool PutRun(const uint8_t* run, size_t n) {
    uint8_t block[kRunReadable];
    std::memcpy(block, run, kRunReadable);
    for (size_t i = 0; i < n; ++i) {
      if (Put(block[i])) return true;
    }
    return false;
  }
};

struct DecodeOutcome {
  DecompressResult result;
  std::vector<uint8_t> bytes;
  bool operator==(const DecodeOutcome&) const = default;
};

inline DecodeOutcome RunBitWalk(std::span<const uint8_t> tree, std::span<const uint8_t> dict,
                                std::span<const uint8_t> chapter, size_t stopAfter = 0) {
  RecordingSink sink(stopAfter);
  DecodeOutcome o;
  o.result = DecompressChapter(tree, dict, chapter, sink);
  o.bytes = std::move(sink.bytes);
  return o;
}

inline DecodeOutcome RunTables(const PhraseDecoder& decoder, std::span<const uint8_t> dict,
                               std::span<const uint8_t> chapter, size_t stopAfter = 0) {
  RecordingSink sink(stopAfter);
  IContentSink& viaInterface = sink;
  DecodeOutcome o;
  o.result = decoder.Decompress(dict, chapter, viaInterface);
  o.bytes = std::move(sink.bytes);
  return o;
}

inline DecodeOutcome RunTablesByPhrase(const PhraseDecoder& decoder, std::span<const uint8_t> dict,
                                       std::span<const uint8_t> chapter, size_t stopAfter = 0) {
  RunRecordingSink sink(stopAfter);
  DecodeOutcome o;
  o.result = decoder.Decompress(dict, chapter, sink);
  o.bytes = std::move(sink.bytes);
  return o;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace quorvel::testing
