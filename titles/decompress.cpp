/*
 * Decodes a chapter by walking the phrase tree one bit at a time. DecompressChapter calls
 * DecodeSymbol for each code, and the DecoderState they share carries the bit position from one
 * code to the next. The phrase found is copied from the dictionary to the sink, which can end the
 * chapter at any byte.
 */
#include "titles/decompress.h"

#include <algorithm>

namespace quorvel {

DecoderState MakeDecoderState(std::span<const uint8_t> tree, std::span<const uint8_t> chapter) {
  DecoderState state;
  state.tree = tree;
  state.input = chapter.data();
  state.inputEnd = chapter.data() + chapter.size();
  return state;
}

DecodeEnd DecodeSymbol(DecoderState& state, Phrase& phrase) {
  const uint8_t* tree = state.tree.data();
  const size_t size = state.tree.size();
  size_t node = 0;
  for (;;) {
    // Tested before the input, so a walk that leaves the tree just as the bits run out reports
    // kTreeExhausted.
    if (!IsPhraseNode(tree, size, node)) return DecodeEnd::kTreeExhausted;
    if (state.input >= state.inputEnd) return DecodeEnd::kInputExhausted;
    const bool bit = (*state.input & state.mask) != 0;
    state.mask >>= 1;
    if (state.mask == 0) {
      state.mask = 0x80;
      ++state.input;
    }
    const PhraseStep step = PhraseChild(tree, node, bit);
    if (step.isLeaf) {
      phrase = step.leaf;
      state.lastLength = step.leaf.length;
      return DecodeEnd::kNone;
    }
    node = step.node;
  }
}

DecompressResult DecompressChapter(std::span<const uint8_t> tree, std::span<const uint8_t> dictionary,
                                   std::span<const uint8_t> chapter, IContentSink& sink) {
  DecoderState state = MakeDecoderState(tree, chapter);
  const size_t dictSize = dictionary.size();
  for (int symbol = 0; symbol < kMaxChapterSymbols; ++symbol) {
    Phrase phrase;
    switch (DecodeSymbol(state, phrase)) {
      case DecodeEnd::kTreeExhausted:
        return {DecompressStop::kTreeExhausted, symbol};
      case DecodeEnd::kInputExhausted:
        return {DecompressStop::kInputExhausted, symbol};
      case DecodeEnd::kNone:
        break;
    }
    // In a 100-byte dictionary a phrase at 98 of length 5 gives bytes 98 and 99. An empty phrase,
    // or one starting at 100 or later, gives none but still counts as a symbol.
    if (phrase.offset < dictSize && phrase.length > 0) {
      const size_t end = std::min<size_t>(dictSize, size_t{phrase.offset} + phrase.length);
      for (size_t i = phrase.offset; i < end; ++i) {
        // symbol counts from 0, so the code that ended the chapter adds one; a failed walk adds
        // none.
        if (sink.Put(dictionary[i])) return {DecompressStop::kEndCode, symbol + 1};
      }
    }
  }
  return {DecompressStop::kSymbolLimit, kMaxChapterSymbols};
}

}  // namespace quorvel
