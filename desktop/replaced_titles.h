// What copying a title to a device folder replaces there, and the copy
// that replaces it: the file of the title's own name, whatever it holds,
// and any title of the same name under another file name (the device
// would otherwise list that title twice). A replaced title's companion
// files go with it, unless it is the same title again at the same file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/progress.h"
#include "platform/files.h"

namespace quorvel {

// A device file a copy would replace.
struct ReplacedTitle {
  std::string path;                 // its device path
  std::optional<std::string> name;  // its title name; nullopt when it is not a title
  bool sameFile = false;            // at the copy's own file name (else a title of the same name)
};

// The device files that copying the title titleName as fileName into the
// device folder targetFolder replaces: the file of that name (compared
// without regard to case, as the device does) when it exists, then the
// titles of the folder named titleName without regard to case under
// another file name. A folder that cannot be listed gives only the first.
std::vector<ReplacedTitle> TitlesReplacedBy(platform::IFileSystem& device, const std::string& targetFolder,
                                            const std::string& fileName, const std::string& titleName);

// Whether replacing r needs the user's word: r is not the same title
// (by name, without regard to case) at the copy's own file name.
bool ReplacesAnotherTitle(const ReplacedTitle& r, const std::string& titleName);

// The question that asks it, naming both titles.
std::string ReplaceQuestion(const ReplacedTitle& r, const std::string& titleName, const std::string& fileName);

// Copies the title sourceFolder/fileName with its companion files into
// targetFolder (CopyTitleWithCompanions), then removes, with their
// companion files, the titles of replaced that are at other file names.
// The replaced title at the same file name keeps its companion files the
// new title does not bring only when it is the same title. Throws
// FileError or CopyCancelled (nothing changed then).
void CopyTitleReplacing(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                        const std::string& fileName, const std::string& titleName, platform::IFileSystem& device,
                        const std::string& targetFolder, const std::vector<ReplacedTitle>& replaced,
                        IProgress& progress);

}  // namespace quorvel
