// What a user types, as the index is asked it, and the queries that are
// refused with a message instead of reaching the index.
#include <gtest/gtest.h>

#include <string>

#include "search/search_query.h"

namespace quorvel {
namespace {

TEST(SearchQuery, TheUsersSyntaxBecomesQuotedTerms) {
  const struct {
    std::string query, match;
  } cases[] = {
      {"whale", "\"whale\""},
      {"great  fish\tJonah", "\"great\" \"fish\" \"Jonah\""},
      {"\"a great fish\"", "\"a great fish\""},
      {"swallow*", "\"swallow\"*"},
      {"\"great fi\"*", "\"great fi\"*"},
      {"whale OR fish", "\"whale\" OR \"fish\""},
      {"whale NOT fish", "\"whale\" NOT \"fish\""},
      {"whale AND fish", "\"whale\" \"fish\""},
      {"whale NEAR fish", "NEAR(\"whale\" \"fish\", 10)"},
      {"a NEAR/3 b NEAR c", "NEAR(\"a\" \"b\" \"c\", 10)"},
      {"whale or fish", "\"whale\" \"or\" \"fish\""},  // only capitals are operators
      // What the index would read as its own syntax stays text.
      {"don't", "\"don't\""},
      {"title:whale", "\"title:whale\""},
      {"(whale) -fish +x ^y", "\"(whale)\" \"-fish\" \"+x\" \"^y\""},
      {"NEAR(whale", "\"NEAR(whale\""},
      {"whale ... !", "\"whale\""},  // punctuation alone asks for nothing
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateSearchQuery(c.query), c.match) << c.query;
}

TEST(SearchQuery, WhatCannotBeUnderstoodIsNamed) {
  const struct {
    std::string query, message;
  } cases[] = {
      {"", "the query has no word to search for"},
      {"  ", "the query has no word to search for"},
      {"!?.,;:-*", "the query has no word to search for"},
      {"\"\"", "the query has no word to search for"},
      {"\"a great fish", "a quotation mark is not closed"},
      {"whale \"fish", "a quotation mark is not closed"},
      {"OR whale", "OR needs a word on each side"},
      {"whale NOT", "NOT needs a word on each side"},
      {"NOT", "NOT needs a word on each side"},
      {"whale OR OR fish", "OR needs a word on each side"},
      {"NEAR fish", "NEAR needs a word on each side"},
      {std::string(10000, 'a'), "the query is too long (10000 characters; at most 1000)"},
  };
  for (const auto& c : cases) {
    try {
      TranslateSearchQuery(c.query);
      ADD_FAILURE() << "accepted: " << c.query.substr(0, 40);
    } catch (const SearchQueryError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.query.substr(0, 40);
    }
  }
  std::string many;
  for (int i = 0; i < 65; ++i) many += "w" + std::to_string(i) + " ";
  EXPECT_THROW(TranslateSearchQuery(many), SearchQueryError);
}

}  // namespace
}  // namespace quorvel
