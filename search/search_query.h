// What a user types into a library search, made into a query the full-text
// index understands.
//
// The user's syntax: words, all of which must occur; "a phrase" in
// quotation marks; word* for every word that begins so; a OR b; a NOT b
// (a without b); a NEAR b (within ten words of each other, NEAR/N within
// N). The operators count only in capitals; lower-case "or" is a word.
// Everything else a user may type (apostrophes, hyphens, brackets, colons,
// a lone *) is taken as text, never as the index's own syntax: each word
// and phrase is handed over quoted.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// A query that cannot be understood; the text names what is wrong.
class SearchQueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxQueryLength = 1000;  // bytes of UTF-8
inline constexpr size_t kMaxQueryTerms = 64;

// The index's MATCH expression for a user's query (UTF-8). Throws
// SearchQueryError for an empty query, one without a word, one longer than
// kMaxQueryLength or with more than kMaxQueryTerms words, a quotation mark
// left open, and an operator without a word on each side.
std::string TranslateSearchQuery(std::string_view query);

}  // namespace quorvel
