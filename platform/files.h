// The files service: the handheld's file system and file object.
//
// The core never calls the host directly; it is handed an IFileSystem.
// Paths are UTF-8 strings: device paths ("\My Documents\Atlas.pdb") on a
// device file system, ordinary host paths on the host file system. Every
// failing call throws FileError (platform/file_error.h); nothing returns an
// error code. Objects are not shared between threads: a reader on another
// thread opens its own IFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace quorvel::platform {

// An open file. Closed by Close() or by destruction.
class IFile {
 public:
  virtual ~IFile() = default;
  // Moves the file position to pos bytes from the start. Seeking past the
  // end is allowed; reads there return 0 bytes.
  virtual void Seek(uint64_t pos) = 0;
  // Reads up to n bytes at the file position into buf and advances it.
  // Returns the number read: fewer than n only at the end of the file.
  virtual size_t Read(void* buf, size_t n) = 0;
  // Writes n bytes at the file position (files opened for writing only).
  virtual void Write(const void* buf, size_t n) = 0;
  // The file's length in bytes.
  virtual uint64_t GetLength() = 0;
  // Flushes and closes; further calls throw. Errors while flushing throw.
  virtual void Close() = 0;
  // Makes what was written durable (fsync) before the file is closed. Files
  // that live only in memory have nothing to do.
  virtual void Sync() {}
};

// A lock that IFileSystem::LockWriters took; held until destroyed.
class IFileLock {
 public:
  virtual ~IFileLock() = default;
};

// A folder that IFileSystem::HoldFolder keeps open; let go when destroyed.
class IFolderHold {
 public:
  virtual ~IFolderHold() = default;
};

// One entry found by FindFiles.
struct FindData {
  std::string name;       // bare name, no folder
  bool isDirectory = false;
  uint64_t size = 0;
};

// What a file is like now, to tell whether it changed since: its length,
// when its content or entry last changed, and which file the path reaches.
// Two stamps of one path are equal while nobody wrote, truncated, replaced
// or renamed over the file.
struct FileStamp {
  uint64_t size = 0;
  uint64_t changeTime = 0;  // nanoseconds on a disk; a change count in memory
  uint64_t node = 0;        // the file's identity (inode), 0 where there is none
  bool operator==(const FileStamp&) const = default;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  // Opens an existing file for reading; other readers and writers may hold
  // it at the same time.
  virtual std::unique_ptr<IFile> OpenRead(const std::string& path) = 0;
  // Creates (or truncates) a file for writing.
  virtual std::unique_ptr<IFile> Create(const std::string& path) = 0;
  // Lists the entries of a folder that match a pattern such as
  // "\My Documents\*.pdb" or "\Foo\*.*": '*' any run, '?' one character,
  // without regard to case. A folder that does not exist gives no entries.
  virtual std::vector<FindData> FindFiles(const std::string& pattern) = 0;
  // FindFiles for a caller that needs only the names and which entries are
  // folders (it opens the files it wants, which tells it the rest): each
  // size may be 0, which spares a file system on a disk examining every
  // entry. The default is FindFiles.
  virtual std::vector<FindData> FindFilesWithoutSizes(const std::string& pattern);
  // Removes a file.
  virtual void Delete(const std::string& path) = 0;
  // Renames a file within the file system.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Moves the file from over the file to, which may exist (a folder there
  // fails): readers of to see the old file or the new one whole, never a
  // mixture or none. For writing a file safely: the new content goes to a
  // file beside it first. Implementations that cannot do it in one step
  // keep this default, which deletes to first.
  virtual void Replace(const std::string& from, const std::string& to);
  // Creates path as a new, empty file for writing, only when nothing (not
  // even a dangling link) is there: FileError kAlreadyExists otherwise. The
  // new file gets the permission bits of the file at modeOf when one is
  // there, else the defaults of a new file. Used for temporary files
  // (platform/file_replacement.h); the default checks Exists, then Creates.
  virtual std::unique_ptr<IFile> CreateExclusive(const std::string& path, const std::string& modeOf);
  // Makes the entries of the folder that holds path durable (fsync of the
  // folder), after a Replace. Does nothing where nothing is on a disk.
  virtual void SyncFolderOf(const std::string& path);
  // Takes the lock that the writers of path hold, across processes, from
  // reading the file to replacing it, so that two read-modify-write runs
  // of a file on disk (by two programs, or two titles in one) never
  // interleave. On disk it is
  // an advisory lock (flock) on the file "PATH.lock" beside path, made when
  // missing and left there (removing it could let two writers hold
  // different ones); a link or anything but a plain file there is refused.
  // Waits while another holder keeps it, up to a few seconds, then throws
  // FileError kSharingViolation naming path; other failures throw FileError
  // too. Hold it briefly and show nothing while holding it. The default,
  // for file systems that live inside one process, holds nothing.
  virtual std::unique_ptr<IFileLock> LockWriters(const std::string& path);
  // Keeps folder open for one walk of its files (listing it, then opening
  // files in it) so that the file system need not look the folder up again
  // for each of them: while the hold lives, a listing of the folder and an
  // OpenRead of a name directly in it, spelt with folder exactly as given
  // here, may go through the held folder. They see the folder as it was
  // when held: one renamed or replaced meanwhile is seen once the hold is
  // let go, so hold it for one walk only. A later hold takes over until
  // it is let go. Throws nothing; a folder that cannot be held holds
  // nothing. The default, for file systems that do not look folders up,
  // holds nothing. The file system must outlive the hold.
  virtual std::unique_ptr<IFolderHold> HoldFolder(const std::string& folder);
  // Creates a folder (its parent must exist); an existing folder is fine.
  virtual void CreateDirectory(const std::string& path) = 0;
  // Whether a file or folder exists at path.
  virtual bool Exists(const std::string& path) = 0;
  // Whether path itself (a link not followed) is an ordinary file: false for
  // a folder, a link, anything else, and nothing. The default, for file
  // systems that cannot tell, is false.
  virtual bool IsPlainFile(const std::string& path);
  // What path reaches, as a key: two paths that lead to the same file or
  // folder (through links, or spelled in another case) give the same key,
  // different entries different keys. Empty when nothing is there.
  virtual std::string Identify(const std::string& path) = 0;
  // The stamp of the file at path; none when no file is there (nothing, a
  // folder, or an entry that cannot be examined). Throws nothing.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
};

// Reads a whole file into memory. Throws FileError.
std::vector<uint8_t> ReadWholeFile(IFileSystem& fs, const std::string& path);

}  // namespace quorvel::platform
