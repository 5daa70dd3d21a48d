// Copying a title with its companion files to the device, and removing one
// with them (desktop/title_files.h names the companions).
//
// A copy is written beside the target under a temporary name that no
// "*.pdb" listing shows (platform/file_replacement.h) and put in place of the
// target in one step only when the whole file has been written, so a failed,
// interrupted or cancelled copy leaves the device's title as it was; the
// temporary file is removed on failure, and those of a killed copy (with the
// "NAME.tmp" of earlier versions, when it is an ordinary file) by the next
// copy to that name. The whole source file is copied as it is when it is
// opened; a file that ends early while it is read fails the copy.
#pragma once

#include <stdexcept>
#include <string>

#include "desktop/progress.h"
#include "platform/files.h"

namespace quorvel {

// The buffer the copy moves bytes in.
inline constexpr size_t kCopyBufferSize = 10240;

// A copy stopped because IProgress::Cancelled said so.
class CopyCancelled : public std::runtime_error {
 public:
  CopyCancelled() : std::runtime_error("The copy was cancelled.") {}
};

// Copies the file at from (on source) to `to` (on target), showing the
// bytes copied on progress (range: the file's length; reset to 0 ... 0 at
// the end). Throws platform::FileError naming the file at fault.
void CopyFileWhole(platform::IFileSystem& source, const std::string& from, platform::IFileSystem& target,
                   const std::string& to, IProgress& progress);

// What becomes of the companion files of the device title a copy replaces
// when the new title does not bring its own.
enum class OldCompanions {
  kKeep,    // the same title again: its favourites stay with it
  kRemove,  // another title: they would describe the wrong one
};

// Copies the title sourceFolder/fileName (joined with sourceSep) and its
// companion files found there in any letter case into targetFolder on the
// device (joined with '\'), under the names the reader looks for, each
// replacing a file of its name. All or nothing: every file is written
// beside its target first and they are put in place only when all are
// written, the title first. The companion files of the replaced title that
// the new one does not bring go just before, when old is kRemove (a
// failure there stops the copy, leaving the old title without some of the
// companions it was to lose). progress shows the
// bytes of all the files; when it says Cancelled the copy stops with
// CopyCancelled and nothing on the device has changed. Throws FileError.
void CopyTitleWithCompanions(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                             const std::string& fileName, platform::IFileSystem& target,
                             const std::string& targetFolder, IProgress& progress,
                             OldCompanions old = OldCompanions::kRemove);

// Deletes the device title at path (throws FileError when that fails; a
// title that is not there any more is no failure), then those of its
// companion files that exist beside it (failures there leave the file and
// are not reported: the title is gone).
void RemoveTitleWithCompanions(platform::IFileSystem& device, const std::string& path);

// The folder part of a device path ("\" for a file in the root) and its
// bare name.
std::string DeviceFolderOf(const std::string& path);
std::string DeviceNameOf(const std::string& path);

}  // namespace quorvel
