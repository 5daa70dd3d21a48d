// The archive string encoding: the wide form written, both forms read back,
// and lengths that must be refused before anything is read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/archive_string.h"

namespace quorvel::platform {
namespace {

// Reads from bytes, counting what was taken; throws at the end.
struct Source {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  ReadExactly reader() {
    return [this](uint8_t* buf, size_t n) {
      if (bytes.size() - at < n) throw std::out_of_range("end of stream");
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buf);
      at += n;
    };
  }
};

TEST(ArchiveString, WideFormRoundTripsWithEachLengthPrefix) {
  struct Case {
    size_t length;
    std::vector<uint8_t> prefix;  // after FF FE FF
  };
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {300, {0xFF, 0x2C, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'\u00E9');
    if (!text.empty()) text[0] = u'\u20AC';
    const std::vector<uint8_t> wire = WideArchiveString(text);
    ASSERT_EQ(wire.size(), 3 + c.prefix.size() + 2 * c.length);
    EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 3), (std::vector<uint8_t>{0xFF, 0xFE, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 3, wire.begin() + 3 + static_cast<std::ptrdiff_t>(c.prefix.size())),
              c.prefix);
    if (c.length > 0) {
      EXPECT_EQ(wire[3 + c.prefix.size()], 0xAC);  // little-endian code units
      EXPECT_EQ(wire[4 + c.prefix.size()], 0x20);
    }
    Source s{wire};
    s.bytes.push_back(0x42);  // what follows the string stays unread
    EXPECT_EQ(ReadArchiveString(s.reader(), 100000), text);
    EXPECT_EQ(s.at, wire.size());
  }
}

TEST(ArchiveString, TheEightBitFormIsReadThroughTheCodePage) {
  Source s{{0x04, 'A', 0x80, 0x00, 'z'}};
  EXPECT_EQ(ReadArchiveString(s.reader(), 10), std::u16string(u"A\u20AC\0z", 4));
  Source longer{{0xFF, 0x00, 0x01}};
  longer.bytes.resize(3 + 256, 'q');
  EXPECT_EQ(ReadArchiveString(longer.reader(), 1000), std::u16string(256, u'q'));
}

TEST(ArchiveString, ALengthOverTheLimitIsRefusedBeforeItsCharacters) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0x0B},                                                    // 11 8-bit characters
      {0xFF, 0xFE, 0xFF, 0x0B},                                  // 11 wide ones
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80},  // 2^31
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},                // 2^32 - 1
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF},                      // a second wide mark
  };
  for (const auto& wire : cases) {
    Source s{wire};
    EXPECT_THROW(ReadArchiveString(s.reader(), 10), ArchiveStringTooLong);
    EXPECT_EQ(s.at, wire.size());
  }
  Source cut{{0xFF, 0xFE, 0xFF, 0x03, 'a', 0}};
  EXPECT_THROW(ReadArchiveString(cut.reader(), 10), std::out_of_range);
}

}  // namespace
}  // namespace quorvel::platform
