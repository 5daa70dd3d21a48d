#include "platform/device_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <exception>
#include <filesystem>

#include "platform/file_error.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

// Runs f while the process cannot open another descriptor, so that no
// folder can be listed.
template <typename F>
void WithoutDescriptors(F f) {
  rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  f();
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(MapDevicePath, RefusesALinkOutAlsoWhereItsFolderCannotBeListed) {
  TempDir dir;
  std::filesystem::create_directories(dir / "files/Folder");
  std::filesystem::create_directories(dir / "outside");
  std::filesystem::create_symlink(dir / "outside", dir / "files/Folder/out");
  std::filesystem::create_symlink("../Folder", dir / "files/Folder/in");
  const std::string root = std::filesystem::canonical(dir / "files").string();
  const std::string files = dir / "files";

  // Only the calls run without descriptors; their outcome is looked at
  // afterwards (the sanitizers need descriptors for their checks).
  std::exception_ptr out;
  std::string in, missing;
  WithoutDescriptors([&] {
    try {
      MapDevicePath(files, "\\Folder\\out\\secret.pdb");
    } catch (...) {
      out = std::current_exception();
    }
    in = MapDevicePath(files, "\\Folder\\in\\New.pdb");
    missing = MapDevicePath(files, "\\Folder\\Missing\\New.pdb");
  });
  ASSERT_TRUE(out);
  try {
    std::rethrow_exception(out);
  } catch (const FileError& e) {
    EXPECT_EQ(e.cause(), FileErrorCause::kBadPath);
  }
  EXPECT_EQ(in, root + "/Folder/New.pdb");
  EXPECT_EQ(missing, root + "/Folder/Missing/New.pdb");
}

}  // namespace
}  // namespace quorvel::platform::testing
