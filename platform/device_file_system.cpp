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
#include "platform/folder_entry.h"
#include "platform/folder_listing.h"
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

// A folder held open for a walk; it registers itself as the latest hold
// and unregisters when it is let go (unless a later one took over).
class DeviceFileSystem::FolderHold : public IFolderHold {
 public:
  FolderHold(DeviceFileSystem& fs, std::string prefix, std::vector<std::string> names, int fd)
      : fs_(fs), prefix_(std::move(prefix)), names_(std::move(names)), fd_(fd) {
    fs_.held_ = this;
  }
  ~FolderHold() override {
    if (fs_.held_ == this) fs_.held_ = nullptr;
    ::close(fd_);
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // The folder as given, ending in a separator (empty for the root given
  // as ""): a path that is it and one name names a file directly in it.
  const std::string& Prefix() const { return prefix_; }
  const std::vector<std::string>& Names() const { return names_; }
  int Descriptor() const { return fd_; }

 private:
  DeviceFileSystem& fs_;
  std::string prefix_;
  std::vector<std::string> names_;
  int fd_;
};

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

int DeviceFileSystem::OpenFolderExact(const std::vector<std::string>& names) {
  const int root = RootDescriptor();
  if (root < 0) return -1;
  std::string relative = ".";
  for (const std::string& n : names) relative += "/" + n;
  int fd = -1;
  if (!beneathRefused_) {
    fd = Retrying(OpenBeneath, root, relative.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) beneathRefused_ = true;
  }
  if (beneathRefused_) {
    fd = names.empty() ? Retrying(OpenAt, root, ".", O_RDONLY | O_DIRECTORY)
                       : OpenByNames(root, names, O_RDONLY | O_DIRECTORY);
  }
  return fd;
}

std::unique_ptr<IFolderHold> DeviceFileSystem::HoldFolder(const std::string& folder) {
  std::vector<std::string> names;
  try {
    names = SplitDevicePath(folder);
  } catch (const FileError&) {
    return std::make_unique<IFolderHold>();  // such a path reaches nothing to hold
  }
  const int fd = OpenFolderExact(names);
  if (fd < 0) return std::make_unique<IFolderHold>();
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  return std::make_unique<FolderHold>(*this, std::move(prefix), std::move(names), fd);
}

// The file open on fd when it is a plain file (O_NONBLOCK, if set, stays:
// it changes nothing for one), else nothing and fd closed; fd < 0 gives
// nothing.
static std::unique_ptr<IFile> PlainFileOrNothing(int fd, const std::string& path) {
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, path, false, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<IFile> DeviceFileSystem::OpenReadHeld(const std::string& path) {
  if (held_ == nullptr) return nullptr;
  const std::string& prefix = held_->Prefix();
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return nullptr;
  const char* name = path.c_str() + prefix.size();
  if (!IsDeviceName(name)) return nullptr;
  // One name below the held folder: O_NOFOLLOW refuses a link there, and
  // the name (never "." or "..") cannot lead out. Non-blocking, so that a
  // pipe cannot hang the open; it is refused below.
  const int fd = Retrying(OpenAt, held_->Descriptor(), name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  return PlainFileOrNothing(fd, path);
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
  return PlainFileOrNothing(fd, path);
}

std::string DeviceFileSystem::HostPath(const std::string& devicePath) const {
  return MapDevicePath(filesRoot_, devicePath);
}

// The mapped path has its links resolved, so O_NOFOLLOW only refuses a link
// put in place after the mapping.
std::unique_ptr<IFile> DeviceFileSystem::OpenRead(const std::string& path) {
  if (std::unique_ptr<IFile> file = OpenReadHeld(path)) return file;
  if (std::unique_ptr<IFile> file = OpenReadExact(SplitDevicePath(path), path)) return file;
  return posix::OpenRead(HostPath(path), path, O_NOFOLLOW);
}

std::unique_ptr<IFile> DeviceFileSystem::Create(const std::string& path) {
  if (SplitDevicePath(path).empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  return posix::Create(HostPath(path), path, O_NOFOLLOW);
}

std::vector<FindData> DeviceFileSystem::FindFiles(const std::string& pattern) { return Find(pattern, true); }

std::vector<FindData> DeviceFileSystem::FindFilesWithoutSizes(const std::string& pattern) {
  return Find(pattern, false);
}

std::vector<FindData> DeviceFileSystem::Find(const std::string& pattern, bool wantSizes) {
  const DevicePattern p = SplitDevicePattern(pattern);
  CloseRoot();  // opened again: a files/ replaced since is seen
  if (std::optional<std::vector<FindData>> found = FindFilesExact(p, wantSizes)) return std::move(*found);
  const std::string folder = MapDevicePath(filesRoot_, JoinDevicePath(p.folder));
  const std::string root = RealRoot(filesRoot_);
  return posix::FindFiles(folder, p.name, &root, wantSizes);
}

// The folder is open while it is listed; each entry is looked at
// through it. A link is listed as what it reaches when that lies inside
// files/ (as posix::FindFiles decides it), a dangling one not at all.
std::optional<std::vector<FindData>> DeviceFileSystem::FindFilesExact(const DevicePattern& p, bool wantSizes) {
  // The held folder is listed as it was held (opened again for a listing
  // position of its own).
  const int fd = held_ != nullptr && held_->Names() == p.folder
                     ? Retrying(OpenAt, held_->Descriptor(), ".", O_RDONLY | O_DIRECTORY)
                     : OpenFolderExact(p.folder);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  std::string realRoot;  // resolved when a link is met
  FolderListing listing(p.name);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    std::optional<std::u16string> folded = listing.Match(name);
    if (!folded) continue;
    FolderEntry entry = LookAtEntry(::dirfd(dir), e->d_name, e->d_type, wantSizes);
    if (entry.kind == FolderEntry::Kind::kLink) {
      if (realRoot.empty()) realRoot = RealRoot(filesRoot_);
      std::string hostPath = filesRoot_;
      for (const std::string& n : p.folder) hostPath += "/" + n;
      const std::string real = posix::RealPath(hostPath + "/" + e->d_name);
      if (real.empty() || !posix::IsInside(realRoot, real)) continue;
      entry = FollowEntry(::dirfd(dir), e->d_name);  // kGone when it dangles
    }
    if (entry.kind == FolderEntry::Kind::kGone) continue;
    FindData d;
    d.name = name;
    d.isDirectory = entry.kind == FolderEntry::Kind::kFolder;
    d.size = entry.size;
    listing.Add(std::move(*folded), std::move(d));
  }
  ::closedir(dir);
  return listing.TakeSorted();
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
