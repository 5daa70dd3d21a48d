// The remote device on a device folder: connecting, the reader's services
// on the same folder, and the one-step replace.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device_file_system.h"
#include "platform/folder_remote_device.h"
#include "testing/memory_remote_device.h"
#include "platform/registry_sqlite.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

std::string Read(IFileSystem& fs, const std::string& path) {
  const std::vector<uint8_t> b = ReadWholeFile(fs, path);
  return std::string(b.begin(), b.end());
}

void Write(IFileSystem& fs, const std::string& path, const std::string& text) {
  auto f = fs.Create(path);
  f->Write(text.data(), text.size());
  f->Close();
}

// Connecting never makes the device folder itself: a missing one is reported through why, whose
// text must name the folder, and the last check finds it still missing.
TEST(FolderRemoteDevice, AFolderThatDoesNotExistIsNoDevice) {
  TempDir dir;
  FolderRemoteDevice device(dir / "missing");
  std::string why;
  EXPECT_FALSE(device.Connect(&why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  EXPECT_FALSE(device.IsConnected());
  // Files() has nothing to give before a successful Connect, and that misuse is a
  // std::logic_error, not the FileError of a failed file operation.
  EXPECT_THROW(device.Files(), std::logic_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(FolderRemoteDevice, WorksOnTheFilesAndRegistryTheReaderSees) {
  TempDir dir;
  std::filesystem::create_directory(dir / "device");
  FolderRemoteDevice device(dir / "device");
  ASSERT_TRUE(device.Connect(nullptr));
  Write(device.Files(), "\\My Documents\\Atlas.pdb", "title");
  RegKey key = 0;
  ASSERT_EQ(device.Registry().CreateKey(HKEY_CURRENT_USER, u"Software\\X", u"VLClass", &key, nullptr), kErrorSuccess);
  device.Registry().CloseKey(key);
  // The remote side lets go first, then a DeviceFileSystem and a SqliteRegistry are opened on the
  // same files folder and system.db. Both are asked in lower case for names made in mixed case, so
  // the two sides must also agree that case does not matter.
  device.Disconnect();

  DeviceFileSystem readerFs(dir / "device/files");
  EXPECT_EQ(Read(readerFs, "\\my documents\\atlas.pdb"), "title");
  SystemDb db(dir / "device/system.db");
  SqliteRegistry readerRegistry(db);
  EXPECT_EQ(readerRegistry.OpenKey(HKEY_CURRENT_USER, u"software\\x", &key), kErrorSuccess);
}

TEST(FolderRemoteDevice, AReplaceOnTheDeviceTakesTheOldFileOfAnyCase) {
  TempDir dir;
  std::filesystem::create_directory(dir / "device");
  FolderRemoteDevice device(dir / "device");
  ASSERT_TRUE(device.Connect(nullptr));
  IFileSystem& fs = device.Files();
  Write(fs, "\\My Documents\\Atlas.pdb", "old");
  Write(fs, "\\My Documents\\atlas.pdb.tmp", "new");
  // The target is spelled in a third way, yet it has to hit the existing Atlas.pdb. One entry left
  // means that neither the .tmp file nor a second spelling survives, and the host name checked
  // last is still the old file's, not the ATLAS.PDB asked for.
  device.Files().Replace("\\My Documents\\atlas.pdb.tmp", "\\My Documents\\ATLAS.PDB");
  EXPECT_EQ(Read(fs, "\\My Documents\\Atlas.pdb"), "new");
  EXPECT_EQ(fs.FindFiles("\\My Documents\\*").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "device/files/My Documents/Atlas.pdb"));

  Write(fs, "\\x.tmp", "x");
  // Three refusals, each a FileError: a target that climbs above the device's root, a target that
  // is a folder, and a source that does not exist.
  EXPECT_THROW(device.Files().Replace("\\x.tmp", "\\..\\outside.pdb"), FileError);
  EXPECT_THROW(device.Files().Replace("\\x.tmp", "\\My Documents"), FileError);
  EXPECT_THROW(device.Files().Replace("\\missing.tmp", "\\y.pdb"), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir / "outside.pdb"));
}

TEST(MemoryRemoteDevice, KeepsItsStateAcrossConnectionsAndCanBeAbsent) {
  MemoryRemoteDevice device;
  ASSERT_TRUE(device.Connect(nullptr));
  Write(device.Files(), "\\a.tmp", "a");
  Write(device.Files(), "\\a.pdb", "old");
  device.Files().Replace("\\a.tmp", "\\A.pdb");
  // The files belong to the device object, not to the connection, so they must outlast Disconnect,
  // a failed Connect while absent and a new Connect.
  device.Disconnect();
  device.SetPresent(false);
  EXPECT_FALSE(device.Connect(nullptr));
  device.SetPresent(true);
  ASSERT_TRUE(device.Connect(nullptr));
  EXPECT_EQ(Read(device.Files(), "\\a.pdb"), "a");
  EXPECT_FALSE(device.Files().Exists("\\a.tmp"));
}

TEST(FindDeviceFolders, ListsOnlyFoldersSortedWithoutRegardToCase) {
  MemoryRemoteDevice device;
  // The files member can be filled without connecting. Adding \c\inner makes c as well, and c is
  // listed while inner is not, since the pattern reaches one level only.
  device.files.AddFolder("\\b");
  device.files.AddFolder("\\A");
  device.files.AddFolder("\\c\\inner");
  device.files.AddFile("\\file.pdb", std::string("x"));
  EXPECT_EQ(FindDeviceFolders(device.files, "\\*"), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_TRUE(FindDeviceFolders(device.files, "\\missing\\*").empty());
  // A pattern above the root gives an empty list, like a missing folder, where Replace throws for
  // such a path.
  EXPECT_TRUE(FindDeviceFolders(device.files, "\\..\\*").empty());
}

}  // namespace
}  // namespace quorvel::platform::testing
