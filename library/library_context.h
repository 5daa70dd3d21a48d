// What the title library keeps for the life of a program: the services it
// works on and the one title catalogue. The reader makes one LibraryContext
// and hands it to the Open Title dialog, the Path Picker, Title Properties
// and everything that looks titles up. Used from the user-interface thread.
#pragma once

#include <functional>

#include "library/title_catalogue.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/user_interface.h"

namespace quorvel {

class LibraryContext {
 public:
  // fs, registry and ui (may be null) must outlive the context.
  LibraryContext(platform::IFileSystem& fs, platform::IRegistry& registry, platform::IUserInterface* ui)
      : fs_(fs), registry_(registry), ui_(ui), catalogue_(fs) {}
  LibraryContext(const LibraryContext&) = delete;
  LibraryContext& operator=(const LibraryContext&) = delete;

  platform::IFileSystem& FileSystem() const { return fs_; }
  platform::IRegistry& Registry() const { return registry_; }
  platform::IUserInterface* UserInterface() const { return ui_; }
  // The host's own file system, for title files opened from elsewhere on
  // the computer; null when the program offers none. It must outlive the
  // context.
  platform::IFileSystem* HostFileSystem() const { return hostFs_; }
  void SetHostFs(platform::IFileSystem* hostFs) { hostFs_ = hostFs; }
  TitleCatalogue& Catalogue() { return catalogue_; }
  // Told while a scan of the title folders works: with false once per file
  // it reads, with true once when the scan ends, before the scan reports
  // the titles it could not read. Empty: nobody is told.
  void SetScanProgress(std::function<void(bool done)> progress) { scanProgress_ = std::move(progress); }
  void ScanProgress(bool done) const {
    if (scanProgress_) scanProgress_(done);
  }
  const TitleCatalogue& Catalogue() const { return catalogue_; }
  // Told when the library's files may have changed: after each scan of the
  // title folders has ended and reported, and after a book was imported
  // into the cache of imported titles (the reader brings its search index
  // in step then). Empty: nobody is told.
  void SetLibraryChanged(std::function<void()> changed) { libraryChanged_ = std::move(changed); }
  void LibraryChanged() const {
    if (libraryChanged_) libraryChanged_();
  }

 private:
  platform::IFileSystem& fs_;
  platform::IRegistry& registry_;
  platform::IUserInterface* ui_;
  platform::IFileSystem* hostFs_ = nullptr;
  TitleCatalogue catalogue_;
  std::function<void(bool done)> scanProgress_;
  std::function<void()> libraryChanged_;
};

}  // namespace quorvel
