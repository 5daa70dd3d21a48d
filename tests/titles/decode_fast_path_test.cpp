// The decoder's plain-text copies into the content parser give exactly what
// the one-bit walk handing the parser one byte at a time gives: text,
// links, targets, caption, how the chapter ended and the decoder's stop,
// on random and hostile trees, dictionaries and chapters: code-rich
// phrases, end codes inside phrases, phrases cut by the dictionary's end,
// the text limit and the symbol limit. Other sinks fed from the decoder's
// own dictionary get the walk's bytes; DecodeChapter on titles written by
// the maker is compared with the walk the same way.
#include <gtest/gtest.h>

#include <random>

#include "maker/title_writer.h"
#include "platform/memory_file_system.h"
#include "tests/titles/decompress_test_util.h"
#include "tests/titles/parsed_chapter.h"
#include "titles/content_parser.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using testing::CodeNode;
using testing::InstalledIfA;

struct Decoded {
  testing::ParsedChapter parsed;
  DecompressResult result;
  bool operator==(const Decoded&) const = default;
};

// The reference: bit by bit, byte by byte.
Decoded ByBytes(const std::vector<uint8_t>& tree, std::span<const uint8_t> dict, std::span<const uint8_t> chapter,
                int format) {
  CChapterContent content;
  InstalledIfA lookup;
  ContentParser parser(content, TitleFeatures::Of(format), 4, lookup);
  const DecompressResult r = DecompressChapter(tree, dict, chapter, static_cast<IContentSink&>(parser));
  return {testing::Parsed(content, parser), r};
}

Decoded ByPlainCopies(const PhraseDecoder& decoder, std::span<const uint8_t> chapter, int format) {
  CChapterContent content;
  InstalledIfA lookup;
  ContentParser parser(content, TitleFeatures::Of(format), 4, lookup);
  const DecompressResult r = decoder.Decompress(chapter, parser);
  EXPECT_EQ(content.Text()[content.TextLength()], 0);
  return {testing::Parsed(content, parser), r};
}

// A tree over the given phrases, as balanced as their count allows.
std::unique_ptr<CodeNode> TreeOf(const std::vector<Phrase>& phrases, size_t from, size_t to) {
  if (to - from == 1) return CodeNode::Leaf(phrases[from].offset, phrases[from].length);
  const size_t mid = from + (to - from) / 2;
  return CodeNode::Inner(TreeOf(phrases, from, mid), TreeOf(phrases, mid, to));
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Dictionary text: plain words, and with codesPercent the pieces a
// chapter's codes come in (links, targets, captions, capitals, numbers,
// display codes with parameters, end codes when ends is set), well formed
// or not.
std::vector<uint8_t> Dictionary(std::mt19937& rng, size_t size, int codesPercent, bool ends) {
  static const char* const kPieces[] = {
      "\x01", "\x02", "\x05", "\x06", "\x0E", "\x1F", "\x10", "\x11", "\x18", "\x19", "\x1A", " ", "-", "*",
      "\x10" "3web\x10http://x/\x10\x10\x10", "\x10" "2see\x10" "Atlas\x10+1\x10t\x10", "\x10**\x10\x10\x10n\x10",
      "\x10gone\x10" "Zed\x10\x10\x10", "\x11" "5label\x11name\x11", "\x11name\x11", "\x01" "Caption here\x01",
      "new york", "\x1F\x02" "00FF00", "\x0E\x03", "\x0E\x99", "\x12\xDD", "\x02\x02"};
  std::string s;
  while (s.size() < size) {
    const unsigned pick = static_cast<unsigned>(rng() % 100);
    if (pick < static_cast<unsigned>(codesPercent)) {
      s += kPieces[rng() % std::size(kPieces)];
    } else if (ends && pick == 99) {
      s += '\x03';
    } else {
      const size_t n = 1 + rng() % 12;
      for (size_t k = 0; k < n; ++k) s += static_cast<char>(rng() % 4 ? 'a' + rng() % 26 : 0x20 + rng() % 0xE0);
      s += ' ';
    }
  }
  s.resize(size);
  return {s.begin(), s.end()};
}

struct Case {
  const char* name;
  size_t dictSize;
  int codesPercent;    // of the dictionary's pieces
  bool ends;           // the dictionary holds end codes
  int minLength, maxLength;  // of the phrases
  int reachPercent;    // phrases starting up to this % beyond the dictionary
  size_t chapterBytes;
};

const Case kCases[] = {
    {"codes everywhere", 3000, 40, true, 0, 63, 2, 1500},
    {"few codes, long phrases", 4096, 2, true, 10, 63, 0, 3000},
    {"cut by the dictionary's end", 90, 30, true, 0, 63, 60, 800},
    {"tiny dictionary", 5, 50, false, 0, 63, 100, 400},
    {"to the text limit", 4096, 1, false, 45, 63, 0, 6000},
    {"to the symbol limit", 2000, 3, false, 0, 2, 0, 40000},
};

TEST(DecodeFastPathTest, SameAsByteByByte) {
  std::mt19937 rng(17);
  for (const Case& c : kCases) {
    bool sawLimit = false, sawSymbols = false;
    for (int round = 0; round < 40; ++round) {
      const int format = round % 5;
      const std::vector<uint8_t> dict = Dictionary(rng, c.dictSize, c.codesPercent, c.ends);
      std::vector<Phrase> phrases(size_t{2} << (rng() % 8));
      const size_t reach = c.dictSize + c.dictSize * c.reachPercent / 100 + 1;
      for (Phrase& p : phrases) {
        p.offset = static_cast<uint16_t>(rng() % std::min<size_t>(reach, 4096));
        p.length = static_cast<uint8_t>(c.minLength + rng() % (c.maxLength - c.minLength + 1));
      }
      const std::vector<uint8_t> tree = testing::SerializeTree(*TreeOf(phrases, 0, phrases.size()));
      const PhraseDecoder decoder(tree, dict);
      const std::vector<uint8_t> chapter = RandomBytes(rng, c.chapterBytes / 2 + rng() % c.chapterBytes);
      const Decoded expected = ByBytes(tree, dict, chapter, format);
      ASSERT_EQ(ByPlainCopies(decoder, chapter, format), expected) << c.name << ", round " << round;
      sawLimit |= expected.parsed.limit;
      sawSymbols |= expected.result.stop == DecompressStop::kSymbolLimit;
    }
    if (std::string_view(c.name) == "to the text limit") {
      EXPECT_TRUE(sawLimit);
    }
    if (std::string_view(c.name) == "to the symbol limit") {
      EXPECT_TRUE(sawSymbols);
    }
  }
}

TEST(DecodeFastPathTest, LongPhrasesAtEachBoundary) {
  // Phrase 0 (code 0) is 63 letters, phrase 1 (code 1) one letter: L bytes
  // of text, then long phrases up to the text limit, for L around the
  // buffer's steps (where a copy of a whole block must not pass the buffer)
  // and around the last place a long phrase fits the limit.
  const std::vector<uint8_t> dict(64, 'x');
  const std::vector<uint8_t> tree = testing::SerializeTree(*TreeOf({{0, 63}, {63, 1}}, 0, 2));
  const PhraseDecoder decoder(tree, dict);
  for (size_t base : {CChapterContent::kTextStep - kRunReadable, 2 * CChapterContent::kTextStep - kRunReadable,
                      CChapterContent::kMaxTextLength - kMaxPhraseLength}) {
    for (size_t length = base - 2; length <= base + 2; ++length) {
      std::vector<uint8_t> chapter(2400 / 8, 0);  // codes 0 after the bits set below
      const size_t ones = length % 63;
      for (size_t bit = length / 63; bit < length / 63 + ones; ++bit) chapter[bit / 8] |= 0x80 >> (bit % 8);
      const Decoded expected = ByBytes(tree, dict, chapter, 0);
      ASSERT_TRUE(expected.parsed.limit);
      ASSERT_EQ(ByPlainCopies(decoder, chapter, 0), expected) << "after " << length << " bytes";
    }
  }
}

TEST(DecodeFastPathTest, HostileTrees) {
  // Random bytes as tree and dictionary: cycles, nodes past the end,
  // phrases anywhere.
  std::mt19937 rng(23);
  for (int round = 0; round < 1500; ++round) {
    const std::vector<uint8_t> tree = RandomBytes(rng, rng() % (round % 2 ? 40 : 600));
    const std::vector<uint8_t> dict = Dictionary(rng, rng() % 4300, 30, true);
    const std::vector<uint8_t> chapter = RandomBytes(rng, rng() % 300);
    const PhraseDecoder decoder(tree, dict);
    ASSERT_EQ(ByPlainCopies(decoder, chapter, round % 5), ByBytes(tree, dict, chapter, round % 5))
        << "round " << round;
    // Other sinks take the decoder's own dictionary too.
    const testing::DecodeOutcome walk = testing::RunBitWalk(tree, dict, chapter);
    testing::RecordingSink bytes;
    ASSERT_EQ(decoder.Decompress(chapter, static_cast<IContentSink&>(bytes)), walk.result) << "round " << round;
    ASSERT_EQ(bytes.bytes, walk.bytes) << "round " << round;
    testing::RunRecordingSink runs;
    ASSERT_EQ(decoder.Decompress(chapter, runs), walk.result) << "round " << round;
    ASSERT_EQ(runs.bytes, walk.bytes) << "round " << round;
  }
}

TEST(DecodeFastPathTest, DecodeChapterSameAsByteByByte) {
  // Titles as the maker writes them, from chapter streams full of codes.
  std::mt19937 rng(29);
  for (int format = 0; format <= 4; ++format) {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.format = format;
    std::vector<maker::ContentsNode> items;
    for (uint16_t k = 0; k < 6; ++k) {
      const std::vector<uint8_t> stream = Dictionary(rng, 200 + rng() % 20000, 8, false);
      d.chapters.push_back(std::string(stream.begin(), stream.end()) + (k % 2 ? "\x03" "after" : ""));
      items.push_back(maker::ContentsNode::Chapter(k, "Chapter"));
    }
    d.contents = {maker::ContentsNode::Section("Book", std::move(items))};
    platform::MemoryFileSystem fs;
    fs.AddFile("\\Atlas.pdb", maker::WriteTitle(d).file);
    CTitle title(fs, "\\Atlas.pdb");
    ASSERT_TRUE(title.Open()) << title.LastError();
    for (int k = 0; k < 6; ++k) {
      InstalledIfA lookup;
      NoAnnotations none;
      const std::unique_ptr<CChapterContent> content = DecodeChapter(title, k, lookup, none);
      ASSERT_TRUE(content);
      const std::u16string caption = title.GetChapterCaption();

      std::vector<uint8_t> record;
      ASSERT_TRUE(title.ReadChapterRecord(k, record));
      CChapterContent expected;
      ContentParser parser(expected, TitleFeatures::Of(format), static_cast<uint16_t>(k), lookup);
      DecompressChapter(title.GetPhraseTree(), title.GetPhraseDictionary(), record,
                        static_cast<IContentSink&>(parser));
      EXPECT_EQ(content->TextView(), expected.TextView()) << "format " << format << ", chapter " << k;
      EXPECT_EQ(content->links, expected.links) << "format " << format << ", chapter " << k;
      EXPECT_EQ(content->targets, expected.targets) << "format " << format << ", chapter " << k;
      EXPECT_EQ(caption, CaptionText(parser.Caption())) << "format " << format << ", chapter " << k;
    }
  }
}

}  // namespace
}  // namespace quorvel
