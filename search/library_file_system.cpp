/*
 * Sends each file operation one of two ways by the first character of its path: a leading "/"
 * means the host, and other paths go unchanged to device_. On the host side, reads pass through
 * IsImportedTitle first, and operations that would write end in RefuseWriting. List joins both
 * sources into one listing; its paths come back later to OpenRead, Stamp or Identify, which test
 * them again because the folder may have changed since.
 */
#include "search/library_file_system.h"

#include <fcntl.h>

#include <algorithm>

#include "library/title_folders.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"

namespace quorvel {

// The settings' folders keep their order, with empty entries dropped. "\My Documents" is appended
// only when the loop did not meet it, so this function does not add it a second time.
std::vector<std::string> SearchFolders(platform::IRegistry& registry) {
  std::vector<std::string> folders;
  bool myDocuments = false;
  for (const std::u16string& f : ReadTitleFolders(registry)) {
    myDocuments = myDocuments || f == kMyDocumentsFolder;
    if (!f.empty()) folders.push_back(platform::Utf16ToUtf8(f));
  }
  if (!myDocuments) folders.push_back(platform::Utf16ToUtf8(kMyDocumentsFolder));
  return folders;
}

bool IsHostTitlePath(const std::string& file) { return !file.empty() && file.front() == '/'; }

// IsImportedTitle expects a "/" right after importedFolder_, so trailing ones are cut here:
// "/c/imp//" becomes "/c/imp".
LibraryFileSystem::LibraryFileSystem(platform::IFileSystem& device, std::string importedFolder)
    : device_(device), importedFolder_(std::move(importedFolder)) {
  while (importedFolder_.size() > 1 && importedFolder_.back() == '/') importedFolder_.pop_back();
  if (!IsHostTitlePath(importedFolder_)) importedFolder_.clear();  // only a whole host path names a folder
}

bool LibraryFileSystem::IsImportedTitle(const std::string& path) const {
  // The length test demands at least one character of name and keeps the index below in range.
  // With "/c/imp" (6 characters), "/c/imp/a.pdb" has its "/" at index 6 and passes, while
  // "/c/imp2/a.pdb" has "2" there and fails.
  if (importedFolder_.empty() || path.size() <= importedFolder_.size() + 1) return false;
  if (path.compare(0, importedFolder_.size(), importedFolder_) != 0 || path[importedFolder_.size()] != '/') {
    return false;
  }
  const std::string name = path.substr(importedFolder_.size() + 1);
  // The tests on the text come first, so the disk is asked only about a name directly in the
  // folder; "x/a.pdb" and ".." are turned down without it.
  return name.find('/') == std::string::npos && name != "." && name != ".." && platform::posix::IsPlainFile(path);
}

std::vector<LibraryFile> LibraryFileSystem::List(const std::vector<std::string>& folders) {
  std::vector<LibraryFile> files = ListLibraryFiles(device_, folders);
  if (importedFolder_.empty()) return files;
  std::vector<platform::FindData> found = platform::posix::FindFiles(importedFolder_, "*.pdb");
  // A directory listing comes in no promised order; sorting by name makes the result repeatable.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const platform::FindData& f : found) {
    const std::string path = importedFolder_ + "/" + f.name;
    // The pictures beside a title are no title; a link is never followed.
    if (f.isDirectory || !IsTitleFilePath(path) || !IsImportedTitle(path)) continue;
    const std::optional<platform::FileStamp> stamp = platform::posix::Stamp(path);
    if (!stamp) continue;  // gone since the listing
    files.push_back({path, stamp->size, static_cast<int64_t>(stamp->changeTime)});
  }
  return files;
}

void LibraryFileSystem::RefuseWriting(const std::string& path) {
  throw platform::FileError(platform::FileErrorCause::kAccessDenied, path);
}

std::unique_ptr<platform::IFile> LibraryFileSystem::OpenRead(const std::string& path) {
  if (!IsHostTitlePath(path)) return device_.OpenRead(path);
  if (!IsImportedTitle(path)) throw platform::FileError(platform::FileErrorCause::kFileNotFound, path);
  // The file may be swapped for a link between the check above and this open; O_NOFOLLOW makes the
  // open fail then instead of following it.
  return platform::posix::OpenRead(path, path, O_NOFOLLOW);
}

std::unique_ptr<platform::IFile> LibraryFileSystem::Create(const std::string& path) {
  if (IsHostTitlePath(path)) RefuseWriting(path);
  return device_.Create(path);
}

std::vector<platform::FindData> LibraryFileSystem::FindFiles(const std::string& pattern) {
  if (IsHostTitlePath(pattern)) return {};  // List names the imported titles
  return device_.FindFiles(pattern);
}

void LibraryFileSystem::Delete(const std::string& path) {
  if (IsHostTitlePath(path)) RefuseWriting(path);
  device_.Delete(path);
}

void LibraryFileSystem::Rename(const std::string& from, const std::string& to) {
  // One host path on either side refuses the whole rename before device_ is called; the error
  // names from when both are host paths.
  if (IsHostTitlePath(from) || IsHostTitlePath(to)) RefuseWriting(IsHostTitlePath(from) ? from : to);
  device_.Rename(from, to);
}

void LibraryFileSystem::Replace(const std::string& from, const std::string& to) {
  if (IsHostTitlePath(from) || IsHostTitlePath(to)) RefuseWriting(IsHostTitlePath(from) ? from : to);
  device_.Replace(from, to);
}

std::unique_ptr<platform::IFile> LibraryFileSystem::CreateExclusive(const std::string& path,
                                                                    const std::string& modeOf) {
  if (IsHostTitlePath(path)) RefuseWriting(path);
  return device_.CreateExclusive(path, modeOf);
}

void LibraryFileSystem::SyncFolderOf(const std::string& path) {
  // Does nothing for a host path rather than throwing: no write was let through there, so there is
  // nothing to sync.
  if (!IsHostTitlePath(path)) device_.SyncFolderOf(path);
}

std::unique_ptr<platform::IFileLock> LibraryFileSystem::LockWriters(const std::string& path) {
  if (IsHostTitlePath(path)) RefuseWriting(path);
  return device_.LockWriters(path);
}

void LibraryFileSystem::CreateDirectory(const std::string& path) {
  if (IsHostTitlePath(path)) RefuseWriting(path);
  device_.CreateDirectory(path);
}

bool LibraryFileSystem::Exists(const std::string& path) {
  return IsHostTitlePath(path) ? IsImportedTitle(path) : device_.Exists(path);
}

bool LibraryFileSystem::IsPlainFile(const std::string& path) {
  return IsHostTitlePath(path) ? IsImportedTitle(path) : device_.IsPlainFile(path);
}

std::string LibraryFileSystem::Identify(const std::string& path) {
  if (!IsHostTitlePath(path)) return device_.Identify(path);
  // The "host:" prefix marks the identity as one taken on the host; a host path that is no
  // imported title gets an empty one.
  return IsImportedTitle(path) ? "host:" + platform::posix::Identify(path) : std::string();
}

std::optional<platform::FileStamp> LibraryFileSystem::Stamp(const std::string& path) {
  if (!IsHostTitlePath(path)) return device_.Stamp(path);
  if (!IsImportedTitle(path)) return std::nullopt;
  return platform::posix::Stamp(path);
}

}  // namespace quorvel
