/*
 * Builds backslash-separated device paths from folder names, lists the folders under a path
 * through a wildcard search, and creates new ones after checking the name.
 */
#include "desktop/device_folders.h"

#include "platform/code_page.h"
#include "platform/remote_device.h"

namespace quorvel {

std::string FolderItemPath(const std::vector<std::string>& names) {
  if (names.empty()) return "\\";
  std::string path;
  for (const std::string& n : names) path += "\\" + n;
  return path;
}

std::string ChildFolderPattern(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path + "*";
  return path + "\\*";
}

std::vector<std::string> ReadChildFolders(platform::IFileSystem& device, const std::string& path) {
  return platform::FindDeviceFolders(device, ChildFolderPattern(path));
}

// The length limit counts UTF-16 units, so a character outside the basic plane uses two of the
// 255. U+FFFD, the replacement character for undecodable text, is refused too.
bool IsValidFolderName(const std::string& name) {
  const std::u16string wide = platform::Utf8ToUtf16(name);
  if (wide.empty() || wide.size() > kMaxFolderNameChars) return false;
  if (name.find("..") != std::string::npos) return false;
  for (char16_t c : wide) {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;
    if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

bool CreateDeviceFolder(platform::IFileSystem& device, const std::string& parent, const std::string& name) {
  if (!IsValidFolderName(name)) return false;
  // Adds a backslash only where parent lacks one: "\" and "Books" give "\Books".
  const std::string full = (!parent.empty() && parent.back() == '\\' ? parent : parent + "\\") + name;
  try {
    // An existing folder or file of that name also gives false, as does a FileError from either
    // call.
    if (device.Exists(full)) return false;
    device.CreateDirectory(full);
  } catch (const platform::FileError&) {
    return false;
  }
  return true;
}

}  // namespace quorvel
