// Fault injection for the files service: a wrapper that forwards to another
// IFileSystem and fails one chosen call, so a test can run an operation with
// its 1st, 2nd, 3rd ... file call failing until it runs through, checking
// the result every time.
//
// Every call counts, on the file system and on the files it opened (OpenRead,
// Create, FindFiles, FindFilesWithoutSizes, Delete, Rename, Replace, CreateExclusive, SyncFolderOf,
// CreateDirectory, Exists, IsPlainFile, Identify, Seek, Read, Write,
// GetLength, Close, Sync). The failing call throws FileError with the chosen
// cause and the path involved, and does not reach the wrapped file system.
// Files opened through the wrapper may outlive it. Thread-safe counting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/files.h"

namespace quorvel::platform {

class FailingFileSystem : public IFileSystem {
 public:
  // target must outlive the wrapper and the files opened through it.
  explicit FailingFileSystem(IFileSystem& target);
  ~FailingFileSystem() override;

  // Fails the call numbered n (1-based) counted from now on; with persistent
  // set, that call and every later one fail. n = 0 fails nothing.
  void FailCall(uint64_t n, FileErrorCause cause = FileErrorCause::kHardIo,
                bool persistent = false);
  // Calls counted since the last FailCall.
  uint64_t Calls() const;
  // How many calls were failed since the last FailCall.
  uint64_t Failures() const;

  std::unique_ptr<IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<IFile> Create(const std::string& path) override;
  std::vector<FindData> FindFiles(const std::string& pattern) override;
  std::vector<FindData> FindFilesWithoutSizes(const std::string& pattern) override;
  void Delete(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  std::unique_ptr<IFile> CreateExclusive(const std::string& path, const std::string& modeOf) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<IFileLock> LockWriters(const std::string& path) override;
  void CreateDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsPlainFile(const std::string& path) override;
  std::string Identify(const std::string& path) override;
  // Not counted and never failed: they throw nothing.
  std::unique_ptr<IFolderHold> HoldFolder(const std::string& folder) override { return target_.HoldFolder(folder); }
  std::optional<FileStamp> Stamp(const std::string& path) override { return target_.Stamp(path); }

  struct Counter;

 private:
  IFileSystem& target_;
  std::shared_ptr<Counter> counter_;
};

// Runs op once per fault point: with call 1 failing, then call 2, and so on,
// until a run completes without reaching the failing call. A FileError that
// op lets out is caught. After each run check(n, failed) is called, where n
// is the failing call's number and failed whether the fault was hit (false
// only for the last, clean run). Throws std::logic_error after maxRuns runs.
// Returns the number of runs.
uint64_t RunWithEachFault(FailingFileSystem& fs, const std::function<void()>& op,
                          const std::function<void(uint64_t n, bool failed)>& check,
                          FileErrorCause cause = FileErrorCause::kHardIo,
                          uint64_t maxRuns = 100000);

}  // namespace quorvel::platform
