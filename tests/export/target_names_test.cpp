// The link targets' names held for resolving links once the chapters are
// gone: a name finds the first target of its chapter that the reader's
// comparison calls the same, in that chapter only.
#include "export/target_names.h"

#include <gtest/gtest.h>

namespace quorvel::exporter {
namespace {

std::vector<CTargetRec> Targets(const std::vector<std::string>& names) {
  std::vector<CTargetRec> targets;
  for (const std::string& n : names) targets.push_back({0, "label " + n, n, 0});
  return targets;
}

TEST(TargetNames, FindsTheFirstTargetOfTheNameInItsChapter) {
  TargetNames names;
  names.AddChapter(Targets({"zeta", "Dup", "alpha", "dup", "DUP", "a\xC9", "1:1"}));  // chapter 0
  names.AddChapter({});                                                                // chapter 1: none
  names.AddChapter(Targets({"beta", "alpha"}));                                        // chapter 2
  names.Trim();
  const struct {
    size_t chapter;
    const char* name;
    std::optional<size_t> found;
  } cases[] = {
      {0, "zeta", 0},
      {0, "ZETA", 0},
      {0, "dup", 1},       // the first of three names the comparison calls the same
      {0, "DuP", 1},
      {0, "alpha", 2},
      {0, "a\xC9", 5},     // bytes beyond ASCII match only themselves
      {0, "a\xE9", std::nullopt},
      {0, "1:1", 6},
      {0, "beta", std::nullopt},  // another chapter's
      {0, "du", std::nullopt},    // a prefix is no match
      {0, "dupe", std::nullopt},
      {0, "", std::nullopt},
      {1, "alpha", std::nullopt},
      {2, "alpha", 1},
      {2, "Beta", 0},
      {3, "alpha", std::nullopt},  // no such chapter
  };
  for (const auto& c : cases) EXPECT_EQ(names.Find(c.chapter, c.name), c.found) << c.chapter << " " << c.name;
  EXPECT_EQ(TargetNames().Find(0, "alpha"), std::nullopt);
}

}  // namespace
}  // namespace quorvel::exporter
