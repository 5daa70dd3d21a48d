// Choosing the phrase dictionary for a set of content streams.
//
// The dictionary is a byte string whose substrings starting in its first
// 4096 bytes (and at most 63 long) are the phrases a title can use. The
// builder counts words (with their leading space), numbers, single bytes and
// runs of two and three such tokens in a sample of the streams, estimates
// for each the bits it would save per dictionary byte, and packs the best
// ones into the dictionary, sharing bytes where one string is already part
// of it or overlaps its end. Every byte value that occurs anywhere in the
// streams is placed in the first 4096 bytes, so any stream can be parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::maker {

inline constexpr size_t kPhraseStartLimit = 4096;
inline constexpr size_t kMaxPhraseBytes = 63;

// texts: the streams; sampleBytes: how much of them (from the start) is
// counted. The result is at most 4096 bytes long.
std::string BuildPhraseDictionary(const std::vector<std::string_view>& texts, size_t sampleBytes);

}  // namespace quorvel::maker
