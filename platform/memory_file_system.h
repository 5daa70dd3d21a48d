// An in-memory device file system: the tests' device, and where the
// desktop manager stages a title it made before copying it to the device.
//
// Paths are device paths (platform/device_path.h): backslashes (or forward
// slashes), rooted at "\", names matched without regard to case and kept
// in the case they were created with. Errors throw FileError with the same
// causes as the device file system. Thread-safe: files opened on one thread
// may be read while another thread works on the file system. Open files
// share the file system's state, so they may outlive the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel::platform {

class MemoryFileSystem : public IFileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  std::unique_ptr<IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<IFile> Create(const std::string& path) override;
  std::vector<FindData> FindFiles(const std::string& pattern) override;
  void Delete(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsPlainFile(const std::string& path) override;
  std::string Identify(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;

  // Test helpers. AddFile creates the missing folders on the way and
  // replaces an existing file; FileBytes throws FileError(kFileNotFound)
  // when there is no file at path.
  void AddFile(const std::string& path, std::vector<uint8_t> bytes);
  void AddFile(const std::string& path, const std::string& bytes);
  void AddFolder(const std::string& path);
  std::vector<uint8_t> FileBytes(const std::string& path) const;
  // Every file's device path, in listing order (a folder before what it
  // holds), as created.
  std::vector<std::string> AllFiles() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::platform
