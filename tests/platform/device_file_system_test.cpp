#include "platform/device_file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/device_path.h"
#include "platform/host_file_system.h"
#include "tests/platform/file_system_contract.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

// A device file system on a private device folder, removed with it.
class TempDeviceFileSystem : public DeviceFileSystem {
 public:
  explicit TempDeviceFileSystem(std::unique_ptr<TempDir> dir = std::make_unique<TempDir>())
      : DeviceFileSystem(MakeFiles(*dir)), dir_(std::move(dir)) {}

 private:
  static std::string MakeFiles(const TempDir& dir) {
    std::filesystem::create_directory(dir / "files");
    return dir / "files";
  }
  std::unique_ptr<TempDir> dir_;
};

INSTANTIATE_TEST_SUITE_P(Device, FileSystemContract,
                         ::testing::Values(FileSystemMaker{
                             "Device", [] { return std::make_unique<TempDeviceFileSystem>(); }}),
                         MakerName);

class DeviceFileSystemTest : public ::testing::Test {
 protected:
  DeviceFileSystemTest() : files_(dir_ / "files"), outside_(dir_ / "outside") {
    std::filesystem::create_directories(files_ + "/My Documents");
    std::filesystem::create_directories(outside_);
    dir_.Write("outside/secret.pdb", "secret");
    dir_.Write("files/My Documents/Atlas.pdb", "atlas");
  }

  static FileErrorCause CauseOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e.cause();
    }
    return FileErrorCause::kGeneric;
  }

  void Link(const std::string& target, const std::string& linkInFiles) {
    ASSERT_EQ(::symlink(target.c_str(), (files_ + "/" + linkInFiles).c_str()), 0);
  }

  TempDir dir_;
  std::string files_, outside_;
};

TEST_F(DeviceFileSystemTest, MapsNamesOntoExistingEntriesWithoutRegardToCase) {
  const std::string root = std::filesystem::canonical(files_).string();
  dir_.Write("files/My Documents/atlas.PDB", "exact");
  struct Case {
    const char* device;
    std::string host;
  };
  const Case cases[] = {
      {"\\", root},
      {"\\MY DOCUMENTS\\ATLAS.pdb", root + "/My Documents/Atlas.pdb"},  // first in byte order
      {"\\my documents\\atlas.PDB", root + "/My Documents/atlas.PDB"},  // exact wins
      {"\\My Documents\\New\\Deeper.pdb", root + "/My Documents/New/Deeper.pdb"},
      {"My Documents/Atlas.pdb", root + "/My Documents/Atlas.pdb"},
      {"\\\\My Documents\\\\", root + "/My Documents"},
  };
  for (const Case& c : cases) EXPECT_EQ(MapDevicePath(files_, c.device), c.host) << c.device;
}

TEST_F(DeviceFileSystemTest, RefusesLinksThatLeadOutOfTheDevice) {
  Link(outside_ + "/secret.pdb", "file-out.pdb");
  Link(outside_, "folder-out");
  Link(outside_ + "/new.pdb", "dangling.pdb");
  Link("My Documents/Atlas.pdb", "inside.pdb");
  Link("/", "root");
  DeviceFileSystem fs(files_);
  for (const char* path : {"\\file-out.pdb", "\\FOLDER-OUT\\secret.pdb", "\\dangling.pdb",
                           "\\root\\etc\\passwd"}) {
    EXPECT_EQ(CauseOf([&] { fs.OpenRead(path); }), FileErrorCause::kBadPath) << path;
    EXPECT_EQ(CauseOf([&] { fs.Create(path); }), FileErrorCause::kBadPath) << path;
  }
  for (const char* path : {"\\FOLDER-OUT\\secret.pdb", "\\root\\etc\\passwd"}) {
    EXPECT_EQ(CauseOf([&] { fs.Delete(path); }), FileErrorCause::kBadPath) << path;
  }
  EXPECT_EQ(CauseOf([&] { fs.Create("\\folder-out\\planted.pdb"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.FindFiles("\\folder-out\\*.*"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.Rename("\\inside.pdb", "\\folder-out\\x.pdb"); }),
            FileErrorCause::kBadPath);
  // Nothing was created or changed outside.
  EXPECT_FALSE(std::filesystem::exists(outside_ + "/new.pdb"));
  EXPECT_FALSE(std::filesystem::exists(outside_ + "/planted.pdb"));
  EXPECT_EQ(std::filesystem::file_size(outside_ + "/secret.pdb"), 6u);
  // Removing a link that leads out removes the link, which lies inside.
  fs.Delete("\\file-out.pdb");
  fs.Delete("\\dangling.pdb");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(files_ + "/file-out.pdb")));
  EXPECT_EQ(std::filesystem::file_size(outside_ + "/secret.pdb"), 6u);

  // A link inside the device is followed; links out are not listed.
  EXPECT_EQ(ReadWholeFile(fs, "\\INSIDE.pdb").size(), 5u);
  std::vector<std::string> names;
  for (const FindData& d : fs.FindFiles("\\*.*")) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"inside.pdb", "My Documents"}));
}

TEST_F(DeviceFileSystemTest, ALinkIsRemovedAndMovedItselfAndKnownAsWhatItReaches) {
  std::filesystem::create_directories(files_ + "/Books");
  Link("../My Documents/Atlas.pdb", "Books/Atlas.pdb");
  Link("My Documents", "Docs");
  DeviceFileSystem fs(files_);
  EXPECT_EQ(fs.Identify("\\Docs"), fs.Identify("\\My Documents"));
  EXPECT_EQ(fs.Identify("\\Books\\atlas.pdb"), fs.Identify("\\My Documents\\Atlas.pdb"));

  fs.Rename("\\Books\\Atlas.pdb", "\\Books\\ATLAS.pdb");
  EXPECT_TRUE(std::filesystem::is_symlink(files_ + "/Books/ATLAS.pdb"));
  EXPECT_TRUE(std::filesystem::exists(files_ + "/My Documents/Atlas.pdb"));
  fs.Delete("\\Books\\Atlas.pdb");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(files_ + "/Books/ATLAS.pdb")));
  EXPECT_EQ(ReadWholeFile(fs, "\\My Documents\\Atlas.pdb").size(), 5u);
}

// Opening takes the held files/ folder when every name is there as given;
// the cases around it still decide as the mapping does.
TEST_F(DeviceFileSystemTest, OpensBelowTheHeldFolderWithTheMappingsRules) {
  Link("My Documents", "Docs");
  Link(outside_, "My Documents/out");
  std::filesystem::create_directories(files_ + "/My Documents/Sub");
  dir_.Write("files/My Documents/Sub/Deep.pdb", "deep");
  ASSERT_EQ(::mkfifo((files_ + "/pipe.pdb").c_str(), 0600), 0);
  DeviceFileSystem fs(files_);
  EXPECT_EQ(ReadWholeFile(fs, "\\My Documents\\Sub\\Deep.pdb").size(), 4u);
  EXPECT_EQ(ReadWholeFile(fs, "\\my documents\\SUB\\deep.PDB").size(), 4u);
  EXPECT_EQ(ReadWholeFile(fs, "\\Docs\\Atlas.pdb").size(), 5u);  // a link inside is followed
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents\\out\\secret.pdb"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\pipe.pdb"); }), FileErrorCause::kAccessDenied);
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents"); }), FileErrorCause::kAccessDenied);
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents\\None.pdb"); }), FileErrorCause::kFileNotFound);

  // files/ replaced on the host (here by a link out, which reaches
  // nothing) is seen from the next listing on.
  std::filesystem::rename(files_, dir_ / "old-files");
  ASSERT_EQ(::symlink(outside_.c_str(), files_.c_str()), 0);
  EXPECT_EQ(CauseOf([&] { fs.FindFiles("\\*.*"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\secret.pdb"); }), FileErrorCause::kBadPath);
}

// A stamp is that of the file the mapping reaches, whether the path is
// spelt as on disk (taken below the held folder in one call) or not.
TEST_F(DeviceFileSystemTest, StampsWhatTheMappingReaches) {
  Link("My Documents", "Docs");
  Link(outside_, "My Documents/out");
  std::filesystem::create_directories(files_ + "/My Documents/Sub");
  dir_.Write("files/My Documents/Sub/Deep.pdb", "deep");
  ASSERT_EQ(::mkfifo((files_ + "/pipe.pdb").c_str(), 0600), 0);
  const std::optional<FileStamp> deep = posix::Stamp(files_ + "/My Documents/Sub/Deep.pdb");
  const std::optional<FileStamp> atlas = posix::Stamp(files_ + "/My Documents/Atlas.pdb");
  ASSERT_TRUE(deep && atlas);
  EXPECT_EQ(deep->size, 4u);
  const struct {
    const char* path;
    std::optional<FileStamp> stamp;
  } cases[] = {
      {"\\My Documents\\Sub\\Deep.pdb", deep},
      {"\\my documents\\SUB\\deep.PDB", deep},
      {"\\Docs\\Atlas.pdb", atlas},  // a link inside is followed
      {"\\My Documents\\out\\secret.pdb", std::nullopt},
      {"\\pipe.pdb", std::nullopt},
      {"\\My Documents", std::nullopt},
      {"\\My Documents\\None.pdb", std::nullopt},
      {"\\", std::nullopt},
  };
  DeviceFileSystem fs(files_);
  for (const auto& c : cases) EXPECT_EQ(fs.Stamp(c.path), c.stamp) << c.path;

  dir_.Write("files/My Documents/Sub/Deep.pdb", "deeper");
  EXPECT_EQ(fs.Stamp("\\My Documents\\Sub\\Deep.pdb")->size, 6u);
  // files/ replaced by a link out is seen from the next listing on.
  std::filesystem::rename(files_, dir_ / "old-files");
  ASSERT_EQ(::symlink(outside_.c_str(), files_.c_str()), 0);
  EXPECT_THROW(fs.FindFiles("\\*.*"), FileError);
  EXPECT_EQ(fs.Stamp("\\secret.pdb"), std::nullopt);
}

TEST_F(DeviceFileSystemTest, FilesThatIsALinkReachesNothing) {
  const std::string linked = dir_ / "linked";
  ASSERT_EQ(::symlink(outside_.c_str(), linked.c_str()), 0);
  DeviceFileSystem fs(linked);
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\secret.pdb"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.Create("\\planted.pdb"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.FindFiles("\\*.*"); }), FileErrorCause::kBadPath);
  EXPECT_EQ(CauseOf([&] { fs.CreateDirectory("\\My Documents"); }), FileErrorCause::kBadPath);
  EXPECT_FALSE(std::filesystem::exists(outside_ + "/planted.pdb"));
  EXPECT_FALSE(std::filesystem::exists(outside_ + "/My Documents"));
}

TEST_F(DeviceFileSystemTest, ReportsDevicePathsNotHostPaths) {
  DeviceFileSystem fs(files_);
  try {
    fs.OpenRead("\\My Documents\\Missing.pdb");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "\\My Documents\\Missing.pdb was not found.");
  }
}

// The writers' lock of a file is an flock on "NAME.lock" beside it, found
// without regard to case, that another process cannot take while it is
// held; a link at that name is refused, not followed.
TEST_F(DeviceFileSystemTest, TheWritersLockIsAFileBesideThatOtherProcessesCannotTake) {
  DeviceFileSystem fs(files_);
  // Whether a child process can take the lock file's flock now.
  auto otherCanTake = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open((files_ + "/My Documents/Atlas_fav.pdb.lock").c_str(), O_RDWR);
      ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  {
    const std::unique_ptr<IFileLock> lock = fs.LockWriters("\\My Documents\\Atlas_fav.pdb");
    EXPECT_TRUE(std::filesystem::is_regular_file(files_ + "/My Documents/Atlas_fav.pdb.lock"));
    EXPECT_FALSE(otherCanTake());
  }
  EXPECT_TRUE(otherCanTake());
  {
    const std::unique_ptr<IFileLock> lock = fs.LockWriters("\\MY DOCUMENTS\\ATLAS_FAV.PDB");
    EXPECT_FALSE(otherCanTake());
  }

  std::filesystem::remove(files_ + "/My Documents/Atlas_fav.pdb.lock");
  Link(outside_ + "/planted", "My Documents/Atlas_fav.pdb.lock");
  EXPECT_EQ(CauseOf([&] { fs.LockWriters("\\My Documents\\Atlas_fav.pdb"); }), FileErrorCause::kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(outside_ + "/planted"));
}

}  // namespace
}  // namespace quorvel::platform::testing
