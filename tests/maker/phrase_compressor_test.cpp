// The compressor's tables stay within what the reader's tree format can
// address, whatever the text.
#include <gtest/gtest.h>

#include <vector>

#include "maker/content_stream.h"
#include "maker/phrase_code.h"
#include "maker/phrase_compressor.h"
#include "maker/pseudo_english.h"
#include "titles/phrase_tree.h"

namespace quorvel::testing {
namespace {

// Every leaf of a tree, walked from the root; fails on a child outside it.
void CollectLeaves(const maker::Bytes& tree, size_t node, std::vector<Phrase>& leaves, int depth = 0) {
  ASSERT_TRUE(IsPhraseNode(tree.data(), tree.size(), node)) << "node " << node;
  ASSERT_LT(depth, 64);
  for (bool bit : {false, true}) {
    const PhraseStep step = PhraseChild(tree.data(), node, bit);
    if (step.isLeaf) {
      leaves.push_back(step.leaf);
    } else {
      ASSERT_GT(step.node, node) << "the tree is written depth first";
      CollectLeaves(tree, step.node, leaves, depth + 1);
    }
  }
}

std::vector<std::string> EnglishChapters(size_t bytes) {
  std::vector<std::string> chapters;
  const std::vector<std::string> paragraphs = maker::PseudoEnglishParagraphs(bytes, 11);
  for (size_t i = 0; i < paragraphs.size(); i += 40) {
    chapters.push_back(maker::MakeChapterStream(
        "", std::vector<std::string>(paragraphs.begin() + i, paragraphs.begin() + std::min(i + 40, paragraphs.size()))));
  }
  return chapters;
}

std::vector<std::string> AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return {s};
}

struct TableCase {
  const char* what;
  std::vector<std::string> streams;
};

class PhraseTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(PhraseTables, LeavesAddressTheDictionaryAndTheTreeFits) {
  const maker::CompressedText c = maker::CompressChapters(GetParam().streams);
  EXPECT_LE(c.tree.size(), maker::kMaxPhraseTreeBytes);
  ASSERT_FALSE(c.dictionary.empty());
  std::vector<Phrase> leaves;
  CollectLeaves(c.tree, 0, leaves);
  size_t real = 0;
  bool single[256] = {};
  for (const Phrase& p : leaves) {
    if (p.length == 0) continue;  // the filler of a one-phrase tree
    ++real;
    EXPECT_LT(p.offset, 4096);
    EXPECT_LE(p.offset + p.length, c.dictionary.size());
    if (p.length == 1) single[c.dictionary[p.offset]] = true;
  }
  EXPECT_EQ(real, c.stats.phraseCount);
  // Every byte that occurs has a phrase of its own.
  for (const std::string& s : GetParam().streams) {
    for (char ch : s) EXPECT_TRUE(single[static_cast<uint8_t>(ch)]) << int(static_cast<uint8_t>(ch));
  }
  EXPECT_EQ(c.chapters.size(), GetParam().streams.size());
}

INSTANTIATE_TEST_SUITE_P(Texts, PhraseTables,
                         ::testing::Values(TableCase{"english", EnglishChapters(600000)},
                                           TableCase{"allBytes", AllBytes()}, TableCase{"oneByte", {"\x03"}},
                                           TableCase{"noChapters", {}}),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.what; });

// English-like text gets a real gain from the phrase code (tables included).
TEST(PhraseCompressor, EnglishCompressesWell) {
  const maker::CompressedText c = maker::CompressChapters(EnglishChapters(600000));
  EXPECT_GT(c.stats.Ratio(), 2.5);
  EXPECT_GT(c.stats.phraseCount, 2000u);
}

}  // namespace
}  // namespace quorvel::testing
