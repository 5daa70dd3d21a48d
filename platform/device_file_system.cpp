#include "platform/device_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>


#include "platform/device_path.h"
#include "platform/host_file_system.h"

namespace quorvel::platform {
namespace {

std::string ParentOf(const std::vector<std::string>& names) {
  return JoinDevicePath({names.begin(), names.end() - 1});
}

std::string RealRoot(const std::string& filesRoot) {
  std::string real = posix::RealPath(filesRoot);
  return real.empty() ? filesRoot : real;
}

}  // namespace

DeviceFileSystem::DeviceFileSystem(std::string filesRoot) : filesRoot_(std::move(filesRoot)) {}

DeviceFileSystem::DeviceFileSystem(const DeviceFolder& folder)
    : DeviceFileSystem(folder.FilesPath()) {}

std::string DeviceFileSystem::HostPath(const std::string& devicePath) const {
  return MapDevicePath(filesRoot_, devicePath);
}

// The mapped path has its links resolved, so O_NOFOLLOW only refuses a link
// put in place after the mapping.
std::unique_ptr<IFile> DeviceFileSystem::OpenRead(const std::string& path) {
  return posix::OpenRead(HostPath(path), path, O_NOFOLLOW);
}

std::unique_ptr<IFile> DeviceFileSystem::Create(const std::string& path) {
  if (SplitDevicePath(path).empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  return posix::Create(HostPath(path), path, O_NOFOLLOW);
}

std::vector<FindData> DeviceFileSystem::FindFiles(const std::string& pattern) {
  const DevicePattern p = SplitDevicePattern(pattern);
  const std::string folder = MapDevicePath(filesRoot_, JoinDevicePath(p.folder));
  const std::string root = RealRoot(filesRoot_);
  return posix::FindFiles(folder, p.name, &root);
}

void DeviceFileSystem::Delete(const std::string& path) {
  if (SplitDevicePath(path).empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  // A link is removed itself, never what it points to.
  posix::Delete(MapDeviceEntry(filesRoot_, path), path);
}

void DeviceFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::vector<std::string> fromNames = SplitDevicePath(from);
  const std::vector<std::string> toNames = SplitDevicePath(to);
  if (fromNames.empty()) throw FileError(FileErrorCause::kAccessDenied, from);
  if (toNames.empty()) throw FileError(FileErrorCause::kAlreadyExists, to);
  // A link is moved itself, not what it points to.
  const std::string hostFrom = MapDeviceEntry(filesRoot_, from);
  // The target keeps the name as given; an existing entry that differs
  // only in case is the same name on the device.
  const std::string hostTo = MapDevicePath(filesRoot_, ParentOf(toNames)) + "/" + toNames.back();
  const std::string existing = MapDeviceEntry(filesRoot_, to);
  struct stat a {}, b {};
  if (::lstat(existing.c_str(), &b) == 0 && existing != hostTo) {
    if (::lstat(hostFrom.c_str(), &a) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
      throw FileError(FileErrorCause::kAlreadyExists, to);
    }
  }
  posix::Rename(hostFrom, hostTo, from, to);
}

void DeviceFileSystem::Replace(const std::string& from, const std::string& to) {
  if (SplitDevicePath(from).empty()) throw FileError(FileErrorCause::kAccessDenied, from);
  if (SplitDevicePath(to).empty()) throw FileError(FileErrorCause::kAccessDenied, to);
  // HostPath finds an existing entry whatever its case: that one is replaced.
  posix::Replace(HostPath(from), HostPath(to), from, to);
}

std::unique_ptr<IFile> DeviceFileSystem::CreateExclusive(const std::string& path, const std::string& modeOf) {
  const std::vector<std::string> names = SplitDevicePath(path);
  if (names.empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  struct stat st {};
  if (::lstat(MapDeviceEntry(filesRoot_, path).c_str(), &st) == 0) throw FileError(FileErrorCause::kAlreadyExists, path);
  const std::string hostPath = MapDevicePath(filesRoot_, ParentOf(names)) + "/" + names.back();
  return posix::CreateExclusive(hostPath, path, modeOf.empty() ? std::string() : HostPath(modeOf));
}

void DeviceFileSystem::SyncFolderOf(const std::string& path) { posix::SyncFolderOf(HostPath(path)); }

std::unique_ptr<IFileLock> DeviceFileSystem::LockWriters(const std::string& path) {
  // The entry itself, not what a link there reaches: a link is refused.
  return posix::LockWriters(MapDeviceEntry(filesRoot_, path + ".lock"), path);
}

void DeviceFileSystem::CreateDirectory(const std::string& path) {
  if (SplitDevicePath(path).empty()) return;
  posix::CreateDirectory(HostPath(path), path);
}

bool DeviceFileSystem::Exists(const std::string& path) { return posix::Exists(HostPath(path)); }

bool DeviceFileSystem::IsPlainFile(const std::string& path) {
  if (SplitDevicePath(path).empty()) return false;
  return posix::IsPlainFile(MapDeviceEntry(filesRoot_, path));
}

std::string DeviceFileSystem::Identify(const std::string& path) { return posix::Identify(HostPath(path)); }

std::optional<FileStamp> DeviceFileSystem::Stamp(const std::string& path) {
  try {
    return posix::Stamp(HostPath(path));
  } catch (const FileError&) {
    return std::nullopt;  // a path the device cannot name reaches no file
  }
}

}  // namespace quorvel::platform
