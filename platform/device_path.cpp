#include "platform/device_path.h"

#include <cstring>

#include "platform/file_error.h"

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

}  // namespace quorvel::platform
