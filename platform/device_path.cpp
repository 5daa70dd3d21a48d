#include "platform/device_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/device_path_match.h"
#include "platform/file_error.h"
#include "platform/host_file_system.h"

namespace quorvel::platform {
namespace {

bool IsForbidden(unsigned char c, bool wildcardsAllowed) {
  if (c < 0x20) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '|':
      return true;
    case '?': case '*':
      return !wildcardsAllowed;
    default:
      return false;
  }
}

// Splits on both separators, dropping empty names. The last name may hold
// wildcards when lastMayWildcard is set.
std::vector<std::string> Split(const std::string& path, bool lastMayWildcard) {
  if (!path.empty() && path[0] == '/') throw FileError(FileErrorCause::kBadPath, path);
  std::vector<std::string> names;
  std::string current;
  auto finish = [&](bool last) {
    if (current.empty()) return;
    if (current == "." || current == "..") throw FileError(FileErrorCause::kBadPath, path);
    for (unsigned char c : current) {
      if (IsForbidden(c, last && lastMayWildcard)) throw FileError(FileErrorCause::kBadPath, path);
    }
    names.push_back(std::move(current));
    current.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      finish(false);
    } else {
      current.push_back(c);
    }
  }
  // A wildcard is only allowed in the final name, and only if no separator
  // follows it.
  finish(true);
  return names;
}

}  // namespace

bool IsDeviceName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '\\' || c == '/' || IsForbidden(c, false)) return false;
  }
  return true;
}

std::vector<std::string> SplitDevicePath(const std::string& path) { return Split(path, false); }

std::string JoinDevicePath(const std::vector<std::string>& names) {
  if (names.empty()) return "\\";
  std::string out;
  for (const std::string& n : names) out += "\\" + n;
  return out;
}

DevicePattern SplitDevicePattern(const std::string& pattern) {
  const bool trailingSeparator =
      !pattern.empty() && (pattern.back() == '\\' || pattern.back() == '/');
  std::vector<std::string> names = Split(pattern, !trailingSeparator);
  DevicePattern out;
  if (names.empty() || trailingSeparator) {
    // "\" or "\Foo\": every entry of the folder.
    out.folder = std::move(names);
    out.name.assign(1, '*');
    return out;
  }
  out.name = std::move(names.back());
  names.pop_back();
  out.folder = std::move(names);
  return out;
}

// ---- Mapping onto the host ----

namespace {

// The entry of hostFolder called name: an exact match first (looked up
// directly), else one that differs only in case (the first in byte order,
// so the choice is stable), found by listing the folder. Empty when there
// is none.
std::string FindEntry(const std::string& hostFolder, const std::string& name) {
  struct stat st {};
  if (::lstat((hostFolder + "/" + name).c_str(), &st) == 0) return name;
  // A folder that cannot be listed (no read permission, no descriptors
  // left) holds no other spelling that can be found.
  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) return {};
  std::string best;
  const std::u16string folded = FoldName(name);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (FoldName(entry) == folded && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(dir);
  return best;
}

// The resolved host folder of files/ itself; files/ must be a folder, not a
// link to one (it would make whatever it points to the device).
std::string FilesRootPath(const std::string& filesRoot, const std::string& devicePath) {
  struct stat st {};
  if (::lstat(filesRoot.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    throw FileError(FileErrorCause::kBadPath, devicePath);
  }
  std::string root = posix::RealPath(filesRoot);
  if (root.empty()) throw FileError(FileErrorCause::kFileNotFound, devicePath);
  return root;
}

// Maps names onto the host below root, following each link that resolves
// inside root (and refusing any other link) when followLast or for every
// name but the last.
std::string MapNames(const std::string& root, const std::vector<std::string>& names, bool followLast,
                     const std::string& devicePath) {
  std::string current = root;
  bool exists = true;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string entry = exists ? FindEntry(current, name) : std::string();
    if (entry.empty()) {
      exists = false;
      current += "/" + name;
      continue;
    }
    current += "/" + entry;
    if (!followLast && i + 1 == names.size()) break;
    struct stat st {};
    if (::lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // A link is followed only when it resolves inside the device; a
      // dangling one could be used to create a file anywhere.
      const std::string resolved = posix::RealPath(current);
      if (resolved.empty() || !posix::IsInside(root, resolved)) {
        throw FileError(FileErrorCause::kBadPath, devicePath);
      }
      current = resolved;
    }
  }
  return current;
}

}  // namespace

std::string MapDevicePath(const std::string& filesRoot, const std::string& devicePath) {
  const std::vector<std::string> names = SplitDevicePath(devicePath);
  return MapNames(FilesRootPath(filesRoot, devicePath), names, true, devicePath);
}

std::string MapDeviceEntry(const std::string& filesRoot, const std::string& devicePath) {
  const std::vector<std::string> names = SplitDevicePath(devicePath);
  return MapNames(FilesRootPath(filesRoot, devicePath), names, false, devicePath);
}

}  // namespace quorvel::platform
