// The reader's command line: the device folder and the requested title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/reader/reader_start.h"
#include "tests/platform/temp_dir.h"

namespace quorvel {
namespace {

struct ArgumentsCase {
  std::vector<std::string> args;
  bool ok;
  std::string device;
  std::string titleFile;
  std::string titlePath;  // relative to the current folder when not absolute
};

TEST(ReaderArguments, DeviceAndTitleFileOrAClearError) {
  // In a folder of its own, which holds one file.
  const std::filesystem::path before = std::filesystem::current_path();
  platform::testing::TempDir dir;
  dir.Write("Here.pdb", "x");
  std::filesystem::current_path(dir.path());
  const std::filesystem::path here = std::filesystem::current_path();
  const ArgumentsCase cases[] = {
      {{}, true, "", ""},
      {{"--device", "/d"}, true, "/d", ""},
      {{"--device=/d", "Atlas.pdb"}, true, "/d", "Atlas.pdb"},
      {{"books/Atlas.pdb", "--device", "x"}, true, "x", "", "books/Atlas.pdb"},
      {{"/srv/books/../Atlas.pdb"}, true, "", "", "/srv/Atlas.pdb"},
      {{"\\My Documents\\Atlas.pdb"}, true, "", "Atlas.pdb"},
      // An existing file of the current folder is opened where it is.
      {{"Here.pdb"}, true, "", "", "Here.pdb"},
      {{"Here.pdb", "Atlas.pdb"}, false, "", ""},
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
    EXPECT_EQ(args.titlePath, c.titlePath.empty() ? "" : (here / c.titlePath).lexically_normal().string());
  }
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace quorvel
