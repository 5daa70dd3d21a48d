// An index list cut into pages of a bounded size, one page per first
// letter, for the book formats that hold each page as its own document
// (EPUB): a reader opens a letter's page, not the whole list.
//
// The letter of an entry is its name's first character, ASCII and
// Latin-1 letters folded to capitals ("apple" and "Apple" are both "A",
// "élan" is "É"); a name that starts with anything else (a digit, a sign,
// nothing) goes under "#". Letters come in the order their first entry
// has in the list, and each letter's entries keep the list's order. A
// letter whose entries do not fit in one page is cut into parts of about
// equal size, each named by its first and last entry's first two
// characters ("S (Sa-Sh)").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "export/book.h"

namespace quorvel::exporter {

struct IndexLetterPage {
  std::string label;            // "A", "#", or "S (Sa-Sh)" for a part of a letter
  std::vector<size_t> entries;  // positions in IndexListPage::entries, in order
};

// The letter an entry's name files under ("A", "É", "#").
std::string IndexLetter(const std::string& name);

// The list's pages: none when all entries together take at most
// `budget` bytes (entryBytes tells what one takes); else one page per
// letter, each within budget unless one entry alone is larger. Walks the
// entries once (and the parts' first and last entries again for their
// labels), keeping of each its letter and size.
std::vector<IndexLetterPage> SplitIndexList(const IndexEntries& entries, size_t budget,
                                            const std::function<size_t(const IndexListEntry&)>& entryBytes);
inline std::vector<IndexLetterPage> SplitIndexList(const IndexListPage& list, size_t budget,
                                                   const std::function<size_t(const IndexListEntry&)>& entryBytes) {
  return SplitIndexList(IndexEntries(list), budget, entryBytes);
}

}  // namespace quorvel::exporter
