/*
 * Finds an entry's kind with as few system calls as possible: LookAtEntry asks fstatat only when
 * the listed type leaves the kind or a wanted size open. FollowEntry always asks, and reports on a
 * link's target.
 */
#include "platform/folder_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::platform {

FolderEntry LookAtEntry(int dirFd, const char* name, unsigned char listedType, bool wantSize) {
  using Kind = FolderEntry::Kind;
  switch (listedType) {
    case DT_DIR:
      return {Kind::kFolder, 0};
    case DT_LNK:
      return {Kind::kLink, 0};
    case DT_REG:
      if (!wantSize) return {Kind::kFile, 0};
      break;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      if (!wantSize) return {Kind::kOther, 0};
      break;
    default:
      break;  // DT_UNKNOWN, or a type this code does not know
  }
  struct stat st {};
  // Without AT_SYMLINK_NOFOLLOW a link would be reported as whatever it points to.
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {Kind::kGone, 0};
  const uint64_t size = wantSize ? static_cast<uint64_t>(st.st_size) : 0;
  // Size stays 0 here even with wantSize, matching the early return for DT_DIR.
  if (S_ISDIR(st.st_mode)) return {Kind::kFolder, 0};
  if (S_ISLNK(st.st_mode)) return {Kind::kLink, 0};
  if (S_ISREG(st.st_mode)) return {Kind::kFile, size};
  return {Kind::kOther, size};
}

FolderEntry FollowEntry(int dirFd, const char* name) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, 0) != 0) return {FolderEntry::Kind::kGone, 0};
  if (S_ISDIR(st.st_mode)) return {FolderEntry::Kind::kFolder, 0};
  return {FolderEntry::Kind::kFile, static_cast<uint64_t>(st.st_size)};
}

}  // namespace quorvel::platform
