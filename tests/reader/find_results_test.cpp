// The hit list of a text search: stepping keeps the current hit inside the
// list and adding leaves it where it was.
#include <gtest/gtest.h>

#include "view/reader/search_results.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

CSearchHit Hit(int chapter, uint32_t position) { return {"Book", "C" + std::to_string(chapter), 0, chapter, position}; }

TEST(SearchResults, SteppingStaysInsideTheList) {
  CSearchResults results(u"heart");
  EXPECT_EQ(results.SearchText(), u"heart");
  EXPECT_EQ(results.Current(), -1);
  EXPECT_EQ(results.Next(), nullptr);
  EXPECT_EQ(results.Previous(), nullptr);

  results.AddHit(Hit(1, 10));
  results.AddHit(Hit(2, 4));
  EXPECT_EQ(results.Current(), -1);
  ASSERT_NE(results.Next(), nullptr);
  EXPECT_EQ(results.Current(), 0);
  EXPECT_EQ(results.Previous(), nullptr);  // no hit before the first
  EXPECT_EQ(results.Current(), 0);
  EXPECT_EQ(*results.Next(), Hit(2, 4));
  EXPECT_EQ(results.Next(), nullptr);  // no hit after the last
  EXPECT_EQ(results.Current(), 1);

  results.AddHit(Hit(3, 0));
  EXPECT_EQ(results.Current(), 1);
  EXPECT_EQ(results.Count(), 3);
  EXPECT_EQ(*results.Next(), Hit(3, 0));
  EXPECT_EQ(results.GetHit(3), nullptr);
  EXPECT_EQ(results.GetHit(-1), nullptr);
  EXPECT_EQ(results.Current(), 2);
  EXPECT_EQ(*results.GetHit(0), Hit(1, 10));
  EXPECT_EQ(results.Current(), 0);
}

}  // namespace
}  // namespace quorvel
