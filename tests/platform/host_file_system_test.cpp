/*
 * Checks the file system that works directly on host paths: creating, listing, renaming and
 * deleting, and how failures of the host turn into a FileError with a cause and a text. Each test
 * makes its own temporary folder, so the tests share no state and may run in any order. Failing
 * calls go through one helper that hands the caught error back for inspection. Checks that depend
 * on the machine, such as a full device or a refused permission, run only where the host can
 * produce them.
 */
#include "platform/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

// Returns a copy of the FileError that f throws, so that cause and text can be checked outside the
// catch. An exception of another type passes through and fails the test. If nothing is thrown, the
// failure is recorded and a kGeneric error returned, which matches none of the causes the callers
// expect.
template <typename F>
FileError ErrorOf(F&& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e;
  }
  ADD_FAILURE() << "no FileError thrown";
  return FileError(FileErrorCause::kGeneric, "");
}

TEST(HostFileSystem, ReadsWritesAndListsHostPaths) {
  TempDir dir;
  HostFileSystem fs;
  auto f = fs.Create(dir / "Atlas.pdb");
  f->Write("hello", 5);
  f->Close();
  dir.Write("notes.txt", "n");
  fs.CreateDirectory(dir / "Sub");
  EXPECT_EQ(ReadWholeFile(fs, dir / "Atlas.pdb"), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  // The pattern is matched without regard to case, although the host's own names may differ by
  // case alone.
  const auto found = fs.FindFiles(dir / "*.PDB");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Atlas.pdb");
  EXPECT_EQ(found[0].size, 5u);
  // Three entries: Atlas.pdb, notes.txt and the folder Sub. Sub has no dot, so *.* has to mean
  // every name, as it does on Windows.
  EXPECT_EQ(fs.FindFiles(dir / "*.*").size(), 3u);
  fs.Rename(dir / "Atlas.pdb", dir / "Globe.pdb");
  EXPECT_FALSE(fs.Exists(dir / "Atlas.pdb"));
  // POSIX rename() would silently replace notes.txt, so the refusal of an existing target is a
  // rule of this class.
  EXPECT_EQ(ErrorOf([&] { fs.Rename(dir / "Globe.pdb", dir / "notes.txt"); }).cause(),
            FileErrorCause::kAlreadyExists);
  fs.Delete(dir / "Globe.pdb");
  EXPECT_FALSE(fs.Exists(dir / "Globe.pdb"));
}

TEST(HostFileSystem, ErrorsCarryTheCauseAndTheHostPath) {
  TempDir dir;
  HostFileSystem fs;
  const FileError missing = ErrorOf([&] { fs.OpenRead(dir / "none.pdb"); });
  EXPECT_EQ(missing.cause(), FileErrorCause::kFileNotFound);
  EXPECT_EQ(std::string(missing.what()), dir / "none.pdb" + " was not found.");
  // On POSIX a plain open() for reading accepts a folder, so a folder has to be recognised and
  // refused separately.
  EXPECT_EQ(ErrorOf([&] { fs.OpenRead(dir.path()); }).cause(), FileErrorCause::kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { fs.Delete(dir.path()); }).cause(), FileErrorCause::kAccessDenied);
  // A pipe is refused at once rather than blocking the open.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ErrorOf([&] { fs.OpenRead(dir / "pipe"); }).cause(), FileErrorCause::kAccessDenied);
  // A full volume.
  if (::access("/dev/full", W_OK) == 0) {
    auto full = fs.Create("/dev/full");
    // Write and Close are both inside the call because a buffered write may meet the full device
    // only when it is flushed at the close.
    const FileError e = ErrorOf([&] {
      full->Write("x", 1);
      full->Close();
    });
    EXPECT_EQ(e.cause(), FileErrorCause::kDiskFull);
    EXPECT_EQ(std::string(e.what()), "The disk is full while accessing /dev/full.");
  }
  // No permission (root is never refused).
  if (::geteuid() != 0) {
    dir.Write("locked.pdb", "x");
    ::chmod((dir / "locked.pdb").c_str(), 0);
    EXPECT_EQ(ErrorOf([&] { fs.OpenRead(dir / "locked.pdb"); }).cause(),
              FileErrorCause::kAccessDenied);
  }
}

TEST(HostFileSystem, MapsErrnoToCauses) {
  // Several numbers share a cause: ENOTDIR, a path that runs through a plain file, counts as not
  // found just like ENOENT. ENOMEM has no cause of its own and becomes kGeneric.
  const std::pair<int, FileErrorCause> cases[] = {
      {ENOENT, FileErrorCause::kFileNotFound}, {ENOTDIR, FileErrorCause::kFileNotFound},
      {EACCES, FileErrorCause::kAccessDenied}, {EPERM, FileErrorCause::kAccessDenied},
      {EROFS, FileErrorCause::kAccessDenied},  {ENOSPC, FileErrorCause::kDiskFull},
      {EIO, FileErrorCause::kHardIo},          {EEXIST, FileErrorCause::kAlreadyExists},
      {EBUSY, FileErrorCause::kSharingViolation}, {ENAMETOOLONG, FileErrorCause::kBadPath},
      {ENOMEM, FileErrorCause::kGeneric},
  };
  for (const auto& [err, cause] : cases) EXPECT_EQ(CauseFromErrno(err), cause) << err;
}

}  // namespace
}  // namespace quorvel::platform::testing
