#include "maker/dictionary_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quorvel::maker {
namespace {

// Bits an average byte costs when spelled out from short phrases.
constexpr double kSpelledBitsPerByte = 5.5;
constexpr size_t kMaxCandidateBytes = 40;
constexpr double kLeafBits = 28;  // a leaf takes about 3.5 bytes of tree

enum class TokenClass { kWord, kNumber, kOther };

TokenClass ClassOf(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 || c == '\'') return TokenClass::kWord;
  if (c >= '0' && c <= '9') return TokenClass::kNumber;
  return TokenClass::kOther;
}

// Splits text into tokens: a run of word or number bytes, with the one
// space before it; or any other single byte.
std::vector<std::string_view> Tokenize(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    size_t runStart = i;
    if (text[i] == ' ' && i + 1 < text.size() && ClassOf(static_cast<uint8_t>(text[i + 1])) != TokenClass::kOther) {
      runStart = i + 1;
    }
    const TokenClass cls = ClassOf(static_cast<uint8_t>(text[runStart]));
    size_t end = runStart + 1;
    if (cls != TokenClass::kOther) {
      while (end < text.size() && ClassOf(static_cast<uint8_t>(text[end])) == cls) ++end;
    }
    tokens.push_back(text.substr(start, end - start));
    i = end;
  }
  return tokens;
}

// Counts of strings (views into one sample buffer of less than 4 GB) in
// one open-addressing table: the count of every two- and three-token run
// of the sample is asked, so a node per string would cost more than the
// counting.
class StringCounts {
 public:
  explicit StringCounts(std::string_view sample) : sample_(sample) { Resize(1 << 16); }

  // s lies in the sample and is at most kMaxCandidateBytes long.
  void Add(std::string_view s) {
    const uint64_t h = Hash(s);
    const uint32_t tag = Tag(h);
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      Slot& x = slots_[slot];
      if (x.count == 0) {
        x = {static_cast<uint32_t>(s.data() - sample_.data()), 1, static_cast<uint32_t>(s.size()) | tag};
        if (++used_ * 4 > slots_.size() * 3) Resize(slots_.size() * 2);
        return;
      }
      if (x.sizeAndTag == (static_cast<uint32_t>(s.size()) | tag) &&
          std::memcmp(sample_.data() + x.offset, s.data(), s.size()) == 0) {
        ++x.count;
        return;
      }
    }
  }

  template <typename F>
  void ForEach(F&& f) const {
    for (const Slot& x : slots_) {
      if (x.count != 0) f(Text(x), x.count);
    }
  }

 private:
  // 12 bytes: the table is the largest thing the maker holds while it
  // counts, so a slot names its string by its offset in the sample and
  // keeps the string's size and a few bits of its hash (to skip most
  // comparisons) in one word; a slot is empty while its count is 0, the
  // table grows when it is three quarters full (its tags keep the longer
  // probes cheap), and the slot of a string is found again from its hash
  // when it grows.
  static constexpr uint32_t kSizeMask = 0xFF;
  struct Slot {
    uint32_t offset = 0;
    uint32_t count = 0;
    uint32_t sizeAndTag = 0;  // size in the low byte, hash bits above it
  };
  std::string_view Text(const Slot& x) const { return sample_.substr(x.offset, x.sizeAndTag & kSizeMask); }
  static_assert(kMaxCandidateBytes <= kSizeMask);
  static uint32_t Tag(uint64_t h) { return static_cast<uint32_t>(h >> 40) & ~kSizeMask; }
  static uint64_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  void Resize(size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    mask_ = size - 1;
    for (const Slot& x : old) {
      if (x.count == 0) continue;
      size_t slot = Hash(Text(x)) & mask_;
      while (slots_[slot].count != 0) slot = (slot + 1) & mask_;
      slots_[slot] = x;
    }
  }

  std::string_view sample_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

struct Candidate {
  std::string_view text;
  double density;
};

// Length of the longest suffix of dict that is a prefix of s (< s.size()).
size_t Overlap(const std::string& dict, std::string_view s) {
  const size_t limit = std::min(dict.size(), s.size() - 1);
  for (size_t k = limit; k > 0; --k) {
    if (std::string_view(dict).substr(dict.size() - k) == s.substr(0, k)) return k;
  }
  return 0;
}

}  // namespace

std::string BuildPhraseDictionary(const std::vector<std::string_view>& texts, size_t sampleBytes) {
  bool seen[256] = {};
  for (std::string_view t : texts) {
    for (char c : t) seen[static_cast<uint8_t>(c)] = true;
  }

  // The sample (the texts' first sampleBytes, at most 4 GB) in one buffer,
  // each text's part tokenised on its own.
  const size_t limit = std::min<size_t>(sampleBytes, std::numeric_limits<uint32_t>::max());
  std::vector<size_t> ends;
  std::string sample;
  {
    size_t size = 0;
    for (std::string_view t : texts) {
      if (size >= limit) break;
      size += std::min(t.size(), limit - size);
    }
    sample.reserve(size);
  }
  for (std::string_view t : texts) {
    if (sample.size() >= limit) break;
    sample.append(t.substr(0, limit - sample.size()));
    ends.push_back(sample.size());
  }
  StringCounts counts(sample);
  size_t tokenTotal = 0;
  for (size_t k = 0, start = 0; k < ends.size(); start = ends[k++]) {
    const std::string_view part = std::string_view(sample).substr(start, ends[k] - start);
    const std::vector<std::string_view> tokens = Tokenize(part);
    tokenTotal += tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
      size_t length = 0;
      for (size_t n = 0; n < 3 && i + n < tokens.size(); ++n) {
        length += tokens[i + n].size();
        if (length > kMaxCandidateBytes) break;
        if (length >= 2) counts.Add(std::string_view(tokens[i].data(), length));
      }
    }
  }

  std::vector<Candidate> candidates;
  const double total = static_cast<double>(std::max<size_t>(tokenTotal, 2));
  counts.ForEach([&](std::string_view text, uint32_t count) {
    if (count < 2) return;
    const double codeBits = std::log2(total / count) + 1;
    // What the string saves in the chapters, less what storing it costs:
    // its bytes in the dictionary and its leaf in the tree.
    const double gain = count * (kSpelledBitsPerByte * text.size() - codeBits) - 8.0 * text.size() - kLeafBits;
    if (gain <= 0) return;
    candidates.push_back({text, gain / text.size()});
  });
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.density != b.density ? a.density > b.density : a.text < b.text;
  });

  const auto missingSingles = [&](const std::string& dict) {
    size_t missing = 0;
    for (int b = 0; b < 256; ++b) {
      if (seen[b] && dict.find(static_cast<char>(b)) == std::string::npos) ++missing;
    }
    return missing;
  };

  // Fills the dictionary, leaving room for the single bytes not in it yet;
  // a second round uses the room that strings freed by bringing them along.
  std::string dict;
  for (int round = 0; round < 2; ++round) {
    const size_t budget = kPhraseStartLimit - missingSingles(dict);
    for (const Candidate& c : candidates) {
      if (dict.size() >= budget) break;
      if (dict.find(c.text) != std::string::npos) continue;
      const size_t overlap = Overlap(dict, c.text);
      if (dict.size() + c.text.size() - overlap > budget) continue;
      dict.append(c.text.substr(overlap));
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (seen[b] && dict.find(static_cast<char>(b)) == std::string::npos) dict.push_back(static_cast<char>(b));
  }
  return dict;
}

}  // namespace quorvel::maker
