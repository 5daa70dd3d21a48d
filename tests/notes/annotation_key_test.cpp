/*
 * Checks the text key under which an annotation is filed: the title, then the chapter
 * right-aligned in five characters, then the position right-aligned in eight. MakeAnnotationKey
 * builds it and SplitAnnotationKey takes it apart from the end, because the title has no fixed
 * length and may itself end in digits or spaces. MakeChapterPrefix must equal the start of the
 * full key, up to and including the chapter.
 */
#include "notes/annotation_key.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AnnotationKey, PrintsTitleThenRightAlignedChapterAndPosition) {
  const struct {
    std::u16string title;
    uint16_t chapter;
    int32_t position;
    std::u16string key;
  } cases[] = {
      {u"Anatomy", 3, 1250, u"Anatomy    3    1250"},
      {u"A", 0, 0, u"A    0       0"},
      {u"", 65535, 99999999, u"6553599999999"},
      {u"T", 12, -5, u"T   12      -5"},
      {u"Wide", 1, 123456789, u"Wide    1123456789"},  // wider than 8: not cut
      {u"\u00C9t\u00E9 2", 7, 42, u"\u00C9t\u00E9 2    7      42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeAnnotationKey(c.title, c.chapter, c.position), c.key);
    EXPECT_EQ(MakeChapterPrefix(c.title, c.chapter), c.key.substr(0, c.title.size() + 5));
  }
  // 7 characters of title, 5 of chapter and 8 of position.
  EXPECT_EQ(MakeAnnotationKey(u"Anatomy", 3, 1250).size(), 20u);
  EXPECT_EQ(MakeAnnotationKey(u"A", 0, 0).size(), 14u);
}

TEST(AnnotationKey, TakingApartFromTheEndGivesBackWhatWasPut) {
  const struct {
    std::u16string title;
    uint16_t chapter;
    int32_t position;
  } cases[] = {
      {u"Anatomy", 3, 1250},   {u"A", 0, 0},          {u"Volume 12", 9, 77},
      {u"Trailing  ", 4, 5},   {u"1999", 65535, 0},   {u"", 1, 2},
      {u"Neg", 2, -1234567},   {u"x", 10, 99999999},
  };
  // Positions here fit their field, -1234567 filling all eight characters; a wider one would no
  // longer line up with the fixed fields.
  for (const auto& c : cases) {
    const AnnotationKeyParts parts = SplitAnnotationKey(MakeAnnotationKey(c.title, c.chapter, c.position));
    EXPECT_EQ(parts.titleName, c.title);
    EXPECT_EQ(parts.chapter, c.chapter);
    EXPECT_EQ(parts.position, c.position);
  }
}

TEST(AnnotationKey, FieldsReadAsADecimalConversionReadsThem) {
  const struct {
    std::u16string key;
    std::u16string title;
    uint16_t chapter;
    int32_t position;
  } cases[] = {
      {u"T\t  +7  12abc9", u"T", 7, 12},          // white space, sign, stop at a non-digit
      {u"T   -1      10", u"T", 65535, 10},      // chapter taken as unsigned 16-bit
      {u"T99999      10", u"T", 34463, 10},      // 99999 wraps in 16 bits
      {u"Tabcde  xyz  1", u"T", 0, 0},            // no digits: 0
      {u"", u"", 0, 0},                           // shorter than the fields
      {u"12", u"", 0, 12},
      {u"4     123", u"", 4, 123},
      {u"  3         9", u"", 3, 9},
  };
  // In the first case the last eight characters, "  12abc9", give 12 and the five before them, a
  // tab and "  +7", give 7. A short key fills the position first: "4     123" leaves just "4" for
  // the chapter.
  for (const auto& c : cases) {
    const AnnotationKeyParts parts = SplitAnnotationKey(c.key);
    EXPECT_EQ(parts.titleName, c.title) << c.key.size();
    EXPECT_EQ(parts.chapter, c.chapter) << c.key.size();
    EXPECT_EQ(parts.position, c.position) << c.key.size();
  }
}

}  // namespace
}  // namespace quorvel
