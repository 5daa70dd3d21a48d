/*
 * Copies titles in two stages: each file is first written to a FileReplacement, and only then are
 * these committed, so an error or cancel while writing leaves the targets as they were.
 * CopyTitleWithCompanions plans the file list, adds up the lengths, writes through WriteWhole,
 * clears unwanted companions and commits. CopyFileWhole handles a single file and does not ask
 * about cancelling.
 */
#include "desktop/title_copy.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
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
      // With full reads, 25000 bytes go as 10240, 10240 and 4520. The minimum is taken in 64 bits,
      // so narrowing to size_t cannot cut off a large remainder.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - total));
      const size_t got = in->Read(buffer.data(), want);
      // Without this, a read that gives nothing before the measured length would repeat for ever.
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

namespace {

// One file of a title being copied: its source and its replacement on the
// device, written but not yet in place.
struct StagedFile {
  std::string from;
  std::unique_ptr<platform::FileReplacement> out;
};

// done runs on across the files of one title while total counts this file alone: after a
// 10000-byte title, a 500-byte companion moves the bar from 10000 to 10500. The replacement is
// left uncommitted for the caller.
void WriteWhole(platform::IFileSystem& source, const std::string& from, platform::FileReplacement& out, uint64_t& done,
                IProgress& progress) {
  auto in = source.OpenRead(from);
  const uint64_t size = in->GetLength();
  std::vector<uint8_t> buffer(kCopyBufferSize);
  for (uint64_t total = 0; total < size;) {
    if (progress.Cancelled()) throw CopyCancelled();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - total));
    const size_t got = in->Read(buffer.data(), want);
    if (got == 0) throw FileError(FileErrorCause::kEndOfFile, from);
    out.Write(buffer.data(), got);
    total += got;
    done += got;
    progress.SetPosition(done);
  }
  in->Close();
}

// Deletes those of paths that exist; failures are passed over.
void RemoveFiles(platform::IFileSystem& fs, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    try {
      if (fs.Exists(path)) fs.Delete(path);
    } catch (const FileError&) {
    }
  }
}

}  // namespace

void CopyTitleWithCompanions(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                             const std::string& fileName, platform::IFileSystem& target,
                             const std::string& targetFolder, IProgress& progress, OldCompanions old) {
  const std::string to = WithSeparator(targetFolder, '\\');
  // The files to copy: the title, then the companions the source has.
  std::vector<std::pair<std::string, std::string>> files = {{WithSeparator(sourceFolder, sourceSep) + fileName,
                                                             to + fileName}};
  std::vector<std::string> leftBehind;
  for (const std::string& companion : CompanionFileNames(fileName)) {
    if (std::optional<std::string> found = FindFileAnyCase(source, sourceFolder, sourceSep, companion)) {
      files.emplace_back(*found, to + companion);
    } else {
      // Names the source lacks but the device may still hold.
      leftBehind.push_back(to + companion);
    }
  }
  try {
    // Opening each source once here gives the full range and makes one that cannot be opened fail
    // before anything is written.
    uint64_t total = 0;
    for (const auto& f : files) {
      auto probe = source.OpenRead(f.first);
      total += probe->GetLength();
    }
    progress.SetRange(total);
    std::vector<StagedFile> staged;
    uint64_t done = 0;
    for (const auto& f : files) {
      platform::RemoveStaleTemporaries(target, f.second);
      platform::RemoveOldTemporary(target, f.second + ".tmp");
      // Held in a vector that outlives this loop, so no replacement is committed or dropped while
      // later files are still being written.
      staged.push_back({f.first, std::make_unique<platform::FileReplacement>(target, f.second)});
      WriteWhole(source, f.first, *staged.back().out, done, progress);
    }
    // The last moment to cancel. It also catches a request made after the final buffer, or when
    // the files are empty and WriteWhole never asks.
    if (progress.Cancelled()) throw CopyCancelled();
    // The replaced title's companions that would stay go first: a failure
    // there stops the copy before the new title is in place.
    if (old == OldCompanions::kRemove) {
      for (const std::string& path : leftBehind) {
        if (target.Exists(path)) target.Delete(path);
      }
    }
    // Index 0 is the title, since it entered the list first. If this commit fails, no companion
    // has been committed yet.
    staged[0].out->Commit();
    for (size_t i = 1; i < staged.size(); ++i) {
      try {
        staged[i].out->Commit();
      } catch (const FileError&) {
        // The title is in place: the old companions still to be replaced
        // must not stay with it.
        std::vector<std::string> stale;
        // Starts at the one that failed: with three files, a failure at index 2 keeps the new
        // companion 1 and deletes only the old file 2.
        for (size_t j = i; j < staged.size(); ++j) stale.push_back(staged[j].out->Path());
        RemoveFiles(target, stale);
        throw;
      }
    }
  } catch (...) {
    progress.SetRange(0);
    throw;
  }
  progress.SetRange(0);
}

void RemoveTitleWithCompanions(platform::IFileSystem& device, const std::string& path) {
  try {
    // Goes first, so when the title cannot be deleted the throw leaves its companions untouched.
    device.Delete(path);
  } catch (const FileError& e) {
    // Gone already (another program removed it): what was asked for.
    if (e.cause() != FileErrorCause::kFileNotFound) throw;
  }
  const std::string folder = WithSeparator(DeviceFolderOf(path), '\\');
  const std::string name = DeviceNameOf(path);
  for (const std::string& companion : CompanionFileNames(name)) {
    try {
      if (device.Exists(folder + companion)) device.Delete(folder + companion);
    } catch (const FileError&) {
    }
  }
}

// Cuts at the last separator of either kind: "\Books\a.pdb" gives "\Books", while "\a.pdb" (cut at
// 0) and a bare "a.pdb" both give "\".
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
