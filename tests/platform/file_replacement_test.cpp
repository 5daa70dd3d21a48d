// The safe replacement of a file: on every file system, under injected
// faults, against planted links and with a killed writer's leftovers.
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/device_file_system.h"
#include "testing/failing_file_system.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/platform/file_system_contract.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

std::vector<std::string> Names(IFileSystem& fs, const std::string& pattern) {
  std::vector<std::string> names;
  for (const FindData& d : fs.FindFiles(pattern)) names.push_back(d.name);
  return names;
}

TEST_P(FileSystemContract, ReplacementKeepsTheOldFileUntilCommitAndLeavesNothingBeside) {
  fs_->CreateDirectory("\\My Documents");
  Put("\\My Documents\\X_fav.pdb", "old");
  {
    FileReplacement r(*fs_, "\\My Documents\\X_fav.pdb");
    r.File().Write("new content", 11);
    EXPECT_EQ(Get("\\My Documents\\X_fav.pdb"), "old");
    EXPECT_NE(r.TemporaryPath(), "\\My Documents\\X_fav.pdb.tmp");
    r.Commit();
  }
  EXPECT_EQ(Get("\\My Documents\\X_fav.pdb"), "new content");
  {
    FileReplacement dropped(*fs_, "\\My Documents\\X_fav.pdb");
    dropped.File().Write("half", 4);
  }  // never committed
  EXPECT_EQ(Get("\\My Documents\\X_fav.pdb"), "new content");
  EXPECT_EQ(Names(*fs_, "\\My Documents\\*"), std::vector<std::string>{"X_fav.pdb"});

  ReplaceFile(*fs_, "\\My Documents\\fresh.bin", std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(Get("\\My Documents\\fresh.bin"), std::string("\1\2\3", 3));
}

TEST_P(FileSystemContract, ReplacementInAMissingFolderNamesTheTarget) {
  try {
    ReplaceFile(*fs_, "\\No Such Folder\\Annotations.bak", std::vector<uint8_t>{1});
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), "\\No Such Folder\\Annotations.bak");
  }
}

// Every call of the replacement failing in turn: the old file stays whole,
// or the new one is there whole; no temporary file is left either way.
TEST(FileReplacement, AFailureAtAnyStepKeepsTheOldFileWhole) {
  for (uint64_t n = 1;; ++n) {
    MemoryFileSystem memory;
    memory.AddFile("\\a.pdb", std::string("old"));
    FailingFileSystem fs(memory);
    fs.FailCall(n, FileErrorCause::kDiskFull);
    bool failed = false;
    try {
      ReplaceFile(fs, "\\a.pdb", std::vector<uint8_t>{'n', 'e', 'w', '!'});
    } catch (const FileError& e) {
      failed = true;
      EXPECT_EQ(e.cause(), FileErrorCause::kDiskFull) << "fault " << n;
    }
    const auto bytes = ReadWholeFile(memory, "\\a.pdb");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), failed ? "old" : "new!") << "fault " << n;
    EXPECT_EQ(Names(memory, "\\*").size(), 1u) << "fault " << n;
    if (fs.Failures() == 0) break;
    ASSERT_LT(n, 50u);
  }
}

class HostReplacement : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ / name; }
  TempDir dir_;
  HostFileSystem fs_;
};

// A link planted where an older writer put its temporary file is never
// written through; the target's permissions are kept.
TEST_F(HostReplacement, PlantedLinksAreNotFollowedAndTheModeIsKept) {
  dir_.Write("victim", "precious");
  dir_.Write("OUT.pdb", "old");
  ::chmod(Path("OUT.pdb").c_str(), 0640);
  for (const char* planted : {"OUT.pdb.tmp", "OUT.pdb.part"}) {
    std::filesystem::create_symlink(Path("victim"), Path(planted));
  }
  // Every name the next writer would pick, planted.
  for (int serial = 0; serial < 5; ++serial) {
    std::filesystem::create_symlink(Path("victim"), Path("OUT.pdb." + std::to_string(::getpid()) + "-" +
                                                         std::to_string(serial) + ".tmp"));
  }
  ReplaceFile(fs_, Path("OUT.pdb"), std::vector<uint8_t>{'n', 'e', 'w'});
  EXPECT_EQ(dir_.Read("OUT.pdb"), "new");
  EXPECT_EQ(dir_.Read("victim"), "precious");
  struct stat st {};
  ASSERT_EQ(::stat(Path("OUT.pdb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(HostReplacement, AKilledWritersLeftoversGoAndALiveOnesStay) {
  dir_.Write("book.pdb", "b");
  // pid 0x7ffffffe is far above any pid_max, so no process has it.
  dir_.Write("book.pdb.2147483646-1.tmp", "dead");
  const std::string live = "book.pdb." + std::to_string(::getpid()) + "-999999.tmp";
  dir_.Write(live, "live");
  dir_.Write("book.pdb.notours.tmp", "other");
  RemoveStaleTemporaries(fs_, Path("book.pdb"));
  EXPECT_FALSE(std::filesystem::exists(Path("book.pdb.2147483646-1.tmp")));
  EXPECT_TRUE(std::filesystem::exists(Path(live)));
  EXPECT_TRUE(std::filesystem::exists(Path("book.pdb.notours.tmp")));
}

// The fixed temporary names of earlier versions: only an ordinary file
// there is removed; a link (whatever it points at), a folder or nothing
// stays as it is.
TEST_F(HostReplacement, OnlyAnOrdinaryOldTemporaryFileIsRemoved) {
  enum class Kind { kFile, kLinkToFile, kDanglingLink, kFolder, kNothing };
  struct Case {
    const char* what;
    Kind kind;
    bool removed;
  };
  const Case cases[] = {
      {"an ordinary file", Kind::kFile, true},
      {"a link to a file", Kind::kLinkToFile, false},
      {"a dangling link", Kind::kDanglingLink, false},
      {"a folder", Kind::kFolder, false},
      {"nothing", Kind::kNothing, false},
  };
  dir_.Write("victim", "precious");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string leftover = Path("OUT.part");
    switch (c.kind) {
      case Kind::kFile: dir_.Write("OUT.part", "half"); break;
      case Kind::kLinkToFile: std::filesystem::create_symlink(Path("victim"), leftover); break;
      case Kind::kDanglingLink: std::filesystem::create_symlink(Path("gone"), leftover); break;
      case Kind::kFolder: std::filesystem::create_directory(leftover); break;
      case Kind::kNothing: break;
    }
    RemoveOldTemporary(fs_, leftover);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(leftover)), !c.removed && c.kind != Kind::kNothing);
    EXPECT_EQ(dir_.Read("victim"), "precious");
    std::filesystem::remove(leftover);
  }
}

TEST(DeviceReplacement, ANameTakenInAnotherCaseIsSkipped) {
  TempDir dir;
  std::filesystem::create_directories(dir / "files");
  DeviceFileSystem fs(dir / "files");
  dir.Write("files/tour_fav.pdb", "old");
  for (int serial = 0; serial < 3; ++serial) {
    dir.Write("files/TOUR_FAV.PDB." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".TMP", "x");
  }
  ReplaceFile(fs, "\\tour_fav.pdb", std::vector<uint8_t>{'n'});
  EXPECT_EQ(dir.Read("files/tour_fav.pdb"), "n");
  // A device name is the same in any case.
  dir.Write("files/TOUR_FAV.PDB.TMP", "left by an earlier version");
  RemoveOldTemporary(fs, "\\tour_fav.pdb.tmp");
  EXPECT_FALSE(std::filesystem::exists(dir / "files/TOUR_FAV.PDB.TMP"));
}

}  // namespace
}  // namespace quorvel::platform::testing
