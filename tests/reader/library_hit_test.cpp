// The text a library search's hit is marked with in its chapter: the text
// the index marked when the chapter holds it at the hit, else the word
// there (nothing when a style code cuts that word), never more than a
// search pattern holds.
#include <gtest/gtest.h>

#include "view/reader/library_hit.h"
#include "view/reader/reader_view_hits.h"

namespace quorvel::reader {
namespace {

TEST(LibraryHit, TheMarkedTextIsTakenFromTheChapterAtTheHit) {
  const std::string chapter = "Call me Ishmael.\x19 The Whale, the \xE9l\xE9phant; in the beginning" + std::string(40, 'x') +
                              " \x1a" "t\x19" "ape \x1a" "ar\x19" "chiver \x1a" "bold\x19 end";
  const struct {
    uint32_t position;
    std::u16string hitText;
    std::u16string marked;
  } cases[] = {
      {22, u"whale", u"Whale"},                      // the chapter's own letters, whatever the case
      {29, u"the", u"the"},
      {8, u"Ishmael", u"Ishmael"},
      {33, u"\u00E9l\u00E9phant", u"\u00E9l\u00E9phant"},  // the code page's letters
      {33, u"elephant", u"\u00E9l\u00E9phant"},  // the index's text differs (diacritics): the word there
      {43, u"in the beginning", u"in the beginning"},  // a phrase whole
      {43, u"in the end", u"in"},
      {22, u"", u"Whale"},
      {16, u"whale", u""},  // a code starts no word
      {60, u"", std::u16string(kSearchPatternMaxChars, u'x')},
      {static_cast<uint32_t>(chapter.size()), u"x", u""},  // past the end
      {108, u"archiver", u""},  // a style code inside the word: no part of it is marked
      {101, u"tape", u""},
      {119, u"bold", u"bold"},  // a code after the word ends it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HitTextAt(chapter, c.position, c.hitText), c.marked) << c.position;
  }
}

}  // namespace
}  // namespace quorvel::reader
