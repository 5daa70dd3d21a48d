#include "platform/device_path_match.h"

#include <gtest/gtest.h>

#include "platform/case_fold.h"
#include "platform/code_page.h"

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
    // A listing folds the pattern once and each name once.
    EXPECT_EQ(MatchesFoldedPattern(FoldName(c.name), FoldName(c.pattern)), c.matches) << c.name << " ~ " << c.pattern;
  }
}

// Plain ASCII names take a short way; every character folds as the full
// conversion folds it, alone and among others, and a name with any other
// byte (valid or not) is converted whole.
TEST(FoldName, FoldsAsciiAndOtherNamesAsTheFullConversion) {
  const auto full = [](std::string_view name) { return FoldCase(Utf8ToUtf16(name)); };
  for (int c = 1; c < 0x80; ++c) {
    const std::string alone(1, static_cast<char>(c));
    const std::string among = "Ab" + alone + "Zy";
    EXPECT_EQ(FoldName(alone), full(alone)) << c;
    EXPECT_EQ(FoldName(among), full(among)) << c;
  }
  for (const char* name : {"", "ATLAS.PDB", "@[`{", "Atlas \xC3\x84rger.PDB", "Z\xC3", "A\xFF\xFE.pdb", "a\x80\xBF.pdb",
                           "\xF0\x9F\x99\x82" "A"}) {
    EXPECT_EQ(FoldName(name), full(name)) << name;
  }
  EXPECT_EQ(FoldName("Atlas \xC3\x84rger.PDB"), u"atlas \u00E4rger.pdb");
}

}  // namespace
}  // namespace quorvel::platform
