/*
 * Holds the whole-file reader and the IFileSystem defaults, which either build on the class's
 * other calls or do nothing.
 */
#include "platform/files.h"

namespace quorvel::platform {

std::vector<uint8_t> ReadWholeFile(IFileSystem& fs, const std::string& path) {
  auto file = fs.OpenRead(path);
  const uint64_t length = file->GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  size_t got = bytes.empty() ? 0 : file->Read(bytes.data(), bytes.size());
  // Read can return fewer bytes than GetLength announced, for instance when the file shrank in
  // between; the unfilled zeros are cut off.
  bytes.resize(got);
  file->Close();
  return bytes;
}

void IFileSystem::Replace(const std::string& from, const std::string& to) {
  // Checked before the deletion, so a missing from leaves to untouched.
  if (!Exists(from)) throw FileError(FileErrorCause::kFileNotFound, from);
  if (Exists(to)) Delete(to);
  Rename(from, to);
}

std::unique_ptr<IFile> IFileSystem::CreateExclusive(const std::string& path, const std::string&) {
  if (Exists(path)) throw FileError(FileErrorCause::kAlreadyExists, path);
  return Create(path);
}

void IFileSystem::SyncFolderOf(const std::string&) {}

std::unique_ptr<IFileLock> IFileSystem::LockWriters(const std::string&) { return std::make_unique<IFileLock>(); }

bool IFileSystem::IsPlainFile(const std::string&) { return false; }

// Gives an empty object rather than null, so a caller can keep it without a check.
std::unique_ptr<IFolderHold> IFileSystem::HoldFolder(const std::string&) { return std::make_unique<IFolderHold>(); }

std::vector<FindData> IFileSystem::FindFilesWithoutSizes(const std::string& pattern) { return FindFiles(pattern); }

}  // namespace quorvel::platform
