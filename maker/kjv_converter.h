// Converting the King James Bible into a title, from the text that the
// `bible` program (Debian package bible-kjv) prints for
// `bible -l100000 'Gen1:1-Rev22:21'`: a heading line "Book N" between
// blank lines before each chapter, then one line per verse, "  N text",
// each possibly wrapped onto further lines.
//
// The title (format 4): books as sections grouped into the Old and New
// Testament, chapters as chapters, each verse a paragraph with its number
// in bold and a link target "vN", links to the previous and next chapter
// at the end of each; the lists "Books" (each book's first chapter) and
// "Words" (words of at least minLetters letters, common ones left out: one
// entry "word (Book C:V)" for each of the first chaptersPerWord chapters a
// word occurs in, leading to its first verse there); intro text and cover
// caption.
//
// Throws MakerError when the text holds no chapters, or a line that is
// neither a heading, a verse nor a verse's continuation.
#pragma once

#include <cstddef>
#include <string_view>

#include "maker/title_description.h"

namespace quorvel::maker {

struct KjvOptions {
  size_t minLetters = 4;
  size_t chaptersPerWord = 10;
};

TitleDescription ConvertKjv(std::string_view text, const KjvOptions& options = {});

}  // namespace quorvel::maker
