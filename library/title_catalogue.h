// TitleCatalogue: the reader's ordered list of the titles found by the last
// folder scan. A title's position is its title index, the handle by which
// the frame, the view, annotations, search and the dialogs name a title.
//
// Entries are shared: whoever still uses a title (the frame's current
// title, the view) keeps it alive after the catalogue has dropped it, so a
// removed title is released once the last user lets it go. An entry whose
// header could not be read stays in the list (with an empty name) so that
// indexes keep matching the scan's path list; no lookup finds it.
//
// Besides the scanned titles the list holds the titles the user opened from
// elsewhere on the computer (a host path, read in place through the host's
// file system): they follow the scanned ones and stay across scans, so
// their index is the scan's count plus their place among them.
//
// Each entry keeps what the scan read of its file (name, format, title ID),
// so lookups by name and ID, and the chapter decoder's question whether a
// linked title is installed (ITitleLookup), read no file. Used on the
// user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {

class TitleCatalogue : public ITitleLookup {
 public:
  // What FindCatalogueTitle returns when no title matches.
  static constexpr uint16_t kNoTitle = 0xFFFF;

  // fs must outlive the catalogue and its titles; the titles it creates
  // may outlive the catalogue itself.
  explicit TitleCatalogue(platform::IFileSystem& fs);
  TitleCatalogue(const TitleCatalogue&) = delete;
  TitleCatalogue& operator=(const TitleCatalogue&) = delete;

  // Empties the list of scanned titles, as a scan of the title folders
  // starts; titles opened from elsewhere stay and move up to index 0.
  void Clear();
  // Whether a scan has started since the catalogue was made (Clear ran).
  bool HasBeenScanned() const { return scannedOnce_; }

  // Creates a title for path, which reads the start of its file once, and
  // appends it to the scanned titles whether or not that read succeeded.
  // Returns whether it did; on a failure the entry's LastError() tells
  // why, for the caller to show.
  bool AppendTitle(std::string path);
  // Adds title (a title read through a file system of its own, normally
  // the host's) after the scanned titles, in place of an entry from
  // elsewhere with the same path and file system. Returns its index.
  size_t AddOutsideTitle(std::shared_ptr<CTitle> title);
  // Whether the entry at index is a title opened from elsewhere.
  bool IsOutsideTitle(size_t index) const { return index >= scanned_ && index < titles_.size(); }

  size_t Count() const { return titles_.size(); }
  // The entry at index, or null when index is not one.
  std::shared_ptr<CTitle> At(size_t index) const;
  // Puts title (the fully opened object the frame reads) in place of the
  // entry at index. Returns false, changing nothing, when index is not one.
  bool Replace(size_t index, std::shared_ptr<CTitle> title);
  // Takes the entry out; later entries move up by one index. Returns false
  // when index is not one.
  bool Remove(size_t index);

  // Removes the file of the title at index (only that file: its favourites
  // and image files stay), through the file system the title reads, and,
  // when that succeeds, takes the entry out.
  // Returns false when index is not one. Throws platform::FileError when
  // the file cannot be removed, leaving file and catalogue unchanged.
  bool DeleteTitleFile(size_t index);

  // The index of the first title that name names, or kNoTitle. "#" and a
  // decimal number name the title whose ID, printed as a signed 32-bit
  // number, equals it ("#0" names none); any other name the title whose
  // display name equals it without regard to case. Entries whose header
  // could not be read are passed over.
  uint16_t FindCatalogueTitle(std::u16string_view name) const;
  // The same for a link's target title (its bytes, through the device
  // code page).
  uint16_t FindCatalogueTarget(std::string_view targetTitle) const;

  bool IsInstalled(std::string_view targetTitle) override {
    return FindCatalogueTarget(targetTitle) != kNoTitle;
  }

  platform::IFileSystem& FileSystem() const { return fs_; }

 private:
  platform::IFileSystem& fs_;
  // The scanned titles first ([0, scanned_)), then those from elsewhere.
  std::vector<std::shared_ptr<CTitle>> titles_;
  size_t scanned_ = 0;
  bool scannedOnce_ = false;
};

}  // namespace quorvel
