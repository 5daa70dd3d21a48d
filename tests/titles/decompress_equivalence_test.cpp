// The table decoder against the bit-by-bit walk on random and hostile trees,
// dictionaries and chapters: every outcome (bytes, stop reason, symbol
// count) must be the same.
#include <gtest/gtest.h>

#include <random>

#include "tests/titles/decompress_test_util.h"
#include "titles/phrase_decoder.h"

namespace quorvel {
namespace {

using testing::DecodeOutcome;

// Seeded generators produce trees, dictionaries and chapters, from well-formed trees through
// damaged and cyclic ones to a chain too deep for the tables. Each case ends in ExpectSameOutcome,
// which takes the bit walk as the reference and holds two ways of running the table decoder
// against it. No expected bytes are written down, so a case shows agreement between decoders, not
// that a stream is right. A failure can be repeated from the fixed seed and the case number.
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n, int onesPercent = 50) {
  std::vector<uint8_t> out(n);
  std::bernoulli_distribution one(onesPercent / 100.0);
  for (auto& byte : out) {
    for (int bit = 0; bit < 8; ++bit) byte = static_cast<uint8_t>((byte << 1) | (one(rng) ? 1 : 0));
  }
  return out;
}

// A stopAfter of 0 lets the sink take the whole stream; another value makes it end early. The
// assertions return from this helper alone, so a caller's loop carries on after a mismatch, and
// the case number tells the failures apart.
void ExpectSameOutcome(const PhraseDecoder& decoder, const std::vector<uint8_t>& dict,
                       const std::vector<uint8_t>& chapter, size_t stopAfter, int caseNumber) {
  // Taking the tree from the decoder ensures that the walk and the tables read the same bytes.
  const std::vector<uint8_t>& tree = decoder.Tree();
  const DecodeOutcome walk = testing::RunBitWalk(tree, dict, chapter, stopAfter);
  const DecodeOutcome tables = testing::RunTables(decoder, dict, chapter, stopAfter);
  ASSERT_EQ(walk.result, tables.result) << "case " << caseNumber;
  ASSERT_EQ(walk.bytes, tables.bytes) << "case " << caseNumber;
  const DecodeOutcome byPhrase = testing::RunTablesByPhrase(decoder, dict, chapter, stopAfter);
  ASSERT_EQ(walk.result, byPhrase.result) << "case " << caseNumber;
  ASSERT_EQ(walk.bytes, byPhrase.bytes) << "case " << caseNumber;
}

void ExpectSameOutcome(const std::vector<uint8_t>& tree, const std::vector<uint8_t>& dict,
                       const std::vector<uint8_t>& chapter, size_t stopAfter, int caseNumber) {
  // The temporary decoder lives until the call returns, long enough for both table runs.
  ExpectSameOutcome(PhraseDecoder(tree), dict, chapter, stopAfter, caseNumber);
}

TEST(DecompressEquivalenceTest, WellFormedRandomTrees) {
  std::mt19937 rng(1);
  for (int i = 0; i < 300; ++i) {
    // Phrase offsets have 12 bits, so sizes run from an empty dictionary to one larger than the
    // 4,096 bytes they can reach.
    const size_t dictSize = std::uniform_int_distribution<size_t>(0, 5000)(rng);
    const int leaves = std::uniform_int_distribution<int>(2, i % 10 == 0 ? 3000 : 200)(rng);
    // Every other tree deep: codes beyond the root table's bits.
    const double skew = i % 2 ? 0.0 : 0.7;
    const auto tree = testing::SerializeTree(*testing::RandomTree(rng, leaves, dictSize, skew));
    const auto dict = RandomBytes(rng, dictSize);
    const auto chapter = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 2000)(rng));
    const size_t stopAfter = i % 3 == 0 ? std::uniform_int_distribution<size_t>(1, 2000)(rng) : 0;
    ExpectSameOutcome(tree, dict, chapter, stopAfter, i);
  }
}

TEST(DecompressEquivalenceTest, MutatedAndTruncatedTrees) {
  std::mt19937 rng(2);
  for (int i = 0; i < 600; ++i) {
    auto tree = testing::SerializeTree(
        *testing::RandomTree(rng, std::uniform_int_distribution<int>(2, 400)(rng), 300));
    const int flips = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int f = 0; f < flips; ++f) {
      // Flips one bit in place. A later flip may hit the same bit and undo it, so a tree can come
      // out unchanged.
      tree[std::uniform_int_distribution<size_t>(0, tree.size() - 1)(rng)] ^=
          static_cast<uint8_t>(1 << std::uniform_int_distribution<int>(0, 7)(rng));
    }
    // Cutting has to follow the flips: it may leave no bytes, and size() - 1 would then wrap
    // round.
    if (i % 4 == 0) tree.resize(std::uniform_int_distribution<size_t>(0, tree.size())(rng));
    const auto dict = RandomBytes(rng, 300);
    const auto chapter = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 200)(rng));
    ExpectSameOutcome(tree, dict, chapter, 0, i);
  }
}

TEST(DecompressEquivalenceTest, RandomByteTrees) {
  // Random bytes: cycles through far offsets, nodes past the end, anything.
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const auto tree = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, i % 2 ? 40 : 600)(rng));
    const auto dict = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 4200)(rng));
    // The share of ones varies per case because a 1 bit takes the far child of a kind 00 node, so
    // chapters rich in ones follow the random offsets more often.
    const auto chapter = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 100)(rng),
                                     std::uniform_int_distribution<int>(0, 100)(rng));
    ExpectSameOutcome(tree, dict, chapter, i % 5 == 0 ? 7 : 0, i);
  }
}

// Nodes written one after another whose far children point at random node
// starts: loops of every length, through the root and elsewhere.
std::vector<uint8_t> CyclicTree(std::mt19937& rng, size_t nodes) {
  // Kinds and start offsets are settled in a first pass, so that a far child can also point at a
  // node not yet written.
  std::vector<int> kinds(nodes);
  std::vector<size_t> starts;
  size_t at = 0;
  for (size_t i = 0; i < nodes; ++i) {
    // The last node is of kind 3, which holds two leaves and needs no node after it.
    kinds[i] = i + 1 == nodes ? 3 : std::uniform_int_distribution<int>(0, 3)(rng);
    starts.push_back(at);
    // The size must match the bytes written below, or the starts drift: kinds 0, 1, 3 take 2, 3
    // and 5 bytes and start at 0, 2 and 5.
    at += PhraseNodeSize(static_cast<uint8_t>(kinds[i] << 6));
  }
  std::vector<uint8_t> tree;
  for (size_t i = 0; i < nodes; ++i) {
    // The target lies at most three nodes ahead, or is the node itself or an earlier one, which
    // closes a loop.
    const size_t far = starts[std::uniform_int_distribution<size_t>(0, std::min<size_t>(i + 3, nodes - 1))(rng)];
    auto leaf = [&] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)); };
    switch (kinds[i]) {
      case 0:
        // With at most 200 nodes of up to 5 bytes, offsets stay below 1,000, so the top two bits
        // remain 00 and the node keeps its kind.
        tree.insert(tree.end(), {static_cast<uint8_t>(far >> 8), static_cast<uint8_t>(far)});
        break;
      case 1:
      case 2:
        tree.insert(tree.end(), {static_cast<uint8_t>((kinds[i] << 6) | (leaf() & 3)), leaf(), leaf()});
        break;
      default:
        tree.insert(tree.end(), {static_cast<uint8_t>(0xC0 | (leaf() & 0x0F)), leaf(), leaf(), leaf(), leaf()});
    }
  }
  return tree;
}

TEST(DecompressEquivalenceTest, CyclicTrees) {
  std::mt19937 rng(6);
  for (int i = 0; i < 1500; ++i) {
    const auto tree = CyclicTree(rng, std::uniform_int_distribution<size_t>(1, i % 3 ? 8 : 200)(rng));
    const auto dict = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 4200)(rng));
    const auto chapter = RandomBytes(rng, std::uniform_int_distribution<size_t>(0, 600)(rng),
                                     std::uniform_int_distribution<int>(0, 100)(rng));
    ExpectSameOutcome(tree, dict, chapter, i % 7 == 0 ? 11 : 0, i);
  }
}

TEST(DecompressEquivalenceTest, DeepChainBeyondTheTableBudget) {
  // A chain of kind 01 nodes: the code 0^k 1 selects phrase k. Deep enough
  // that the tables run out and the rest is walked bit by bit.
  // The root table covers 12 levels, each further table 8: the budget ends
  // after about 16,300 levels.
  const size_t depth = 17000;
  std::vector<uint8_t> tree;
  for (size_t k = 0; k < depth; ++k) {
    // Each leaf is one byte long at offset k modulo 4,096: k = 5000 is 0x1388, giving bytes 0x13
    // and 0x88, hence offset 0x388.
    tree.insert(tree.end(), {0x40, static_cast<uint8_t>(0x10 | ((k >> 8) & 0x0F)), static_cast<uint8_t>(k)});
  }
  tree.insert(tree.end(), {0xC0, 0x10, 0x00, 0x10, 0x01});
  const PhraseDecoder decoder(tree);
  EXPECT_LE(decoder.EntryCount(), PhraseDecoder::kMaxEntries);
  // Shows that the budget was nearly used up; with a shallower chain the bit-by-bit remainder
  // would go untested.
  EXPECT_GT(decoder.EntryCount(), PhraseDecoder::kMaxEntries - 512);
  std::mt19937 rng(4);
  std::vector<uint8_t> dict = RandomBytes(rng, 4096);
  // Even rounds hold only zeros: 24,000 bits, of which the first code takes 17,001 to reach the
  // chain's last node and its left leaf, and the rest cannot finish a second.
  for (int i = 0; i < 20; ++i) {
    // Sparse ones: long codes, many past the tables' reach.
    ExpectSameOutcome(decoder, dict, RandomBytes(rng, 3000, i % 2 ? 1 : 0), 0, i);
  }
}

TEST(DecompressEquivalenceTest, EveryTruncationOfAChapter) {
  std::mt19937 rng(5);
  // At most 256 codes fit in 8 bits or fewer, so with 1,500 leaves many are longer and cuts can
  // fall inside them.
  const auto tree = testing::SerializeTree(*testing::RandomTree(rng, 1500, 4096));
  const auto dict = RandomBytes(rng, 4096);
  const auto chapter = RandomBytes(rng, 64);
  // Both ends are included: the empty chapter and the whole one.
  for (size_t n = 0; n <= chapter.size(); ++n) {
    ExpectSameOutcome(tree, dict, std::vector<uint8_t>(chapter.begin(), chapter.begin() + n), 0,
                      static_cast<int>(n));
  }
}

}  // namespace
}  // namespace quorvel
