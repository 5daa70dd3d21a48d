// The table-driven phrase decoder, built once per open title.
//
// PhraseDecoder owns a copy-free phrase tree (moved in) and, built from it,
// lookup tables that decode up to kTableBits bits per step: each table
// belongs to one tree node and maps the next kTableBits input bits to a leaf
// (with the number of bits its code used), the end of the walk (it left the
// tree), or another table for the node reached after kTableBits bits. Table
// memory is bounded (kMaxTables); nodes beyond that budget are walked bit by
// bit. Decompress gives exactly what DecompressChapter (titles/decompress.h)
// gives for the same tree, dictionary and chapter, on any input.
//
// A built decoder is immutable; several threads may decode with it at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "titles/content_sink.h"
#include "titles/decompress.h"
#include "titles/phrase_tree.h"

namespace quorvel {

class PhraseDecoder {
 public:
  static constexpr int kTableBits = 10;
  static constexpr size_t kMaxTables = 512;

  // An empty tree: every chapter ends at once.
  PhraseDecoder() { Build(); }
  // Takes the phrase tree and builds the tables.
  explicit PhraseDecoder(std::vector<uint8_t> tree) : tree_(std::move(tree)) { Build(); }

  const std::vector<uint8_t>& tree() const { return tree_; }
  size_t tableCount() const { return entries_.size() >> kTableBits; }

  // Decompresses one chapter record into sink. Sink is IContentSink or any
  // class with bool Put(uint8_t) (a final class lets the calls inline).
  template <class Sink>
  DecompressResult Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                              Sink& sink) const;

 private:
  // Entry layout: bits 0-3 bits used, 4-5 kind, 6-31 payload.
  enum Kind : uint32_t { kLeaf = 0, kTable = 1, kWalk = 2, kEnd = 3 };
  static constexpr uint32_t MakeEntry(Kind kind, unsigned bits, uint32_t payload) {
    return bits | (static_cast<uint32_t>(kind) << 4) | (payload << 6);
  }
  static constexpr size_t kMaxPayload = (size_t{1} << 26) - 1;

  // Reads the chapter's bits, most significant first, from a 64-bit window.
  class BitReader {
   public:
    explicit BitReader(std::span<const uint8_t> in) : p_(in.data()), end_(in.data() + in.size()) { Refill(); }
    void Refill() {
      if (end_ - p_ >= 8) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w = (w << 8) | p_[i];
        buf_ |= w >> count_;
        p_ += (63 - count_) >> 3;
        count_ |= 56;
      } else {
        while (count_ <= 56 && p_ < end_) {
          buf_ |= static_cast<uint64_t>(*p_++) << (56 - count_);
          count_ += 8;
        }
      }
    }
    // The next n bits (1-16), zeros past the end of the input.
    uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(buf_ >> (64 - n)); }
    // Drops n bits; false when fewer are left (the input ran out).
    bool Consume(unsigned n) {
      if (n > count_) return false;
      buf_ <<= n;
      count_ -= n;
      return true;
    }
    unsigned count() const { return count_; }
    bool more() const { return p_ < end_; }

   private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t buf_ = 0;
    unsigned count_ = 0;  // valid bits in buf_, from the top; the rest are 0
  };

  void Build();
  // Walks bit by bit from a node that lies in the tree.
  DecodeEnd WalkFrom(size_t node, BitReader& bits, Phrase& phrase) const;

  std::vector<uint8_t> tree_;
  std::vector<uint32_t> entries_;  // table t occupies [t << kTableBits, (t + 1) << kTableBits)
  bool walkOnly_ = false;          // tree too large for table payloads
};

template <class Sink>
DecompressResult PhraseDecoder::Decompress(std::span<const uint8_t> dictionary, std::span<const uint8_t> chapter,
                                           Sink& sink) const {
  BitReader bits(chapter);
  const uint8_t* dict = dictionary.data();
  const size_t dictSize = dictionary.size();
  const uint32_t* entries = entries_.data();
  for (int symbol = 0; symbol < kMaxChapterSymbols; ++symbol) {
    Phrase phrase;
    if (walkOnly_) {
      switch (WalkFrom(0, bits, phrase)) {
        case DecodeEnd::kTreeExhausted:
          return {DecompressStop::kTreeExhausted, symbol};
        case DecodeEnd::kInputExhausted:
          return {DecompressStop::kInputExhausted, symbol};
        case DecodeEnd::kNone:
          break;
      }
    } else {
      if (bits.count() < kTableBits) bits.Refill();
      uint32_t e = entries[bits.Peek(kTableBits)];
      while (((e >> 4) & 3) == kTable) {
        if (!bits.Consume(kTableBits)) return {DecompressStop::kInputExhausted, symbol};
        if (bits.count() < kTableBits) bits.Refill();
        e = entries[((e >> 6) << kTableBits) + bits.Peek(kTableBits)];
      }
      if (!bits.Consume(e & 0x0F)) return {DecompressStop::kInputExhausted, symbol};
      const uint32_t kind = (e >> 4) & 3;
      if (kind == kLeaf) {
        phrase.offset = static_cast<uint16_t>((e >> 6) & 0x0FFF);
        phrase.length = static_cast<uint8_t>(e >> 18);
      } else if (kind == kEnd) {
        return {DecompressStop::kTreeExhausted, symbol};
      } else {
        switch (WalkFrom(e >> 6, bits, phrase)) {
          case DecodeEnd::kTreeExhausted:
            return {DecompressStop::kTreeExhausted, symbol};
          case DecodeEnd::kInputExhausted:
            return {DecompressStop::kInputExhausted, symbol};
          case DecodeEnd::kNone:
            break;
        }
      }
    }
    if (phrase.offset < dictSize) {
      const uint8_t* p = dict + phrase.offset;
      const uint8_t* end = p + std::min<size_t>(phrase.length, dictSize - phrase.offset);
      for (; p < end; ++p) {
        if (sink.Put(*p)) return {DecompressStop::kEndCode, symbol + 1};
      }
    }
  }
  return {DecompressStop::kSymbolLimit, kMaxChapterSymbols};
}

}  // namespace quorvel
