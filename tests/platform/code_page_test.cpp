/*
 * Checks the conversions between 8-bit text, UTF-16 and UTF-8, including input with no valid
 * counterpart, which yields a substitute character instead of an error.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

TEST(CodePage, AnsiToWideStopsAtZeroAndMapsHighBytes) {
  const uint8_t bytes[] = {'A', 0x80, 0x9F, 0xE9, 0x81, 0, 'B'};
  EXPECT_EQ(AnsiToWide(bytes, sizeof bytes), (std::u16string{u'A', 0x20AC, 0x0178, 0xE9, 0x81}));
  EXPECT_EQ(AnsiToWide(bytes, 2), (std::u16string{u'A', 0x20AC}));
}

TEST(CodePage, WideToAnsiRoundTripsEveryByte) {
  // Starts at 1 because AnsiToWide stops at a zero byte and would return no character for it.
  for (int b = 1; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    const std::u16string w = AnsiToWide(&byte, 1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(WideCharToAnsi(w[0]), byte) << b;
  }
  EXPECT_EQ(WideToAnsi(u"\u4e2d"), "?");
}

TEST(CodePage, Utf8RoundTripAndMalformedInput) {
  const std::u16string s = u"Caf\u00e9 \u20ac \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(s)), s);
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80x"), u"\uFFFD\uFFFDx");  // overlong
  // A lone surrogate becomes U+FFFD, whose UTF-8 form is these three bytes.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(BytesToUtf8("\xE9"), "\xC3\xA9");
}

}  // namespace
}  // namespace quorvel::platform
