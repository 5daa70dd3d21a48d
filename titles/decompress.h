// Chapter decompression: the phrase-tree decoder.
//
// A compressed chapter is a bit string read from the most significant bit of
// each byte on, codes following each other without padding. Each code, walked
// through the phrase tree from the root, selects a phrase of the dictionary;
// the chapter's content stream is the concatenation of the phrases, handed
// byte by byte to a content sink until the sink sees the end code or 32,767
// symbols have been decoded.
//
// The decoder is safe on any bytes: a phrase is cut at the end of the
// dictionary, and the chapter ends when a walk leaves the tree (a child node
// outside it, or a node running past its end) or the input bits run out.
// DecompressChapter here walks one bit at a time; PhraseDecoder
// (titles/phrase_decoder.h) gives the same results from lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "titles/content_sink.h"
#include "titles/phrase_tree.h"

namespace quorvel {

inline constexpr int kMaxChapterSymbols = 32767;

// The decoder state for one chapter. Points into buffers owned by others.
struct DecoderState {
  std::span<const uint8_t> tree;
  const uint8_t* input = nullptr;  // the byte holding the next bit
  const uint8_t* inputEnd = nullptr;
  uint8_t mask = 0x80;             // the next bit within *input
  uint8_t lastLength = 0;          // length of the leaf decoded last
};

DecoderState MakeDecoderState(std::span<const uint8_t> tree, std::span<const uint8_t> chapter);

// How a decode ended.
enum class DecodeEnd {
  kNone,           // a symbol was decoded
  kTreeExhausted,  // the walk left the tree
  kInputExhausted  // a bit was needed and none was left
};

// Walks one code from the root, one bit at a time, advancing the input.
// Returns kNone and sets phrase on success; otherwise the walk's end.
DecodeEnd DecodeSymbol(DecoderState& state, Phrase& phrase);

// Why a chapter's decompression stopped.
enum class DecompressStop {
  kEndCode,         // the sink reported the end code
  kSymbolLimit,     // 32,767 symbols were decoded
  kTreeExhausted,   // a walk left the tree
  kInputExhausted,  // the chapter's bits ran out
};

struct DecompressResult {
  DecompressStop stop = DecompressStop::kSymbolLimit;
  int symbols = 0;  // codes decoded, the one that ended the chapter included
  bool operator==(const DecompressResult&) const = default;
};

// Decompresses one chapter record into sink with the bit-by-bit walk.
DecompressResult DecompressChapter(std::span<const uint8_t> tree, std::span<const uint8_t> dictionary,
                                   std::span<const uint8_t> chapter, IContentSink& sink);

}  // namespace quorvel
