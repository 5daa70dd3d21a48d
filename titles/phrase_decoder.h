// The table-driven phrase decoder, built once per open title.
//
// PhraseDecoder owns the phrase tree (moved in) and lookup tables built from
// it. Each table belongs to one tree node and maps the next few input bits
// (kRootBits for the root's table, up to kSubBits for the others, fewer when
// the node's subtree is shallower) to what the walk from that node does with
// them: reach a leaf after so many bits, leave the tree, or arrive at a node
// with a table of its own. Table memory is bounded (kMaxEntries); nodes
// beyond that budget are walked bit by bit. Decompress gives exactly what
// DecompressChapter (titles/decompress.h) gives for the same tree,
// dictionary and chapter, on any input.
//
// A built decoder is immutable; several threads may decode with it at once.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "titles/content_sink.h"
#include "titles/decompress.h"
#include "titles/phrase_tree.h"

namespace quorvel {

// A sink that also takes a whole phrase at once: PutRun(bytes, n) takes the
// n bytes (0-63) of one phrase, as n calls of Put would, and returns true
// when they held the end of the chapter (the sink then ignores the rest of
// the run). bytes[0 .. kRunReadable - 1] may all be read, even past n, so
// the sink can copy a fixed-size block.
inline constexpr size_t kRunReadable = 64;
template <class Sink>
concept PhraseRunSink = requires(Sink& sink, const uint8_t* bytes, size_t n) {
  { sink.PutRun(bytes, n) } -> std::convertible_to<bool>;
};

class PhraseDecoder {
 public:
  static constexpr unsigned kRootBits = 12;
  static constexpr unsigned kSubBits = 8;
  static constexpr size_t kMaxEntries = size_t{1} << 19;

  // An empty tree: every chapter ends at once.
  PhraseDecoder() { Build(); }
  // Takes the phrase tree and builds the tables.
  explicit PhraseDecoder(std::vector<uint8_t> tree) : tree_(std::move(tree)) { Build(); }

  const std::vector<uint8_t>& tree() const { return tree_; }
  // Table entries in use (the root's table included).
  size_t entryCount() const { return entries_.size(); }

  // Decompresses one chapter record into sink. Sink is IContentSink or any
  // class with bool Put(uint8_t) (a final class lets the calls inline); a
  // PhraseRunSink gets whole phrases instead.
  template <class Sink>
  DecompressResult Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                              Sink& sink) const;

 private:
  // Entry: bits 0-3 input bits used, 4-5 kind, then the payload: a leaf's
  // (length << 12 | offset); a table's width (bits 6-9) and first entry
  // (bits 10-31); a node position to walk on from.
  enum Kind : uint32_t { kLeaf = 0, kTable = 1, kWalk = 2, kEnd = 3 };
  static constexpr uint32_t MakeEntry(Kind kind, unsigned bits, uint32_t payload) {
    return bits | (static_cast<uint32_t>(kind) << 4) | (payload << 6);
  }
  static constexpr size_t kMaxNodePosition = (size_t{1} << 26) - 1;

  // The input: a 64-bit window of bits, most significant first. Bits below
  // count are input bits or zeros past the end of the input.
  struct BitWindow {
    uint64_t buf = 0;
    unsigned count = 0;
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;

    // Fills the window to at least 57 bits, or with all that is left.
    void Refill() {
      if (end - p >= 8) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];
        buf |= w >> count;
        p += (63 - count) >> 3;
        count |= 56;
      } else {
        while (count <= 56 && p < end) {
          buf |= static_cast<uint64_t>(*p++) << (56 - count);
          count += 8;
        }
      }
    }
    uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(buf >> (64 - n)); }
    // Drops n bits; false when fewer are left (the input ran out).
    bool Consume(unsigned n) {
      if (n > count) return false;
      buf <<= n;
      count -= n;
      return true;
    }
  };

  void Build();
  // Walks bit by bit from a node, advancing the window (through a copy, so
  // that the caller's stays in registers). Gives a kLeaf entry, or kEnd with
  // payload 0 when the walk left the tree, 1 when the input ran out; no
  // bits are left to use.
  uint32_t WalkFrom(size_t node, BitWindow& bits) const {
    BitWindow copy = bits;
    const uint32_t e = Walk(node, copy);
    bits = copy;
    return e;
  }
  uint32_t Walk(size_t node, BitWindow& bits) const;

  std::vector<uint8_t> tree_;
  std::vector<uint32_t> entries_;  // the root's table first
  bool walkOnly_ = false;          // tree too large for the entries' node positions
};

template <class Sink>
DecompressResult PhraseDecoder::Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                                           Sink& sink) const {
  // The window lives in locals so that it stays in registers.
  BitWindow in{0, 0, chapter.data(), chapter.data() + chapter.size()};
  in.Refill();
  const uint8_t* dict = dictionary.data();
  const size_t dictSize = dictionary.size();
  const uint32_t* entries = entries_.data();
  for (int symbol = 0; symbol < kMaxChapterSymbols; ++symbol) {
    uint32_t e;
    if (walkOnly_) {
      e = WalkFrom(0, in);
    } else {
      if (in.count < kRootBits) in.Refill();
      e = entries[in.Peek(kRootBits)];
      while (((e >> 4) & 3) == kTable) {
        if (!in.Consume(e & 0x0F)) return {DecompressStop::kInputExhausted, symbol};
        if (in.count < kRootBits) in.Refill();  // the next table may be the root's
        e = entries[(e >> 10) + in.Peek((e >> 6) & 0x0F)];
      }
      if (!in.Consume(e & 0x0F)) return {DecompressStop::kInputExhausted, symbol};
      if (((e >> 4) & 3) == kWalk) e = WalkFrom(e >> 6, in);
    }
    // Now a leaf or an end (payload 1: the input ran out during a walk).
    if (((e >> 4) & 3) == kEnd) {
      return {(e >> 6) ? DecompressStop::kInputExhausted : DecompressStop::kTreeExhausted, symbol};
    }
    const size_t offset = (e >> 6) & 0x0FFF;
    if (offset < dictSize) {
      const size_t length = std::min<size_t>(e >> 18, dictSize - offset);
      if constexpr (PhraseRunSink<Sink>) {
        const uint8_t* run = dict + offset;
        uint8_t tail[kRunReadable];
        if (dictSize - offset < kRunReadable) {  // near the dictionary's end
          std::memset(tail, 0, sizeof tail);
          std::memcpy(tail, run, dictSize - offset);
          run = tail;
        }
        if (sink.PutRun(run, length)) return {DecompressStop::kEndCode, symbol + 1};
      } else {
        for (const uint8_t *p = dict + offset, *stop = p + length; p < stop; ++p) {
          if (sink.Put(*p)) return {DecompressStop::kEndCode, symbol + 1};
        }
      }
    }
  }
  return {DecompressStop::kSymbolLimit, kMaxChapterSymbols};
}

}  // namespace quorvel
