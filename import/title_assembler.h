// An ImportedBook made a TitleDescription the maker writes: each chapter's
// content stream (its first heading, when short, becomes the caption),
// links resolved to chapter numbers and target names, targets written only
// where a link or contents entry leads, the contents tree from the source's
// entries (a chapter appears once; chapters it does not name stay out of
// the tree, and without entries every chapter is listed), the cover in
// format 4. A chapter too long for one stream is split between paragraphs
// into parts that follow it (its links and targets still lead where they
// did). The chapters' paragraphs, runs and text are freed as their streams
// are made and the pictures move into the title (the book's names, keys and
// counts stay). Throws ImportError (a book without chapters) or MakerError.
#pragma once

#include "import/imported_book.h"
#include "maker/title_description.h"

namespace quorvel::importer {

maker::TitleDescription AssembleTitle(ImportedBook& book, int format);

// The title's name for a book's name (code page bytes): at most 32 bytes,
// cut at a space near the end; "Imported book" for an empty one.
std::string TitleNameFor(const std::string& bookName);

}  // namespace quorvel::importer
