#include "maker/phrase_compressor.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>

#include "maker/dictionary_builder.h"
#include "maker/maker_error.h"
#include "maker/phrase_code.h"
#include "maker/phrase_parser.h"
#include "maker/phrase_trie.h"

namespace quorvel::maker {
namespace {

constexpr uint32_t kNoCost = PhraseParser::kNoCost;
constexpr uint32_t kFirstGuessBits = 12;
constexpr uint32_t kFirstGuessSingleBits = 9;

// A set of phrases to parse with: a trie over them and each node's cost in
// bits (kNoCost where a node is only a prefix of phrases).
struct PhraseSet {
  PhraseTrie trie;
  std::vector<uint32_t> cost;
  std::vector<int32_t> phrase;  // node -> phrase index, -1 for prefixes
};

// Codes written most significant bit first, gathered in a word.
class BitWriter {
 public:
  void Put(uint64_t bits, unsigned count) {
    while (count > 0) {
      const unsigned take = std::min(count, 32u);
      count -= take;
      acc_ = (acc_ << take) | ((bits >> count) & ((uint64_t{1} << take) - 1));
      used_ += take;
      while (used_ >= 8) {
        used_ -= 8;
        out_.push_back(static_cast<uint8_t>(acc_ >> used_));
      }
      acc_ &= (uint64_t{1} << used_) - 1;
    }
  }
  Bytes Finish() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - used_)));
    acc_ = 0;
    used_ = 0;
    return std::move(out_);
  }

 private:
  Bytes out_;
  uint64_t acc_ = 0;  // the bits not yet written, used_ of them
  unsigned used_ = 0;
};

std::vector<std::string_view> Sample(const std::vector<std::string_view>& streams, size_t bytes) {
  std::vector<std::string_view> sample;
  for (std::string_view s : streams) {
    if (bytes == 0) break;
    sample.push_back(s.substr(0, bytes));
    bytes -= sample.back().size();
  }
  return sample;
}

// Chooses up to maxPhrases of the dictionary's phrases by how often a parse
// of the sample used them; every byte value in the streams is among them.
// weights: each chosen phrase's uses in the sample.
std::vector<PhraseLeaf> ChoosePhrases(const std::string& dict, const std::vector<std::string_view>& streams,
                                      const CompressorOptions& options, std::vector<uint64_t>& weights) {
  PhraseSet all;
  const size_t starts = std::min(dict.size(), kPhraseStartLimit);
  for (size_t i = 0; i < starts; ++i) all.trie.Add(dict, i, std::min(kMaxPhraseBytes, dict.size() - i));
  all.trie.Freeze();
  all.cost.assign(all.trie.NodeCount(), kFirstGuessBits);
  for (size_t node = 1; node < all.trie.NodeCount(); ++node) {
    if (all.trie.PhraseLength(static_cast<int32_t>(node)) == 1) all.cost[node] = kFirstGuessSingleBits;
  }
  all.cost[0] = kNoCost;

  PhraseParser parser(all.trie, all.cost);
  // The parser holds its own copy of the children and their costs.
  all.trie.DropEdges();
  all.cost = {};
  std::vector<uint64_t> uses(all.trie.NodeCount(), 0);
  std::vector<int32_t> nodes;
  for (std::string_view text : Sample(streams, options.sampleBytes)) {
    parser.Parse(text, nodes);
    for (int32_t node : nodes) ++uses[node];
  }

  std::vector<bool> chosen(all.trie.NodeCount(), false);
  std::vector<PhraseLeaf> leaves;
  const auto choose = [&](int32_t node) {
    chosen[node] = true;
    leaves.push_back({all.trie.PhraseOffset(node), all.trie.PhraseLength(node)});
    weights.push_back(uses[node]);
  };
  bool seen[256] = {};
  for (std::string_view s : streams) {
    for (char c : s) seen[static_cast<uint8_t>(c)] = true;
  }
  for (int b = 0; b < 256; ++b) {
    if (seen[b]) choose(all.trie.Child(0, static_cast<uint8_t>(b)));
  }
  std::vector<int32_t> order;
  for (size_t node = 1; node < uses.size(); ++node) {
    // A phrase used once saves less than its leaf in the tree costs.
    if (uses[node] > 1 && !chosen[node]) order.push_back(static_cast<int32_t>(node));
  }
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return uses[a] != uses[b] ? uses[a] > uses[b] : a < b;
  });
  for (int32_t node : order) {
    if (leaves.size() >= options.maxPhrases) break;
    choose(node);
  }
  return leaves;
}

// A trie over leaves with costs from the Huffman code for weights.
void MakePhraseSet(const std::string& dict, const std::vector<PhraseLeaf>& leaves,
                   const std::vector<uint64_t>& weights, PhraseSet& set) {
  set = PhraseSet{};
  std::vector<uint64_t> w(weights);
  for (uint64_t& x : w) x = std::max<uint64_t>(x, 1);
  const std::vector<uint8_t> lengths = HuffmanLengths(w);
  std::vector<int32_t> nodeOf(leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    nodeOf[i] = set.trie.Add(dict, leaves[i].offset, leaves[i].length);
  }
  set.trie.Freeze();
  set.cost.assign(set.trie.NodeCount(), kNoCost);
  set.phrase.assign(set.trie.NodeCount(), -1);
  for (size_t i = 0; i < leaves.size(); ++i) {
    set.cost[nodeOf[i]] = lengths[i];
    set.phrase[nodeOf[i]] = static_cast<int32_t>(i);
  }
}

// A stream's parse: the index of each phrase it uses, in order. Held for
// every stream until the final code is known, so two bytes a phrase: a
// title's phrases are far fewer than 65536 (its tree holds 16,384 bytes).
using Parse = std::vector<uint16_t>;
constexpr size_t kMaxParsedPhrases = size_t{1} << 16;

// Parses every stream; returns each stream's phrase indexes and the uses.
std::vector<Parse> ParseAll(const PhraseSet& set, const std::vector<std::string_view>& streams, size_t phraseCount,
                            std::vector<uint64_t>& uses) {
  if (phraseCount > kMaxParsedPhrases) {
    throw MakerError("a title's code holds at most 65536 phrases, not " + std::to_string(phraseCount));
  }
  uses.assign(phraseCount, 0);
  std::vector<Parse> parses(streams.size());
  PhraseParser parser(set.trie, set.cost);
  std::vector<int32_t> nodes;
  for (size_t k = 0; k < streams.size(); ++k) {
    parser.Parse(streams[k], nodes);
    parses[k].reserve(nodes.size());
    for (int32_t node : nodes) {
      const int32_t p = set.phrase[node];
      parses[k].push_back(static_cast<uint16_t>(p));
      ++uses[p];
    }
  }
  return parses;
}

// The uses of each phrase in a parse of texts.
void CountUses(const PhraseSet& set, const std::vector<std::string_view>& texts, size_t phraseCount,
               std::vector<uint64_t>& uses) {
  uses.assign(phraseCount, 0);
  PhraseParser parser(set.trie, set.cost);
  std::vector<int32_t> nodes;
  for (std::string_view text : texts) {
    parser.Parse(text, nodes);
    for (int32_t node : nodes) ++uses[set.phrase[node]];
  }
}

// What the code is refined on before the final parse: every stream when
// they come to at most bytes together, else streams spread evenly over
// the title (every k-th) that come to about bytes.
std::vector<std::string_view> RefiningSample(const std::vector<std::string_view>& streams, size_t bytes, bool& whole) {
  size_t total = 0;
  for (std::string_view s : streams) total += s.size();
  whole = total <= bytes;
  std::vector<std::string_view> sample;
  if (whole) return sample;
  const size_t stride = (total + bytes - 1) / std::max<size_t>(bytes, 1);
  for (size_t k = 0; k < streams.size(); k += stride) sample.push_back(streams[k]);
  return sample;
}

}  // namespace

CompressedText CompressChapters(const std::vector<std::string_view>& streams, const CompressorOptions& options) {
  CompressedText out;
  std::string dict = BuildPhraseDictionary(streams, options.sampleBytes);
  if (dict.empty()) dict.push_back('\x03');

  std::vector<uint64_t> uses;
  std::vector<PhraseLeaf> leaves = ChoosePhrases(dict, streams, options, uses);
  PhraseSet set;
  std::vector<Parse> parses;
  // Three rounds, each with the code lengths the one before gave; on a long
  // title the first two parse only a sample spread over it, which gives
  // nearly the same lengths in a fraction of the time.
  bool whole = true;
  const std::vector<std::string_view> sample = RefiningSample(streams, options.refineBytes, whole);
  for (int round = 0; round < 3; ++round) {
    MakePhraseSet(dict, leaves, uses, set);
    if (round < 2 && !whole) {
      CountUses(set, sample, leaves.size(), uses);
    } else {
      parses = {};  // the round before's, gone before the next is made
      parses = ParseAll(set, streams, leaves.size(), uses);
    }
  }

  // The final code: only the phrases the last parse used.
  std::vector<int32_t> index(leaves.size(), -1);
  std::vector<PhraseLeaf> used;
  std::vector<uint64_t> weights;
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (uses[i] == 0) continue;
    index[i] = static_cast<int32_t>(used.size());
    used.push_back(leaves[i]);
    weights.push_back(uses[i]);
  }
  const PhraseCode code = BuildPhraseCode(used, weights);

  for (size_t k = 0; k < streams.size(); ++k) {
    if (parses[k].size() > kMaxChapterCodes) {
      throw MakerError("chapter " + std::to_string(k) + " needs " + std::to_string(parses[k].size()) +
                       " phrase codes; a chapter holds at most 32767 (split it into shorter chapters)");
    }
    BitWriter bits;
    for (const uint16_t p : parses[k]) bits.Put(code.codes[index[p]], code.lengths[index[p]]);
    Parse().swap(parses[k]);  // the encoded chapters grow as the parses go
    out.chapters.push_back(bits.Finish());
    out.stats.chapterBytes += out.chapters.back().size();
    out.stats.contentBytes += streams[k].size();
  }
  out.dictionary.assign(dict.begin(), dict.end());
  out.tree = code.tree;
  out.stats.dictionaryBytes = out.dictionary.size();
  out.stats.treeBytes = out.tree.size();
  out.stats.phraseCount = used.size();
  return out;
}

CompressedText CompressChapters(const std::vector<std::string>& streams, const CompressorOptions& options) {
  return CompressChapters(std::vector<std::string_view>(streams.begin(), streams.end()), options);
}

}  // namespace quorvel::maker
