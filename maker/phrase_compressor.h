// Compressing a title's chapters: the phrase dictionary, the phrase tree and
// one encoded bit string per chapter.
//
// The compressor picks a dictionary (maker/dictionary_builder.h), parses a
// sample of the streams over all of the dictionary's phrases to see which
// ones pay, keeps the most used (every byte value that occurs among them, so
// any stream can be written), and then parses every stream optimally for
// the Huffman code of the kept phrases, three times, each time with the code
// lengths the parse before gave (on long streams the first two parse only
// a sample spread over them, refineBytes). The final code covers exactly
// the phrases the final parse used. Any bytes compress; each stream is
// encoded whole. The parse itself is maker/phrase_parser.h.
//
// Throws MakerError when a chapter needs more than 32,767 codes (the
// reader's symbol limit).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "maker/byte_writer.h"

namespace quorvel::maker {

inline constexpr size_t kMaxChapterCodes = 32767;

struct CompressorOptions {
  // Leaves of the phrase tree; 4600 keeps any tree within 16,384 bytes.
  size_t maxPhrases = 4600;
  // Bytes (from the start of the streams) counted to choose the dictionary
  // and the phrases.
  size_t sampleBytes = size_t{1} << 20;
  // Streams longer than this together have the code refined on streams
  // spread over them that come to about this many bytes, before the
  // final parse of everything.
  size_t refineBytes = size_t{1} << 20;
};

struct CompressionStats {
  size_t contentBytes = 0;     // all streams together
  size_t chapterBytes = 0;     // all encoded chapters together
  size_t dictionaryBytes = 0;
  size_t treeBytes = 0;
  size_t phraseCount = 0;      // leaves of the tree
  // Content bytes per stored byte, the dictionary and tree included.
  double Ratio() const {
    const size_t stored = chapterBytes + dictionaryBytes + treeBytes;
    return stored ? static_cast<double>(contentBytes) / static_cast<double>(stored) : 0.0;
  }
};

struct CompressedText {
  Bytes dictionary;
  Bytes tree;
  std::vector<Bytes> chapters;  // in the order of the streams
  CompressionStats stats;
};

// The streams are only read while the call lasts (views need not own them).
CompressedText CompressChapters(const std::vector<std::string_view>& streams, const CompressorOptions& options = {});
CompressedText CompressChapters(const std::vector<std::string>& streams, const CompressorOptions& options = {});

}  // namespace quorvel::maker
