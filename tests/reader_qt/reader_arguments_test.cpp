// The reader's command line: the device folder and the requested title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/reader/reader_start.h"

namespace quorvel {
namespace {

struct ArgumentsCase {
  std::vector<std::string> args;
  bool ok;
  std::string device;
  std::string titleFile;
};

TEST(ReaderArguments, DeviceAndTitleFileOrAClearError) {
  const ArgumentsCase cases[] = {
      {{}, true, "", ""},
      {{"--device", "/d"}, true, "/d", ""},
      {{"--device=/d", "Atlas.pdb"}, true, "/d", "Atlas.pdb"},
      {{"books/Atlas.pdb", "--device", "x"}, true, "x", "Atlas.pdb"},
      {{"\\My Documents\\Atlas.pdb"}, true, "", "Atlas.pdb"},
      {{"--device"}, false, "", ""},
      {{"--colour"}, false, "", ""},
      {{"A.pdb", "B.pdb"}, false, "", ""},
  };
  for (const ArgumentsCase& c : cases) {
    std::vector<std::string> storage = {"QuorvelReader"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    ReaderArguments args;
    std::string error;
    SCOPED_TRACE(storage.size() > 1 ? storage[1] : "(none)");
    ASSERT_EQ(ParseReaderArguments(static_cast<int>(argv.size()), argv.data(), args, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(args.device, c.device);
    EXPECT_EQ(args.titleFile, c.titleFile);
  }
}

}  // namespace
}  // namespace quorvel
