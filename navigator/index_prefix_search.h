// The navigator's prefix search over one index list.
//
// Title lists are sorted by name without regard to case: the search is a
// binary search for the first entry whose name, case folded, is not less
// than the text. The favourites list is sorted with case (byte by byte), so
// an entry the user sees can lie anywhere for a case-blind search: there
// every entry is looked at in order. Either way the result is the first
// entry (in the list's order) whose name starts with the text ignoring
// case.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// readName(i) gives entry i's name, none when it cannot be read (the search
// then gives up). stopRequested is asked after every comparison; a stop
// gives none. Returns the entry to put at the top, none when no entry has
// the prefix (or the text is empty).
std::optional<int64_t> FindIndexPrefix(int64_t count, std::u16string_view text, bool sortedWithCase,
                                       const std::function<std::optional<std::u16string>(int64_t)>& readName,
                                       const std::function<bool()>& stopRequested);

}  // namespace quorvel
