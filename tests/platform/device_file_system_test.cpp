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
  for (auto find : {&IFileSystem::FindFiles, &IFileSystem::FindFilesWithoutSizes}) {
    std::vector<std::string> names;
    for (const FindData& d : (fs.*find)("\\*.*")) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"inside.pdb", "My Documents"}));
  }
}

// A held folder opens its names in one step, with the same answers as
// without the hold, also for a name replaced while it is held.
TEST_F(DeviceFileSystemTest, AHeldFolderOpensItsNamesAsTheMappingDecides) {
  Link("../My Documents/Atlas.pdb", "My Documents/inside.pdb");
  Link(outside_ + "/secret.pdb", "My Documents/out.pdb");
  std::filesystem::create_directories(files_ + "/My Documents/Sub");
  dir_.Write("files/My Documents/Sub/Deep.pdb", "deep");
  dir_.Write("files/My Documents/Swap.pdb", "swap");
  ASSERT_EQ(::mkfifo((files_ + "/My Documents/pipe.pdb").c_str(), 0600), 0);
  struct Case {
    const char* path;
    FileErrorCause cause;  // kGeneric: opens, reading size bytes
    size_t size;
  };
  const Case cases[] = {
      {"\\My Documents\\Atlas.pdb", FileErrorCause::kGeneric, 5},
      {"\\My Documents\\atlas.PDB", FileErrorCause::kGeneric, 5},
      {"\\My Documents\\inside.pdb", FileErrorCause::kGeneric, 5},
      {"\\My Documents\\Sub\\Deep.pdb", FileErrorCause::kGeneric, 4},
      {"\\My Documents\\out.pdb", FileErrorCause::kBadPath, 0},
      {"\\My Documents\\pipe.pdb", FileErrorCause::kAccessDenied, 0},
      {"\\My Documents\\Sub", FileErrorCause::kAccessDenied, 0},
      {"\\My Documents\\None.pdb", FileErrorCause::kFileNotFound, 0},
  };
  DeviceFileSystem fs(files_);
  for (const bool held : {false, true}) {
    const std::unique_ptr<IFolderHold> hold = held ? fs.HoldFolder("\\My Documents") : nullptr;
    for (const Case& c : cases) {
      if (c.cause == FileErrorCause::kGeneric) {
        EXPECT_EQ(ReadWholeFile(fs, c.path).size(), c.size) << c.path << " held " << held;
      } else {
        EXPECT_EQ(CauseOf([&] { fs.OpenRead(c.path); }), c.cause) << c.path << " held " << held;
      }
    }
  }

  // Names replaced while the folder is held: each is opened as it is now.
  const std::unique_ptr<IFolderHold> hold = fs.HoldFolder("\\My Documents\\");
  std::filesystem::remove(files_ + "/My Documents/Swap.pdb");
  Link(outside_ + "/secret.pdb", "My Documents/Swap.pdb");
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents\\Swap.pdb"); }), FileErrorCause::kBadPath);
  std::filesystem::remove(files_ + "/My Documents/Swap.pdb");
  std::filesystem::create_directory(files_ + "/My Documents/Swap.pdb");
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents\\Swap.pdb"); }), FileErrorCause::kAccessDenied);
  std::filesystem::remove(files_ + "/My Documents/Swap.pdb");
  dir_.Write("files/My Documents/Swap.pdb", "swapped");
  EXPECT_EQ(ReadWholeFile(fs, "\\My Documents\\Swap.pdb").size(), 7u);
}

// While held, the folder is listed and opened as it was held; once let go
// the folder as it is now counts again.
TEST_F(DeviceFileSystemTest, AHeldFolderIsSeenAsHeldUntilItIsLetGo) {
  DeviceFileSystem fs(files_);
  auto names = [&] {
    std::vector<std::string> n;
    for (const FindData& d : fs.FindFilesWithoutSizes("\\My Documents\\*.pdb")) n.push_back(d.name);
    return n;
  };
  {
    const std::unique_ptr<IFolderHold> hold = fs.HoldFolder("\\My Documents\\");
    std::filesystem::rename(files_ + "/My Documents", files_ + "/Old");
    std::filesystem::create_directories(files_ + "/My Documents");
    EXPECT_EQ(names(), std::vector<std::string>{"Atlas.pdb"});
    EXPECT_EQ(ReadWholeFile(fs, "\\My Documents\\Atlas.pdb").size(), 5u);
    // A later hold takes over; letting it go leaves nothing held.
    fs.HoldFolder("\\Old\\");
  }
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\My Documents\\Atlas.pdb"); }), FileErrorCause::kFileNotFound);
  // A folder that cannot be held holds nothing and changes nothing.
  Link(outside_, "out");
  const std::unique_ptr<IFolderHold> none = fs.HoldFolder("\\out");
  EXPECT_EQ(CauseOf([&] { fs.OpenRead("\\out\\secret.pdb"); }), FileErrorCause::kBadPath);
  const std::unique_ptr<IFolderHold> bad = fs.HoldFolder("\\..\\");
  EXPECT_EQ(ReadWholeFile(fs, "\\Old\\Atlas.pdb").size(), 5u);
}

// A listing is sorted by the names folded, compared by 16-bit code units
// (so "Z" comes after "[" and a letter beyond the Basic Multilingual Plane
// before a fullwidth one), then by bytes; each entry keeps its own type and
// size. The order is the same whichever way the folder is reached.
TEST_F(DeviceFileSystemTest, ListsInOneOrderWhicheverWayTheFolderIsReached) {
  std::filesystem::remove(files_ + "/My Documents/Atlas.pdb");
  const std::vector<std::string> sorted = {
      "[.pdb", "_x.pdb", "a.pdb", "ab", "Abc", "B.pdb", "b.pdb", "M",
      "Title 1.pdb", "Title 10.pdb", "title 2.pdb",  // alike in their first letters
      "Z.pdb",
      "\xC3\x84.pdb",          // A with diaeresis
      "\xC3\xA4.pdb",          // its small letter: the same folded, later in bytes
      "\xF0\x9F\x99\x82.pdb",  // U+1F642: a surrogate pair in 16-bit units
      "\xEF\xBC\xA1.pdb",      // fullwidth A (U+FF21)
  };
  // Written in another order; each file's size is the length of its name.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    if (*it == "M") {
      std::filesystem::create_directory(files_ + "/My Documents/M");
    } else {
      dir_.Write("files/My Documents/" + *it, *it);
    }
  }
  DeviceFileSystem fs(files_);
  const struct {
    const char* way;
    const char* pattern;
    bool held;
  } ways[] = {
      {"named exactly", "\\My Documents\\*", false},
      {"held", "\\My Documents\\*", true},
      {"through the mapping", "\\MY DOCUMENTS\\*", false},
  };
  for (const auto& w : ways) {
    const std::unique_ptr<IFolderHold> hold = w.held ? fs.HoldFolder("\\My Documents\\") : nullptr;
    for (auto find : {&IFileSystem::FindFiles, &IFileSystem::FindFilesWithoutSizes}) {
      const bool sizes = find == &IFileSystem::FindFiles;
      std::vector<std::string> names;
      for (const FindData& d : (fs.*find)(w.pattern)) {
        names.push_back(d.name);
        EXPECT_EQ(d.isDirectory, d.name == "M") << w.way << " " << d.name;
        if (sizes && !d.isDirectory) { EXPECT_EQ(d.size, d.name.size()) << w.way << " " << d.name; }
      }
      EXPECT_EQ(names, sorted) << w.way << (sizes ? " with sizes" : " without sizes");
    }
  }
}

// A file read to its end after it changed: the length seen at the open
// does not cut a file that grew, nor keep one that shrank.
TEST_F(DeviceFileSystemTest, ReadsAFileToItsEndAfterItChanged) {
  struct Case {
    const char* what;
    std::string now;
  };
  const Case cases[] = {{"unchanged", "0123456789"}, {"grown", "0123456789abc"}, {"shrunk", "0123"}};
  DeviceFileSystem device(files_);
  HostFileSystem host;
  const std::unique_ptr<IFolderHold> hold = device.HoldFolder("\\My Documents");
  const std::vector<std::pair<IFileSystem*, std::string>> ways = {
      {&device, "\\My Documents\\Atlas.pdb"},   // below the held folder
      {&device, "\\My Documents\\ATLAS.pdb"},   // through the mapping
      {&device, "My Documents/Atlas.pdb"},        // below files/ in one step
      {&host, files_ + "/My Documents/Atlas.pdb"},
  };
  for (const auto& [fs, path] : ways) {
    for (const Case& c : cases) {
      dir_.Write("files/My Documents/Atlas.pdb", "0123456789");
      auto f = fs->OpenRead(path);
      dir_.Write("files/My Documents/Atlas.pdb", c.now);  // the same file, rewritten
      std::string got(32, '\0');
      got.resize(f->Read(got.data(), got.size()));
      EXPECT_EQ(got, c.now) << c.what << " " << path;
      f->Seek(2);
      char two[32];
      EXPECT_EQ(f->Read(two, sizeof two), c.now.size() - 2) << c.what << " " << path;
    }
  }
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
