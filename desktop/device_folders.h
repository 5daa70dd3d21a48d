// The device's folder tree as the folder dialogs show it ("Add a New Title
// Path", "Create a new folder"): paths of tree items, the patterns their
// children are read with, and making a new folder.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel {

// The longest name a new folder may have.
inline constexpr size_t kMaxFolderNameChars = 255;

// The path of a tree item from the names of the item and its ancestors
// below the root, top down: "\" for the root, "\My Documents\Books".
std::string FolderItemPath(const std::vector<std::string>& names);

// The pattern the children of the folder at path are read with: path and
// "\*", or "*" when path already ends in a backslash.
std::string ChildFolderPattern(const std::string& path);

// The folders in the device folder at path, sorted without regard to case.
std::vector<std::string> ReadChildFolders(platform::IFileSystem& device, const std::string& path);

// Whether name can be a new folder's name: not empty, at most 255
// characters, no "\", "/" or "..", no control characters, and none of the
// characters the device refuses in names (: * ? " < > |).
bool IsValidFolderName(const std::string& name);

// Makes the folder name in the device folder parent. False when the name is
// not valid (nothing is done) or the device refuses.
bool CreateDeviceFolder(platform::IFileSystem& device, const std::string& parent, const std::string& name);

}  // namespace quorvel
