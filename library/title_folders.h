// The title folder list of the settings store (section TitlePaths) as the
// title library uses it. Device paths are 16-bit text in the store and
// UTF-8 in the file system; these helpers convert at the edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace quorvel {

inline constexpr char16_t kMyDocumentsFolder[] = u"\\My Documents";

// N: NumPaths (default 0), but never more than the values the section
// holds, so that a damaged count cannot make a walk over the folders
// endless.
uint32_t TitleFolderCount(platform::IRegistry& registry);

// Path1 ... PathN with N = TitleFolderCount, each exactly as stored (a
// missing value reads as empty text).
std::vector<std::u16string> ReadTitleFolders(platform::IRegistry& registry);

// Appends folder as Path<N+1> and sets NumPaths = N+1, N being
// TitleFolderCount (0 when NumPaths is missing). Silent, as every settings
// write.
void AppendTitleFolder(platform::IRegistry& registry, const std::u16string& folder);

// Makes sure "\My Documents" is a title folder: when no value of
// TitlePaths other than NumPaths holds exactly that text (walking the
// section's values in the store's order), appends it. Returns whether it
// was appended.
bool EnsureMyDocumentsFolder(platform::IRegistry& registry);

// Whether a file found by "*.pdb" is a title: its full path ends neither in
// "I.pdb" (an image file) nor in "_fav.pdb" (a favourites file), both
// compared exactly, with case.
bool IsTitleFilePath(std::string_view fullPath);

}  // namespace quorvel
