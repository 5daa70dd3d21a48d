// The file a title is received into: a temporary file beside the title
// that takes the title's place only when all of it has arrived, so a
// broken transfer leaves the folder as it was.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace quorvel::exchange {

class ReceivedFile {
 public:
  // Creates the temporary file for the title at path (path + ".part").
  // Throws FileError. fs must outlive the object.
  ReceivedFile(platform::IFileSystem& fs, std::string path);
  // Removes the temporary file unless Commit succeeded. Never throws.
  ~ReceivedFile();
  ReceivedFile(const ReceivedFile&) = delete;
  ReceivedFile& operator=(const ReceivedFile&) = delete;

  void Write(const void* buf, size_t n) { file_->Write(buf, n); }
  // Closes the temporary file and puts it in the title's place in one
  // step (IFileSystem::Replace): a title already there is never lost or
  // mixed with the new one. Throws FileError.
  void Commit();

 private:
  platform::IFileSystem& fs_;
  std::string path_, temp_;
  std::unique_ptr<platform::IFile> file_;
  bool committed_ = false;
};

}  // namespace quorvel::exchange
