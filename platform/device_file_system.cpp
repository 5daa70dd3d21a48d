#include "platform/device_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/device_path.h"
#include "platform/device_path_match.h"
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

int Retrying(int (*open)(int, const char*, int), int dir, const char* name, int flags) {
  int fd;
  do {
    fd = open(dir, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenAt(int dir, const char* name, int flags) { return ::openat(dir, name, flags | O_CLOEXEC); }

// names below dir in one call that refuses every link and anything that
// would leave dir; -1 with errno set (ENOSYS where the kernel lacks it).
int OpenBeneath(int dir, const char* relative, int flags) {
#ifdef SYS_openat2
  open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir, relative, &how, sizeof how));
#else
  errno = ENOSYS;
  return -1;
#endif
}

// The same one name at a time: each folder with O_DIRECTORY | O_NOFOLLOW,
// the last name with O_NOFOLLOW. Names are never "." or ".." (they are
// refused when the path is split), so each step stays below dir.
int OpenByNames(int dir, const std::vector<std::string>& names, int flags) {
  int current = dir;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const int next = Retrying(OpenAt, current, names[i].c_str(),
                              last ? flags | O_NOFOLLOW : O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    const int err = errno;
    if (current != dir) ::close(current);
    if (next < 0) {
      errno = err;
      return -1;
    }
    current = next;
  }
  return current;
}


}  // namespace

DeviceFileSystem::DeviceFileSystem(std::string filesRoot) : filesRoot_(std::move(filesRoot)) {}

DeviceFileSystem::DeviceFileSystem(const DeviceFolder& folder)
    : DeviceFileSystem(folder.FilesPath()) {}

DeviceFileSystem::~DeviceFileSystem() { CloseRoot(); }

int DeviceFileSystem::RootDescriptor() {
  if (!rootTried_) {
    rootTried_ = true;
    rootFd_ = Retrying(OpenAt, AT_FDCWD, filesRoot_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  }
  return rootFd_;
}

void DeviceFileSystem::CloseRoot() {
  if (rootFd_ >= 0) ::close(rootFd_);
  rootFd_ = -1;
  rootTried_ = false;
}

std::unique_ptr<IFile> DeviceFileSystem::OpenReadExact(const std::vector<std::string>& names,
                                                       const std::string& path) {
  const int root = names.empty() ? -1 : RootDescriptor();
  if (root < 0) return nullptr;
  // Non-blocking, so that a pipe cannot hang the open; it is refused below.
  const int flags = O_RDONLY | O_NONBLOCK;
  std::string relative;
  for (const std::string& n : names) relative += (relative.empty() ? "" : "/") + n;
  int fd = -1;
  if (!beneathRefused_) {
    fd = Retrying(OpenBeneath, root, relative.c_str(), flags);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) beneathRefused_ = true;
  }
  if (beneathRefused_) fd = OpenByNames(root, names, flags);
  if (fd < 0) return nullptr;
  auto file = std::make_unique<PosixFile>(fd, path, false);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // O_NONBLOCK stays: it changes nothing for a plain file.
  return file;
}

std::string DeviceFileSystem::HostPath(const std::string& devicePath) const {
  return MapDevicePath(filesRoot_, devicePath);
}

// The mapped path has its links resolved, so O_NOFOLLOW only refuses a link
// put in place after the mapping.
std::unique_ptr<IFile> DeviceFileSystem::OpenRead(const std::string& path) {
  if (std::unique_ptr<IFile> file = OpenReadExact(SplitDevicePath(path), path)) return file;
  return posix::OpenRead(HostPath(path), path, O_NOFOLLOW);
}

std::unique_ptr<IFile> DeviceFileSystem::Create(const std::string& path) {
  if (SplitDevicePath(path).empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  return posix::Create(HostPath(path), path, O_NOFOLLOW);
}

std::vector<FindData> DeviceFileSystem::FindFiles(const std::string& pattern) {
  const DevicePattern p = SplitDevicePattern(pattern);
  CloseRoot();  // opened again: a files/ replaced since is seen
  if (std::optional<std::vector<FindData>> found = FindFilesExact(p)) return std::move(*found);
  const std::string folder = MapDevicePath(filesRoot_, JoinDevicePath(p.folder));
  const std::string root = RealRoot(filesRoot_);
  return posix::FindFiles(folder, p.name, &root);
}

// The folder is held open while it is listed; each entry is looked at
// through it. A link is listed as what it reaches when that lies inside
// files/ (as posix::FindFiles decides it), a dangling one not at all.
std::optional<std::vector<FindData>> DeviceFileSystem::FindFilesExact(const DevicePattern& p) {
  const int root = RootDescriptor();
  if (root < 0) return std::nullopt;
  std::string relative = ".";
  for (const std::string& n : p.folder) relative += "/" + n;
  int fd = -1;
  if (!beneathRefused_) {
    fd = Retrying(OpenBeneath, root, relative.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) beneathRefused_ = true;
  }
  if (beneathRefused_) {
    fd = p.folder.empty() ? Retrying(OpenAt, root, ".", O_RDONLY | O_DIRECTORY)
                          : OpenByNames(root, p.folder, O_RDONLY | O_DIRECTORY);
  }
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  std::string hostFolder = filesRoot_;
  for (const std::string& n : p.folder) hostFolder += "/" + n;
  std::string realRoot;  // resolved when a link is met
  std::vector<std::pair<std::u16string, FindData>> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesPattern(name, p.name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      if (realRoot.empty()) realRoot = RealRoot(filesRoot_);
      const std::string real = posix::RealPath(hostFolder + "/" + name);
      if (real.empty() || !posix::IsInside(realRoot, real)) continue;
      if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
    }
    FindData d;
    d.name = name;
    d.isDirectory = S_ISDIR(st.st_mode);
    d.size = d.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    found.emplace_back(FoldName(name), std::move(d));
  }
  ::closedir(dir);
  // By name without regard to case, then by bytes: each name folded once.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  std::vector<FindData> out;
  out.reserve(found.size());
  for (auto& [key, d] : found) out.push_back(std::move(d));
  return out;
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
  // A path spelt as it is on disk, without a link, in one call; any other
  // is mapped as HostPath maps it.
  const std::vector<std::string> names = SplitDevicePath(path);
  const int root = names.empty() || beneathRefused_ ? -1 : RootDescriptor();
  if (root >= 0) {
    std::string relative;
    for (const std::string& n : names) relative += (relative.empty() ? "" : "/") + n;
    const int fd = Retrying(OpenBeneath, root, relative.c_str(), O_PATH);
    if (fd >= 0) {
      struct stat st {};
      const bool ok = ::fstat(fd, &st) == 0;
      ::close(fd);
      if (ok) return posix::StampOf(st);
    }
  }
  try {
    return posix::Stamp(HostPath(path));
  } catch (const FileError&) {
    return std::nullopt;  // a path the device cannot name reaches no file
  }
}

}  // namespace quorvel::platform
