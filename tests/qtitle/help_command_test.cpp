// Every command's --help, and what a wrong option gets.
#include <gtest/gtest.h>

#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle::testing {
namespace {

TEST(QtitleHelp, EveryCommandPrintsItsUsageForHelpAndTheUsageForAWrongOption) {
  for (const std::string& name : CommandNames()) {
    for (const char* help : {"--help", "-h"}) {
      const Result r = RunQtitle({name, help});
      EXPECT_EQ(r.code, 0) << name << " " << help << ": " << r.err;
      EXPECT_EQ(r.out.rfind("Usage: qtitle " + name, 0), 0u) << name << ": " << r.out;
      EXPECT_EQ(r.err, "") << name;
    }
    // Help wins wherever it stands, also after other arguments.
    EXPECT_EQ(RunQtitle({name, "x.pdb", "--help"}).code, 0) << name;

    const Result wrong = RunQtitle({name, "--no-such-option"});
    EXPECT_EQ(wrong.code, 2) << name << ": " << wrong.err;
    // The option is named, or (for commands with subcommands) the usage shown.
    EXPECT_TRUE(wrong.err.find("--no-such-option") != std::string::npos ||
                wrong.err.find("usage") != std::string::npos)
        << name << ": " << wrong.err;
    EXPECT_NE(wrong.err.find(name), std::string::npos) << name << ": " << wrong.err;
  }
}

// An option given last without its value is named as missing its value
// (once, with the usage), never taken for an unknown option.
TEST(QtitleHelp, AnOptionWithoutItsValueIsNamed) {
  const std::vector<std::vector<std::string>> cases = {
      {"build", "a.qts", "-o"},
      {"convert-kjv", "kjv.txt", "--output"},
      {"export", "a.pdb", "--format", "epub", "-o"},
      {"import", "a.txt", "-o"},
      {"render", "a.pdb", "1", "-o"},
      {"picture", "aI.pdb", "0", "-o"},
      {"category", "add", "--device"},
      {"annotation", "delete", "--device"},
      {"notes", "export", "--format"},
      {"search", "fish", "--json", "--limit"},
  };
  for (const std::vector<std::string>& args : cases) {
    const Result r = RunQtitle(args);
    EXPECT_EQ(r.code, 2) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(args.back() + " needs a value"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(r.err.find("\nqtitle "), std::string::npos) << "said once: " << r.err;
  }
}

TEST(QtitleHelp, TheProgramsHelpListsEveryCommand) {
  const Result r = RunQtitle({"--help"});
  ASSERT_EQ(r.code, 0);
  for (const std::string& name : CommandNames()) {
    EXPECT_NE(r.out.find("  qtitle " + name + " "), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace quorvel::qtitle::testing
