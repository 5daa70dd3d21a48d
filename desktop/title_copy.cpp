#include "desktop/title_copy.h"

#include <algorithm>
#include <vector>

#include "desktop/title_files.h"
#include "platform/companion_files.h"
#include "platform/file_replacement.h"

namespace quorvel {

using platform::FileError;
using platform::FileErrorCause;

void CopyFileWhole(platform::IFileSystem& source, const std::string& from, platform::IFileSystem& target,
                   const std::string& to, IProgress& progress) {
  platform::RemoveStaleTemporaries(target, to);
  platform::RemoveOldTemporary(target, to + ".tmp");
  try {
    auto in = source.OpenRead(from);
    const uint64_t size = in->GetLength();
    progress.SetRange(size);
    platform::FileReplacement out(target, to);
    std::vector<uint8_t> buffer(kCopyBufferSize);
    for (uint64_t total = 0; total < size;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - total));
      const size_t got = in->Read(buffer.data(), want);
      if (got == 0) throw FileError(FileErrorCause::kEndOfFile, from);
      out.Write(buffer.data(), got);
      total += got;
      progress.SetPosition(total);
    }
    in->Close();
    out.Commit();
  } catch (...) {
    progress.SetRange(0);
    throw;
  }
  progress.SetRange(0);
}

void CopyTitleWithCompanions(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                             const std::string& fileName, platform::IFileSystem& target,
                             const std::string& targetFolder, IProgress& progress) {
  const std::string from = WithSeparator(sourceFolder, sourceSep);
  const std::string to = WithSeparator(targetFolder, '\\');
  CopyFileWhole(source, from + fileName, target, to + fileName, progress);
  for (const std::string& companion : {FavoritesFileName(fileName), platform::PictureFilePath(fileName)}) {
    if (companion != fileName && source.Exists(from + companion)) {
      CopyFileWhole(source, from + companion, target, to + companion, progress);
    }
  }
}

void RemoveTitleWithCompanions(platform::IFileSystem& device, const std::string& path) {
  device.Delete(path);
  const std::string folder = WithSeparator(DeviceFolderOf(path), '\\');
  const std::string name = DeviceNameOf(path);
  for (const std::string& companion : {FavoritesFileName(name), platform::PictureFilePath(name)}) {
    if (companion == name) continue;
    try {
      if (device.Exists(folder + companion)) device.Delete(folder + companion);
    } catch (const FileError&) {
    }
  }
}

std::string DeviceFolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || cut == 0) return "\\";
  return path.substr(0, cut);
}

std::string DeviceNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace quorvel
