// Putting one file in place of another in one step: how a writer of a
// whole file (a backup, a title copied to the device) makes sure that a
// crash or a failed write leaves either the old file or the complete new
// one, never a part of either.
#pragma once

#include <string>

namespace quorvel::platform {

class IFileReplace {
 public:
  virtual ~IFileReplace() = default;
  // Renames the file at from to to, replacing a file already at to in the
  // same step (both in one file system, to's folder must exist). Throws
  // FileError naming the path at fault; nothing is changed then.
  virtual void ReplaceFile(const std::string& from, const std::string& to) = 0;
};

// Replacing on the host's own file system (rename(2)); host paths.
class HostFileReplace : public IFileReplace {
 public:
  void ReplaceFile(const std::string& from, const std::string& to) override;
};

}  // namespace quorvel::platform
