// The one way a file that must survive is written: the new content goes to a
// new file beside it under a unique name (created exclusively, never through
// a link, with the old file's permissions), is synced, and is renamed over
// the target, and the folder is synced. Until Commit the target is the old
// file, whole; a replacement that is dropped (or fails) removes its
// temporary file. Every writer of a file the user keeps uses this.
//
// Temporary names are "NAME.PID-N.tmp" beside NAME, so a later run can tell
// the leftovers of a killed process (RemoveStaleTemporaries) from the work
// of a live one. Not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel::platform {

class FileReplacement {
 public:
  // Creates the temporary file beside path (a device path on a device file
  // system, a host path on the host one). Throws FileError when it cannot
  // (a missing folder, no room, no right), naming path.
  FileReplacement(IFileSystem& fs, std::string path);
  // Removes the temporary file unless Commit succeeded; never throws.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary file, open for writing.
  IFile& File();
  // Writes n bytes to the temporary file. Throws FileError naming the
  // target (the temporary name means nothing to the user); the target
  // stays as it was.
  void Write(const void* data, size_t n);
  const std::string& TemporaryPath() const { return temp_; }
  const std::string& Path() const { return path_; }
  // Syncs and closes the temporary file (what Commit does first), so that
  // several files that belong together are all on disk before any is moved
  // into place: Prepare each, then Commit each. Throws FileError naming the
  // target (the temporary file is then removed). At most once, before Commit.
  void Prepare();
  // Syncs and closes the temporary file (unless Prepare did), moves it over
  // the target in one step and syncs the folder. Throws FileError naming
  // the target (the temporary file is then removed and the target
  // untouched). At most once.
  void Commit();
  // Removes the temporary file now; the target stays as it was.
  void Abandon() noexcept;

 private:
  // Runs step; on failure abandons and throws a FileError naming the target.
  template <typename Step>
  void AbandonOnFailure(Step&& step);

  IFileSystem& fs_;
  std::string path_;
  std::string temp_;
  std::unique_ptr<IFile> file_;
  bool prepared_ = false;
  bool done_ = false;
};

// Replaces path's content with n bytes at data through a FileReplacement.
// Throws FileError naming path.
void ReplaceFile(IFileSystem& fs, const std::string& path, const void* data, size_t n);
inline void ReplaceFile(IFileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
  ReplaceFile(fs, path, bytes.data(), bytes.size());
}

// One file of a set that goes in together.
struct FileBytes {
  std::string path;
  const std::vector<uint8_t>* bytes;
};

// Replaces the files together: every one is written and synced beside its
// target (FileReplacement::Prepare) before the first is moved into place,
// in the order given (a title's companions before the title). On a failure
// while writing, every target stays as it was and nothing is left beside
// them. Throws FileError naming the file.
void ReplaceFiles(IFileSystem& fs, const std::vector<FileBytes>& files);

// Removes the temporary files of path that a process no longer running
// left behind (a killed writer). Those of live processes stay. Never
// throws: a leftover that cannot be removed is left.
void RemoveStaleTemporaries(IFileSystem& fs, const std::string& path);

// Removes what earlier writers left at leftover, a fixed temporary name they
// used ("NAME.part", "NAME.tmp"), when it is an ordinary file. A link there
// (which may have been planted) stays, as does a folder: nothing is
// followed. Never throws.
void RemoveOldTemporary(IFileSystem& fs, const std::string& leftover);

}  // namespace quorvel::platform
