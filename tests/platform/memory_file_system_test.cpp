/*
 * Runs the shared file system contract against MemoryFileSystem, then tests its helpers for
 * seeding and listing files and the lifetime of the files it opens.
 */
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include "tests/platform/file_system_contract.h"

namespace quorvel::platform::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(Memory, FileSystemContract,
                         ::testing::Values(FileSystemMaker{
                             "Memory", [] { return std::make_unique<MemoryFileSystem>(); }}),
                         MakerName);

TEST(MemoryFileSystem, HelpersSeedAndInspectFiles) {
  MemoryFileSystem fs;
  fs.AddFile("\\My Documents\\Books\\Atlas.pdb", std::string("abc"));
  fs.AddFile("\\Zed.pdb", std::vector<uint8_t>{1, 2});
  // Lookup ignores case, while AllFiles below gives back the spelling the file was added with.
  EXPECT_EQ(fs.FileBytes("\\my documents\\books\\ATLAS.PDB"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(fs.AllFiles(),
            (std::vector<std::string>{"\\My Documents\\Books\\Atlas.pdb", "\\Zed.pdb"}));
  EXPECT_THROW(fs.FileBytes("\\My Documents"), FileError);
  EXPECT_THROW(fs.AddFile("\\Zed.pdb\\x", std::string()), FileError);
}

TEST(MemoryFileSystem, OpenFilesOutliveTheFileSystem) {
  std::unique_ptr<IFile> file;
  {
    MemoryFileSystem fs;
    fs.AddFile("\\a.pdb", std::string("xyz"));
    // The opened file has to keep its bytes alive by itself, since fs is destroyed before the
    // first Read.
    file = fs.OpenRead("\\a.pdb");
  }
  char buf[3];
  EXPECT_EQ(file->Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "xyz");
}

}  // namespace
}  // namespace quorvel::platform::testing
