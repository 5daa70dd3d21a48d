// Titles made by the maker, read back with the reader: header fields, the
// contents tree and every chapter's content stream come back as described.
#include <gtest/gtest.h>

#include <random>

#include "maker/content_stream.h"
#include "maker/pseudo_english.h"
#include "tests/maker/maker_test_util.h"
#include "titles/decompress.h"

namespace quorvel::testing {
namespace {

using maker::ContentsNode;
using maker::TitleDescription;

std::string AllByteValues() {
  std::string s;
  for (int round = 0; round < 3; ++round) {
    for (int b = 255; b >= 0; --b) {
      if (b != 0x03) s.push_back(static_cast<char>(b));
    }
  }
  return s + '\x03';
}

std::string LongText(uint32_t seed) {
  return maker::MakeChapterStream("Long", maker::PseudoEnglishParagraphs(50000, seed));
}

// A book with a section, a nested section and top-level chapters after it,
// over chapters 0-4; chapter 5 is not in the tree.
TitleDescription Sample(int format) {
  TitleDescription d;
  d.name = "Round Trip";
  d.format = format;
  d.titleId = 4242;
  d.flags = maker::kOpensOnIndexFlag;
  d.coverCaption = "Cover text";
  d.contents = {ContentsNode::Section(
      "Book", {ContentsNode::Chapter(0, "Preface"),
               ContentsNode::Section("Part One", {ContentsNode::Chapter(1, "Empty"),
                                                  ContentsNode::Section("Deep", {ContentsNode::Chapter(2, "Bytes")})}),
               ContentsNode::Chapter(3, "Long one"), ContentsNode::Chapter(4, "Long two")})};
  d.chapters = {maker::MakeChapterStream("Preface", {"Hello, reader."}), "", AllByteValues(), LongText(1),
                LongText(2), maker::MakeChapterStream("Hidden", {"Not in the tree."})};
  return d;
}

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, HeaderTreeAndChaptersComeBack) {
  const int format = GetParam();
  const TitleDescription d = Sample(format);
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  CTitle& t = *made.title;
  EXPECT_EQ(t.GetFormatVersion(), format);
  EXPECT_EQ(platform::WideToAnsi(t.GetName()), "Round Trip");
  EXPECT_EQ(t.GetChapterCount(), 6);
  EXPECT_EQ(t.GetFirstChapterRecord(), made.written.firstChapterRecord);
  EXPECT_EQ(t.GetTitleId(), format >= 2 ? 4242u : 0u);
  EXPECT_EQ(t.UsesIndexFirst(), format >= 2);
  EXPECT_FALSE(t.HasListRecord());
  EXPECT_EQ(platform::WideToAnsi(t.GetCoverCaption()), format == 4 ? "Cover text" : "");
  EXPECT_TRUE(ToNodes(t.GetContents()) == d.contents);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(made.Chapter(k), maker::WithEndCode(d.chapters[k])) << "chapter " << k;
  }
  EXPECT_LE(t.GetPhraseTree().size(), 16384u);
}

// The bit-by-bit decoder reads the same streams as the title's tables.
TEST_P(RoundTrip, BitByBitDecoderAgrees) {
  const TitleDescription d = Sample(GetParam());
  MadeTitle made(d);
  ASSERT_TRUE(made.opened);
  for (int k = 0; k < 6; ++k) {
    std::vector<uint8_t> record;
    ASSERT_TRUE(made.title->ReadChapterRecord(k, record));
    CollectingSink sink;
    const DecompressResult r =
        DecompressChapter(made.title->GetPhraseTree(), made.title->GetPhraseDictionary(), record, sink);
    EXPECT_EQ(r.stop, DecompressStop::kEndCode);
    EXPECT_EQ(sink.Bytes(), maker::WithEndCode(d.chapters[k]));
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RoundTrip, ::testing::Range(0, 5));

// More than 8000 contents entries: formats 2-4 spread them over two entry
// records, and names over several name records when they are long.
class ManyEntries : public ::testing::TestWithParam<int> {};

TEST_P(ManyEntries, EveryEntryComesBack) {
  TitleDescription d;
  d.name = "Many";
  d.format = GetParam();
  std::vector<ContentsNode> chapters;
  for (int k = 0; k < 9000; ++k) {
    d.chapters.push_back(maker::MakeChapterStream("", {"Entry " + std::to_string(k)}));
    // Long names that share little: 9000 of them need several name records.
    std::string name = std::to_string(k * 7919 % 10007) + " " + std::string(60, static_cast<char>('a' + k % 26));
    chapters.push_back(ContentsNode::Chapter(static_cast<uint16_t>(k), name));
  }
  d.contents = {ContentsNode::Section("All", std::move(chapters))};
  MadeTitle made(d);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  EXPECT_EQ(made.title->GetHeader().contentsEntryRecords, 2);
  EXPECT_GT(made.title->GetHeader().contentsNameRecords, 1);
  EXPECT_EQ(made.title->GetChapterCount(), 9000);
  EXPECT_TRUE(ToNodes(made.title->GetContents()) == d.contents);
  for (int k : {0, 7999, 8000, 8999}) EXPECT_EQ(made.Chapter(k), d.chapters[k]);
}

INSTANTIATE_TEST_SUITE_P(SplitFormats, ManyEntries, ::testing::Range(2, 5));

// Random bytes in many chapters, with the code limited to few phrases:
// whatever the streams hold, they come back.
TEST(RoundTripBytes, RandomStreamsWithFewPhrases) {
  std::mt19937 rng(7);
  TitleDescription d;
  d.name = "Noise";
  d.format = 3;
  for (int k = 0; k < 20; ++k) {
    std::string s(static_cast<size_t>(rng() % 3000), '\0');
    for (char& c : s) {
      c = static_cast<char>(rng() % 8 == 0 ? 'e' : rng() % 256);
      if (c == '\x03') c = ' ';
    }
    d.chapters.push_back(s);
  }
  d.contents = {ContentsNode::Section("Noise", {ContentsNode::Chapter(0, "First")})};
  maker::CompressorOptions options;
  options.maxPhrases = 300;
  MadeTitle made(d, options);
  ASSERT_TRUE(made.opened);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(made.Chapter(k), maker::WithEndCode(d.chapters[k])) << k;
}

// A title longer than the compressor's sample refines its code on a sample
// spread over the chapters (every k-th, some of them tiny or holding bytes
// the sample lacks): every chapter still comes back, and the text costs
// hardly more than with the code refined on the whole.
TEST(RoundTripBytes, ATitleLongerThanTheSampleComesBackAndCompressesAsWell) {
  TitleDescription d;
  d.name = "Long";
  d.format = 4;
  for (uint32_t k = 0; k < 24; ++k) {
    d.chapters.push_back(k % 5 == 3 ? AllByteValues() : k % 7 == 6 ? std::string("\x03")
                                                       : maker::MakeChapterStream(
                                                             "C" + std::to_string(k),
                                                             maker::PseudoEnglishParagraphs(9000, k + 100)));
    d.contents.push_back(ContentsNode::Chapter(static_cast<uint16_t>(k), "C" + std::to_string(k)));
  }
  maker::CompressorOptions sampled;
  sampled.refineBytes = 40000;  // well below the title's content
  maker::CompressorOptions whole;
  whole.refineBytes = 40000000;
  MadeTitle made(d, sampled);
  ASSERT_TRUE(made.opened) << made.title->LastError();
  for (int k = 0; k < 24; ++k) EXPECT_EQ(made.Chapter(k), maker::WithEndCode(d.chapters[k])) << k;
  const size_t wholeBytes = maker::WriteTitle(d, whole).stats.chapterBytes;
  EXPECT_LT(made.written.stats.chapterBytes, wholeBytes * 103 / 100);
}

}  // namespace
}  // namespace quorvel::testing
