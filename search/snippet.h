// The snippet a search hit is shown with: about 20 words of the row's text
// around its first hit, the hits marked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The marks around a hit in the text the index hands back (never in a
// title's text: the search text holds no control characters but line ends).
inline constexpr char kHitOpen = '\x01';
inline constexpr char kHitClose = '\x02';

// Where the window that starts its count at the first hit ends: the index
// of the gap (space or line end) after the 14th word from at, or the
// text's size. Hit marks do not change it: they stand next to a word.
size_t SnippetWindowEnd(std::string_view text, size_t at);

// About 20 words of the marked text around its first hit: a few words
// before it, the rest after, "..." where text is left out, the marks shown
// as [ and ] and line ends as spaces; a marked hit is never cut in two.
std::string SnippetAround(std::string_view marked);

}  // namespace quorvel
