// The content parser's phrase-at-a-time input gives exactly what its
// byte-at-a-time input gives: text, links, targets, caption and how the
// chapter ended, for random streams full of codes split into random runs,
// the text limit included.
#include <gtest/gtest.h>

#include <random>

#include "tests/titles/parsed_chapter.h"
#include "titles/content_parser.h"

namespace quorvel {
namespace {

using testing::InstalledIfA;
using testing::ParsedChapter;

ParsedChapter ByBytes(const std::string& stream, int format) {
  CChapterContent content;
  InstalledIfA lookup;
  ContentParser parser(content, TitleFeatures::Of(format), 4, lookup);
  for (char c : stream) {
    if (parser.Put(static_cast<uint8_t>(c))) break;
  }
  return testing::Parsed(content, parser);
}

ParsedChapter ByRuns(const std::string& stream, int format, std::mt19937& rng) {
  CChapterContent content;
  InstalledIfA lookup;
  ContentParser parser(content, TitleFeatures::Of(format), 4, lookup);
  for (size_t i = 0; i < stream.size();) {
    const size_t n = std::min<size_t>(rng() % kRunReadable, stream.size() - i);
    uint8_t run[kRunReadable];
    std::memset(run, 0x03, sizeof run);  // bytes past the run must not be taken
    std::memcpy(run, stream.data() + i, n);
    i += n;
    if (parser.PutRun(run, n)) break;
  }
  return testing::Parsed(content, parser);
}

// Text with every code the parser acts on, display codes, links and
// targets (well formed or not), and long plain stretches.
std::string RandomStream(std::mt19937& rng, size_t size) {
  static const char* const kPieces[] = {
      "\x01", "\x02", "\x05", "\x06", "\x0E", "\x1F", "\x10", "\x11", "\x18", "\x19", "\x1A", " ", "-", "*",
      "\x10" "3web\x10http://x/\x10\x10\x10", "\x10" "2see\x10" "Atlas\x10+1\x10t\x10", "\x10**\x10\x10\x10n\x10",
      "\x10" "0* *\x10\x10\x10\x10", "\x10* *\x10\x10\x10\x10", "\x10*\x19*\x10\x10" "4\x10\x10",
      "\x10gone\x10" "Zed\x10\x10\x10", "\x11" "5label\x11name\x11", "\x11name\x11", "\x01" "Caption here\x01",
      "new york", "plain words in a row, ", "\x1F\x02" "00FF00", "\x0E\x03", "\x0E\x99", "\x12\xDD", "\x95"};
  std::string s;
  while (s.size() < size) {
    if (rng() % 4 == 0) {
      s += kPieces[rng() % std::size(kPieces)];
    } else {
      const size_t n = 1 + rng() % 40;
      for (size_t k = 0; k < n; ++k) s += static_cast<char>(rng() % 3 ? 'a' + rng() % 26 : 0x20 + rng() % 0xE0);
    }
  }
  return s;
}

TEST(ContentParserRuns, SameAsByteByByte) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const int format = round % 5;
    std::string stream = RandomStream(rng, 50 + rng() % 3000);
    if (round % 3 == 0) stream += '\x03';
    const ParsedChapter bytes = ByBytes(stream, format);
    const ParsedChapter runs = ByRuns(stream, format, rng);
    ASSERT_EQ(runs, bytes) << "round " << round << ", format " << format;
  }
}

TEST(ContentParserRuns, SameAtTheTextLimit) {
  std::mt19937 rng(11);
  for (int round = 0; round < 6; ++round) {
    std::string stream(65530 - round * 2, 'x');
    stream += RandomStream(rng, 200);
    const ParsedChapter bytes = ByBytes(stream, 4);
    ASSERT_TRUE(bytes.limit);
    EXPECT_EQ(ByRuns(stream, 4, rng), bytes) << "round " << round;
  }
}

}  // namespace
}  // namespace quorvel
