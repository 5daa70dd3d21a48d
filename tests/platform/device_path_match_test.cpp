#include "platform/device_path_match.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

TEST(MatchesPattern, WildcardsAndCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"Atlas.pdb", "*.PDB", true},
      {"atlas_fav.pdb", "*_FAV.pdb", true},
      {"Atlas.pdb", "?tlas.*", true},
      {"Atlas.pdb", "A?las", false},
      {"README", "*.*", true},     // no dot
      {"README", "readme.*", true},  // no extension
      {"READ.ME", "read.*x", false},
      {"\xC3\x84rger.pdb", "\xC3\xA4*", true},
      // Host names may hold the wildcard characters themselves; a '*' of
      // the pattern still matches any run there.
      {"a.*b", "*.*", true},
      {"x*y*z", "x*z", true},
      {"**", "*", true},
      {"a*b", "a**b", true},
      {"a*b", "a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace quorvel::platform
