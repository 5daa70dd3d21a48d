// LibraryFileSystem: the title files the search index is kept in step
// with, so that one search finds them all: the titles of the device's
// title folders (device paths, "\My Documents\Atlas.pdb") and the titles
// the reader imported from books of other kinds (EPUB, HTML, plain text)
// into its cache of imported titles, one host folder
// ("/home/u/.cache/quorvel/imported/1f..-9a...pdb", host paths).
//
// The index reads both through this one file system: a path that starts
// with "/" is a file directly in the imported folder, read on the host
// when it is a plain file (a link, a sub-folder or any other host path is
// not there: the index follows no link out of that folder either); any
// other path is the device's. Nothing is written through it: writing
// throws FileError (kAccessDenied) for a host path and goes to the device
// otherwise. An imported title deleted from the cache is missing from the
// next listing, so the update takes it out of the index.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "search/search_index.h"

namespace quorvel {

// The device folders the library's titles are in, as the index takes
// them: the settings' title folders, "\My Documents" always among them.
std::vector<std::string> SearchFolders(platform::IRegistry& registry);

// Whether a file path of the index (LibraryFile::path, SearchHit::file)
// names a title on the host (an imported title) rather than on the device.
bool IsHostTitlePath(const std::string& file);

class LibraryFileSystem : public platform::IFileSystem {
 public:
  // device reads the device paths and must outlive this object;
  // importedFolder is the host folder of the imported titles, "" for none.
  LibraryFileSystem(platform::IFileSystem& device, std::string importedFolder);

  // The title files of the device folders (ListLibraryFiles), then the
  // imported titles in name order, each with its stamp: what
  // SearchIndex::Update takes along with this file system. An imported
  // folder that is missing or cannot be listed gives none.
  std::vector<LibraryFile> List(const std::vector<std::string>& folders);

  std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<platform::IFile> Create(const std::string& path) override;
  std::vector<platform::FindData> FindFiles(const std::string& pattern) override;
  void Delete(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  std::unique_ptr<platform::IFile> CreateExclusive(const std::string& path, const std::string& modeOf) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<platform::IFileLock> LockWriters(const std::string& path) override;
  void CreateDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsPlainFile(const std::string& path) override;
  std::string Identify(const std::string& path) override;
  std::optional<platform::FileStamp> Stamp(const std::string& path) override;

 private:
  // Whether path is a plain file directly in the imported folder.
  bool IsImportedTitle(const std::string& path) const;
  [[noreturn]] static void RefuseWriting(const std::string& path);

  platform::IFileSystem& device_;
  std::string importedFolder_;  // without a trailing "/"
};

}  // namespace quorvel
