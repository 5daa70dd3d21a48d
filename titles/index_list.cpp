/*
 * Keeps the directory of a title's lists and settles which list a name means. Load takes in the
 * favourites lists first, then either the title's own directory or its single index;
 * ReloadFavorites replaces only the favourites part. Select turns a name into a list's header, its
 * record list and its file's path, and the count and path queries build on it. The public methods
 * here take the mutex, while Select, LoadFavorites and ForgetDecoded rely on the caller holding
 * it, as it is not recursive.
 */
#include "titles/index_list.h"

#include <new>

#include "platform/code_page.h"
#include "titles/index_list_records.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

bool IsFavoritesName(std::u16string_view name) { return name == kFavoritesListName; }

}  // namespace

// The length is passed along because a name may fill all 32 bytes without a zero.
std::u16string IndexListInfo::Name() const { return platform::AnsiToWide(name.data(), name.size()); }

void IndexLists::Clear() {
  std::lock_guard lock(mutex_);
  path_.clear();
  favoritesPath_.clear();
  features_ = {};
  listRecord_ = 0xFFFF;
  container_ = nullptr;
  hasIndex_ = false;
  index_ = {};
  lists_.clear();
  favorites_.Clear();
  favoritesLoaded_ = false;
  ForgetDecoded();
}

// Cached fields are keyed by file kind and header record only, so after a file changes the old
// keys would still match and give stale names.
void IndexLists::ForgetDecoded() {
  lastName_ = {};
  lastTarget_ = {};
  checkpoints_.clear();
}

void IndexLists::Load(platform::IFileSystem& fs, platform::IFile& titleFile, const IndexListSource& source) {
  // Must come before the lock below: Clear locks the same mutex and would otherwise deadlock.
  Clear();
  std::lock_guard lock(mutex_);
  path_ = source.path;
  favoritesPath_ = source.favoritesPath;
  features_ = source.features;
  listRecord_ = source.listRecord;
  container_ = source.container;
  // The paths are already set here, so GetListFilePath still answers with the title's path for a
  // title without lists.
  if (!features_.indexLists || !container_) return;

  LoadFavorites(fs);
  // A title without a list record of its own still keeps its favourites lists.
  if (listRecord_ == 0xFFFF) return;
  try {
    if (features_.listDirectory) {
      std::vector<IndexListInfo> own =
          index_records::ReadDirectory(titleFile, *container_, listRecord_, false, path_);
      lists_.insert(lists_.end(), own.begin(), own.end());
    } else {
      index_.headerRecord = listRecord_;
      index_.header = index_records::ReadClampedHeader(titleFile, *container_, listRecord_, path_);
      hasIndex_ = true;
    }
  } catch (...) {
    // Undoes the favourites as well, so a failed load leaves no lists at all. The caller gets the
    // original exception.
    hasIndex_ = false;
    index_ = {};
    lists_.clear();
    favorites_.Clear();
    favoritesLoaded_ = false;
    throw;
  }
}

bool IndexLists::LoadFavorites(platform::IFileSystem& fs) {
  // Called with the lock held. Any failure leaves no favourites lists.
  std::erase_if(lists_, [](const IndexListInfo& l) { return l.fromFavorites; });
  favorites_.Clear();
  favoritesLoaded_ = false;
  ForgetDecoded();
  // A title path without ".pdb" gives itself as its favourites path: the
  // title is not its own favourites file.
  if (favoritesPath_.empty() || favoritesPath_ == path_) return false;
  try {
    // Reads into locals and closes the file before any member is set, so an error while reading
    // leaves the favourites empty, as cleared above.
    std::unique_ptr<platform::IFile> file = fs.OpenRead(favoritesPath_);
    PdbContainer container;
    container.Read(*file, favoritesPath_, 0);
    if (container.RecordCount() == 0) return false;
    std::vector<IndexListInfo> lists = index_records::ReadDirectory(*file, container, 0, true, favoritesPath_);
    file->Close();
    favorites_ = std::move(container);
    favoritesLoaded_ = true;
    // Put in front, so a reload keeps the favourites ahead of the title's own lists, the order in
    // which Load builds them.
    lists_.insert(lists_.begin(), lists.begin(), lists.end());
    return true;
  } catch (const platform::FileError&) {
  } catch (const TitleFormatError&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

void IndexLists::ReloadFavorites(platform::IFileSystem& fs) {
  std::lock_guard lock(mutex_);
  // Without a loaded title that supports lists there is nothing to attach favourites to.
  if (!features_.indexLists || !container_) return;
  LoadFavorites(fs);
}

int IndexLists::GetListCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(lists_.size());
}

std::u16string IndexLists::GetListName(int i) const {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(lists_.size())) return {};
  return lists_[i].Name();
}

bool IndexLists::IsFavoritesList(int i) const {
  std::lock_guard lock(mutex_);
  return i >= 0 && i < static_cast<int>(lists_.size()) && lists_[i].fromFavorites;
}

bool IndexLists::GetList(int i, IndexListInfo& info) const {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(lists_.size())) return false;
  info = lists_[i];
  return true;
}

bool IndexLists::HasFavoritesFile() const {
  std::lock_guard lock(mutex_);
  return favoritesLoaded_;
}

PdbContainer IndexLists::GetFavoritesContainer() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, which stays usable after the lock is released even if another thread reloads
  // the favourites.
  return favorites_;
}

bool IndexLists::HasIndex() const {
  std::lock_guard lock(mutex_);
  return hasIndex_;
}

// Selecting the list for a name: a single index is read for any
// name but "My Favorites"; otherwise the directory: an empty name is its
// first list, any other the first list of exactly that name.
bool IndexLists::Select(std::u16string_view listName, Selected& out) const {
  // out.container and out.path point at members, so the result may be used only while the lock is
  // held.
  if (features_.singleIndex && !IsFavoritesName(listName)) {
    out.info = index_;  // entry count 0 when the title has no index
    out.container = container_;
    out.path = &path_;
    return container_ != nullptr;
  }
  for (const IndexListInfo& list : lists_) {
    if (listName.empty() || list.Name() == listName) {
      out.info = list;
      out.container = list.fromFavorites ? &favorites_ : container_;
      out.path = list.fromFavorites ? &favoritesPath_ : &path_;
      return out.container != nullptr;
    }
  }
  return false;
}

int64_t IndexLists::GetListEntryCount(std::u16string_view listName) const {
  std::lock_guard lock(mutex_);
  // Gives -1 when there are no lists at all or the name is unknown. A single-index title that has
  // favourites but no index gives 0 for any name other than "My Favorites".
  if (!hasIndex_ && lists_.empty()) return -1;
  if (features_.singleIndex && !IsFavoritesName(listName)) {
    return hasIndex_ ? int64_t{index_.header.entryCount} : 0;
  }
  Selected s;
  if (!Select(listName, s)) return -1;
  return s.info.header.entryCount;
}

std::string IndexLists::GetListFilePath(std::u16string_view listName) const {
  std::lock_guard lock(mutex_);
  Selected s;
  if (!Select(listName, s)) return path_;
  return *s.path;
}

}  // namespace quorvel
