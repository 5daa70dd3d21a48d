// The folder dialogs' work: item paths, child patterns, new folder names.
#include <gtest/gtest.h>

#include "desktop/device_folders.h"
#include "platform/memory_file_system.h"

namespace quorvel {
namespace {

TEST(DeviceFolders, ItemPathsAndTheirChildPatterns) {
  // The path is built from the names alone, from the outermost inward, so an empty list gives the
  // root itself, a single backslash.
  EXPECT_EQ(FolderItemPath({}), "\\");
  EXPECT_EQ(FolderItemPath({"My Documents", "Books"}), "\\My Documents\\Books");
  // The root already ends in its backslash, so only the star is added; any other path needs a
  // separator first, and a doubled backslash is avoided.
  EXPECT_EQ(ChildFolderPattern("\\"), "\\*");
  EXPECT_EQ(ChildFolderPattern("\\My Documents"), "\\My Documents\\*");
}

TEST(DeviceFolders, ANewFolderNameThatCouldLeaveItsParentIsRefused) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The lengths 255 and 256 sit on either side of the limit. The explicit size 5 keeps the zero
  // byte in the name, as the literal alone would end at "nul", and the lone 0xC3 starts a UTF-8
  // character that never ends.
  const Case cases[] = {
      {"Books", true},        {"Bücher 2", true},        {std::string(255, 'x'), true},
      {"", false},            {std::string(256, 'x'), false}, {"a\\b", false},
      {"a/b", false},         {"..", false},             {"a..b", false},
      {"tab\there", false},   {std::string("nul\0x", 5), false}, {"c:", false},
      {"what?", false},       {"star*", false},          {std::string("\xC3", 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFolderName(c.name), c.valid) << "'" << c.name << "'";
}

TEST(DeviceFolders, CreatesAFolderOnceInItsParent) {
  platform::MemoryFileSystem fs;
  fs.AddFolder("\\My Documents");
  EXPECT_TRUE(CreateDeviceFolder(fs, "\\My Documents", "Books"));
  EXPECT_TRUE(fs.Exists("\\My Documents\\Books"));
  // The trailing backslash of the parent and the other letter case must not hide that the folder
  // exists.
  EXPECT_FALSE(CreateDeviceFolder(fs, "\\My Documents\\", "books"));  // already there
  EXPECT_FALSE(CreateDeviceFolder(fs, "\\", "..\\escape"));
  EXPECT_FALSE(CreateDeviceFolder(fs, "\\Missing", "Books"));
  EXPECT_TRUE(CreateDeviceFolder(fs, "\\", "Top"));
  EXPECT_EQ(ReadChildFolders(fs, "\\"), (std::vector<std::string>{"My Documents", "Top"}));
  EXPECT_EQ(ReadChildFolders(fs, "\\My Documents"), (std::vector<std::string>{"Books"}));
}

}  // namespace
}  // namespace quorvel
