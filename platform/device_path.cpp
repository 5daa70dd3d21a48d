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

// The entry of hostFolder called name: an exact match first, else one that
// differs only in case (the first in byte order, so the choice is stable).
// Empty when there is none.
std::string FindEntry(const std::string& hostFolder, const std::string& name) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) {
    // A folder that cannot be listed (no read permission, no descriptors
    // left) may still hold the name as given.
    struct stat st {};
    return ::lstat((hostFolder + "/" + name).c_str(), &st) == 0 ? name : std::string();
  }
  std::string best;
  const std::u16string folded = FoldName(name);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry == name) {
      best = entry;
      break;
    }
    if (entry == "." || entry == "..") continue;
    if (FoldName(entry) == folded && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::string MapDevicePath(const std::string& filesRoot, const std::string& devicePath) {
  const std::vector<std::string> names = SplitDevicePath(devicePath);
  const std::string root = posix::RealPath(filesRoot);
  if (root.empty()) throw FileError(FileErrorCause::kFileNotFound, devicePath);
  std::string current = root;
  bool exists = true;
  for (const std::string& name : names) {
    const std::string entry = exists ? FindEntry(current, name) : std::string();
    if (entry.empty()) {
      exists = false;
      current += "/" + name;
      continue;
    }
    current += "/" + entry;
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

}  // namespace quorvel::platform
