// What a listing learns of each entry of a held folder, whether the host's
// file system gives the entry's type with its name or not (DT_UNKNOWN, as
// some file systems do): the answer must not depend on it.
#include "platform/folder_entry.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

using Kind = FolderEntry::Kind;

TEST(FolderEntry, TheListedTypeAndAnExaminationAgree) {
  TempDir dir;
  dir.Write("plain.pdb", "12345");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("plain.pdb", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("missing.pdb", (dir / "dangling").c_str()), 0);
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  struct Case {
    const char* name;
    unsigned char listedType;  // what readdir gives where it knows
    Kind kind;
    uint64_t size;  // when a size is wanted
  };
  const Case cases[] = {
      {"plain.pdb", DT_REG, Kind::kFile, 5},
      {"folder", DT_DIR, Kind::kFolder, 0},
      {"pipe", DT_FIFO, Kind::kOther, 0},
      {"link", DT_LNK, Kind::kLink, 0},  // never followed here
      {"dangling", DT_LNK, Kind::kLink, 0},
  };
  for (const Case& c : cases) {
    for (const unsigned char type : {c.listedType, static_cast<unsigned char>(DT_UNKNOWN)}) {
      for (const bool wantSize : {false, true}) {
        const FolderEntry e = LookAtEntry(fd, c.name, type, wantSize);
        const std::string where = std::string(c.name) + " type " + std::to_string(type) +
                                  (wantSize ? " with size" : " without size");
        EXPECT_EQ(e.kind, c.kind) << where;
        EXPECT_EQ(e.size, wantSize ? c.size : 0u) << where;
      }
    }
  }
  // A name gone since the listing is only noticed when it is examined.
  EXPECT_EQ(LookAtEntry(fd, "gone.pdb", DT_UNKNOWN, false).kind, Kind::kGone);
  EXPECT_EQ(LookAtEntry(fd, "gone.pdb", DT_REG, true).kind, Kind::kGone);

  // Following a link: what it reaches, or nothing when it dangles.
  EXPECT_EQ(FollowEntry(fd, "link").kind, Kind::kFile);
  EXPECT_EQ(FollowEntry(fd, "link").size, 5u);
  EXPECT_EQ(FollowEntry(fd, "dangling").kind, Kind::kGone);
  ::close(fd);
}

}  // namespace
}  // namespace quorvel::platform::testing
