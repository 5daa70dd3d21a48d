#include "platform/device_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_error.h"
#include "platform/system_db.h"
#include "platform/unique_fd.h"

namespace quorvel::platform {
namespace {

std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> HomeFolder(const EnvironmentLookup& environment) {
  if (auto home = NonEmpty(environment, "HOME")) return home;
  const passwd* pw = ::getpwuid(::getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::nullopt;
}

[[noreturn]] void Refuse(const std::string& text) { throw DeviceFolderError(text); }

// Why path cannot be made: the nearest part of it that exists but is not a
// folder, or the system's reason.
[[noreturn]] void CannotMake(const std::string& path, int err) {
  for (std::filesystem::path p = std::filesystem::path(path).parent_path(); !p.empty() && p != p.root_path();
       p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      Refuse("The device folder " + path + " cannot be made: " + p.string() + " is a file, not a folder.");
    }
    break;
  }
  Refuse("The device folder " + path + " cannot be made: " + std::strerror(err) + ".");
}

// Makes root (and what is missing above it) unless it exists.
void MakeRoot(const std::string& root) {
  struct stat st {};
  if (::stat(root.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) Refuse("The device folder " + root + " is a file, not a folder.");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) CannotMake(root, ec.value());
}

// A descriptor of the folder name inside the folder at, made when missing
// and allowed: never a link, never through one.
int OpenInnerFolder(int at, const std::string& atPath, const char* name, bool make) {
  const std::string path = atPath + "/" + name;
  if (make && ::mkdirat(at, name, 0777) != 0) {
    const int err = errno;
    // A disk that cannot be written shows below whether the folder is there.
    if (err != EEXIST && err != EROFS && err != EACCES && err != EPERM) {
      Refuse("The device folder's " + std::string(name) + " folder " + path + " cannot be made: " +
             std::strerror(err) + ".");
    }
  }
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  const int err = errno;
  struct stat st {};
  if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      Refuse(path + " is a link; the device's folders must be folders of their own, not links to others.");
    }
    if (!S_ISDIR(st.st_mode)) Refuse(path + " is a file, not a folder.");
  }
  if (err == ENOENT) Refuse(path + " is missing and the device folder cannot be written.");
  Refuse(path + " cannot be opened: " + std::strerror(err) + ".");
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::string ChooseDeviceFolder(const std::string& deviceArgument,
                               const EnvironmentLookup& environment) {
  std::string chosen;
  if (!deviceArgument.empty()) {
    chosen = deviceArgument;
  } else if (auto device = NonEmpty(environment, "QUORVEL_DEVICE")) {
    chosen = *device;
  } else if (auto data = NonEmpty(environment, "XDG_DATA_HOME"); data && (*data)[0] == '/') {
    chosen = *data + "/quorvel/device";
  } else if (auto home = HomeFolder(environment)) {
    chosen = *home + "/.local/share/quorvel/device";
  } else {
    throw FileError(FileErrorCause::kBadPath, "~/.local/share/quorvel/device");
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(chosen, ec);
  return ec ? chosen : absolute.lexically_normal().string();
}

DeviceFolder DeviceFolder::Open(const std::string& root) {
  std::string trimmed = root;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  DeviceFolder folder(trimmed);
  MakeRoot(trimmed);
  // The root itself may be a link: the user names it.
  const UniqueFd rootFd(::open(trimmed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) {
    const int err = errno;
    Refuse("The device folder " + trimmed + " cannot be opened: " + std::strerror(err) + ".");
  }
  const bool writable = ::faccessat(rootFd.get(), ".", W_OK, AT_EACCESS) == 0;
  const UniqueFd files(OpenInnerFolder(rootFd.get(), trimmed, "files", writable));
  if (writable) {
    // Fails quietly on a disk that turns out to be read-only: the titles
    // there are read all the same.
    ::mkdirat(files.get(), "My Documents", 0777);
  }

  struct stat st {};
  const std::string db = folder.SystemDbPath();
  if (::fstatat(rootFd.get(), "system.db", &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) Refuse(db + " is a link; the device's database must be a file of its own.");
    folder.readOnly_ = !writable || ::faccessat(rootFd.get(), "system.db", W_OK, AT_EACCESS) != 0;
  } else if (writable) {
    SystemDb created(db);
  } else {
    folder.readOnly_ = true;
  }
  return folder;
}

}  // namespace quorvel::platform
