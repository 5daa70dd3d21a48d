// Copying a title with its companion files to the device, and removing one
// with them (desktop/title_files.h names the companions).
//
// A copy is written beside the target under a temporary name that no
// "*.pdb" listing shows (platform/file_replacement.h) and put in place of the
// target in one step only when the whole file has been written, so a failed
// or interrupted copy leaves the device's title as it was; the temporary file
// is removed on failure, and those of a killed copy (with the "NAME.tmp" of
// earlier versions, when it is an ordinary file) by the next copy to that
// name. The whole source file is copied as it is when it is opened; a file
// that ends early while it is read fails the copy.
#pragma once

#include <string>

#include "desktop/progress.h"
#include "platform/files.h"

namespace quorvel {

// The buffer the copy moves bytes in.
inline constexpr size_t kCopyBufferSize = 10240;

// Copies the file at from (on source) to `to` (on target), showing the
// bytes copied on progress (range: the file's length; reset to 0 ... 0 at
// the end). Throws platform::FileError naming the file at fault.
void CopyFileWhole(platform::IFileSystem& source, const std::string& from, platform::IFileSystem& target,
                   const std::string& to, IProgress& progress);

// Copies the title sourceFolder/fileName (joined with sourceSep) and those
// of its companion files that exist there into targetFolder on the device
// (joined with '\'), each replacing a file of its name. Throws FileError.
void CopyTitleWithCompanions(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                             const std::string& fileName, platform::IFileSystem& target,
                             const std::string& targetFolder, IProgress& progress);

// Deletes the device title at path (throws FileError when that fails), then
// those of its companion files that exist beside it (failures there leave
// the file and are not reported: the title is gone).
void RemoveTitleWithCompanions(platform::IFileSystem& device, const std::string& path);

// The folder part of a device path ("\" for a file in the root) and its
// bare name.
std::string DeviceFolderOf(const std::string& path);
std::string DeviceNameOf(const std::string& path);

}  // namespace quorvel
