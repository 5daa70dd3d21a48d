// The phrase-tree decoders on hand-made trees: both the bit-by-bit walk and
// the table decoder must give the same, expected streams.
#include <gtest/gtest.h>

#include "tests/titles/decompress_test_util.h"
#include "titles/decompress.h"
#include "titles/phrase_decoder.h"

namespace quorvel {
namespace {

using testing::Bytes;
using testing::CodeNode;
using testing::DecodeOutcome;

enum class Decoder { kBitWalk, kTables, kTablesByPhrase };

DecodeOutcome RunDecoder(Decoder decoder, const std::vector<uint8_t>& tree, const std::vector<uint8_t>& dict,
                         const std::vector<uint8_t>& chapter, size_t stopAfter = 0) {
  switch (decoder) {
    case Decoder::kBitWalk:
      return testing::RunBitWalk(tree, dict, chapter, stopAfter);
    case Decoder::kTables:
      return testing::RunTables(PhraseDecoder(tree), dict, chapter, stopAfter);
    case Decoder::kTablesByPhrase:
      break;
  }
  return testing::RunTablesByPhrase(PhraseDecoder(tree), dict, chapter, stopAfter);
}

std::string DecoderName(Decoder decoder) {
  switch (decoder) {
    case Decoder::kBitWalk:
      return "BitWalk";
    case Decoder::kTables:
      return "Tables";
    case Decoder::kTablesByPhrase:
      break;
  }
  return "TablesByPhrase";
}

class DecompressTest : public ::testing::TestWithParam<Decoder> {
 protected:
  DecodeOutcome Run(const std::vector<uint8_t>& tree, const std::vector<uint8_t>& dict,
                    const std::vector<uint8_t>& chapter, size_t stopAfter = 0) {
    return RunDecoder(GetParam(), tree, dict, chapter, stopAfter);
  }
};

// Root of kind 11: bit 0 gives "Hi" (length 2 at 0), bit 1 gives the end code.
const std::vector<uint8_t> kHiTree = Bytes({0xC0, 0x20, 0x00, 0x10, 0x02});
const std::vector<uint8_t> kHiDict = Bytes("Hi\x03");

TEST_P(DecompressTest, CodesSelectPhrasesUntilTheEndCode) {
  // Codes 0, 0, 1: "Hi", "Hi", the end code; the collecting sink stops there.
  CollectingSink sink;
  const auto chapter = Bytes({0x20});
  const DecompressResult r = GetParam() == Decoder::kBitWalk
                                 ? DecompressChapter(kHiTree, kHiDict, chapter, sink)
                                 : PhraseDecoder(kHiTree).Decompress(kHiDict, chapter, sink);
  EXPECT_EQ(sink.Bytes(), "HiHi\x03");
  EXPECT_EQ(r, (DecompressResult{DecompressStop::kEndCode, 3}));
}

TEST_P(DecompressTest, FarChildOffsetOfKind00) {
  // Root 00 with far offset 0x0105; byte 261 holds a kind 11 node whose left
  // leaf is "B". The left child (byte 2) is a kind 11 node giving "A".
  std::vector<uint8_t> tree(270, 0);
  tree[0] = 0x01;
  tree[1] = 0x05;
  const auto a = Bytes({0xC0, 0x10, 0x00, 0x10, 0x00});  // both leaves: 1 byte at 0 ("A")
  const auto b = Bytes({0xC0, 0x10, 0x01, 0x10, 0x01});  // both leaves: 1 byte at 1 ("B")
  std::copy(a.begin(), a.end(), tree.begin() + 2);
  std::copy(b.begin(), b.end(), tree.begin() + 261);
  // Codes 10 (B), 00 (A), 11 (B), 00 (A), then the bits run out.
  const DecodeOutcome o = Run(tree, Bytes("AB"), Bytes({0x8C}));
  EXPECT_EQ(o.bytes, Bytes("BABA"));
  EXPECT_EQ(o.result, (DecompressResult{DecompressStop::kInputExhausted, 4}));
}

TEST_P(DecompressTest, LeafWithAllFieldsSet) {
  // Kind 11 with left leaf h=3, x=F2, y=34: length 63 at offset 0x234.
  std::vector<uint8_t> dict(0x234 + 63);
  for (size_t i = 0; i < dict.size(); ++i) dict[i] = static_cast<uint8_t>('a' + i % 26);
  const DecodeOutcome o = Run(Bytes({0xC3, 0xF2, 0x34, 0x00, 0x00}), dict, Bytes({0x7F}), 0);
  ASSERT_EQ(o.bytes.size(), 63u);
  EXPECT_EQ(o.bytes, std::vector<uint8_t>(dict.begin() + 0x234, dict.end()));
  // Then seven codes 1: the right leaf, length 0 at offset 0.
  EXPECT_EQ(o.result, (DecompressResult{DecompressStop::kInputExhausted, 8}));
}

TEST_P(DecompressTest, LengthZeroCodesCountTowardTheSymbolLimit) {
  // Bit 0: length 0; bit 1: "x". 32,767 zero bits, then a 1 that comes too late.
  std::vector<uint8_t> chapter(4096, 0x00);
  chapter[4095] = 0x01;  // bit 32,768
  const DecodeOutcome o = Run(Bytes({0xC0, 0x00, 0x00, 0x10, 0x00}), Bytes("x"), chapter);
  EXPECT_TRUE(o.bytes.empty());
  EXPECT_EQ(o.result, (DecompressResult{DecompressStop::kSymbolLimit, kMaxChapterSymbols}));
}

TEST_P(DecompressTest, ChapterWithoutEndCodeStopsAfter32767Symbols) {
  const std::vector<uint8_t> chapter(8192, 0x55);
  const DecodeOutcome o = Run(Bytes({0xC0, 0x10, 0x00, 0x10, 0x00}), Bytes("a"), chapter);
  EXPECT_EQ(o.bytes.size(), static_cast<size_t>(kMaxChapterSymbols));
  EXPECT_EQ(o.result.stop, DecompressStop::kSymbolLimit);
}

TEST_P(DecompressTest, CodesCrossByteBoundaries) {
  // A chain of kind 01 nodes: 1 is "a", 01 is "b", 000 is "c", 001 is "d".
  const auto tree = Bytes({0x40, 0x10, 0x00,                 // 1 -> "a", 0 -> next
                           0x40, 0x10, 0x01,                 // 01 -> "b", 00 -> next
                           0xC0, 0x10, 0x02, 0x10, 0x03});   // 000 -> "c", 001 -> "d"
  // Six "a", then the code 001 from bit 0x02 of byte 0 to bit 0x80 of byte 1,
  // then 000 twice and one 0 that the input cannot finish.
  const DecodeOutcome o = Run(tree, Bytes("abcd"), Bytes({0xFC, 0x80}));
  EXPECT_EQ(o.bytes, Bytes("aaaaaadcc"));
  EXPECT_EQ(o.result, (DecompressResult{DecompressStop::kInputExhausted, 9}));
}

TEST_P(DecompressTest, SinkEndStopsInsidePhrase) {
  // "Hi" as one phrase; a sink that ends after "H" sees nothing more.
  const DecodeOutcome o = Run(kHiTree, kHiDict, Bytes({0x00}), 1);
  EXPECT_EQ(o.bytes, Bytes("H"));
  EXPECT_EQ(o.result, (DecompressResult{DecompressStop::kEndCode, 1}));
}

struct SafetyCase {
  const char* name;
  std::vector<uint8_t> tree;
  std::vector<uint8_t> dict;
  std::vector<uint8_t> chapter;
  std::string expected;
  DecompressResult result;
};

class DecompressSafetyTest : public ::testing::TestWithParam<std::tuple<Decoder, SafetyCase>> {};

TEST_P(DecompressSafetyTest, HostileInputEndsCleanly) {
  const auto& [decoder, c] = GetParam();
  const DecodeOutcome o = RunDecoder(decoder, c.tree, c.dict, c.chapter);
  EXPECT_EQ(std::string(o.bytes.begin(), o.bytes.end()), c.expected);
  EXPECT_EQ(o.result, c.result);
}

const SafetyCase kSafetyCases[] = {
    // Phrase "abc" at offset 1, dictionary of 3 bytes: cut to "bc".
    {"PhraseCutAtDictionaryEnd", Bytes({0xC0, 0x30, 0x01, 0x30, 0x01}), Bytes("abc"), Bytes({0x00}),
     "bcbcbcbcbcbcbcbc", {DecompressStop::kInputExhausted, 8}},
    // Offset 3 of a 3-byte dictionary: nothing, but the symbols count.
    {"OffsetAtDictionaryEnd", Bytes({0xC0, 0x10, 0x03, 0x10, 0x00}), Bytes("abc"), Bytes({0x01}), "a",
     {DecompressStop::kInputExhausted, 8}},
    // Far offset 0x3FFF in a 2-byte tree: the walk leaves the tree.
    {"FarChildOutsideTree", Bytes({0x3F, 0xFF}), Bytes("a"), Bytes({0x80}), "",
     {DecompressStop::kTreeExhausted, 0}},
    // The left child (node + 2) is a kind 11 node cut short by the tree's end.
    {"NodeRunsPastTreeEnd", Bytes({0x00, 0x00, 0xC0, 0x10}), Bytes("a"), Bytes({0x00}), "",
     {DecompressStop::kTreeExhausted, 0}},
    // The root itself does not fit.
    {"RootRunsPastTreeEnd", Bytes({0xC0, 0x10, 0x00}), Bytes("a"), Bytes({0x00}), "",
     {DecompressStop::kTreeExhausted, 0}},
    {"EmptyTree", {}, Bytes("a"), Bytes({0x00}), "", {DecompressStop::kTreeExhausted, 0}},
    {"EmptyChapter", Bytes({0xC0, 0x10, 0x00, 0x10, 0x00}), Bytes("a"), {}, "",
     {DecompressStop::kInputExhausted, 0}},
    {"EmptyDictionary", Bytes({0xC0, 0x10, 0x00, 0x10, 0x00}), {}, Bytes({0x00}), "",
     {DecompressStop::kInputExhausted, 8}},
    // Root 00 whose far child is the root: every 1 bit loops, input runs out.
    {"CycleBackToRoot", Bytes({0x00, 0x00, 0xC0, 0x10, 0x00, 0x10, 0x00}), Bytes("a"), Bytes({0xFF, 0xFF}), "",
     {DecompressStop::kInputExhausted, 0}},
    // The same cycle taken 64 times before the codes for "a": the table
    // decoder goes round its root table with the input window nearly empty.
    {"CycleThroughTheRootTable", Bytes({0x00, 0x00, 0xC0, 0x10, 0x00, 0x10, 0x00}), Bytes("a"),
     Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}), "aaaaaaaa",
     {DecompressStop::kInputExhausted, 8}},
    // Seven 1-bit codes, then a 2-bit code the input cannot finish.
    {"InputEndsMidCode", Bytes({0x40, 0x10, 0x00, 0xC0, 0x10, 0x00, 0x10, 0x00}), Bytes("a"), Bytes({0xFE}),
     "aaaaaaa", {DecompressStop::kInputExhausted, 7}},
};

std::string SafetyName(const ::testing::TestParamInfo<std::tuple<Decoder, SafetyCase>>& info) {
  return std::string(std::get<1>(info.param).name) + "_" + DecoderName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(BothDecoders, DecompressSafetyTest,
                         ::testing::Combine(::testing::Values(Decoder::kBitWalk, Decoder::kTables,
                                                              Decoder::kTablesByPhrase),
                                            ::testing::ValuesIn(kSafetyCases)),
                         SafetyName);

INSTANTIATE_TEST_SUITE_P(BothDecoders, DecompressTest,
                         ::testing::Values(Decoder::kBitWalk, Decoder::kTables, Decoder::kTablesByPhrase),
                         [](const auto& info) { return DecoderName(info.param); });

TEST(DecodeSymbolTest, AdvancesTheInputBitByBitAndKeepsTheLeafLength) {
  const auto tree = Bytes({0x40, 0x10, 0x00, 0xC0, 0x20, 0x01, 0x30, 0x02});  // 1: "a"; 00: len 2; 01: len 3
  const auto chapter = Bytes({0x02});  // bits 0000 0010: codes 00, 00, 00, 1, then 0 and the bits end
  DecoderState state = MakeDecoderState(tree, chapter);
  Phrase p;
  ASSERT_EQ(DecodeSymbol(state, p), DecodeEnd::kNone);
  EXPECT_EQ(p.length, 2);
  EXPECT_EQ(state.mask, 0x20);
  ASSERT_EQ(DecodeSymbol(state, p), DecodeEnd::kNone);
  ASSERT_EQ(DecodeSymbol(state, p), DecodeEnd::kNone);
  EXPECT_EQ(state.mask, 0x02);
  ASSERT_EQ(DecodeSymbol(state, p), DecodeEnd::kNone);
  EXPECT_EQ(p.length, 1);
  EXPECT_EQ(state.lastLength, 1);
  EXPECT_EQ(state.mask, 0x01);
  EXPECT_EQ(DecodeSymbol(state, p), DecodeEnd::kInputExhausted);
  EXPECT_EQ(state.input, chapter.data() + 1);
  EXPECT_EQ(state.mask, 0x80);
}

}  // namespace
}  // namespace quorvel
