/*
 * Turns file requests into POSIX calls and failed calls into FileError, with CauseFromErrno
 * choosing the cause. HostFileSystem passes its path to most posix functions twice, once to act on
 * and once to name in errors; a caller that maps paths can give two different ones. Opened files
 * and locks come back as a PosixFile or a FlockLock, which own the descriptor and close it on
 * destruction. Apart from those objects nothing is remembered between calls, so each function
 * looks at the disk afresh.
 */
#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/folder_entry.h"
#include "platform/folder_listing.h"

namespace quorvel::platform {

// Several errno values share one cause, so the errno cannot be recovered from the error. EISDIR
// counts as access denied, the same cause that OpenRead and Delete give for a folder. Values not
// listed, such as EBADF or EMFILE, become kGeneric.
FileErrorCause CauseFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return FileErrorCause::kFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return FileErrorCause::kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return FileErrorCause::kDiskFull;
    case EIO:
      return FileErrorCause::kHardIo;
    case EEXIST:
    case ENOTEMPTY:
      return FileErrorCause::kAlreadyExists;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return FileErrorCause::kBadPath;
    case EBUSY:
    case ETXTBSY:
      return FileErrorCause::kSharingViolation;
    default:
      return FileErrorCause::kGeneric;
  }
}

PosixFile::PosixFile(int fd, std::string reportPath, bool writable, std::optional<uint64_t> lengthAtOpen)
    : fd_(fd), path_(std::move(reportPath)), writable_(writable), lengthAtOpen_(lengthAtOpen) {}

PosixFile::~PosixFile() {
  // Close leaves fd_ at -1, so the descriptor is not closed twice; by then its number may belong
  // to another file. An error from this close is lost, so a writer that must know calls Close
  // first.
  if (fd_ >= 0) ::close(fd_);
}

void PosixFile::Fail(int err) const { throw FileError(CauseFromErrno(err), path_); }

// Each public operation starts here, so using the file after Close, even closing it again, throws
// kGeneric.
void PosixFile::CheckOpen() const {
  if (fd_ < 0) throw FileError(FileErrorCause::kGeneric, path_);
}

void PosixFile::Seek(uint64_t pos) {
  CheckOpen();
  // off_t is signed, so a larger position would turn negative in the cast below.
  if (pos > static_cast<uint64_t>(INT64_MAX)) throw FileError(FileErrorCause::kBadPath, path_);
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) Fail(errno);
  // Set only after lseek succeeds, which keeps pos_ equal to the descriptor's own offset.
  pos_ = pos;
}

// Loops until n bytes have arrived or the file ends, so a count below n means the end. Asking for
// 100 bytes of a 30-byte file from OpenRead gets 30, pos_ reaches the opening length of 30, and
// the loop stops without a second read that would return 0.
size_t PosixFile::Read(void* buf, size_t n) {
  CheckOpen();
  size_t got = 0;
  auto* out = static_cast<char*>(buf);
  while (got < n) {
    const ssize_t r = ::read(fd_, out + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
    pos_ += static_cast<uint64_t>(r);
    if (got < n && lengthAtOpen_ && pos_ >= *lengthAtOpen_) break;  // a short read at the end
  }
  return got;
}

void PosixFile::Write(const void* buf, size_t n) {
  CheckOpen();
  // Without this check the write would fail with EBADF and be reported as kGeneric instead of
  // access denied.
  if (!writable_) throw FileError(FileErrorCause::kAccessDenied, path_);
  size_t done = 0;
  const auto* in = static_cast<const char*>(buf);
  // write may take only part of the buffer, so the rest is sent from done onwards. When a later
  // round fails, the bytes already written stay in the file and pos_ counts them.
  while (done < n) {
    const ssize_t w = ::write(fd_, in + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<size_t>(w);
    pos_ += static_cast<uint64_t>(w);
  }
}

// Asks the descriptor each time instead of using lengthAtOpen_, so growth since the open is seen.
uint64_t PosixFile::GetLength() {
  CheckOpen();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail(errno);
  return static_cast<uint64_t>(st.st_size);
}

void PosixFile::Close() {
  CheckOpen();
  const int fd = fd_;
  // Cleared before the close, so a failed close still leaves the object closed and the destructor
  // does nothing. EINTR is not retried, because on Linux the descriptor is already released by
  // then.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}

void PosixFile::Sync() {
  CheckOpen();
  // EINVAL and EROFS mean that this kind of file or file system cannot be synced, which is not
  // taken as a failure.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
}

namespace posix {

namespace {

// Retries an open broken off by a signal. The mode 0666, less the umask, matters only when flags
// hold O_CREAT. O_CLOEXEC keeps the descriptor out of programs started by exec.
int OpenOrThrow(const std::string& hostPath, const std::string& reportPath, int flags) {
  int fd;
  do {
    fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(CauseFromErrno(errno), reportPath);
  return fd;
}

}  // namespace

std::unique_ptr<IFile> OpenRead(const std::string& hostPath, const std::string& reportPath,
                                int extraFlags) {
  // Non-blocking, so that naming a pipe cannot hang the open; such files
  // are refused below.
  const int fd = OpenOrThrow(hostPath, reportPath, O_RDONLY | O_NONBLOCK | extraFlags);
  // A folder can be opened for reading too, so the type is checked here. Asking the descriptor
  // rather than the path means that the file examined is the one opened.
  struct stat st {};
  const bool examined = ::fstat(fd, &st) == 0;
  // Saved because the close below may change errno.
  const int err = errno;
  if (!examined || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(examined ? FileErrorCause::kAccessDenied : CauseFromErrno(err), reportPath);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd, reportPath, false, static_cast<uint64_t>(st.st_size));
}

// An existing file is emptied by the open itself, before anything is written. To keep the old
// content until the new is complete, write to a CreateExclusive file and then call Replace.
std::unique_ptr<IFile> Create(const std::string& hostPath, const std::string& reportPath,
                              int extraFlags) {
  const int fd = OpenOrThrow(hostPath, reportPath, O_RDWR | O_CREAT | O_TRUNC | extraFlags);
  return std::make_unique<PosixFile>(fd, reportPath, true);
}

std::unique_ptr<IFile> CreateExclusive(const std::string& hostPath, const std::string& reportPath,
                                       const std::string& hostModeOf) {
  struct stat old {};
  // An empty, missing or non-regular hostModeOf is no error; the new file then gets the default
  // mode.
  const bool hasOld = !hostModeOf.empty() && ::stat(hostModeOf.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  int fd;
  do {
    // Starts at 0600 when a mode will be copied, so the new file is never open to more users than
    // the old one while its mode is still unset.
    fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, hasOld ? 0600 : 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(CauseFromErrno(errno), reportPath);
  auto file = std::make_unique<PosixFile>(fd, reportPath, true);
  // fchmod ignores the umask, so the old mode arrives whole. The mask drops the file type bits:
  // 0100664 becomes 0664.
  if (hasOld) ::fchmod(fd, old.st_mode & 07777);
  return file;
}

namespace {

// An flock held on an open lock file; unlocked by closing it.
class FlockLock : public IFileLock {
 public:
  explicit FlockLock(int fd) : fd_(fd) {}
  ~FlockLock() override { ::close(fd_); }
  FlockLock(const FlockLock&) = delete;
  FlockLock& operator=(const FlockLock&) = delete;

 private:
  int fd_;
};

// How long a writer waits for another holder of the lock.
constexpr auto kLockPatience = std::chrono::seconds(10);

}  // namespace

std::unique_ptr<IFileLock> LockWriters(const std::string& hostLockPath, const std::string& reportPath) {
  int fd;
  do {
    fd = ::open(hostLockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  // ELOOP here comes from O_NOFOLLOW meeting a link; CauseFromErrno would call that a bad path.
  if (fd < 0) throw FileError(errno == ELOOP ? FileErrorCause::kAccessDenied : CauseFromErrno(errno), reportPath);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(FileErrorCause::kAccessDenied, reportPath);
  }
  // Takes the descriptor before the wait, so the throws in the loop below close it.
  auto lock = std::make_unique<FlockLock>(fd);
  // Polled rather than blocking, so that a holder that never lets go (a
  // stopped process) gives an error instead of a hang.
  const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
  // The pause doubles up to a limit: 1, 2, 4, 8, 16, then 20 ms each time. A short wait ends
  // quickly and a long one costs little.
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) throw FileError(CauseFromErrno(errno), reportPath);
    if (std::chrono::steady_clock::now() >= giveUp) throw FileError(FileErrorCause::kSharingViolation, reportPath);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return lock;
}

void SyncFolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  // "a/b" gives "a", "/b" gives "/", and a bare "b" gives the current folder.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string RealPath(const std::string& hostPath) {
  char* real = ::realpath(hostPath.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool IsInside(const std::string& root, const std::string& resolved) {
  if (resolved == root) return true;
  // The added slash stops a sibling from matching: with root "/data", "/data/x" is inside but
  // "/database" is not. Root "/" already ends in one, and "//" would match nothing.
  const std::string prefix = root == "/" ? root : root + "/";
  return resolved.compare(0, prefix.size(), prefix) == 0;
}

std::vector<FindData> FindFiles(const std::string& hostFolder, const std::string& namePattern,
                                const std::string* containRoot, bool wantSizes) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) return {};
  FolderListing listing(namePattern);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Names are matched first, so entries that do not fit the pattern are not examined. The folded
    // name is handed to Add later as the sort key.
    std::optional<std::u16string> folded = listing.Match(name);
    if (!folded) continue;
    FolderEntry entry = LookAtEntry(::dirfd(dir), e->d_name, e->d_type, wantSizes);
    if (entry.kind == FolderEntry::Kind::kLink) {
      if (containRoot) {
        const std::string real = RealPath(hostFolder + "/" + name);
        // Checked before the link is followed. A dangling link has no real path and is dropped
        // here too.
        if (real.empty() || !IsInside(*containRoot, real)) continue;
      }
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

// lstat looks at the entry itself, so a link to a folder is removed as a link, while a real folder
// is refused.
void Delete(const std::string& hostPath, const std::string& reportPath) {
  struct stat st {};
  if (::lstat(hostPath.c_str(), &st) != 0) throw FileError(CauseFromErrno(errno), reportPath);
  if (S_ISDIR(st.st_mode)) throw FileError(FileErrorCause::kAccessDenied, reportPath);
  if (::unlink(hostPath.c_str()) != 0) throw FileError(CauseFromErrno(errno), reportPath);
}

void Rename(const std::string& hostFrom, const std::string& hostTo, const std::string& reportFrom,
            const std::string& reportTo) {
  struct stat from {}, to {};
  if (::lstat(hostFrom.c_str(), &from) != 0) throw FileError(CauseFromErrno(errno), reportFrom);
  // The same device and inode under both names is let through, as a change of case looks like that
  // on a file system that ignores case.
  if (::lstat(hostTo.c_str(), &to) == 0 &&
      !(from.st_dev == to.st_dev && from.st_ino == to.st_ino)) {
    throw FileError(FileErrorCause::kAlreadyExists, reportTo);
  }
  if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    const int err = errno;
    // A missing target folder is reported on the target.
    throw FileError(CauseFromErrno(err), err == ENOENT || err == ENOTDIR ? reportTo : reportFrom);
  }
}

void Replace(const std::string& hostFrom, const std::string& hostTo, const std::string& reportFrom,
             const std::string& reportTo) {
  struct stat from {}, to {};
  if (::lstat(hostFrom.c_str(), &from) != 0) throw FileError(CauseFromErrno(errno), reportFrom);
  if (S_ISDIR(from.st_mode)) throw FileError(FileErrorCause::kAccessDenied, reportFrom);
  // Checked here so that the error names the target; the rename's own EISDIR would be reported on
  // the source.
  if (::lstat(hostTo.c_str(), &to) == 0 && S_ISDIR(to.st_mode)) throw FileError(FileErrorCause::kAccessDenied, reportTo);
  if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    const int err = errno;
    throw FileError(CauseFromErrno(err), err == ENOENT || err == ENOTDIR ? reportTo : reportFrom);
  }
}

void CreateDirectory(const std::string& hostPath, const std::string& reportPath) {
  if (::mkdir(hostPath.c_str(), 0777) == 0) return;
  const int err = errno;
  struct stat st {};
  // An existing folder, or a link to one, counts as success, so repeated calls are harmless.
  // Anything else of that name gives kAlreadyExists.
  if (err == EEXIST && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw FileError(CauseFromErrno(err), reportPath);
}

// Follows links, so a dangling link does not exist here although Delete can remove it.
bool Exists(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0;
}

bool IsPlainFile(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Two paths give the same text, say "2049:131", when they reach one file through links or hard
// links.
std::string Identify(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return {};
  return std::to_string(static_cast<uint64_t>(st.st_dev)) + ":" + std::to_string(static_cast<uint64_t>(st.st_ino));
}

std::optional<FileStamp> Stamp(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

std::optional<FileStamp> StampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  const auto nanoseconds = [](const struct timespec& t) {
    // Nanoseconds since the epoch: 5 s and 20 ns become 5000000020.
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
  };
  // The later of the content's and the entry's change: a file written in
  // place and a file renamed over the path both move it.
  return FileStamp{static_cast<uint64_t>(st.st_size), std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)),
                   static_cast<uint64_t>(st.st_ino)};
}

}  // namespace posix

std::unique_ptr<IFile> HostFileSystem::OpenRead(const std::string& path) {
  return posix::OpenRead(path, path);
}

std::unique_ptr<IFile> HostFileSystem::Create(const std::string& path) {
  return posix::Create(path, path);
}

std::vector<FindData> HostFileSystem::FindFiles(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) return posix::FindFiles(".", pattern);
  const std::string folder = slash == 0 ? "/" : pattern.substr(0, slash);
  const std::string name = pattern.substr(slash + 1);
  // "/tmp/books/" has no last name and lists the whole folder. Wildcards before the last slash are
  // not expanded, as that part is opened as it stands.
  return posix::FindFiles(folder, name.empty() ? "*" : name);
}

void HostFileSystem::Delete(const std::string& path) { posix::Delete(path, path); }

void HostFileSystem::Rename(const std::string& from, const std::string& to) {
  posix::Rename(from, to, from, to);
}

void HostFileSystem::Replace(const std::string& from, const std::string& to) { posix::Replace(from, to, from, to); }

std::unique_ptr<IFile> HostFileSystem::CreateExclusive(const std::string& path, const std::string& modeOf) {
  return posix::CreateExclusive(path, path, modeOf);
}

void HostFileSystem::SyncFolderOf(const std::string& path) { posix::SyncFolderOf(path); }

std::unique_ptr<IFileLock> HostFileSystem::LockWriters(const std::string& path) {
  // The lock sits on a file of its own because Replace puts a different inode at path, and a lock
  // held on the old inode would not stop a writer that opens the new one.
  return posix::LockWriters(path + ".lock", path);
}

void HostFileSystem::CreateDirectory(const std::string& path) {
  posix::CreateDirectory(path, path);
}

bool HostFileSystem::Exists(const std::string& path) { return posix::Exists(path); }

bool HostFileSystem::IsPlainFile(const std::string& path) { return posix::IsPlainFile(path); }

std::string HostFileSystem::Identify(const std::string& path) { return posix::Identify(path); }

std::optional<FileStamp> HostFileSystem::Stamp(const std::string& path) { return posix::Stamp(path); }

}  // namespace quorvel::platform
