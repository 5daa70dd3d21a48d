#include "platform/case_fold.h"

#include <gtest/gtest.h>

#include "platform/case_fold_table.h"

namespace quorvel::platform {
namespace {

TEST(CaseFold, FoldsLettersOfManyScriptsToOneCharacter) {
  const struct {
    char16_t from, to;
  } cases[] = {
      {u'A', u'a'},           {u'z', u'z'},           {u'1', u'1'},
      {u'\u00C4', u'\u00E4'},  // Ä
      {u'\u00DF', u'\u00DF'},  // ß stays (no expansion)
      {u'\u00B5', u'\u03BC'},  // micro sign -> mu
      {u'\u0178', u'\u00FF'},  // Ÿ
      {u'\u0130', u'\u0130'},  // İ has no simple folding
      {u'\u017F', u's'},       // long s
      {u'\u01C5', u'\u01C6'},  // ǅ title case
      {u'\u03A3', u'\u03C3'},  {u'\u03C2', u'\u03C3'},  // Σ, final ς
      {u'\u0401', u'\u0451'},  {u'\u042F', u'\u044F'},  // Ё, Я
      {u'\u0531', u'\u0561'},  // Armenian
      {u'\u1E9E', u'\u00DF'},  // capital sharp s
      {u'\u212A', u'k'},       // Kelvin sign
      {u'\uFF21', u'\uFF41'},  // fullwidth A
      {char16_t{0xD801}, char16_t{0xD801}},  // surrogates untouched
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCase(c.from), c.to) << std::hex << static_cast<int>(c.from);
}

TEST(CaseFold, TableIsSortedAndEveryFoldingIsStable) {
  for (size_t i = 1; i < kCaseFoldTableSize; ++i) ASSERT_LT(kCaseFoldTable[i - 1].from, kCaseFoldTable[i].from);
  for (size_t i = 0; i < kCaseFoldTableSize; ++i)
    EXPECT_EQ(FoldCase(kCaseFoldTable[i].to), kCaseFoldTable[i].to) << std::hex << static_cast<int>(kCaseFoldTable[i].from);
}

TEST(CaseFold, ComparesFoldedTextByCodeUnits) {
  EXPECT_EQ(CompareFolded(u"\u00C4rger", u"\u00E4RGER"), 0);
  EXPECT_TRUE(EqualsFolded(u"\u039F\u0394\u039F\u03A3", u"\u03BF\u03B4\u03BF\u03C2"));
  EXPECT_FALSE(EqualsFolded(u"ab", u"abc"));
  EXPECT_LT(CompareFolded(u"ab", u"ABC"), 0);
  EXPECT_LT(CompareFolded(u"Z", u"\u00E4"), 0);  // z (7A) before ä (E4)
  EXPECT_GT(CompareFolded(u"b", u"A"), 0);
}

}  // namespace
}  // namespace quorvel::platform
