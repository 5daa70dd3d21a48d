// Device paths: backslash-separated, rooted at "\", matched without regard
// to case ("\My Documents\Atlas.pdb"). A forward slash inside a path also
// separates names. These functions parse and check them; mapping onto the
// host's device folder is MapDevicePath.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// The names of a device path from the root down ("\" gives none). A path
// without the leading backslash is taken from the root, as the handheld has
// no current folder. Throws FileError(kBadPath, path) for anything that
// could name something outside the device: "." or ".." names, a leading
// "/" (a host path), a drive letter or any ':', characters below 0x20
// (NUL included), and the characters < > " | ? *.
std::vector<std::string> SplitDevicePath(const std::string& path);

// Whether name is one name SplitDevicePath accepts whole: not empty, no
// separator, not "." or "..", none of the characters it refuses.
bool IsDeviceName(std::string_view name);

// "\a\b" for {"a", "b"}; "\" for none.
std::string JoinDevicePath(const std::vector<std::string>& names);

// A folder listing pattern split into its folder and its last name, which
// may hold '*' and '?' ("\Foo\*.pdb" gives {"Foo"}, "*.pdb"). Throws
// FileError(kBadPath, pattern) like SplitDevicePath.
struct DevicePattern {
  std::vector<std::string> folder;
  std::string name;
};
DevicePattern SplitDevicePattern(const std::string& pattern);

// Maps a device path onto the host folder filesRoot that holds the device's
// files (DEVICE/files). Each name is matched without regard to case against
// the entries that exist (an exact match wins); names past the first one
// that does not exist are kept as given. The result is a host path inside
// filesRoot with every symbolic link resolved. Throws FileError(kBadPath,
// devicePath) for a malformed path or one that would leave filesRoot,
// for example through a link pointing out of it, and for any path when
// filesRoot is itself a link.
std::string MapDevicePath(const std::string& filesRoot, const std::string& devicePath);

// The same, except that the last name is not followed when it is a link:
// the host path of the entry the device path names, for removing or
// renaming that entry itself.
std::string MapDeviceEntry(const std::string& filesRoot, const std::string& devicePath);

}  // namespace quorvel::platform
