// The file a title is received into: a temporary file beside the title
// (platform/file_replacement.h) that takes the title's place only when all
// of it has arrived, so a broken transfer leaves the folder as it was.
#pragma once

#include <memory>
#include <string>

#include "platform/file_replacement.h"
#include "platform/files.h"

namespace quorvel::exchange {

class ReceivedFile {
 public:
  // Removes what killed receptions of path left (and the "path.part" of
  // earlier versions, when it is an ordinary file), then creates the
  // temporary file for the title at path. Throws FileError. fs must outlive
  // the object.
  ReceivedFile(platform::IFileSystem& fs, std::string path);
  // Removes the temporary file unless Commit succeeded. Never throws.
  ~ReceivedFile() = default;
  ReceivedFile(const ReceivedFile&) = delete;
  ReceivedFile& operator=(const ReceivedFile&) = delete;

  void Write(const void* buf, size_t n) { replacement_->Write(buf, n); }
  // Syncs the temporary file and puts it in the title's place in one step:
  // a title already there is never lost or mixed with the new one. Throws
  // FileError.
  void Commit() { replacement_->Commit(); }

 private:
  std::unique_ptr<platform::FileReplacement> replacement_;
};

}  // namespace quorvel::exchange
