/*
 * Checks both ends with lstat, then leaves the replacement to a single rename call, so a failed
 * check throws before anything has changed.
 */
#include "platform/file_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_error.h"
#include "platform/host_file_system.h"

namespace quorvel::platform {

void HostFileReplace::ReplaceFile(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) throw FileError(CauseFromErrno(errno), from);
  // lstat does not follow links, so a symbolic link at from is refused too.
  if (!S_ISREG(st.st_mode)) throw FileError(FileErrorCause::kAccessDenied, from);
  if (::lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw FileError(FileErrorCause::kAccessDenied, to);
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(CauseFromErrno(errno), to);
}

}  // namespace quorvel::platform
