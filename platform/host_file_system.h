// The host's own file system: ordinary host paths, plain POSIX calls. Used
// for files the user names on a command line and for the desktop side's
// folders. Errors throw FileError with the cause taken from errno and the
// path as the caller gave it.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel::platform {

// The FileError cause for a POSIX errno value.
FileErrorCause CauseFromErrno(int err);

// An open POSIX file descriptor as an IFile. Owns fd and closes it; errors
// name reportPath (which may be a device path).
class PosixFile : public IFile {
 public:
  PosixFile(int fd, std::string reportPath, bool writable);
  ~PosixFile() override;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  void Seek(uint64_t pos) override;
  size_t Read(void* buf, size_t n) override;
  void Write(const void* buf, size_t n) override;
  uint64_t GetLength() override;
  void Close() override;
  void Sync() override;

 private:
  [[noreturn]] void Fail(int err) const;
  void CheckOpen() const;

  int fd_;
  std::string path_;
  bool writable_;
};

// POSIX operations on host paths, each reporting errors under reportPath.
// The device file system uses them on mapped paths.
// extraFlags are added to open(2)'s flags (O_NOFOLLOW for the device).
namespace posix {
std::unique_ptr<IFile> OpenRead(const std::string& hostPath, const std::string& reportPath,
                                int extraFlags = 0);
std::unique_ptr<IFile> Create(const std::string& hostPath, const std::string& reportPath,
                              int extraFlags = 0);
// Entries of hostFolder whose names match namePattern (device rules: '*',
// '?', without regard to case), sorted by name without regard to case.
// A missing folder gives none. Links are reported as what they point to;
// with containRoot set, links that resolve outside it are left out.
std::vector<FindData> FindFiles(const std::string& hostFolder, const std::string& namePattern,
                                const std::string* containRoot = nullptr);
// The host path with its links resolved (realpath); empty when it cannot
// be resolved (missing, dangling link, no permission).
std::string RealPath(const std::string& hostPath);
// Whether the host path resolved lies at or below root (both without
// links, as realpath gives them).
bool IsInside(const std::string& root, const std::string& resolved);
void Delete(const std::string& hostPath, const std::string& reportPath);
// Fails with kAlreadyExists when to exists (unless it is from itself).
void Rename(const std::string& hostFrom, const std::string& hostTo, const std::string& reportFrom,
            const std::string& reportTo);
// rename(2): to, when it exists and is no folder, is replaced in one step.
void Replace(const std::string& hostFrom, const std::string& hostTo, const std::string& reportFrom,
             const std::string& reportTo);
// open(2) with O_CREAT | O_EXCL | O_NOFOLLOW: never an existing entry, never
// through a link. The mode is that of hostModeOf when a file is there
// (copied with fchmod), else 0666 less the umask.
std::unique_ptr<IFile> CreateExclusive(const std::string& hostPath, const std::string& reportPath,
                                       const std::string& hostModeOf);
// IFileSystem::LockWriters on the lock file at hostLockPath (O_NOFOLLOW,
// a plain file only); errors name reportPath.
std::unique_ptr<IFileLock> LockWriters(const std::string& hostLockPath, const std::string& reportPath);
// fsync of the folder that holds hostPath; errors are ignored (some file
// systems cannot sync a folder), as the rename itself has happened.
void SyncFolderOf(const std::string& hostPath);
void CreateDirectory(const std::string& hostPath, const std::string& reportPath);
bool Exists(const std::string& hostPath);
// lstat(2): a regular file, not a link to one.
bool IsPlainFile(const std::string& hostPath);
// "device:inode" of what hostPath reaches (links followed); empty when
// nothing is there.
std::string Identify(const std::string& hostPath);
// The stamp of the regular file at hostPath (links followed), or none.
std::optional<FileStamp> Stamp(const std::string& hostPath);
// The stamp of what st describes when it is a regular file, or none.
std::optional<FileStamp> StampOf(const struct stat& st);
}  // namespace posix

class HostFileSystem : public IFileSystem {
 public:
  std::unique_ptr<IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<IFile> Create(const std::string& path) override;
  // pattern is a host path whose last name may hold '*' and '?'
  // ("/tmp/books/*.pdb"); a pattern without '/' lists the current folder.
  std::vector<FindData> FindFiles(const std::string& pattern) override;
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
  std::optional<FileStamp> Stamp(const std::string& path) override;
};

}  // namespace quorvel::platform
