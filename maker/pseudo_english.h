// Deterministic pseudo-English text for tests and benchmarks: sentences of
// words drawn with Zipf-like frequencies from a vocabulary of common English
// words followed by a long tail of made-up ones, with capitals, commas and
// full stops, in paragraphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::maker {

// About `bytes` bytes (whole paragraphs; at least one) of text, the same for
// the same seed. Paragraphs are plain text without line breaks.
std::vector<std::string> PseudoEnglishParagraphs(size_t bytes, uint32_t seed);

}  // namespace quorvel::maker
