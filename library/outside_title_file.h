// Checks a host path the user names as a title file to open from
// elsewhere on the computer (File > Open File..., the command line) before
// the title is read: it must reach a file, not nothing and not a folder.
// Whether that file is a title is for the title's own open to say.
#pragma once

#include <string>

#include "platform/files.h"

namespace quorvel {

// The message for a path that is a folder.
inline constexpr char kFolderNotTitleText[] = " is a folder, not a title file.";

// Why path on fs cannot be opened as a title file ("... was not found.",
// "... is a folder, not a title file.", a file error's report), or an empty
// string when it names a file. Throws nothing but std::bad_alloc.
std::string OutsideTitleFileProblem(platform::IFileSystem& fs, const std::string& path);

}  // namespace quorvel
