// The backup files byte for byte, and what the reader of them refuses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/backup_format.h"

namespace quorvel {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes int so that character literals and values such as 0xFF can stand in one list; each is cut
// to its low byte.
Bytes Of(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// The first argument is a copy, so the caller's bytes are not changed.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Repeat(uint8_t byte, size_t n) { return Bytes(n, byte); }

struct StringCase {
  const char* label;
  std::u16string text;
  Bytes encoded;
};

TEST(BackupString, EncodesEachLengthAndCharacterSetAsLaidOut) {
  // A length takes one byte up to 254, then 0xFF and two bytes, low byte first, up to 65533. From
  // 65534 on it takes 0xFF, 0xFF, 0xFF and four bytes, because 65534 in two bytes would read 0xFF,
  // 0xFE, 0xFF, the mark of a wide string. The code page case expects the Windows-1252 bytes for
  // its two characters.
  const StringCase cases[] = {
      {"empty", u"", Of({0})},
      {"short", u"abc", Of({3, 'a', 'b', 'c'})},
      {"code page", u"\u20AC\u00E9", Of({2, 0x80, 0xE9})},
      {"254", std::u16string(254, u'x'), Cat(Of({254}), Repeat('x', 254))},
      {"255", std::u16string(255, u'x'), Cat(Of({0xFF, 0xFF, 0x00}), Repeat('x', 255))},
      {"300", std::u16string(300, u'x'), Cat(Of({0xFF, 0x2C, 0x01}), Repeat('x', 300))},
      {"65533", std::u16string(65533, u'x'), Cat(Of({0xFF, 0xFD, 0xFF}), Repeat('x', 65533))},
      {"65534", std::u16string(65534, u'x'),
       Cat(Of({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}), Repeat('x', 65534))},
      {"wide", u"a\u0416", Of({0xFF, 0xFE, 0xFF, 2, 'a', 0, 0x16, 0x04})},
      {"wide long", std::u16string(255, u'\u0416'),
       [] {
         // After the wide mark the length starts afresh in the same forms, and it counts
         // characters: 255 here, though 510 bytes follow.
         Bytes b = Of({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00});
         for (int i = 0; i < 255; ++i) b = Cat(b, Of({0x16, 0x04}));
         return b;
       }()},
  };
  // Each case is checked in both directions. For reading, the encoded text is put behind a count
  // of 1, the four-byte number 5, the two-byte number 2 and the title "T".
  for (const StringCase& c : cases) {
    Bytes out;
    AppendBackupString(out, c.text);
    EXPECT_EQ(out, c.encoded) << c.label;
    // As the text of an annotation record, it reads back unchanged.
    const Bytes file = Cat(Cat(Of({1, 0, 5, 0, 0, 0, 2, 0, 1, 'T'}), c.encoded), Bytes{});
    std::vector<AnnotationBackupRecord> records;
    std::string why;
    ASSERT_TRUE(ParseAnnotationBackup(file, records, why)) << c.label << ": " << why;
    // ASSERT, not EXPECT, because the next line would otherwise index an empty vector.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, c.text) << c.label;
  }
}

TEST(BackupFile, RecordsAreLaidOutFieldByField) {
  // 1250 is 0x04E2 and so begins with 0xE2, 0x04; -1 fills its four bytes with 0xFF, and 65535 its
  // two.
  const Bytes annotations = EncodeAnnotationBackup({{1250, 3, u"Atlas", u"Note"}, {-1, 65535, u"B", u""}});
  EXPECT_EQ(annotations, Cat(Of({2, 0, 0xE2, 0x04, 0, 0, 3, 0, 5, 'A', 't', 'l', 'a', 's', 4, 'N', 'o', 't', 'e'}),
                             Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'B', 0})));
  // Four strings come first, then 7 in four bytes, 2 in two and 300 (0x012C) in four.
  const Bytes bookmarks = EncodeBookmarkBackup({{u"T", u"Ch", u"D", u"", 7, 2, 300}});
  EXPECT_EQ(bookmarks, Of({1, 0, 1, 'T', 2, 'C', 'h', 1, 'D', 0, 7, 0, 0, 0, 2, 0, 0x2C, 0x01, 0, 0}));
  EXPECT_EQ(EncodeAnnotationBackup({}), Of({0, 0}));

  std::vector<Bookmark> read;
  std::string why;
  ASSERT_TRUE(ParseBookmarkBackup(bookmarks, read, why)) << why;
  EXPECT_EQ(read, (std::vector<Bookmark>{{u"T", u"Ch", u"D", u"", 7, 2, 300}}));
}

TEST(BackupFile, MoreRecordsThanTheCountHoldsAreRefused) {
  // The count has two bytes, so 65536 would wrap to 0; 65535 is the most it can hold.
  EXPECT_THROW(EncodeAnnotationBackup(std::vector<AnnotationBackupRecord>(65536)), std::length_error);
  // An empty record takes 4 + 2 bytes for its numbers and one zero length byte for each of its two
  // strings, eight in all.
  EXPECT_EQ(EncodeAnnotationBackup(std::vector<AnnotationBackupRecord>(65535)).size(), 2u + 65535 * 8);
}

TEST(BackupFile, ReadsLengthsOtherWritersMayUse) {
  // A 16-bit length for a short string, a 32-bit one for a short wide one.
  const Bytes file = Cat(Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 3, 0, 'a', 'b', 'c'}),
                         Of({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'z', 0}));
  // The encoder would write both strings with a one-byte length, so a round trip would not reach
  // these forms.
  std::vector<AnnotationBackupRecord> records;
  std::string why;
  ASSERT_TRUE(ParseAnnotationBackup(file, records, why)) << why;
  EXPECT_EQ(records[0].titleName, u"abc");
  EXPECT_EQ(records[0].text, u"z");
}

struct DamagedCase {
  const char* label;
  Bytes file;
};

TEST(BackupFile, ADamagedFileIsRefusedWhole) {
  // Each record takes 10 bytes, so dropping the last 8 leaves two bytes of the second record, and
  // dropping one cuts its text.
  const Bytes good = EncodeAnnotationBackup({{1, 1, u"T", u"x"}, {2, 1, u"T", u"y"}});
  // The handmade files share a count of 1 and six zero bytes for the numbers, so the damage begins
  // at the title's length. The huge wide length is 0x7FFFFFFF characters, whose size in bytes no
  // longer fits a signed 32-bit number.
  const DamagedCase cases[] = {
      {"empty", {}},
      {"half a count", Of({1})},
      {"fewer records than counted", Bytes(good.begin(), good.end() - 8)},
      {"cut inside a string", Bytes(good.begin(), good.end() - 1)},
      {"string past the end", Of({1, 0, 0, 0, 0, 0, 0, 0, 9, 'a'})},
      {"16-bit length past the end", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x10, 'a'})},
      {"32-bit length past the end", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
      {"cut length", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x01})},
      {"wide past the end", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 3, 'a', 0})},
      {"huge wide length", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"wide inside wide", Of({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
  };
  for (const DamagedCase& c : cases) {
    // Starts with one record in it, so that finding it empty afterwards proves the parser cleared
    // it.
    std::vector<AnnotationBackupRecord> records = {{}};
    std::string why;
    EXPECT_FALSE(ParseAnnotationBackup(c.file, records, why)) << c.label;
    EXPECT_TRUE(records.empty()) << c.label;
    EXPECT_FALSE(why.empty()) << c.label;
  }
  std::vector<Bookmark> bookmarks;
  std::string why;
  // After four empty strings, the four-byte and the two-byte number are there, but the last
  // four-byte number is not.
  EXPECT_FALSE(ParseBookmarkBackup(Of({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), bookmarks, why));  // cut position
}

}  // namespace
}  // namespace quorvel
