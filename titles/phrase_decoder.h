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
// A decoder may also keep a dictionary of its own (the title's). Its leaves
// then carry each phrase's length within that dictionary and whether the
// phrase holds codes the content parser acts on (titles/content_codes.h),
// so that a PhraseTextSink gets the plain phrases copied straight into its
// text and sees only the others.
//
// A built decoder is immutable; several threads may decode with it at once.
#pragma once

#include <algorithm>
#include <bit>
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

// Where a PhraseTextSink lets the decoder copy plain phrases itself.
struct PlainWindow {
  uint8_t* pos = nullptr;  // where the next byte goes
  uintptr_t end = 0;       // the address a copied phrase may end at, at most; 0: none
  uint32_t refuse = 0;     // phrase classes (PhraseDecoder::kHoldsCode...) it must see itself
};

// A PhraseRunSink that also takes plain text straight into its buffer.
// Plain() opens a window; while it is open, the decoder copies each phrase
// whose classes meet none of refuse and that ends by end: it writes up to
// kRunReadable bytes (the phrase and whatever follows it) at pos and
// advances pos by the phrase's length. The sink promises that this has the
// effect PutRun would have. Before the decoder calls PutRun, and when it
// stops, it closes the window with EndPlain(pos); after PutRun it opens a
// new one.
template <class Sink>
concept PhraseTextSink = PhraseRunSink<Sink> && requires(Sink& sink, uint8_t* pos) {
  { sink.Plain() } -> std::same_as<PlainWindow>;
  sink.EndPlain(pos);
};

class PhraseDecoder {
 public:
  static constexpr unsigned kRootBits = 13;
  static constexpr unsigned kSubBits = 8;
  static constexpr size_t kMaxEntries = size_t{1} << 19;
  // Phrase classes: what a phrase of the decoder's own dictionary holds.
  static constexpr uint32_t kHoldsCode = 1;          // a code the content parser acts on, 0x02 aside
  static constexpr uint32_t kHoldsParagraphEnd = 2;  // 0x02

  // An empty tree: every chapter ends at once.
  PhraseDecoder() { Build(); }
  // Takes the phrase tree and builds the tables; its own dictionary is empty.
  explicit PhraseDecoder(std::vector<uint8_t> tree) : tree_(std::move(tree)) { Build(); }
  // The same with a dictionary of its own (copied; the bytes phrases can
  // reach) for Decompress(chapter, sink).
  PhraseDecoder(std::vector<uint8_t> tree, std::span<const uint8_t> dictionary);

  const std::vector<uint8_t>& Tree() const { return tree_; }
  // Table entries in use (the root's table included).
  size_t EntryCount() const { return entries_.size(); }

  // Decompresses one chapter record into sink with the phrases of
  // dictionary. Sink is IContentSink or any class with bool Put(uint8_t)
  // (a final class lets the calls inline); a PhraseRunSink gets whole
  // phrases instead.
  template <class Sink>
  DecompressResult Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                              Sink& sink) const;
  // The same with the decoder's own dictionary; a PhraseTextSink takes
  // plain phrases straight into its text.
  template <class Sink>
  DecompressResult Decompress(std::span<const uint8_t> chapter, Sink& sink) const;

 private:
  // Entry: bits 0-3 input bits used, 4-5 kind, then the payload: a leaf's
  // (see below); a table's width (bits 6-9) and first entry (bits 10-31);
  // a node position to walk on from.
  enum Kind : uint32_t { kLeaf = 0, kTable = 1, kWalk = 2, kEnd = 3 };
  static constexpr uint32_t MakeEntry(Kind kind, unsigned bits, uint32_t payload) {
    return bits | (static_cast<uint32_t>(kind) << 4) | (payload << 6);
  }
  static constexpr size_t kMaxNodePosition = (size_t{1} << 26) - 1;
  // A leaf's payload: bits 0-11 dictionary offset, 12-17 length, 18-23 the
  // length within the own dictionary, 24-25 the classes of those bytes.
  static constexpr uint32_t LeafOffset(uint32_t leaf) { return leaf & 0x0FFF; }
  static constexpr uint32_t LeafLength(uint32_t leaf) { return (leaf >> 12) & 0x3F; }
  static constexpr uint32_t LeafOwnLength(uint32_t leaf) { return (leaf >> 18) & 0x3F; }
  static constexpr uint32_t LeafClasses(uint32_t leaf) { return leaf >> 24; }
  // The own dictionary holds every byte a phrase can reach, and a block's
  // worth of zeros after them.
  static constexpr size_t kDictionaryReach = 4096 + kMaxPhraseLength;
  static constexpr size_t kOwnDictionarySize = 4096 + kRunReadable;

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
        uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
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
  uint32_t LeafPayload(Phrase phrase) const;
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
  // Decodes symbols until the limit or the input or tree gives out, handing
  // each leaf's payload to onLeaf, which returns true at the end code.
  template <class OnLeaf>
  [[gnu::always_inline]] DecompressResult Run(std::span<const uint8_t> chapter, OnLeaf& onLeaf) const;
  // A phrase the window refused: closes the window, hands the phrase over
  // and opens the next window.
  template <class Sink>
  [[gnu::noinline]] static PlainWindow PutOutsideWindow(Sink& sink, uint8_t* pos, const uint8_t* phrase, size_t n,
                                                        bool& ended) {
    sink.EndPlain(pos);
    ended = sink.PutRun(phrase, n);
    return sink.Plain();
  }

  std::vector<uint8_t> tree_;
  std::vector<uint8_t> dictionary_ = std::vector<uint8_t>(kOwnDictionarySize, 0);
  size_t dictionarySize_ = 0;
  std::vector<uint32_t> entries_;  // the root's table first
};

template <class OnLeaf>
inline DecompressResult PhraseDecoder::Run(std::span<const uint8_t> chapter, OnLeaf& onLeaf) const {
  // The window lives in locals so that it stays in registers.
  BitWindow in{0, 0, chapter.data(), chapter.data() + chapter.size()};
  in.Refill();
  const uint32_t* entries = entries_.data();
  for (int symbol = 0; symbol < kMaxChapterSymbols; ++symbol) {
    if (in.count < kRootBits) in.Refill();
    uint32_t e = entries[in.Peek(kRootBits)];
    while (((e >> 4) & 3) == kTable) {
      if (!in.Consume(e & 0x0F)) return {DecompressStop::kInputExhausted, symbol};
      if (in.count < kRootBits) in.Refill();  // the next table may be the root's
      e = entries[(e >> 10) + in.Peek((e >> 6) & 0x0F)];
    }
    if (!in.Consume(e & 0x0F)) return {DecompressStop::kInputExhausted, symbol};
    if (((e >> 4) & 3) == kWalk) e = WalkFrom(e >> 6, in);
    // Now a leaf or an end (payload 1: the input ran out during a walk).
    if (((e >> 4) & 3) == kEnd) {
      return {(e >> 6) ? DecompressStop::kInputExhausted : DecompressStop::kTreeExhausted, symbol};
    }
    if (onLeaf(e >> 6)) return {DecompressStop::kEndCode, symbol + 1};
  }
  return {DecompressStop::kSymbolLimit, kMaxChapterSymbols};
}

template <class Sink>
DecompressResult PhraseDecoder::Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                                           Sink& sink) const {
  const uint8_t* dict = dictionary.data();
  const size_t dictSize = dictionary.size();
  auto onLeaf = [&](uint32_t leaf) {
    const size_t offset = LeafOffset(leaf);
    if (offset >= dictSize) return false;
    const size_t length = std::min<size_t>(LeafLength(leaf), dictSize - offset);
    if constexpr (PhraseRunSink<Sink>) {
      const uint8_t* run = dict + offset;
      uint8_t tail[kRunReadable];
      if (dictSize - offset < kRunReadable) {  // near the dictionary's end
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, run, dictSize - offset);
        run = tail;
      }
      return static_cast<bool>(sink.PutRun(run, length));
    } else {
      for (const uint8_t *p = dict + offset, *stop = p + length; p < stop; ++p) {
        if (sink.Put(*p)) return true;
      }
      return false;
    }
  };
  return Run(chapter, onLeaf);
}

template <class Sink>
DecompressResult PhraseDecoder::Decompress(std::span<const uint8_t> chapter, Sink& sink) const {
  const uint8_t* dict = dictionary_.data();
  if constexpr (PhraseTextSink<Sink>) {
    PlainWindow plain = sink.Plain();
    auto onLeaf = [&](uint32_t leaf) __attribute__((always_inline)) {
      const uint8_t* phrase = dict + LeafOffset(leaf);
      if ((LeafClasses(leaf) & plain.refuse) == 0 &&
          reinterpret_cast<uintptr_t>(plain.pos) + LeafOwnLength(leaf) <= plain.end) {
        // Most phrases are short: one 16-byte copy.
        std::memcpy(plain.pos, phrase, 16);
        if (LeafOwnLength(leaf) > 16) std::memcpy(plain.pos + 16, phrase + 16, kRunReadable - 16);
        plain.pos += LeafOwnLength(leaf);
        return false;
      }
      bool ended = false;
      plain = PutOutsideWindow(sink, plain.pos, phrase, LeafOwnLength(leaf), ended);
      return ended;
    };
    const DecompressResult result = Run(chapter, onLeaf);
    sink.EndPlain(plain.pos);
    return result;
  } else {
    auto onLeaf = [&](uint32_t leaf) {
      const uint8_t* phrase = dict + LeafOffset(leaf);
      if constexpr (PhraseRunSink<Sink>) {
        return static_cast<bool>(sink.PutRun(phrase, LeafOwnLength(leaf)));
      } else {
        for (const uint8_t *p = phrase, *stop = p + LeafOwnLength(leaf); p < stop; ++p) {
          if (sink.Put(*p)) return true;
        }
        return false;
      }
    };
    return Run(chapter, onLeaf);
  }
}

}  // namespace quorvel
